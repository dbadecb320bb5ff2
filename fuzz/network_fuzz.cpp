// The network planner: nodes read, and each plan legal, fit and as tolerant as its settings allow.
#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzcheck::Bytes bytes(data, size);
    fuzzcheck::AbortOnProblems(fuzzcheck::CheckNetwork(bytes), bytes);
    return 0;
}
