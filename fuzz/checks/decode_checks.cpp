#include "support.h"

#include "bitdrawing.h"
#include "decode.h"
#include "export.h"
#include "setcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace fuzzcheck {
namespace {

// The register layout written out on its own: SJW in CNF1 bits 7-6, BRP in
// 5-0; BTLMODE, SAM, PHSEG1, PRSEG in CNF2 7, 6, 5-3, 2-0; SOF, WAKFIL,
// unimplemented 5-3 and PHSEG2 2-0 in CNF3.
void CheckFields(Report& report, const calc::DecodedSetting& d) {
    const auto& b = d.Bytes;
    const auto& f = d.Fields;
    if (f.sjw != b.cnf1 / 64 || f.brp != b.cnf1 % 64 || f.btlMode != b.cnf2 / 128 || f.sam != b.cnf2 / 64 % 2 ||
        f.phseg1 != b.cnf2 / 8 % 8 || f.prseg != b.cnf2 % 8 || f.sof != b.cnf3 / 128 || f.wakfil != b.cnf3 / 64 % 2 ||
        f.cnf3Unimplemented != b.cnf3 / 8 % 8 || f.phseg2 != b.cnf3 % 8) {
        report.Add("fields of ", b.cnf1, " ", b.cnf2, " ", b.cnf3, " are not the register layout");
    }
    const calc::TimingResult& r = d.Result;
    const int ps2 = f.btlMode ? f.phseg2 + 1 : std::max(f.phseg1 + 1, 2);
    if (r.Brp != f.brp + 1 || r.PropSeg != f.prseg + 1 || r.PhaseSeg1 != f.phseg1 + 1 || r.PhaseSeg2 != ps2 ||
        r.Nbt != 1 + r.PropSeg + r.PhaseSeg1 + r.PhaseSeg2 || d.Request.Sjw != f.sjw + 1 ||
        d.Request.ThreeSamples != (f.sam == 1) || r.Cnf1 != b.cnf1 || r.Cnf2 != b.cnf2 || r.Cnf3 != b.cnf3) {
        report.Add("decoded timing of ", b.cnf1, " ", b.cnf2, " ", b.cnf3, " is not its fields");
    }
    // The rules, each from its definition.
    std::vector<calc::BrokenRule> broken;
    if (f.btlMode == 1 && f.phseg2 == 0) broken.push_back(calc::BrokenRule::Phase2TooShort);
    if (ps2 <= d.Request.Sjw) broken.push_back(calc::BrokenRule::Phase2NotLongerThanSjw);
    if (r.PropSeg + r.PhaseSeg1 < ps2) broken.push_back(calc::BrokenRule::Phase2BeyondFirstPart);
    if (r.Nbt < 8) broken.push_back(calc::BrokenRule::BitTimeTooShort);
    if (d.Request.Sjw > r.PhaseSeg1) broken.push_back(calc::BrokenRule::SjwAbovePhase1);
    if (f.cnf3Unimplemented != 0) broken.push_back(calc::BrokenRule::UnimplementedBitsSet);
    if (broken != d.Broken) report.Add("broken rules of ", b.cnf1, " ", b.cnf2, " ", b.cnf3);
}

// The drawing of the bytes: bands of the lengths the fields give, end to end
// from the bit's start, and every shape and text inside its picture at each
// width, its texts readable.
void CheckDrawing(Report& report, const calc::DecodedSetting& d, calc::Language language) {
    const calc::BitDrawing drawing = calc::DescribeBitDrawing(d, calc::BusRequest{}, language);
    const auto& f = d.Fields;
    const int ps2 = f.btlMode ? f.phseg2 + 1 : std::max(f.phseg1 + 1, 2);
    const int lengths[] = {1, f.prseg + 1, f.phseg1 + 1, ps2};
    int start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (drawing.Bands.size() != 4 || drawing.Bands[i].StartTq != start || drawing.Bands[i].LengthTq != lengths[i]) {
            report.Add("band ", i, " of the drawing is not the fields' segment");
            return;
        }
        start += lengths[i];
    }
    if (drawing.SamplePointTq != 1 + lengths[1] + lengths[2] || drawing.Nbt != start) {
        report.Add("the drawing's sample point or bit is not the fields'");
    }
    const double slack = 1e-6;
    for (const auto& [width, compact] : {std::pair{160.0, false}, std::pair{400.0, false}, std::pair{560.0, true}}) {
        const calc::BitPicture p = calc::LayOutBitDrawing(drawing, width, compact);
        for (const calc::DrawRect& r : p.Rects) {
            if (!(r.X >= -slack && r.Y >= -slack && r.X + r.W <= p.Width + slack && r.Y + r.H <= p.Height + slack)) {
                report.Add("a drawing's rectangle ", r.Role, " leaves its ", width, " picture");
            }
        }
        for (const calc::DrawText& t : p.Texts) {
            const double w = calc::EstimatedTextWidth(t.Text, t.Size, t.Bold);
            const double left = t.Align == calc::Anchor::Start    ? t.X
                                : t.Align == calc::Anchor::Middle ? t.X - w / 2
                                                                  : t.X - w;
            if (!(left >= -slack && left + w <= p.Width + slack && t.Y <= p.Height + slack)) {
                report.Add("the drawing's text \"", t.Text, "\" leaves its ", width, " picture");
            }
            report.CheckText("drawing text", t.Text);
        }
    }
}

