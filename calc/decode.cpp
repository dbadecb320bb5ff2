#include "decode.h"

#include "export.h"
#include "messages.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calc {
namespace {

namespace chip = mcp2515;

}  // namespace

std::expected<DecodeAt, RequestError> ReadDecodeAt(std::string_view oscillatorText, std::string_view rateText) {
    const auto oscillator = ReadOscillatorHz(oscillatorText);
    if (!oscillator || !(*oscillator > 0.0)) {
        return std::unexpected(RequestError::OscillatorOutOfRange);
    }
    DecodeAt at{.OscillatorHz = *oscillator, .TargetRate = std::nullopt};
    if (!rateText.empty()) {
        const double target = ReadNumber(rateText) * RateScale;
        if (!(target >= LowestTargetRateBps) || !std::isfinite(target)) {
            // A positive rate below 1 bit/s is told the real lower limit.
            return std::unexpected(target > 0.0 && target < LowestTargetRateBps ? RequestError::RateBelowLowest
                                                                                : RequestError::RateOutOfRange);
        }
        at.TargetRate = target;
    }
    return at;
}

DecodedSetting Decode(const chip::Registers& bytes, double oscillatorHz, std::optional<double> targetRate,
                      const BusRequest& bus) {
    const chip::RegisterFields f = chip::Decode(bytes);
    const int brp = f.brp + 1;
    const int sjw = f.sjw + 1;
    const int propSeg = f.prseg + 1;
    const int phaseSeg1 = f.phseg1 + 1;
    const bool fromPhase1 = f.btlMode == 0;
    const int phaseSeg2 = fromPhase1 ? std::max(phaseSeg1, chip::InformationProcessingTq) : f.phseg2 + 1;
    const chip::Split split{propSeg, phaseSeg1, phaseSeg2};
    const int nbt = split.Nbt();
    // The same arithmetic as the search, so a listed row decodes to itself.
    const double actual = chip::BitRate(oscillatorHz, nbt, brp);
    const double target = targetRate.value_or(actual);

    DecodedSetting d{
        .Bytes = bytes,
        .Fields = f,
        .Phase2FromPhase1 = fromPhase1,
        .Request =
            TimingRequest{
                .TargetRate = target,
                .OscillatorHz = oscillatorHz,
                .Sjw = sjw,
                .ThreeSamples = f.sam == 1,
                .Tolerance = 0.0f,
                .LowFactor = 1.0f,
                .HighFactor = 1.0f,
            },
        .Result = MakeTimingResult(brp, split, actual, target, bytes),
        .HasTarget = targetRate.has_value(),
        .Broken = {},
        .Bus = {},
    };
    if (!fromPhase1 && !chip::PhaseSeg2.Contains(phaseSeg2)) {
        d.Broken.push_back(BrokenRule::Phase2TooShort);
    }
    if (!chip::Phase2LongerThanSjw(split, sjw)) d.Broken.push_back(BrokenRule::Phase2NotLongerThanSjw);
    if (!chip::Phase2WithinFirstPart(split)) d.Broken.push_back(BrokenRule::Phase2BeyondFirstPart);
    if (!chip::BitTimeInRange(split)) d.Broken.push_back(BrokenRule::BitTimeTooShort);
    if (!chip::SjwWithinPhase1(split, sjw)) d.Broken.push_back(BrokenRule::SjwAbovePhase1);
    if (f.cnf3Unimplemented != 0) d.Broken.push_back(BrokenRule::UnimplementedBitsSet);
    d.Bus = DescribeBus(d.Request, bus, d.Result);
    return d;
}

