#pragma once
// quillon-calc: the window's calculation for scripts, build systems and
// terminals, with the window's texts.

#include "language.h"

#include <ostream>
#include <string>
#include <vector>

namespace cli {

// Exit codes besides 0.
inline constexpr int kExitNoResults = 1;  // the calculation found nothing, no row is fit for
                                          // the bus, or decoded bytes break a rule
inline constexpr int kExitRefused = 2;    // the parameters cannot be calculated
inline constexpr int kExitUsage = 64;     // bad arguments, --row beyond the results, or a
                                          // --decode text that cannot be read

// Runs quillon-calc on its arguments (without the program name): the results
// on out, messages on err, both UTF-8, the texts in the language (CLI11's own
// messages are English). Returns the exit code: 0, or one of the above.
// Example: RunQuillonCalc({"--rate", "125", "--format", "bytes"}, out, err,
// calc::Language::English) writes "0x03, 0xBC, 0x01\n" (the recommended row)
// and returns 0.
int RunQuillonCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   calc::Language language);

}  // namespace cli
