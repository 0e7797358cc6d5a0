/*
 * Feeds a recovery code one source segment at a time through ISA-L. The constructor expands the
 * coefficients once into m_tables; each add then multiplies its segment by that source's
 * coefficients and XORs the products into every output. The outputs therefore have to hold zeros
 * before the first add, the sources may come in any order, and adding one twice cancels it out.
 */
#include "core/isal/IsalAccumulator.h"

#include <isa-l/erasure_code.h>

#include <cassert>
#include <limits>

namespace quarvel::core {

namespace {

class IsalAccumulator final : public CodeAccumulator
{
public:
    // ISA-L expands each coefficient into 32 bytes of table, so 10 sources and 4 outputs take 32 *
    // 10 * 4 = 1280 bytes.
    IsalAccumulator(int sources, int outputs, const std::vector<std::uint8_t>& coefficients)
        : m_sources(sources), m_outputs(outputs),
          m_tables(32 * static_cast<std::size_t>(sources) * static_cast<std::size_t>(outputs)),
          m_targets(static_cast<std::size_t>(outputs))
    {
        assert(coefficients.size() ==
               static_cast<std::size_t>(sources) * static_cast<std::size_t>(outputs));
        std::vector<unsigned char> matrix(coefficients.begin(), coefficients.end());
        ec_init_tables(sources, outputs, matrix.data(), m_tables.data());
    }

    void add(int source, std::span<const std::byte> segment,
             std::span<std::byte* const> outputs) override
    {
        assert(static_cast<int>(outputs.size()) == m_outputs &&
               segment.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()));
        if (segment.empty() || m_outputs == 0)
            return;
        // m_targets is scratch space rewritten by each call, so two threads must not call add on
        // one object at once.
        for (std::size_t r = 0; r < outputs.size(); ++r)
            m_targets[r] = reinterpret_cast<unsigned char*>(outputs[r]);
        // ISA-L only reads the source, but its signature is not const.
        auto* data =
            const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(segment.data()));
        ec_encode_data_update(static_cast<int>(segment.size()), m_sources, m_outputs, source,
                              m_tables.data(), data, m_targets.data());
    }

private:
    int m_sources;
    int m_outputs;
    std::vector<unsigned char> m_tables;
    std::vector<unsigned char*> m_targets;
};

} // namespace

std::unique_ptr<CodeAccumulator> isalAccumulator(int sources, int outputs,
                                                 const std::vector<std::uint8_t>& coefficients)
{
    return std::make_unique<IsalAccumulator>(sources, outputs, coefficients);
}

} // namespace quarvel::core