std::string BrokenRuleText(const DecodedSetting& d, BrokenRule rule, Language language) {
    const TimingResult& r = d.Result;
    switch (rule) {
        case BrokenRule::Phase2TooShort:
            return Say(Msg::RulePhase2TooShort, language,
                       {FormatInt(mcp2515::PhaseSeg2.min), FormatInt(mcp2515::PhaseSeg2.max)});
        case BrokenRule::Phase2NotLongerThanSjw:
            return Say(Msg::RulePhase2NotLongerThanSjw, language, {FormatInt(r.PhaseSeg2), FormatInt(d.Request.Sjw)});
        case BrokenRule::Phase2BeyondFirstPart:
            return Say(Msg::RulePhase2BeyondFirstPart, language,
                       {FormatInt(r.PropSeg + r.PhaseSeg1), FormatInt(r.PhaseSeg2)});
        case BrokenRule::BitTimeTooShort:
            return Say(Msg::RuleBitTimeTooShort, language,
                       {FormatInt(r.Nbt), FormatInt(mcp2515::Nbt.min), FormatInt(mcp2515::Nbt.max)});
        case BrokenRule::SjwAbovePhase1:
            return Say(Msg::FaultSjwAbovePhase1, language, {FormatInt(d.Request.Sjw), FormatInt(r.PhaseSeg1)});
        case BrokenRule::UnimplementedBitsSet: {
            const int bits = d.Fields.cnf3Unimplemented;
            const std::string binary = {static_cast<char>('0' + ((bits >> 2) & 1)),
                                        static_cast<char>('0' + ((bits >> 1) & 1)),
                                        static_cast<char>('0' + (bits & 1))};
            return Say(Msg::RuleUnimplementedBits, language, {binary});
        }
    }
    return {};
}

std::vector<std::string> DecodedLines(const DecodedSetting& d, const BusRequest& bus, Language language) {
    std::vector<std::string> lines;
    for (BrokenRule rule : d.Broken) lines.push_back(BrokenRuleText(d, rule, language));
    // Only the bus: the SJW rule is among the broken ones.
    if (!d.Bus.CoversBus) {
        const auto faults = BusFaultLines(d.Request, bus, d.Result, language);
        if (!faults.empty()) lines.push_back(faults.front());
    }
    const std::string rate = FormatFixed(d.Result.ActualRate / RateScale, 2);
    if (d.HasTarget) {
        lines.push_back(
            Say(Msg::DecodedRateAndError, language,
                {rate, FormatSignedPercent(d.Result.RateError), FormatTrimmed(d.Request.TargetRate / RateScale, 6)}));
    } else {
        lines.push_back(Say(Msg::DecodedRate, language, {rate}));
    }
    for (std::string& line : SettingLines(d.Request, d.Result, language)) lines.push_back(std::move(line));
    lines.push_back(BusLine(d.Request, bus, d.Result, language));
    if (d.Phase2FromPhase1) {
        lines.push_back(Say(Msg::InfoBtlMode0, language,
                            {FormatInt(d.Result.PhaseSeg2), FormatInt(chip::InformationProcessingTq)}));
    }
    if (d.Fields.sof != 0) lines.push_back(std::string(Pattern(Msg::InfoSof, language)));
    if (d.Fields.wakfil != 0) lines.push_back(std::string(Pattern(Msg::InfoWakfil, language)));
    return lines;
}

std::size_t DecodedWarningCount(const DecodedSetting& d) {
    // DecodedLines adds the first bus fault only when the bus is not covered.
    return d.Broken.size() + (d.Bus.CoversBus ? 0 : 1);
}

bool SameTiming(const TimingResult& a, const TimingResult& b) {
    return a.Brp == b.Brp && a.PropSeg == b.PropSeg && a.PhaseSeg1 == b.PhaseSeg1 && a.PhaseSeg2 == b.PhaseSeg2;
}

namespace {

// Where a search lists a timing: its index and the bytes shown there.
struct TimingAt {
    std::size_t index;
    mcp2515::Registers bytes;
};

}  // namespace

