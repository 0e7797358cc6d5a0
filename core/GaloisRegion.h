#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The bulk work of the recovery code: target ^= factor * source over a whole
// segment, byte by byte in GF(2^8). Three kernels give the same bytes: plain
// tables everywhere, and SSSE3 or AVX2 shuffles where the processor has them
// (asked at run time, so one program serves every x86-64 machine).
namespace quarvel::core {

enum class GaloisKernel
{
    Table,
    Ssse3,
    Avx2
};

// The kernels this processor can run, Table first.
std::vector<GaloisKernel> supportedGaloisKernels();
// The fastest of them, chosen once.
GaloisKernel fastestGaloisKernel();

// target[i] ^= factor * source[i] for i below source.size(); target must be
// at least as long. Bytes of target past source.size() are left alone, which
// is how a short last chunk counts as padded with zeros.
void multiplyAccumulate(std::uint8_t factor, std::span<const std::byte> source,
                        std::span<std::byte> target);
void multiplyAccumulate(GaloisKernel kernel, std::uint8_t factor, std::span<const std::byte> source,
                        std::span<std::byte> target);

} // namespace quarvel::core
