/*
 * Answers from the query that g_query points to, or else from the platform; each scope restores
 * the pointer it replaced, so nested scopes must end in reverse order.
 */
#include "core/DiskRoom.h"

#include "core/platform/Platform.h"

#include <utility>

namespace quarvel::core {

namespace {

DiskRoomQuery* g_query = nullptr; // the platform's when null

} // namespace

ScopedDiskRoomQuery::ScopedDiskRoomQuery(DiskRoomQuery& query)
    : m_previous(std::exchange(g_query, &query))
{}

ScopedDiskRoomQuery::~ScopedDiskRoomQuery()
{
    g_query = m_previous;
}

Result<DiskRoom> diskRoomOf(const std::string& path)
{
    if (g_query != nullptr)
        return g_query->roomAt(path);
    return platform::diskRoom(path);
}

} // namespace quarvel::core