std::expected<TableEntry, TableEntryProblem> TableEntryFor(const DecodedSetting& d, std::string_view oscillatorText,
                                                           bool toleranceOn) {
    const bool breaksSearchRule = std::any_of(d.Broken.begin(), d.Broken.end(), [](BrokenRule rule) {
        return rule != BrokenRule::SjwAbovePhase1 && rule != BrokenRule::UnimplementedBitsSet;
    });
    if (breaksSearchRule) return std::unexpected(TableEntryProblem::BreaksSearchRule);
    const std::string sjwText = FormatInt(d.Request.Sjw);
    // The row's index when these texts list it.
    const auto listedAt = [&](const std::string& rateText, bool tolerance) -> std::optional<TimingAt> {
        const auto request = MakeTimingRequest(rateText, oscillatorText, sjwText, d.Request.ThreeSamples, tolerance);
        if (!request || request->OscillatorHz != d.Request.OscillatorHz) return std::nullopt;
        const std::vector<TimingResult> results = FindTimings(*request);
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (SameTiming(results[i], d.Result)) {
                return TimingAt{i, {results[i].Cnf1, results[i].Cnf2, results[i].Cnf3}};
            }
        }
        return std::nullopt;
    };
    const auto entry = [&](std::string rateText, bool tolerance, const TimingAt& row) {
        return TableEntry{.RateText = std::move(rateText),
                          .SjwText = sjwText,
                          .ThreeSamples = d.Request.ThreeSamples,
                          .Tolerance = tolerance,
                          .ToleranceAdded = tolerance && !toleranceOn,
                          .Row = row.index,
                          .RowBytes = row.bytes};
    };
    const std::string typed = FormatTrimmed(d.Result.ActualRate / RateScale, 2);
    if (const auto row = listedAt(typed, toleranceOn)) return entry(typed, toleranceOn, *row);
    if (!toleranceOn) {
        if (const auto row = listedAt(typed, true)) return entry(typed, true, *row);
    }
    TimingRequest exact = d.Request;
    exact.TargetRate = d.Result.ActualRate;
    const std::string shortest = RateText(exact);
    if (const auto row = listedAt(shortest, toleranceOn)) return entry(shortest, toleranceOn, *row);
    return std::unexpected(TableEntryProblem::NotListed);
}

namespace {

// Three bytes as two hexadecimal digits each: "03 BC 07".
std::string SpacedBytes(const mcp2515::Registers& bytes) {
    const auto two = [](int byte) { return FormatHexByte(byte).substr(2); };
    return two(bytes.cnf1) + ' ' + two(bytes.cnf2) + ' ' + two(bytes.cnf3);
}

}  // namespace

std::string ShownInTableText(const DecodedSetting& d, const TableEntry& entry, std::size_t rowNumber,
                             Language language) {
    const mcp2515::Registers& rowBytes = entry.RowBytes;
    std::string text = Say(
        Msg::ShownInTable, language,
        {entry.RateText, entry.SjwText, entry.ThreeSamples ? "3" : "1", FormatInt(static_cast<long long>(rowNumber))});
    if (entry.ToleranceAdded) {
        text += Say(Msg::ShownToleranceAdded, language, {FormatTrimmed(d.Result.ActualRate / RateScale, 6)});
    }
    if (rowBytes.cnf1 != d.Bytes.cnf1 || rowBytes.cnf2 != d.Bytes.cnf2 || rowBytes.cnf3 != d.Bytes.cnf3) {
        std::vector<std::string> why;
        if (d.Phase2FromPhase1) why.push_back(Say(Msg::ShownDiffersBtlmode, language));
        if (d.Fields.sof != 0 || d.Fields.wakfil != 0) why.push_back(Say(Msg::ShownDiffersSofWakfil, language));
        if (d.Fields.cnf3Unimplemented != 0) why.push_back(Say(Msg::ShownDiffersCnf3Unused, language));
        text += Say(Msg::ShownOtherBytes, language,
                    {SpacedBytes(rowBytes), SpacedBytes(d.Bytes), Join(why, Msg::ShownDiffersBreak, language)});
    }
    return text;
}

std::string TableEntryProblemText(TableEntryProblem problem, Msg unchanged, Language language) {
    const Msg why = problem == TableEntryProblem::BreaksSearchRule ? Msg::ShownBreaksSearchRule : Msg::ShownNotListed;
    return Say(why, language, {Pattern(unchanged, language)});
}

}  // namespace calc