// The Linux driver's rules for a timing given in segments, derived here on
// their own: the driver binds with 1 ~ 25 MHz; tseg1 = prop-seg + phase-seg1
// 3 ~ 16, phase-seg2 2 ~ 8, sjw at most 4 and neither longer than phase-seg1
// nor phase-seg2; tq in whole ns, the nearest to 2 x brp / oscillator, read
// back by the kernel with its clock (oscillator / 2 in integers) as
// (tq x clock + 499999999) / 10^9, which must be brp again.
std::optional<long long> KernelTq(double oscillatorHz, int brp, int propSeg, int phaseSeg1, int phaseSeg2, int sjw) {
    if (!(oscillatorHz >= 1e6 && oscillatorHz <= 25e6)) return std::nullopt;
    const double whole = std::round(oscillatorHz);
    if (std::fabs(oscillatorHz - whole) > whole * 0x1p-48) return std::nullopt;
    const int tseg1 = propSeg + phaseSeg1;
    if (tseg1 < 3 || tseg1 > 16 || phaseSeg2 < 2 || phaseSeg2 > 8) return std::nullopt;
    if (sjw > 4 || sjw > phaseSeg1 || sjw > phaseSeg2) return std::nullopt;
    const long long hz = static_cast<long long>(whole);
    const long long clock = hz / 2;
    const long long tq = (4LL * brp * 1000000000LL + hz) / (2 * hz);
    if ((tq * clock + 499999999) / 1000000000 != brp) return std::nullopt;
    return tq;
}

// ip link for decoded bytes: a command exactly where the kernel takes their
// timing, setting the decoded segments; otherwise a comment.
void CheckIpLink(Report& report, const calc::DecodedSetting& d, calc::Language language) {
    const std::string text = *calc::DecodedAs(calc::Format::IpLink, d, language, "can0");
    const calc::TimingResult& r = d.Result;
    const auto tq = KernelTq(d.Request.OscillatorHz, r.Brp, r.PropSeg, r.PhaseSeg1, r.PhaseSeg2, d.Request.Sjw);
    std::string command;
    if (tq) {
        command = "ip link set dev can0 type can tq " + std::to_string(*tq) + " prop-seg " + std::to_string(r.PropSeg) +
                  " phase-seg1 " + std::to_string(r.PhaseSeg1) + " phase-seg2 " + std::to_string(r.PhaseSeg2) +
                  " sjw " + std::to_string(d.Request.Sjw) + (d.Request.ThreeSamples ? " triple-sampling on" : "") +
                  "\n";
    }
    const auto lines = Lines(text, "\n");
    if (!lines || lines->empty()) {
        report.Add("ip link text for ", r.Cnf1, " ", r.Cnf2, " ", r.Cnf3, " has no lines");
        return;
    }
    if (tq && !text.ends_with(command)) {
        report.Add("no command \"", command, "\" for ", r.Cnf1, " ", r.Cnf2, " ", r.Cnf3, " but \"", text, "\"");
    }
    if (!tq && text.find("\nip link") != std::string::npos) {
        report.Add("a command the kernel refuses for ", r.Cnf1, " ", r.Cnf2, " ", r.Cnf3, ": \"", text, "\"");
    }
    // Only the last line may be a command; the rest are comments, and the
    // comment's rate is the target's or the table's ("444.44", not 17 digits).
    for (std::size_t n = 0; n + (tq ? 1 : 0) < lines->size(); ++n) {
        if (!(*lines)[n].starts_with("# ")) report.Add("ip link line \"", (*lines)[n], "\" is not a comment");
        report.CheckText("ip link comment", (*lines)[n]);
    }
    if (!d.HasTarget) {
        const std::string rate = calc::FormatResultRow(1, r)[6];
        const std::string_view first = (*lines)[0];
        const std::size_t colon = first.find(": ");
        if (colon == std::string_view::npos || !first.substr(colon + 2).starts_with(rate + " kbps")) {
            if (language == calc::Language::English)
                report.Add("the comment \"", first, "\" does not name the rate ", rate);
        }
    }
}

