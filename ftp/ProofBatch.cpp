/*
 * Queues stored files and settles them from the front, against a listing or by a check of their
 * own. Each removal goes through takeFirst, which keeps the byte total and settled count in step
 * with the queue, and due weighs both.
 */
#include "ftp/ProofBatch.h"

#include <algorithm>

namespace quarvel::ftp {
namespace {

// About what one file costs in an "ls -l" style listing.
constexpr std::int64_t kListingLineBytes = 80;

} // namespace

void ProofBatch::add(File file)
{
    m_waitingBytes += file.length;
    m_waiting.push_back(std::move(file));
}

bool ProofBatch::due() const
{
    // With 10 settled, 4 lines listed before and 9 waiting, lines is 19 and 18 falls short; a
    // tenth file makes it 20 against 20. Otherwise 19 lines need 1,520,000 waiting bytes.
    const std::size_t lines = std::max(m_settled, m_listedBefore) + m_waiting.size();
    return m_waiting.size() * 2 >= lines ||
           m_waitingBytes >= static_cast<std::int64_t>(lines) * kListingLineBytes * 1000;
}

void ProofBatch::sawListing(std::size_t lines)
{
    m_listedBefore = lines;
}

std::optional<ProofBatch::File> ProofBatch::first() const
{
    if (m_waiting.empty())
        return std::nullopt;
    return m_waiting.front();
}

std::optional<FileResult> ProofBatch::settleFirstBy(const RemoteSizes& listing)
{
    if (m_waiting.empty())
        return std::nullopt;
    const File& file = m_waiting.front();
    const auto listed = listing.find(file.name);
    if (listed == listing.end() || listed->second != file.length)
        return std::nullopt;
    // The name is copied first, because takeFirst pops the entry that file refers to.
    FileResult result{file.name, {}};
    (void)takeFirst();
    return result;
}

std::optional<ProofBatch::File> ProofBatch::takeFirst()
{
    if (m_waiting.empty())
        return std::nullopt;
    File file = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_waitingBytes -= file.length;
    ++m_settled;
    return file;
}

std::vector<FileResult> ProofBatch::failAll(const core::Error& why)
{
    std::vector<FileResult> results;
    while (auto file = takeFirst())
        results.push_back({file->name, why});
    return results;
}

} // namespace quarvel::ftp
