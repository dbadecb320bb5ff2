#include "explain.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace calc {
namespace {

constexpr int kMaxBrp = 64;
constexpr int kMinNbt = 8;
constexpr int kMaxNbt = 25;
// The -1%~1% check box, in the same single-precision arithmetic as the request.
constexpr float kTolerance = 0.01f;

bool English(Language language) { return language == Language::English; }

void AppendInt(std::string& out, long long value) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

std::string Int(long long value) {
    std::string text;
    AppendInt(text, value);
    return text;
}

// A register byte as "0x" and two upper-case digits.
std::string Hex2(long long value) {
    std::string text = "0x";
    if (value >= 0 && value < 16) text.push_back('0');
    text += FormatHex(value);
    return text;
}

// Fixed-point text without trailing fraction zeros: "666", "83.333".
std::string Trimmed(double value, int decimals) {
    std::string text = FormatFixed(value, decimals);
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// A signed error in percent, "+" before a positive text as in "+0.1001 %".
std::string SignedPercent(double fraction) {
    std::string text = FormatFixed(fraction * 100.0, 4);
    if (text.front() != '-' && text.find_first_of("123456789") != std::string::npos) {
        text.insert(text.begin(), '+');
    }
    return text + " %";
}

std::string Kbps(double bps, Language language) {
    return FormatFixed(bps / 1000.0, 2) + (English(language) ? " kbps" : " Kbps");
}

// A rational with a positive denominator, compared exactly.
struct Ratio {
    long long num;
    long long den;
};
bool Less(Ratio a, Ratio b) { return a.num * b.den < b.num * a.den; }
double Value(Ratio r) { return static_cast<double>(r.num) / static_cast<double>(r.den); }
// The same ratio in percent, rounded once.
double Percent(Ratio r) { return static_cast<double>(100 * r.num) / static_cast<double>(r.den); }

struct Tolerances {
    Ratio phase;
    Ratio sjw;
    bool sjwLimits;  // strictly smaller; a tie names the phase segments
    Ratio allowed() const { return sjwLimits ? sjw : phase; }
};

Tolerances ToleranceOf(int sjw, int phaseSeg1, int phaseSeg2, int nbt) {
    Tolerances t{
        .phase = {std::min(phaseSeg1, phaseSeg2), 2LL * (13LL * nbt - phaseSeg2)},
        .sjw = {sjw, 20LL * nbt},
        .sjwLimits = false,
    };
    t.sjwLimits = Less(t.sjw, t.phase);
    return t;
}

Ratio RecommendedRatio(double targetRateBps) {
    if (targetRateBps > 800000.0) return {3, 4};
    if (targetRateBps > 500000.0) return {4, 5};
    return {7, 8};
}

std::string RateClass(double targetRateBps, Language language) {
    const bool english = English(language);
    if (targetRateBps > 800000.0) return english ? "above 800 kbps" : "800 Kbps 以上";
    if (targetRateBps > 500000.0) return english ? "above 500 kbps" : "500 Kbps 以上";
    return english ? "up to 500 kbps" : "500 Kbps 及以下";
}

// The magnitude the error column shows, as a text ordered like its value when
// compared by length first: "0.1001" for +/-0.1001 %.
std::string ShownErrorMagnitude(double rateError) {
    return FormatFixed(std::fabs(rateError) * 100.0, 4);
}
bool ShownLess(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Quotes a box's text for a message, cut after 24 characters so that a long
// paste cannot swamp the table. English quotes are ASCII: curly quotes and
// the ellipsis are drawn full-width in the window's CJK font.
std::string Quoted(std::string_view text, Language language) {
    constexpr int kMaxChars = 24;
    const bool english = English(language);
    std::string out = english ? "\"" : "“";
    int chars = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && chars++ == kMaxChars) break;  // a character starts
        out.push_back(text[i] == '\n' || text[i] == '\t' ? ' ' : text[i]);
    }
    if (i < text.size()) out += english ? "..." : "…";
    return out + (english ? "\"" : "”");
}

// The bit lengths a request's SJW allows, and how many splits each has (tests
// a to d of the search).
std::array<int, kMaxNbt + 1> SplitsPerNbt(int sjw) {
    std::array<int, kMaxNbt + 1> splits{};
    for (int propSeg = 1; propSeg <= 8; ++propSeg) {
        for (int phaseSeg1 = 1; phaseSeg1 <= 8; ++phaseSeg1) {
            for (int phaseSeg2 = 2; phaseSeg2 <= 8; ++phaseSeg2) {
                const int nbt = 1 + propSeg + phaseSeg1 + phaseSeg2;
                if (phaseSeg2 > sjw && propSeg + phaseSeg1 >= phaseSeg2 && nbt >= kMinNbt) {
                    ++splits[nbt];
                }
            }
        }
    }
    return splits;
}

std::string ZeroBox(bool rate, std::string_view text, Language language) {
    const bool english = English(language);
    const bool readable = BeginsWithNumber(text);
    std::string out;
    if (rate) {
        out = english ? "The bit rate " : "波特率值 ";
        out += Quoted(text, language);
        out += readable ? (english ? " is 0 kbps" : " 为 0 Kbps")
                        : (english ? " does not begin with a number and reads as 0 kbps"
                                   : " 不以数字开头，读作 0 Kbps");
        out += english ? ": enter the target rate, for example 125." : "：请输入目标波特率，例如 125。";
    } else {
        out = english ? "The oscillator " : "控制器晶振频率 ";
        out += Quoted(text, language);
        out += readable ? (english ? " is 0 MHz" : " 为 0 MHz")
                        : (english ? " does not begin with a number and reads as 0 MHz"
                                   : " 不以数字开头，读作 0 MHz");
        out += english ? ": enter the oscillator frequency, for example 16."
                       : "：请输入晶振频率，例如 16。";
    }
    return out;
}

}  // namespace

