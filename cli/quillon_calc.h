#pragma once
// quillon-calc: the window's calculation for scripts, build systems and
// terminals, with the window's texts.

#include "language.h"

#include <cstddef>
#include <istream>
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
// The same, with "--decode-file -" reading in instead of standard input.
int RunQuillonCalc(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, calc::Language language);

// The largest file --decode-file reads: a header is far smaller; anything
// larger (a device, a disk image) is refused rather than read into memory.
inline constexpr std::size_t kMaxDecodeFileBytes = 16 * 1024 * 1024;

}  // namespace cli
