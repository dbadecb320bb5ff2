// quillon-calc's argument parsing with arbitrary argument lists.
#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzcheck::Bytes bytes(data, size);
    fuzzcheck::AbortOnProblems(fuzzcheck::CheckCommandLine(bytes), bytes);
    return 0;
}
