// Replays every saved fuzz input, the seeds and the findings, through the
// checks of its fuzz target.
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

struct SavedInput {
    const fuzzcheck::Target* target;
    fs::path file;
    std::string name;  // test name: target, folder, file
};

void PrintTo(const SavedInput& input, std::ostream* os) { *os << input.file.string(); }

std::vector<SavedInput> SavedInputs() {
    std::vector<SavedInput> inputs;
    for (const auto& target : fuzzcheck::Targets) {
        for (const char* folder : {"corpus", "regressions"}) {
            const fs::path dir = fs::path(QUILLON_FUZZ_DIR) / folder / target.name;
            if (!fs::is_directory(dir)) continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(dir)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                std::string name = std::string(target.name) + "_" + folder + "_";
                for (char c : file.filename().string()) {
                    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                       (c >= '0' && c <= '9');
                    name.push_back(plain ? c : '_');
                }
                inputs.push_back({&target, file, name});
            }
        }
    }
    return inputs;
}

class SavedFuzzInput : public testing::TestWithParam<SavedInput> {};

TEST_P(SavedFuzzInput, PassesItsTargetsChecks) {
    std::ifstream in(GetParam().file, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().file;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const fuzzcheck::Problems problems = GetParam().target->check(bytes);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Saved, SavedFuzzInput, testing::ValuesIn(SavedInputs()),
                         [](const auto& info) { return info.param.name; });

// Every target starts from seeds, so the replay never passes by having
// nothing to replay.
TEST(SavedFuzzInputs, EveryTargetHasSeeds) {
    for (const auto& target : fuzzcheck::Targets) {
        SCOPED_TRACE(target.name);
        const fs::path dir = fs::path(QUILLON_FUZZ_DIR) / "corpus" / target.name;
        ASSERT_TRUE(fs::is_directory(dir));
        EXPECT_NE(fs::directory_iterator(dir), fs::directory_iterator());
    }
}

}  // namespace
