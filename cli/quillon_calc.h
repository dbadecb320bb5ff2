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

// Exit codes besides 0 (the sysexits values from 64 on).
inline constexpr int kExitNoResults = 1;  // a valid request with no setting: the search found
                                          // nothing, no row is fit for the bus, no plan
                                          // exists, or decoded bytes break a rule or miss
                                          // the rate
inline constexpr int kExitRefused = 2;    // a value cannot be used: --rate, --osc, --sjw or a
                                          // bus option refused, 0, or read only in part
inline constexpr int kExitUsage = 64;     // the command line: an unknown option, a missing or
                                          // conflicting one, a --format, --samples or --row
                                          // not offered, --row beyond the results, an
                                          // interface name Linux refuses, a --decode text or
                                          // --node that cannot be read, a file over 16 MiB
inline constexpr int kExitNoInput = 66;   // the --decode-file cannot be opened or read
inline constexpr int kExitIoError = 74;   // the output cannot be written (a full disk)

// Runs quillon-calc on its arguments (without the program name): the results
// on out, messages on err, both UTF-8, the texts in the language (CLI11's
// help and refusals too). Returns the exit code: 0, or one of the above but
// kExitIoError, which main gives when out cannot be written.
// Example: RunQuillonCalc({"--rate", "125", "--format", "bytes"}, out, err,
// calc::Language::English) writes "0x03, 0xA7, 0x01\n" (the recommended row)
// and returns 0.
int RunQuillonCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, calc::Language language);
// The same, with "--decode-file -" reading in instead of standard input.
int RunQuillonCalc(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                   calc::Language language);

// The largest file --decode-file reads: a header is far smaller; anything
// larger (a device, a disk image) is refused rather than read into memory.
inline constexpr std::size_t kMaxDecodeFileBytes = 16 * 1024 * 1024;

}  // namespace cli
