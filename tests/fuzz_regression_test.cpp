// Replays every saved fuzz input, the seeds and the findings, through the
// checks of its fuzz target. The folders are read when the test runs, so a
// finding saved by scripts/fuzz is replayed without a new build.
#include "checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class SavedFuzzInputs : public testing::TestWithParam<fuzzcheck::Target> {};

TEST_P(SavedFuzzInputs, PassTheirTargetsChecks) {
    const fs::path root(QUILLON_FUZZ_DIR);
    const auto seeds = FilesIn(root / "corpus" / GetParam().name);
    // A target without seeds would pass by having nothing to replay.
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << (root / "corpus" / GetParam().name);
    auto files = seeds;
    const auto findings = FilesIn(root / "regressions" / GetParam().name);
    files.insert(files.end(), findings.begin(), findings.end());

    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        for (const std::string& problem : GetParam().check(bytes)) ADD_FAILURE() << problem;
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedFuzzInputs, testing::ValuesIn(fuzzcheck::Targets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
