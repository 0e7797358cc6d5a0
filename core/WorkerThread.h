#pragma once

#include "core/Error.h"
#include "core/WorkerFaults.h"

#include <functional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

// What a run's worker thread throws (memory running out, a fault of a
// library below) and a thread the system cannot start come back to the
// thread that waits on the worker as an Error: the run then fails with a
// message and leaves what a failed run leaves, instead of ending the
// program with a half-written set.
namespace quarvel::core {

// The exception being handled, in a person's words; ErrorKind::Other.
// Call it only inside a catch block.
Error caughtError();

// Runs work on worker's thread, which gives nothing or a Status; what it
// throws becomes the failure.
template <typename Work> Status runCaught(Worker worker, Work&& work) noexcept
{
    try {
        injectWorkerFault(worker, WorkerMoment::Working);
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            return {};
        } else {
            return work();
        }
    } catch (...) {
        return caughtError();
    }
}

// Puts a new Thread (std::thread or std::jthread) running work into thread;
// the failure when the system cannot start one, thread then left as it was.
template <typename Thread, typename Work>
Status startWorker(Thread& thread, Worker worker, Work&& work) noexcept
{
    try {
        injectWorkerFault(worker, WorkerMoment::Starting);
        thread = Thread(std::forward<Work>(work));
        return {};
    } catch (const std::system_error& error) {
        return Error::other("no thread could be started for the work: " +
                            std::string(error.what()));
    } catch (...) {
        return caughtError();
    }
}

} // namespace quarvel::core
