// XXH3's streaming update built for AVX2, chosen at run time by
// ContentDigest. This file holds nothing but xxHash's own static functions,
// so no inline function compiled here for AVX2 can be picked by the linker
// for a caller on a processor without it.
#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_AVX2
#include <xxhash.h>

#include <cstddef>

namespace quarvel::core::detail {

void updateXxh3WithAvx2(void* state, const void* data, std::size_t size)
{
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state), data, size);
}

} // namespace quarvel::core::detail
