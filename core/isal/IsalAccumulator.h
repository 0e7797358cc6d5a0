#pragma once

#include "core/ErasureCode.h"

#include <cstdint>
#include <memory>
#include <vector>

// The recovery code's encoder on Linux: ISA-L's ec_encode_data_update, which
// takes one source segment at a time into every output. Same contract and
// same bytes as portableAccumulator; ISA-L is a shared library only, so
// Mendrel, which must stay one static file, never links this.
namespace quarvel::core {

std::unique_ptr<CodeAccumulator> isalAccumulator(int sources, int outputs,
                                                 const std::vector<std::uint8_t>& coefficients);

} // namespace quarvel::core
