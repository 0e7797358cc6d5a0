// XXH3's streaming update built for AVX-512, chosen at run time by
// ContentDigest; kept apart for the same reason as ContentDigestAvx2.cpp.
#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_AVX512
// GCC 12's own AVX-512 header starts a shuffle from an undefined vector on
// purpose, and warns about it once inlined here; clang has no such warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <xxhash.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cstddef>

namespace quarvel::core::detail {

void updateXxh3WithAvx512(void* state, const void* data, std::size_t size)
{
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state), data, size);
}

} // namespace quarvel::core::detail
