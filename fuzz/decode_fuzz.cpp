// Register text read and decoded: what reads must read back and decode to its own fields and row.
#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzcheck::Bytes bytes(data, size);
    fuzzcheck::AbortOnProblems(fuzzcheck::CheckDecode(bytes), bytes);
    return 0;
}
