#pragma once

#include "core/Error.h"
#include "core/RecoveryWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Makes a set's recovery chunks on a thread of their own while the chunks
// are copied, from the sliced file itself: the copy and the code then share
// the two processors instead of taking turns. The steps stop at the first
// failure, which the run's own thread then deals with (a Retry after a full
// disk goes on from there).
namespace quarvel::core {

class RecoveryThread
{
public:
    // Starts taking output's steps. A step that throws is a failed one; a
    // thread that cannot start has ended with that failure.
    explicit RecoveryThread(RecoveryOutput& output);
    // Stops after the step under way.
    ~RecoveryThread();
    RecoveryThread(const RecoveryThread&) = delete;
    RecoveryThread& operator=(const RecoveryThread&) = delete;

    // Whether the steps have ended, waiting at most timeout for it.
    bool waitFor(std::chrono::milliseconds timeout);
    // Holds the steps while the user is asked something (to free room on
    // the disk, whether to cancel): pause returns once the step under way
    // is done, so that nothing is written till resume.
    void pause();
    void resume();
    // Recovery chunks done so far, as output counts them.
    std::int64_t recoveryDone() const { return m_recoveryDone; }
    // Waits for the end of the steps: success once output is finished, or
    // the failure of the last step.
    Status join();

private:
    void run(RecoveryOutput& output);

    std::atomic<std::int64_t> m_recoveryDone{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_ended = false;
    bool m_paused = false;
    bool m_stepping = false;
    Status m_result;
    std::thread m_thread;
};

} // namespace quarvel::core
