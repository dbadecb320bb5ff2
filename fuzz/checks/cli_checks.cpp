#include "support.h"

#include "quillon_calc.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace fuzzcheck {

Problems CheckCommandLine(Bytes data) {
    Report report;
    const calc::Language language = !data.empty() && (data[0] & 1) ? calc::Language::English : calc::Language::Chinese;
    // Nothing after byte 0 is no argument at all.
    std::vector<std::string> args;
    if (data.size() > 1) {
        for (std::string_view part : SplitAtNul(data.subspan(1), data.size())) {
            args.emplace_back(part);
        }
    }

    std::ostringstream out;
    std::ostringstream err;
    int code = -1;
    try {
        // Standard input is the fuzzer's own: "--decode-file -" reads nothing.
        std::istringstream nothing;
        code = cli::RunQuillonCalc(args, nothing, out, err, language);
    } catch (const std::exception& e) {
        report.Add("quillon-calc threw: ", e.what());
        return report.Take();
    }
    // 66: a --decode-file path that names no readable file.
    if (code != 0 && code != 1 && code != 2 && code != 64 && code != 66) {
        report.Add("quillon-calc ended in ", code, ", not 0, 1, 2, 64 or 66");
    }
    if (code == 0 && out.str().empty()) report.Add("quillon-calc ended in 0 and printed nothing");
    if (code != 0 && err.str().empty()) {
        report.Add("quillon-calc ended in ", code, " without a message");
    }

    // The outputs echo arguments (an interface name, a rejected value), so
    // they are held to UTF-8 and finite numbers only where the arguments are.
    bool plainArguments = true;
    for (const std::string& arg : args) {
        plainArguments = plainArguments && IsValidUtf8(arg) && !HoldsNonFiniteLetters(arg);
    }
    if (plainArguments) {
        report.CheckText("standard output", out.str());
        report.CheckText("standard error", err.str());
    }
    // Only JSON begins with "[": every other output begins with a header,
    // a comment or a register byte.
    if (code == 0 && out.str().starts_with("[")) {
        try {
            const auto json = nlohmann::json::parse(out.str());
            if (!json.is_array()) report.Add("JSON output is not an array");
        } catch (const nlohmann::json::exception& e) {
            report.Add("JSON output does not parse: ", e.what());
        }
    }
    return report.Take();
}

}  // namespace fuzzcheck