SettingDetails DescribeSetting(const TimingRequest& request, const TimingResult& result) {
    const Tolerances t = ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2, result.Nbt);
    return SettingDetails{
        .Brp = result.Brp,
        .TimeQuantumNs = 2e9 * result.Brp / request.OscillatorHz,
        .BitTimeUs = 2e6 * (result.Brp * result.Nbt) / request.OscillatorHz,
        .Sync = 1,
        .PropSeg = result.PropSeg,
        .PhaseSeg1 = result.PhaseSeg1,
        .PhaseSeg2 = result.PhaseSeg2,
        .Sjw = request.Sjw,
        .Nbt = result.Nbt,
        .ThreeSamples = request.ThreeSamples,
        .Cnf1 = result.Cnf1,
        .Cnf2 = result.Cnf2,
        .Cnf3 = result.Cnf3,
        .SamplePoint = result.SamplePoint,
        .ActualRate = result.ActualRate,
        .RateError = result.RateError,
        .PhaseToleranceFraction = Value(t.phase),
        .SjwToleranceFraction = Value(t.sjw),
        .ToleranceFraction = Value(t.allowed()),
        .LimitedBy = t.sjwLimits ? ToleranceLimit::Sjw : ToleranceLimit::PhaseSegments,
    };
}

std::vector<std::string> SettingLines(const TimingRequest& request, const TimingResult& result,
                                      Language language) {
    const bool english = English(language);
    const SettingDetails d = DescribeSetting(request, result);
    std::vector<std::string> lines;
    lines.reserve(8);

    lines.push_back("TQ = " + FormatFixed(d.TimeQuantumNs, 2) + " ns (BRP " + Int(d.Brp) + ")");
    lines.push_back((english ? "Bit time " : "位时间 ") + FormatFixed(d.BitTimeUs, 3) +
                    " µs = " + Int(d.Nbt) + " TQ");
    lines.push_back((english ? "Sync " : "同步 ") + Int(d.Sync) +
                    (english ? " + Prop " : " + 传播 ") + Int(d.PropSeg) +
                    (english ? " + Phase1 " : " + 相位1 ") + Int(d.PhaseSeg1) +
                    (english ? " + Phase2 " : " + 相位2 ") + Int(d.PhaseSeg2) + " = " +
                    Int(d.Nbt) + " TQ, SJW " + Int(d.Sjw));
    lines.push_back((english ? "Sample point " : "采样点 ") + FormatFixed(d.SamplePoint * 100.0, 2) +
                    " %, " +
                    (d.ThreeSamples ? (english ? "3 samples" : "三次采样")
                                    : (english ? "1 sample" : "单次采样")));

    // The fields are read back from the register bytes, so the lines show what
    // would be written.
    const int sjwField = (d.Cnf1 >> 6) & 0x3;
    const int brpField = d.Cnf1 & 0x3F;
    lines.push_back("CNF1 " + Hex2(d.Cnf1) + ": SJW " + Int(sjwField) + " (" + Int(sjwField + 1) +
                    " TQ), BRP " + Int(brpField) + " (" + Int(brpField + 1) + ")");
    const int phseg1 = (d.Cnf2 >> 3) & 0x7;
    const int prseg = d.Cnf2 & 0x7;
    lines.push_back("CNF2 " + Hex2(d.Cnf2) + ": BTLMODE " + Int((d.Cnf2 >> 7) & 1) + ", SAM " +
                    Int((d.Cnf2 >> 6) & 1) + ", PHSEG1 " + Int(phseg1) + " (" + Int(phseg1 + 1) +
                    " TQ), PRSEG " + Int(prseg) + " (" + Int(prseg + 1) + " TQ)");
    const int phseg2 = d.Cnf3 & 0x7;
    lines.push_back("CNF3 " + Hex2(d.Cnf3) + ": SOF " + Int((d.Cnf3 >> 7) & 1) + ", WAKFIL " +
                    Int((d.Cnf3 >> 6) & 1) + ", PHSEG2 " + Int(phseg2) + " (" + Int(phseg2 + 1) +
                    " TQ)");

    const Tolerances t = ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2, result.Nbt);
    const std::string limit = t.sjwLimits ? (english ? "SJW limit" : "SJW 限制")
                                          : (english ? "phase segment limit" : "相位段限制");
    lines.push_back((english ? "Oscillator tolerance ±" : "振荡器容差 ±") +
                    FormatFixed(Percent(t.allowed()), 4) + " % (" + limit + ")");
    return lines;
}

