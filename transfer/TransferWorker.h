#pragma once

#include "transfer/TransferJob.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quarvel::transfer {

// A thread that owns a libcurl multi handle and runs the jobs it is given,
// so that a window starts a transfer, asks whether it is still executing and
// never blocks. Connections stay open between jobs of the same peer until
// closeConnections(). When libcurl cannot be set up, or its multi handle
// fails, every job ends with CURLE_FAILED_INIT instead.
class TransferWorker
{
public:
    using JobId = std::uint64_t;

    TransferWorker();
    // Cancels what still runs and ends the thread.
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // The job reports through finished() on the worker's thread, or at
    // once in this call when the worker cannot run it.
    JobId start(std::shared_ptr<TransferJob> job);
    // True from start() until the job's finished() has returned.
    bool isExecuting(JobId id) const;
    // Ends the job soon; it still reports through finished().
    void cancel(JobId id);
    // Blocks until the job is over; for callers without a window.
    void wait(JobId id);
    // Blocks until the job is over or timeout has passed; true when it is over.
    bool waitFor(JobId id, std::chrono::milliseconds timeout);
    // Closes every idle connection (an FTP connection says QUIT) once no job
    // runs.
    void closeConnections();
    // Keeps data that a connection's callbacks use (libcurl keeps idle
    // connections after their handle is gone) until every connection of the
    // worker is closed.
    void keepForConnections(std::shared_ptr<const void> data);

private:
    void run() noexcept;
    void serve();
    void addStartedJobs(CURLM* multi);
    bool removeCancelledJobs(CURLM* multi);
    bool collectFinishedJobs(CURLM* multi);
    void end(JobId id, CURLcode result);
    void wake();

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::map<JobId, std::shared_ptr<TransferJob>> m_waiting; // not yet in the multi handle
    std::map<JobId, std::shared_ptr<TransferJob>> m_running;
    std::set<JobId> m_cancelled;
    std::vector<std::shared_ptr<const void>> m_connectionData; // outlives the multi handle
    JobId m_nextId = 1;
    bool m_closeRequested = false;
    bool m_stopping = false;
    bool m_broken = false;    // no multi handle, or it failed: jobs end at once
    CURLM* m_multi = nullptr; // replaced only by the worker, under m_mutex
    std::thread m_thread;
};

} // namespace quarvel::transfer
