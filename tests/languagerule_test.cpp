// The one language rule, against the table the page's and quillon-calc's
// tests read too: environments and browser language lists -> language.

#include "language.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace {

nlohmann::json Cases() {
    std::ifstream file(QUILLON_LANGUAGE_CASES);
    return nlohmann::json::parse(file);
}

calc::Language FromCode(const std::string& code) {
    return code == "en" ? calc::Language::English : calc::Language::Chinese;
}

TEST(LanguageRule, EnvironmentsWeighLanguageThenTheLocale) {
    const auto cases = Cases()["environments"];
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const auto env = c["env"].get<std::map<std::string, std::string>>();
        SCOPED_TRACE(c["env"].dump());
        const auto lookup = [&](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(calc::UiLanguagesFromEnvironment(lookup), c["languages"].get<std::vector<std::string>>());
        EXPECT_EQ(calc::LanguageFromEnvironment(lookup), FromCode(c["language"]));
    }
}

TEST(LanguageRule, BrowserListsTakeTheFirstChineseOrEnglish) {
    const auto cases = Cases()["browsers"];
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c["languages"].dump());
        EXPECT_EQ(calc::LanguageFor(c["languages"].get<std::vector<std::string>>()), FromCode(c["language"]));
    }
}

}  // namespace
