#include "registerpaste.h"

#include <algorithm>

namespace calc {
namespace {

SetCheckOptions CheckOptionsFor(const RegisterTextOptions& options, std::size_t settings) {
    SetCheckOptions check = options.Check;
    if (options.RateForOneSettingOnly && settings > 1) check.TargetRate = std::nullopt;
    return check;
}

bool SameBus(const BusRequest& a, const BusRequest& b) {
    return a.LengthM == b.LengthM && a.LoopDelayNs == b.LoopDelayNs &&
           a.NetworkSamplePointPercent == b.NetworkSamplePointPercent;
}

bool SameOptions(const RegisterTextOptions& a, const RegisterTextOptions& b) {
    return a.Check.OscillatorHz == b.Check.OscillatorHz && a.Check.OscillatorGiven == b.Check.OscillatorGiven &&
           a.Check.TargetRate == b.Check.TargetRate && a.Check.Tolerance == b.Check.Tolerance &&
           a.RateForOneSettingOnly == b.RateForOneSettingOnly;
}

}  // namespace

std::size_t CheckedRegisterText::FirstSetting() const {
    const auto first =
        std::find_if(Sets.begin(), Sets.end(), [](const RegisterSet& set) { return set.HoldsSetting(); });
    return static_cast<std::size_t>(first - Sets.begin());
}

std::expected<CheckedRegisterText, RegisterTextError> CheckRegisterText(std::string_view text,
                                                                        const RegisterTextOptions& options,
                                                                        const BusRequest& bus, Language language) {
    auto sets = ReadRegisterSets(text);
    if (!sets) return std::unexpected(sets.error());
    CheckedRegisterText checked{.Sets = std::move(*sets), .Options = options, .Bus = bus, .JudgedIn = language};
    for (const RegisterSet& set : checked.Sets) {
        checked.Settings += set.HoldsSetting() ? 1 : 0;
        checked.Values += set.Addresses ? 0 : 1;
        checked.AnyUnread = checked.AnyUnread || set.Unread;
    }
    if (checked.Settings == 0) return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::OnlyAddresses});
    checked.Checked = CheckRegisterSets(checked.Sets, CheckOptionsFor(options, checked.Settings), bus, language);
    return checked;
}

bool JudgeRegisterText(CheckedRegisterText& text, const RegisterTextOptions& options, const BusRequest& bus,
                       Language language) {
    if (SameOptions(text.Options, options) && SameBus(text.Bus, bus) && text.JudgedIn == language) return false;
    text.Checked = CheckRegisterSets(text.Sets, CheckOptionsFor(options, text.Settings), bus, language);
    text.Options = options;
    text.Bus = bus;
    text.JudgedIn = language;
    return true;
}

}  // namespace calc
