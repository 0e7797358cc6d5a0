#pragma once

#include "core/Error.h"
#include "core/RecoveryWriter.h"

#include <atomic>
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
    // Starts taking output's steps.
    explicit RecoveryThread(RecoveryOutput& output);
    // Stops after the step under way.
    ~RecoveryThread();
    RecoveryThread(const RecoveryThread&) = delete;
    RecoveryThread& operator=(const RecoveryThread&) = delete;

    // Waits for the end of the steps: success once output is finished, or
    // the failure of the last step.
    Status join();

private:
    void run(RecoveryOutput& output);

    std::atomic<bool> m_stop{false};
    Status m_result;
    std::thread m_thread;
};

} // namespace quarvel::core
