// Why the window cannot calculate for a rate text, said as the bus boxes'
// refusals are.

#include "messages.h"
#include "timing.h"

#include <cmath>

namespace calc {

std::optional<std::string> RateRefusalMessage(std::string_view rateText, Language language) {
    const double rate = ReadNumber(rateText) * RateScale;
    const bool number = BeginsWithNumber(rateText);
    if (number && std::isfinite(rate) && rate > 0.0) return std::nullopt;
    const Msg why = !number      ? Msg::BusWhyNotANumber
                    : rate == 0.0 ? Msg::RateWhyZero
                    : rate < 0.0  ? Msg::BusWhyNegative
                                  : Msg::BusWhyTooLarge;
    const std::size_t first = rateText.find_first_not_of(" \t\n");
    const std::size_t last = rateText.find_last_not_of(" \t\n");
    const std::string_view typed = first == std::string_view::npos ? std::string_view()
                                                                   : rateText.substr(first, last - first + 1);
    return Say(Msg::BusRefused, language,
               {Pattern(Msg::RateBox, language), typed, Pattern(why, language),
                Pattern(Msg::RateOutOfRange, language)});
}

}  // namespace calc
