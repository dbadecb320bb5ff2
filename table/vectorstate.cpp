#include "vectorstate.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace vectorstate {
namespace {

__attribute__((target("avx"))) void ZeroUpper() { _mm256_zeroupper(); }

}  // namespace

void ClearUpperHalves() {
    // The instruction exists only with AVX; without it there is nothing to clear.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) ZeroUpper();
}

}  // namespace vectorstate
#else
namespace vectorstate {
void ClearUpperHalves() {}
}  // namespace vectorstate
#endif
