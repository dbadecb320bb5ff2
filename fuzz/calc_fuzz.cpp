// The calculation: request, search and row texts of arbitrary parameter texts.
#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzcheck::Bytes bytes(data, size);
    fuzzcheck::AbortOnProblems(fuzzcheck::CheckCalculation(bytes), bytes);
    return 0;
}