double RecommendedSamplePoint(double targetRateBps) { return Value(RecommendedRatio(targetRateBps)); }

std::optional<std::size_t> RecommendedIndex(const TimingRequest& request,
                                            const std::vector<TimingResult>& results) {
    if (results.empty()) return std::nullopt;
    const Ratio recommended = RecommendedRatio(request.TargetRate);

    struct Candidate {
        std::size_t index;
        std::string error;   // ShownErrorMagnitude
        Ratio distance;      // |sample point - recommended|, over Nbt x den
        bool atOrBelow;
        Ratio tolerance;
    };
    // Rows of one Brp x Nbt are adjacent in search order and share one error:
    // its text is made once per run.
    std::uint64_t lastErrorBits = 0;
    std::string lastError;
    const auto candidate = [&](std::size_t i) {
        const TimingResult& r = results[i];
        const auto bits = std::bit_cast<std::uint64_t>(r.RateError);
        if (i == 0 || bits != lastErrorBits) {
            lastErrorBits = bits;
            lastError = ShownErrorMagnitude(r.RateError);
        }
        const long long sampled = (1LL + r.PropSeg + r.PhaseSeg1) * recommended.den;
        const long long wanted = recommended.num * static_cast<long long>(r.Nbt);
        return Candidate{
            .index = i,
            .error = lastError,
            .distance = {sampled > wanted ? sampled - wanted : wanted - sampled,
                         static_cast<long long>(r.Nbt) * recommended.den},
            .atOrBelow = sampled <= wanted,
            .tolerance = ToleranceOf(request.Sjw, r.PhaseSeg1, r.PhaseSeg2, r.Nbt).allowed(),
        };
    };
    const auto better = [](const Candidate& a, const Candidate& b) {
        if (a.error != b.error) return ShownLess(a.error, b.error);
        // A sample point later than the usual one leaves less of the bit for
        // the phase after it: one at or below is preferred whenever there is one.
        if (a.atOrBelow != b.atOrBelow) return a.atOrBelow;
        if (Less(a.distance, b.distance)) return true;
        if (Less(b.distance, a.distance)) return false;
        return Less(b.tolerance, a.tolerance);
    };

    Candidate best = candidate(0);
    for (std::size_t i = 1; i < results.size(); ++i) {
        Candidate c = candidate(i);
        if (better(c, best)) best = std::move(c);
    }
    return best.index;
}

std::string RecommendationReason(const TimingRequest& request, const TimingResult& result,
                                 Language language) {
    const bool english = English(language);
    const Ratio recommended = RecommendedRatio(request.TargetRate);
    const std::string samplePoint = FormatFixed(result.SamplePoint * 100.0, 2) + " %";
    const std::string usual = FormatFixed(Percent(recommended), 1) + " %";
    const std::string tolerance =
        FormatFixed(Percent(ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2,
                                        result.Nbt).allowed()),
                    4) +
        " %";
    const bool atOrBelow = (1LL + result.PropSeg + result.PhaseSeg1) * recommended.den <=
                           recommended.num * static_cast<long long>(result.Nbt);
    if (english) {
        return "Recommended: smallest error " + SignedPercent(result.RateError) + ", sample point " +
               samplePoint + (atOrBelow ? " nearest at or below the usual " : " nearest the usual ") +
               usual + " " + RateClass(request.TargetRate, language) +
               (atOrBelow ? "" : " (none at or below)") + ", oscillator tolerance ±" + tolerance;
    }
    return "推荐：误差最小 (" + SignedPercent(result.RateError) + ")，采样点 " + samplePoint +
           (atOrBelow ? " 不高于且最接近 " : " 最接近 ") + RateClass(request.TargetRate, language) +
           "的常用值 " + usual + (atOrBelow ? "" : " (没有不高于它的)") + "，振荡器容差 ±" +
           tolerance;
}