// A set's verdict from its definition: a rate claimed by the name is missed
// beyond 1 % (a claim of 33 or 83 kbps also stands for 33.333 or 83.333), the user's rate (no tolerance is given here) wherever the error
// column would show a difference.
void CheckVerdict(Report& report, const calc::CheckedSet& set) {
    if (set.Set.Addresses) {
        if (set.Set.Bytes.cnf1 != 0x2A || set.Set.Bytes.cnf2 != 0x29 || set.Set.Bytes.cnf3 != 0x28) {
            report.Add("set ", set.Name, " taken for the addresses");
        }
        if (set.Fails()) report.Add("the addresses fail");
        return;
    }
    // A set whose values were not read fails, says why, and is no setting.
    if (set.Set.Unread) {
        if (!set.Fails()) report.Add("the unread set ", set.Name, " passes");
        if (!set.Set.UnreadWhy) report.Add("the unread set ", set.Name, " says not why");
        return;
    }
    if (set.Set.Bytes.cnf1 == 0x2A && set.Set.Bytes.cnf2 == 0x29 && set.Set.Bytes.cnf3 == 0x28) {
        report.Add("the addresses taken for values in ", set.Name);
    }
    const double actual = set.Decoded.Result.ActualRate;
    if (actual != set.OscillatorHz / double(set.Decoded.Result.Nbt * set.Decoded.Result.Brp * 2)) {
        report.Add("set ", set.Name, " not decoded at its oscillator");
    }
    bool missed = false;
    if (set.JudgedRate) {
        // The user's rate without the tolerance: an error the column shows (0.00005 % or more,
        // give or take the rounding of its last digit).
        const double error = std::fabs(actual - *set.JudgedRate) / *set.JudgedRate * 100.0;
        const auto beyond = [actual](double claim) { return std::fabs(actual - claim) > 0.01 * claim; };
        const double claim = *set.JudgedRate;
        const bool third = claim == 33000.0 || claim == 83000.0;
        missed = set.RateClaimed ? beyond(claim) && (!third || beyond(claim + 1000.0 / 3.0)) : error >= 0.00005;
        if (!set.RateClaimed && std::fabs(error - 0.00005) < 1e-9) missed = set.RateMissed;
    }
    if (missed != set.RateMissed)
        report.Add("set ", set.Name, ": rate ", actual, " judged against ", set.JudgedRate.value_or(-1));
    if (set.Fails() != (missed || !set.Decoded.Broken.empty() || set.BusMissed)) {
        report.Add("set ", set.Name, ": wrong verdict");
    }
}

}  // namespace

