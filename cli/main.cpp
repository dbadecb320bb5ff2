#include "quillon_calc.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const calc::Language language =
        calc::LanguageFromEnvironment([](const char* name) { return std::getenv(name); });
    const int code = cli::RunQuillonCalc(args, std::cout, std::cerr, language);
    // A full disk or a closed pipe must not pass for a finished listing.
    std::cout.flush();
    constexpr int kExitIoError = 74;
    return std::cout.good() || code != 0 ? code : kExitIoError;
}
