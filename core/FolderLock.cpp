#include "core/FolderLock.h"

#include "core/platform/Platform.h"

#include <chrono>
#include <thread>

namespace quarvel::core {

namespace {

// Long enough for a run that is just finishing, short enough that nobody
// wonders whether the program hangs.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockPoll = std::chrono::milliseconds(50);

} // namespace

Result<std::unique_ptr<FolderLock>> lockFolder(const std::string& directory)
{
    const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        auto lock = platform::tryLockFolder(directory);
        if (!lock || lock.value())
            return lock;
        if (std::chrono::steady_clock::now() >= giveUp)
            return Error::invalid(directory, "another Quarvel run is writing " + directory);
        std::this_thread::sleep_for(kLockPoll);
    }
}

} // namespace quarvel::core
