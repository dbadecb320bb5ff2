#pragma once
// Temporary stand-in until the real recommendation and empty-table texts land.

#include "language.h"
#include "timing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

inline std::optional<std::size_t> RecommendedIndex(const TimingRequest&,
                                                   const std::vector<TimingResult>& results) {
    if (results.empty()) return std::nullopt;
    return 0;
}

inline std::string ExplainNoResults(const TimingRequest&, std::string_view, std::string_view,
                                    Language language) {
    return language == Language::English ? "No setting reaches this rate." : "没有设置能达到此波特率。";
}

}  // namespace calc
