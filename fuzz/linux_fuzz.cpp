// Linux's own text read back: each interface said, its registers its segments, what is written reads back.
#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzcheck::Bytes bytes(data, size);
    fuzzcheck::AbortOnProblems(fuzzcheck::CheckLinux(bytes), bytes);
    return 0;
}