Problems CheckDecode(Bytes data) {
    Report report;
    const auto [choices, texts] = SplitInput(data, 3);
    const calc::Language language = choices & 1 ? calc::Language::English : calc::Language::Chinese;
    const std::string_view text = texts[2];

    // Every set a text holds, judged, and its ip link.
    if (const auto sets = calc::ReadRegisterSets(text)) {
        const auto at = calc::ReadDecodeAt(texts[0], texts[1]);
        const calc::SetCheckOptions options{.OscillatorHz = at ? at->OscillatorHz : 16e6,
                                            .OscillatorGiven = (choices & 2) != 0,
                                            .TargetRate = at ? at->TargetRate : std::nullopt,
                                            .Tolerance = false};
        const calc::BusRequest bus;
        const auto checked = calc::CheckRegisterSets(*sets, options, bus, language);
        if (checked.size() != sets->size()) report.Add("sets lost in the check");
        std::vector<std::string> names = WordsHoldingNonFiniteLetters(text);
        for (const calc::CheckedSet& set : checked) names.push_back(set.Name);
        for (const calc::CheckedSet& set : checked) {
            for (int value : {set.Set.Bytes.cnf1, set.Set.Bytes.cnf2, set.Set.Bytes.cnf3}) {
                if (value < 0 || value > 0xFF) report.Add("read a byte of ", value, " in ", set.Name);
            }
            report.CheckText("set name", set.Name, names);
            CheckVerdict(report, set);
            if (set.Set.HoldsSetting()) CheckIpLink(report, set.Decoded, language);
            for (const std::string& line : calc::SetProblemLines(set, language))
                report.CheckText("problem", line, names);
            report.CheckText("verdict", calc::VerdictText(set, language));
        }
        if (calc::SettingCount(checked) > 1) {
            report.CheckText("sets table", calc::SetsAsTable(checked, language), names);
            report.CheckText("sets JSON", calc::SetsAsJson(checked, bus, language), names);
            const auto csv = calc::SetsAsCsv(checked, language);
            if (!Lines(csv, "\r\n")) report.Add("sets CSV without CRLF line ends");
        }
    } else if (calc::ReadRegisterText(text)) {
        report.Add("one set reads where the sets do not");
    }

    const auto bytes = calc::ReadRegisterText(text);
    if (!bytes) {
        const std::string message = calc::RegisterTextErrorMessage(bytes.error(), text, language);
        if (message.empty()) report.Add("a refused text has no message");
        if (IsValidUtf8(text) && !HoldsNonFiniteLetters(text)) report.CheckText("refusal", message);
        return report.Take();
    }
    for (int value : {bytes->cnf1, bytes->cnf2, bytes->cnf3}) {
        if (value < 0 || value > 0xFF) report.Add("read a byte of ", value);
    }
    if (!report.Empty()) return report.Take();

    // The way the program writes bytes reads back to them, in every form.
    calc::TimingResult asRow{};
    asRow.Cnf1 = bytes->cnf1;
    asRow.Cnf2 = bytes->cnf2;
    asRow.Cnf3 = bytes->cnf3;
    const std::string written = calc::SettingAsBytes(asRow);
    char spaced[16];
    std::snprintf(spaced, sizeof spaced, "%02X %02X %02X", bytes->cnf1, bytes->cnf2, bytes->cnf3);
    char packed[16];
    std::snprintf(packed, sizeof packed, "%02x%02x%02x", bytes->cnf1, bytes->cnf2, bytes->cnf3);
    for (const std::string& form : {written, std::string(spaced), std::string(packed)}) {
        const auto back = calc::ReadRegisterText(form);
        if (!back || back->cnf1 != bytes->cnf1 || back->cnf2 != bytes->cnf2 || back->cnf3 != bytes->cnf3) {
            report.Add("\"", form, "\" does not read back to the bytes");
        }
    }

    // Where quillon-calc would decode them, or 16 MHz without a target.
    const auto at = calc::ReadDecodeAt(texts[0], texts[1]);
    const double oscillator = at ? at->OscillatorHz : 16e6;
    const std::optional<double> target = at ? at->TargetRate : std::nullopt;
    const calc::BusRequest bus;
    const calc::DecodedSetting d = calc::Decode(*bytes, oscillator, target, bus);
    CheckFields(report, d);

    // C defines as the program writes them read back too, and so does a
    // setting the search would list: it decodes to its own row.
    const auto row = calc::FormatResultRow(1, d.Result);
    const std::string c = calc::SettingAsC(d.Request, d.Result, row, language);
    const auto fromC = calc::ReadRegisterText(c);
    if (!fromC || fromC->cnf1 != bytes->cnf1 || fromC->cnf2 != bytes->cnf2 || fromC->cnf3 != bytes->cnf3) {
        report.Add("the C defines \"", c, "\" do not read back to the bytes");
    }
    if (d.Result.ActualRate != oscillator / double(d.Result.Nbt * d.Result.Brp * 2)) {
        report.Add("rate ", d.Result.ActualRate, " is not the oscillator over Nbt x Brp x 2");
    }
    const auto request = calc::MakeTimingRequest(calc::RateText(d.Request), calc::OscillatorText(d.Request),
                                                 std::to_string(d.Request.Sjw), d.Request.ThreeSamples, false);
    if (request && d.Fields.btlMode == 1 && d.Fields.sof == 0 && d.Fields.wakfil == 0 &&
        d.Fields.cnf3Unimplemented == 0 && d.Broken.empty()) {
        bool found = false;
        for (const calc::TimingResult& r : calc::FindTimings(*request)) {
            if (r.Cnf1 != bytes->cnf1 || r.Cnf2 != bytes->cnf2 || r.Cnf3 != bytes->cnf3) continue;
            found = true;
            const calc::DecodedSetting again = calc::Decode(*bytes, request->OscillatorHz, request->TargetRate, bus);
            if (calc::FormatResultRow(1, again.Result) != calc::FormatResultRow(1, r) ||
                again.Result.ActualRate != r.ActualRate || again.Result.RateError != r.RateError) {
                report.Add("the search's row ", row[4], " does not decode back to itself");
            }
        }
        if (!found && request->TargetRate == d.Result.ActualRate) {
            report.Add("the search does not list ", row[4], " at its own rate");
        }
    }

    for (const std::string& line : calc::DecodedLines(d, bus, language)) {
        report.CheckText("decoded line", line);
    }
    report.CheckText("decoded JSON", calc::DecodedAsJson(d, bus, language));
    CheckDrawing(report, d, language);
    return report.Take();
}

}  // namespace fuzzcheck
