#pragma once

#include "core/FileOps.h"

#include <cstdint>
#include <string>
#include <thread>

namespace quarvel::test {

// Opens files as the platform does, but the files whose path contains
// pathPart fail the way a full or broken disk fails: a write once
// failAfterBytes have been written, or the sync, or the close; or a file
// being read changes unseen. Install it with core::ScopedFileOpener.
class FailingFileOpener : public core::FileOpener
{
public:
    enum class Fault
    {
        WriteDiskFull, // ENOSPC once failAfterBytes have gone in
        Sync,          // EIO from the sync
        Close,         // EIO from the close
        // Reads from another thread than the opener's see the first byte
        // changed: a file changed between two reads in a way its times do
        // not show (a coarse clock, a mapped write). Files opened for
        // reading only.
        SecondReaderSeesAChange,
        // Reads on another thread than the one that made this opener fail
        // with EIO: one of two readers of a file is refused (a lock a virus
        // scanner holds for a moment, a sector that fails once). Files
        // opened for reading only.
        OtherThreadCannotRead
    };

    FailingFileOpener(std::string pathPart, Fault fault, std::int64_t failAfterBytes = 0)
        : m_pathPart(std::move(pathPart)), m_fault(fault), m_failAfterBytes(failAfterBytes)
    {}

    core::Result<std::unique_ptr<core::FileDevice>> open(const std::string& path,
                                                         core::OpenMode mode) override;

    // Failures the injected files have returned so far.
    int failures = 0;

private:
    std::string m_pathPart;
    Fault m_fault;
    std::int64_t m_failAfterBytes;
    std::thread::id m_maker = std::this_thread::get_id();
};

} // namespace quarvel::test
