// Why the window cannot calculate for a rate text, said as the bus boxes'
// refusals are.

#include "messages.h"
#include "text.h"
#include "timing.h"

#include <cmath>

namespace calc {

std::optional<std::string> RateRefusalMessage(std::string_view rateText, Language language) {
    const double rate = ReadNumber(rateText) * RateScale;
    const bool number = BeginsWithNumber(rateText);
    if (number && std::isfinite(rate) && rate > 0.0) return std::nullopt;
    const Msg why = !number       ? Msg::BusWhyNotANumber
                    : rate == 0.0 ? Msg::RateWhyZero
                    : rate < 0.0  ? Msg::BusWhyNegative
                                  : Msg::BusWhyTooLarge;
    const std::string_view typed = text::TrimLineBlanks(rateText);
    return Say(
        Msg::BusRefused, language,
        {Pattern(Msg::RateBox, language), typed, Pattern(why, language), Pattern(Msg::RateOutOfRange, language)});
}

}  // namespace calc
