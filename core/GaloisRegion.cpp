/*
 * Multiplies a run of bytes by one factor and XORs the products into a target. multiplyAccumulate
 * builds the factor's two tables once per call and passes them to the loop of the chosen kernel.
 * The vector loops handle whole blocks and leave the tail to the plain table loop, so the kernels
 * differ in speed but not in result.
 */
#include "core/GaloisRegion.h"

#include "core/GaloisField.h"

#include <array>
#include <cassert>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUARVEL_X86_KERNELS 1
#endif

namespace quarvel::core {

namespace {

// factor * x as factor * (x & 15) ^ factor * (x & 0xF0): two 16-entry
// tables, which a byte shuffle looks up 16 or 32 bytes at a time.
struct NibbleTables
{
    // The vector kernels read both tables with aligned loads, which need addresses divisible by
    // 16.
    alignas(16) std::array<std::uint8_t, 16> low{};
    alignas(16) std::array<std::uint8_t, 16> high{};
};

// For factor 2 and the byte 0x93, low[3] is 0x06 and high[9] is 2 * 0x90 = 0x3D; their XOR, 0x3B,
// is 2 * 0x93.
NibbleTables nibbleTables(std::uint8_t factor)
{
    NibbleTables tables;
    for (unsigned x = 0; x < 16; ++x) {
        tables.low[x] = gf::multiply(factor, static_cast<std::uint8_t>(x));
        tables.high[x] = gf::multiply(factor, static_cast<std::uint8_t>(x << 4));
    }
    return tables;
}

void accumulateWithTables(const NibbleTables& tables, const std::uint8_t* source,
                          std::uint8_t* target, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        target[i] ^=
            static_cast<std::uint8_t>(tables.low[source[i] & 0x0F] ^ tables.high[source[i] >> 4]);
}

#ifdef QUARVEL_X86_KERNELS

// The target attribute permits these instructions in this function alone, so the rest of the file
// still runs on processors without them.
__attribute__((target("ssse3"))) void accumulateSsse3(const NibbleTables& tables,
                                                      const std::uint8_t* source,
                                                      std::uint8_t* target, std::size_t length)
{
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.low.data()));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.high.data()));
    const __m128i mask = _mm_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        // There is no shift for single bytes, so the 64-bit shift drags bits of the neighbouring
        // byte into each upper half. The mask clears them and keeps every shuffle index within 0
        // to 15; an index with its top bit set would yield 0.
        const __m128i product =
            _mm_xor_si128(_mm_shuffle_epi8(low, _mm_and_si128(in, mask)),
                          _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi64(in, 4), mask)));
        auto* out = reinterpret_cast<__m128i*>(target + i);
        _mm_storeu_si128(out, _mm_xor_si128(_mm_loadu_si128(out), product));
    }
    // At most 15 bytes are left: a length of 40 takes two blocks and passes on 8 bytes.
    accumulateWithTables(tables, source + i, target + i, length - i);
}

__attribute__((target("avx2"))) void accumulateAvx2(const NibbleTables& tables,
                                                    const std::uint8_t* source,
                                                    std::uint8_t* target, std::size_t length)
{
    // The AVX2 shuffle looks up within each 128-bit half separately, so both halves need their own
    // copy of the table.
    const __m256i low = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(tables.low.data())));
    const __m256i high = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(tables.high.data())));
    const __m256i mask = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i product = _mm256_xor_si256(
            _mm256_shuffle_epi8(low, _mm256_and_si256(in, mask)),
            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi64(in, 4), mask)));
        auto* out = reinterpret_cast<__m256i*>(target + i);
        _mm256_storeu_si256(out, _mm256_xor_si256(_mm256_loadu_si256(out), product));
    }
    accumulateWithTables(tables, source + i, target + i, length - i);
}

#endif

} // namespace

std::vector<GaloisKernel> supportedGaloisKernels()
{
    // Ordered from slowest to fastest, because fastestGaloisKernel takes the last entry.
    std::vector<GaloisKernel> kernels{GaloisKernel::Table};
#ifdef QUARVEL_X86_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        kernels.push_back(GaloisKernel::Ssse3);
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(GaloisKernel::Avx2);
#endif
    return kernels;
}

GaloisKernel fastestGaloisKernel()
{
    // A local static is initialised once even when several threads arrive together, so the
    // processor is queried here only on the first call.
    static const GaloisKernel fastest = supportedGaloisKernels().back();
    return fastest;
}

void multiplyAccumulate(std::uint8_t factor, std::span<const std::byte> source,
                        std::span<std::byte> target)
{
    multiplyAccumulate(fastestGaloisKernel(), factor, source, target);
}

void multiplyAccumulate(GaloisKernel kernel, std::uint8_t factor, std::span<const std::byte> source,
                        std::span<std::byte> target)
{
    assert(target.size() >= source.size());
    // A zero factor makes every product 0, and XOR with 0 leaves target as it is.
    if (factor == 0 || source.empty())
        return;
    const NibbleTables tables = nibbleTables(factor);
    const auto* in = reinterpret_cast<const std::uint8_t*>(source.data());
    auto* out = reinterpret_cast<std::uint8_t*>(target.data());
    // The kernel is not checked against the processor here, so a caller that names one must take
    // it from supportedGaloisKernels.
    switch (kernel) {
#ifdef QUARVEL_X86_KERNELS
    case GaloisKernel::Avx2:
        accumulateAvx2(tables, in, out, source.size());
        return;
    case GaloisKernel::Ssse3:
        accumulateSsse3(tables, in, out, source.size());
        return;
#else
    // Where the vector kernels are not compiled in, their names fall through to the table loop.
    case GaloisKernel::Avx2:
    case GaloisKernel::Ssse3:
#endif
    case GaloisKernel::Table:
        break;
    }
    accumulateWithTables(tables, in, out, source.size());
}

} // namespace quarvel::core
