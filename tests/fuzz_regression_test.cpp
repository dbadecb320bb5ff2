// Replays every saved fuzz input, the seeds and the findings, through the
// checks of its fuzz target. The folders are read when the test runs, so a
// finding saved by scripts/fuzz is replayed without a new build.
#include "checks.h"
#include "support.h"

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

// A name from the input may spell "inf" or "nan"; the check leaves the name
// out and still finds a non-finite number printed beside it.
TEST(CheckText, LeavesOutTheInputsNamesOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        bool flagged;
    };
    const Case cases[] = {
        {"INF: 0x03, 0xB8, 0x05", {"inf"}, false},
        {"#define NAN_BUS_MCP2515_CNF1 0x03", {"nan-bus", "nan_bus"}, false},
        {"{\"set\": \"a\\\"inf\"}", {"a\"inf"}, false},
        {"(long)8E6, NaN (long)16E6: rate 250", {"(long)8E6", "(long)8E6, NaN (long)16E6"}, false},
        {"BOARD_INF: rate inf kbps", {"board-inf", "board_inf"}, true},
        {"node a: error nan", {"a"}, true},
        {"inf: 0x03", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fuzzcheck::Report report;
        report.CheckText("text", c.text, c.names);
        EXPECT_EQ(!report.Empty(), c.flagged);
    }
}
