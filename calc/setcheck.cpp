#include "setcheck.h"

#include "messages.h"
#include "timing.h"

#include <cmath>

namespace calc {

namespace {

// Whether a rate meets the rate a set's name claims. Names round (33K3 for
// 33.333 kbps), and 33.333 and 83.333 kbps are also written without their
// third (CAN_33KBPS, CNF1_83K): a claim of 33 or 83 kbps stands for either.
bool MeetsClaim(double actual, double claim) {
    const auto near = [actual](double rate) { return std::fabs(actual - rate) <= ClaimedRateTolerance * rate; };
    if (near(claim)) return true;
    return (claim == 33000.0 || claim == 83000.0) && near(claim + 1000.0 / 3.0);
}

}  // namespace

std::vector<CheckedSet> CheckRegisterSets(const std::vector<RegisterSet>& sets, const SetCheckOptions& options,
                                          const BusRequest& bus, Language language) {
    std::size_t settings = 0;
    for (const RegisterSet& set : sets) settings += set.HoldsSetting() ? 1 : 0;
    const bool single = settings <= 1;

    std::vector<CheckedSet> checked;
    checked.reserve(sets.size());
    for (const RegisterSet& set : sets) {
        double oscillator = options.OscillatorHz;
        auto origin = options.OscillatorGiven ? CheckedSet::OscillatorFrom::User : CheckedSet::OscillatorFrom::Default;
        if (set.ClaimedOscillatorHz && !(single && options.OscillatorGiven)) {
            oscillator = *set.ClaimedOscillatorHz;
            origin = CheckedSet::OscillatorFrom::Claim;
        }
        std::optional<double> rate = options.TargetRate;
        bool claimed = false;
        if (set.ClaimedRate && !(single && options.TargetRate)) {
            rate = set.ClaimedRate;
            claimed = true;
        }
        DecodedSetting decoded = Decode(set.Bytes, oscillator, rate, bus);
        bool missed = false;
        if (rate && set.HoldsSetting()) {
            const double actual = decoded.Result.ActualRate;
            if (claimed) {
                missed = !MeetsClaim(actual, *rate);
            } else if (options.Tolerance) {
                // As the search judges a rate: the same float factors.
                const double low = *rate * static_cast<double>(1.0f - ToleranceFraction);
                const double high = *rate * static_cast<double>(1.0f + ToleranceFraction);
                missed = !(low <= actual && high >= actual);
            } else {
                // Any difference the error column shows: its percent to four decimals.
                missed = FormatFixed(decoded.Result.RateError * 100.0, 4) != FormatFixed(0.0, 4);
            }
        }
        std::string name =
            set.Name.empty() ? Say(Msg::SetUnnamed, language, {FormatInt(static_cast<long long>(set.Line))}) : set.Name;
        checked.push_back(CheckedSet{.Set = set,
                                     .Name = std::move(name),
                                     .OscillatorHz = oscillator,
                                     .JudgedRate = rate,
                                     .RateClaimed = claimed,
                                     .Decoded = std::move(decoded),
                                     .RateMissed = missed && !set.Unread});
        CheckedSet& last = checked.back();
        last.OscillatorOrigin = origin;
        last.BusMissed = set.HoldsSetting() && bus.LengthM > 0 && !last.Decoded.Bus.CoversBus;
        last.BusRoundTripNs = RoundTripNs(bus);
    }
    return checked;
}

std::size_t SettingCount(const std::vector<CheckedSet>& sets) {
    std::size_t count = 0;
    for (const CheckedSet& set : sets) count += set.Set.HoldsSetting() ? 1 : 0;
    return count;
}

std::string VerdictText(const CheckedSet& set, Language language) {
    if (set.Set.Addresses) return std::string(Pattern(Msg::VerdictAddresses, language));
    if (set.Set.Unread) return std::string(Pattern(Msg::VerdictUnread, language));
    std::vector<std::string> parts;
    if (set.RateMissed) {
        parts.push_back(
            Say(Msg::VerdictRateMissed, language,
                {FormatSignedPercent(set.Decoded.Result.RateError), FormatTrimmed(*set.JudgedRate / RateScale, 6)}));
    }
    const std::size_t broken = set.Decoded.Broken.size();
    if (broken == 1) parts.push_back(std::string(Pattern(Msg::VerdictBreaksOne, language)));
    if (broken > 1) {
        parts.push_back(Say(Msg::VerdictBreaksMany, language, {FormatInt(static_cast<long long>(broken))}));
    }
    if (set.BusMissed) parts.push_back(std::string(Pattern(Msg::VerdictBusNotCovered, language)));
    if (parts.empty()) return std::string(Pattern(Msg::VerdictOk, language));
    return Join(parts, Msg::ClauseBreak, language);
}

std::string RateMissedText(const CheckedSet& set, Language language) {
    if (!set.RateMissed) return {};
    return Say(set.RateClaimed ? Msg::SetRateMissedClaimed : Msg::SetRateMissedTarget, language,
               {FormatFixed(set.Decoded.Result.ActualRate / RateScale, 2),
                FormatTrimmed(*set.JudgedRate / RateScale, 6), FormatSignedPercent(set.Decoded.Result.RateError)});
}

std::vector<std::string> SetProblemLines(const CheckedSet& set, Language language) {
    std::vector<std::string> lines;
    if (set.Set.Addresses) {
        lines.push_back(Say(Msg::SetAddressesNote, language, {set.Name}));
        return lines;
    }
    if (set.Set.Unread) {
        const RegisterTextError& why = *set.Set.UnreadWhy;
        // The reason as the refusal of a text of this set alone gives it.
        std::string reason = RegisterTextErrorMessage(why, {}, language);
        lines.push_back(Say(Msg::SetUnread, language, {set.Name, reason}));
        return lines;
    }
    if (set.RateMissed) lines.push_back(Say(Msg::SetBrokenRule, language, {set.Name, RateMissedText(set, language)}));
    for (BrokenRule rule : set.Decoded.Broken) {
        lines.push_back(Say(Msg::SetBrokenRule, language, {set.Name, BrokenRuleText(set.Decoded, rule, language)}));
    }
    if (set.BusMissed) {
        lines.push_back(
            Say(Msg::SetBrokenRule, language,
                {set.Name, Say(Msg::SetBusNotCovered, language,
                               {FormatFixed(set.BusRoundTripNs, 0), FormatFixed(set.Decoded.Bus.PropagationNs, 0)})}));
    }
    return lines;
}

std::string OscillatorSourceText(const CheckedSet& set, Language language) {
    const std::string mhz = FormatTrimmed(set.OscillatorHz / OscillatorScale, 6);
    if (set.OscillatorOrigin == CheckedSet::OscillatorFrom::User) return Say(Msg::OscillatorFromUser, language, {mhz});
    if (set.OscillatorOrigin == CheckedSet::OscillatorFrom::Default)
        return Say(Msg::OscillatorAssumed, language, {mhz});
    const std::string line = FormatInt(static_cast<long long>(set.Set.OscillatorSourceLine));
    switch (set.Set.OscillatorSource) {
        case ClaimSource::Comment:
            return Say(Msg::OscillatorFromComment, language, {mhz, line});
        case ClaimSource::Key:
            return Say(Msg::OscillatorFromKey, language, {mhz, line});
        case ClaimSource::CaseLabel:
            return Say(Msg::OscillatorFromCaseLabel, language, {mhz, line});
        case ClaimSource::Condition:
            return Say(Msg::OscillatorFromCondition, language, {mhz, line});
        case ClaimSource::Function:
            return Say(Msg::OscillatorFromFunction, language, {mhz, line});
        case ClaimSource::Row:
            return Say(Msg::OscillatorFromRow, language, {mhz, line});
        case ClaimSource::None:
        case ClaimSource::Name:
            break;
    }
    return Say(Msg::OscillatorFromName, language, {mhz});
}

std::vector<std::string> SetNoteLines(const CheckedSet& set, Language language) {
    std::vector<std::string> lines;
    for (const SetNote& note : set.Set.Notes) {
        if (note.Kind == SetNoteKind::Redefined) {
            lines.push_back(Say(Msg::SetRedefined, language,
                                {set.Name, FormatInt(static_cast<long long>(note.Line)), FormatInt(note.Register)}));
        }
    }
    return lines;
}

}  // namespace calc
