#include "quillon_calc.h"

#include "messages.h"
#include "systemerror.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const calc::Language language = calc::LanguageFromEnvironment([](const char* name) { return std::getenv(name); });
    errno = 0;
    const int code = cli::RunQuillonCalc(args, std::cout, std::cerr, language);
    // A full disk or a closed pipe must not pass for a finished listing.
    std::cout.flush();
    const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written) return code;
    const int reason = errno != 0 ? errno : EIO;
    std::cerr << calc::Say(calc::Msg::CliWriteError, language, {calc::SystemErrorText(reason, language)}) << '\n';
    return code != 0 ? code : cli::kExitIoError;
}