std::string ExplainNoResults(const TimingRequest& request, std::string_view rateText,
                             std::string_view oscillatorText, Language language) {
    const bool english = English(language);
    const double target = request.TargetRate;
    const double oscillator = request.OscillatorHz;

    if (target == 0.0 || oscillator == 0.0) {
        std::string out;
        if (target == 0.0) out = ZeroBox(true, rateText, language);
        if (oscillator == 0.0) {
            if (!out.empty()) out += english ? " " : "";
            out += ZeroBox(false, oscillatorText, language);
        }
        return out;
    }

    const auto splits = SplitsPerNbt(request.Sjw);
    int shortestNbt = 0;
    for (int nbt = kMinNbt; nbt <= kMaxNbt && shortestNbt == 0; ++nbt) {
        if (splits[nbt] > 0) shortestNbt = nbt;
    }
    if (shortestNbt == 0) return std::string(RequestErrorMessage(RequestError::SjwOutOfRange, language));

    // The band and the rates exactly as the search forms them; the band of the
    // -1%~1% box at the same time, for the count it would give.
    const double low = target * static_cast<double>(request.LowFactor);
    const double high = target * static_cast<double>(request.HighFactor);
    const double wideLow = target * static_cast<double>(1.0f - kTolerance);
    const double wideHigh = target * static_cast<double>(1.0f + kTolerance);
    double below = -1.0;  // the highest rate under the band
    double above = -1.0;  // the lowest rate over it
    double highest = -1.0;
    double lowest = -1.0;
    long long withTolerance = 0;
    for (int brp = 1; brp <= kMaxBrp; ++brp) {
        for (int nbt = shortestNbt; nbt <= kMaxNbt; ++nbt) {
            if (splits[nbt] == 0) continue;
            const double actual = oscillator / static_cast<double>(nbt * (brp * 2));
            if (low <= actual && high >= actual) return {};  // the search finds this one
            if (actual < low && actual > below) below = actual;
            if (actual > high && (above < 0.0 || actual < above)) above = actual;
            if (actual > highest) highest = actual;
            if (lowest < 0.0 || actual < lowest) lowest = actual;
            if (wideLow <= actual && wideHigh >= actual) withTolerance += splits[nbt];
        }
    }

    // Six decimals show what anyone types; a smaller rate gets all it needs.
    std::string rateNumber = Trimmed(target / 1000.0, 6);
    if (rateNumber == "0") rateNumber = Trimmed(target / 1000.0, 19);
    const std::string rate = rateNumber + (english ? " kbps" : " Kbps");
    const std::string osc = Trimmed(oscillator / 1e6, 6) + " MHz";
    std::string out;
    if (above < 0.0) {
        if (english) {
            out = rate + " is above the highest rate " + osc + " gives, " + Kbps(highest, language) +
                  " (oscillator / " + Int(2 * shortestNbt) + ")";
            if (shortestNbt > kMinNbt) {
                out += ": with SJW " + Int(request.Sjw) + " a bit needs at least " +
                       Int(shortestNbt) + " TQ";
            }
            out += ".";
        } else {
            out = rate + " 高于 " + osc + " 晶振可达的最高波特率 " + Kbps(highest, language) +
                  " (晶振 / " + Int(2 * shortestNbt) + ")";
            if (shortestNbt > kMinNbt) {
                out += "：SJW " + Int(request.Sjw) + " 时位时间至少 " + Int(shortestNbt) + " TQ";
            }
            out += "。";
        }
    } else if (below < 0.0) {
        out = english ? rate + " is below the lowest rate " + osc + " gives, " +
                            Kbps(lowest, language) + " (oscillator / 3200)."
                      : rate + " 低于 " + osc + " 晶振可达的最低波特率 " + Kbps(lowest, language) +
                            " (晶振 / 3200)。";
    } else {
        // The nearer one first: it is the one to try.
        double first = above;
        double second = below;
        if ((target - below) < (above - target)) std::swap(first, second);
        // The band's single-precision factors lie just inside 0.99 and 1.01, so
        // a rate exactly 1 % off is refused though its error reads 1.0000 %.
        // Enough decimals to tell the rate from the target (83.3333 for
        // 83.333, not 83.33), so the text and the error's sign agree.
        const auto shown = [&](double actual) {
            int decimals = 2;
            while (decimals < 6 && FormatFixed(actual / 1000.0, decimals) ==
                                       FormatFixed(target / 1000.0, decimals)) {
                ++decimals;
            }
            return FormatFixed(actual / 1000.0, decimals) + (english ? " kbps" : " Kbps");
        };
        const auto named = [&](double actual) {
            const double error = (actual - target) / target;
            std::string text = shown(actual) + " (" + SignedPercent(error);
            if (ShownErrorMagnitude(error) == "1.0000" && !(wideLow <= actual && wideHigh >= actual)) {
                text += english ? ", just outside ±1 %" : "，略超出 ±1 %";
            }
            return text + ")";
        };
        const bool banded = request.Tolerance != 0.0f;
        if (english) {
            out = std::string(banded ? "No prescaler and bit time come within ±1 % of "
                                     : "No prescaler and bit time reach ") +
                  rate + (banded ? "" : " exactly") + ": the nearest rates are " + named(first) +
                  " and " + named(second) + ".";
        } else {
            out = std::string(banded ? "没有分频与位时间的组合能使波特率落在 " + rate + " 的 ±1 % 之内"
                                     : "没有分频与位时间的组合能精确得到 " + rate) +
                  "：最接近的是 " + named(first) + " 和 " + named(second) + "。";
        }
    }

    if (request.Tolerance == 0.0f) {
        if (withTolerance > 0) {
            out += english ? " Ticking -1%~1% gives " + Int(withTolerance) +
                                 (withTolerance == 1 ? " result." : " results.")
                           : "勾选 -1%~1% 可得到 " + Int(withTolerance) + " 个结果。";
        } else {
            out += english ? " Ticking -1%~1% gives none either." : "勾选 -1%~1% 也没有结果。";
        }
    }
    return out;
}

