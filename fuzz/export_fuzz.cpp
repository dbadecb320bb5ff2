// The text formats of the results: rows, C, bytes, ip link and JSON.
#include "checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzcheck::Bytes bytes(data, size);
    fuzzcheck::AbortOnProblems(fuzzcheck::CheckExport(bytes), bytes);
    return 0;
}
