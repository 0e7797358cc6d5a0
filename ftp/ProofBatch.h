#pragma once

#include "ftp/FileResult.h"
#include "ftp/RemoteListing.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::ftp {

// Files stored over SFTP whose sizes wait to be read back. There a stat of
// one file costs three round trips (open, stat, close), so one listing of
// the folder reads back a batch of them instead; a file the listing does
// not show is then checked on its own.
class ProofBatch
{
public:
    struct File
    {
        std::string name;
        std::int64_t length = 0;
    };

    void add(File file);
    bool empty() const { return m_waiting.empty(); }
    // Whether a listing should read back the waiting files now: once they
    // are half as many as the lines the listing will hold, or their bytes
    // outweigh it a thousand times over, so that listings stay a small
    // share of an upload and a large file is proven as soon as it arrived.
    bool due() const;
    // A listing held lines lines: a folder shared with many other files
    // makes every listing that long, and listings rarer.
    void sawListing(std::size_t lines);
    // The first waiting file; nothing when none waits.
    std::optional<File> first() const;
    // Arrived, when listing states the first file's own size; nothing,
    // and the file left for a check of its own, when it states none or
    // another: the long names of a listing follow no fixed format, so
    // only a match counts as proof.
    std::optional<FileResult> settleFirstBy(const RemoteSizes& listing);
    // Takes the first waiting file, to be settled by its own check.
    std::optional<File> takeFirst();
    // Every waiting file, each failing with why.
    std::vector<FileResult> failAll(const core::Error& why);

private:
    std::deque<File> m_waiting;
    std::int64_t m_waitingBytes = 0;
    std::size_t m_settled = 0;
    std::size_t m_listedBefore = 0; // lines of the last listing
};

} // namespace quarvel::ftp
