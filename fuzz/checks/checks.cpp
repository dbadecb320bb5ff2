#include "checks.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

std::vector<std::string_view> SplitAtNul(Bytes data, std::size_t most) {
    const std::string_view all(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < most) {
        const std::size_t nul = all.find('\0', start);
        if (nul == std::string_view::npos) break;
        parts.push_back(all.substr(start, nul - start));
        start = nul + 1;
    }
    parts.push_back(all.substr(start));
    return parts;
}

void AbortOnProblems(const Problems& problems, Bytes data) {
    if (problems.empty()) return;
    std::fprintf(stderr, "%zu problem(s) with an input of %zu bytes:\n", problems.size(), data.size());
    // A flood of rows repeating one fault says no more than the first few.
    const std::size_t shown = problems.size() < 20 ? problems.size() : 20;
    for (std::size_t i = 0; i < shown; ++i) std::fprintf(stderr, "  %s\n", problems[i].c_str());
    std::abort();
}

}  // namespace fuzzcheck