std::string_view ColumnDescription(int column, Language language) {
    static constexpr std::array<std::string_view, 8> kChinese = {
        "序号：搜索顺序，依次按分频 BRP、传播段、相位段1、相位段2 递增",
        "CNF1 寄存器：SJW 字段 (位 7–6，SJW − 1) 与 BRP 字段 (位 5–0，分频 − 1)",
        "CNF2 寄存器：BTLMODE (位 7，固定 1)、SAM (位 6，1 为三次采样)、"
        "PHSEG1 (位 5–3，相位段1 − 1)、PRSEG (位 2–0，传播段 − 1)",
        "CNF3 寄存器：SOF (位 7，0)、WAKFIL (位 6，0)、PHSEG2 (位 2–0，相位段2 − 1)",
        "位时间 : 传播段 : 相位段1 : 相位段2，单位 TQ；位时间 = 1 (同步段) + 传播段 + 相位段1 + "
        "相位段2",
        "采样点在位内的位置：(1 + 传播段 + 相位段1) / 位时间",
        "实际波特率 = 晶振 / (2 × BRP × 位时间)，单位 Kbps",
        "实际波特率相对目标波特率的偏差",
    };
    static constexpr std::array<std::string_view, 8> kEnglish = {
        "Number in search order: BRP, then propagation, phase 1, phase 2 ascending",
        "CNF1 register: SJW (bits 7–6, SJW − 1) and BRP (bits 5–0, prescaler − 1)",
        "CNF2 register: BTLMODE (bit 7, always 1), SAM (bit 6, 1 for three samples), "
        "PHSEG1 (bits 5–3, phase segment 1 − 1), PRSEG (bits 2–0, propagation segment − 1)",
        "CNF3 register: SOF (bit 7, 0), WAKFIL (bit 6, 0), PHSEG2 (bits 2–0, phase segment 2 − 1)",
        "Bit time : propagation segment : phase segment 1 : phase segment 2, in TQ; the bit time "
        "is 1 (sync segment) + propagation + phase 1 + phase 2",
        "Where in the bit the bus is sampled: (1 + propagation + phase 1) / bit time",
        "Rate achieved: oscillator / (2 × BRP × bit time), in kbps",
        "Deviation of the achieved rate from the target rate",
    };
    if (column < 0 || column >= 8) return {};
    return (English(language) ? kEnglish : kChinese)[static_cast<std::size_t>(column)];
}

std::string StaleResultsHint(Language language) {
    return English(language) ? "Parameters changed: press Calculate to update"
                             : "参数已更改，按 计算 更新";
}

}  // namespace calc
