#pragma once

#include "core/Error.h"

#include <cstdint>
#include <string>

// How much a file system can still take, behind a seam that a test can set.
namespace quarvel::core {

struct DiskRoom
{
    // What an ordinary user may still write there.
    std::int64_t freeBytes = 0;
    // The unit that every file's space is taken in.
    std::int64_t blockSize = 1;
};

// Where diskRoomOf gets its answer: the platform, or a test's stand-in.
class DiskRoomQuery
{
public:
    virtual ~DiskRoomQuery() = default;
    virtual Result<DiskRoom> roomAt(const std::string& path) = 0;
};

// Puts query in the platform's place for as long as it lives.
class ScopedDiskRoomQuery
{
public:
    explicit ScopedDiskRoomQuery(DiskRoomQuery& query);
    ~ScopedDiskRoomQuery();
    ScopedDiskRoomQuery(const ScopedDiskRoomQuery&) = delete;
    ScopedDiskRoomQuery& operator=(const ScopedDiskRoomQuery&) = delete;

private:
    DiskRoomQuery* m_previous;
};

// The room of the file system that holds path, which must exist.
Result<DiskRoom> diskRoomOf(const std::string& path);

} // namespace quarvel::core
