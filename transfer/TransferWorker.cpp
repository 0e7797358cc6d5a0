#include "transfer/TransferWorker.h"

#include "transfer/CurlLibrary.h"

#include <utility>

#include <sys/select.h>

namespace quarvel::transfer {
namespace {

constexpr int kPollMilliseconds = 1000;
// How long to wait while transfers run but libcurl offers no socket to wait
// on, as between an FTP server's EPSV reply and the data connection's
// connect in libcurl 7.88: curl_multi_poll would sleep its whole timeout
// there, and the transfer with it.
constexpr int kNoSocketMilliseconds = 1;

// Whether libcurl waits on any socket of multi; on failure it is assumed
// to, which keeps the longer wait.
bool offersSockets(CURLM* multi)
{
    fd_set read;
    fd_set write;
    fd_set error;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&error);
    int highest = -1;
    return curl_multi_fdset(multi, &read, &write, &error, &highest) != CURLM_OK || highest >= 0;
}

// Ends job as result says; a job's report must not take the worker down.
void report(TransferJob& job, CURLcode result) noexcept
{
    try {
        job.finished(result);
    } catch (...) {
        // The job has ended either way; what it failed to record is lost.
    }
}

// Whether job goes on with a further step; a job that throws does not.
bool continues(TransferJob& job, CURLcode result) noexcept
{
    try {
        return job.continueAfter(result);
    } catch (...) {
        return false;
    }
}

} // namespace

TransferWorker::TransferWorker()
{
    if (curlLibrary())
        m_multi = curl_multi_init();
    if (m_multi)
        m_thread = std::thread([this] { run(); });
    else
        m_broken = true;
}

TransferWorker::~TransferWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const auto& [id, job] : m_running)
            m_cancelled.insert(id);
        wake();
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

TransferWorker::JobId TransferWorker::start(std::shared_ptr<TransferJob> job)
{
    JobId id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        if (!m_broken) {
            m_waiting.emplace(id, std::move(job));
            wake();
            return id;
        }
    }
    report(*job, CURLE_FAILED_INIT);
    return id;
}

bool TransferWorker::isExecuting(JobId id) const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.contains(id) || m_running.contains(id);
}

void TransferWorker::cancel(JobId id)
{
    std::lock_guard lock(m_mutex);
    m_cancelled.insert(id);
    wake();
}

void TransferWorker::wait(JobId id)
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [&] { return !m_waiting.contains(id) && !m_running.contains(id); });
}

bool TransferWorker::waitFor(JobId id, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, timeout,
                            [&] { return !m_waiting.contains(id) && !m_running.contains(id); });
}

void TransferWorker::closeConnections()
{
    std::lock_guard lock(m_mutex);
    m_closeRequested = true;
    wake();
}

void TransferWorker::keepForConnections(std::shared_ptr<const void> data)
{
    std::lock_guard lock(m_mutex);
    m_connectionData.push_back(std::move(data));
}

// Called with m_mutex held. A wake-up that fails only delays the worker
// until its poll times out.
void TransferWorker::wake()
{
    if (m_multi && !m_broken)
        static_cast<void>(curl_multi_wakeup(m_multi));
}

// The worker's thread. Nothing leaves it: a failure of libcurl's multi
// interface or of the worker's own bookkeeping ends every job with an
// error, and later jobs end at once, instead of spinning or terminating.
void TransferWorker::run() noexcept
{
    try {
        serve();
    } catch (...) {
        // As a multi handle that fails: below.
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    std::map<JobId, std::shared_ptr<TransferJob>> waiting;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_broken = true;
            result = CURLE_FAILED_INIT;
        }
        waiting.swap(m_waiting);
    }
    for (auto& [id, job] : waiting)
        report(*job, result);
    // One at a time, so that nothing here allocates; each counts as
    // executing until it has reported.
    for (;;) {
        std::shared_ptr<TransferJob> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_running.empty())
                break;
            job = m_running.begin()->second;
        }
        static_cast<void>(curl_multi_remove_handle(m_multi, job->easyHandle()));
        report(*job, result);
        std::lock_guard lock(m_mutex);
        m_running.erase(m_running.begin());
    }
    m_ended.notify_all();
}

// Runs jobs until the worker stops; returns early when the multi handle fails.
void TransferWorker::serve()
{
    for (;;) {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping && m_running.empty())
                return;
            if (m_closeRequested && m_running.empty() && m_waiting.empty()) {
                // A new handle first: without one the idle connections stay
                // open until the worker ends, which is harmless.
                if (CURLM* fresh = curl_multi_init()) {
                    curl_multi_cleanup(m_multi); // closes the cached connections politely
                    m_multi = fresh;
                }
                m_closeRequested = false;
            }
            multi = m_multi;
        }
        addStartedJobs(multi);
        if (!removeCancelledJobs(multi))
            return;
        int stillRunning = 0;
        if (curl_multi_perform(multi, &stillRunning) != CURLM_OK)
            return;
        if (!collectFinishedJobs(multi))
            return;
        const int wait =
            stillRunning > 0 && !offersSockets(multi) ? kNoSocketMilliseconds : kPollMilliseconds;
        if (curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK)
            return;
    }
}

void TransferWorker::addStartedJobs(CURLM* multi)
{
    std::map<JobId, std::shared_ptr<TransferJob>> started;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        started.swap(m_waiting);
        m_running.insert(started.begin(), started.end());
    }
    for (auto& [id, job] : started) {
        const CURLMcode added = curl_multi_add_handle(multi, job->easyHandle());
        if (added != CURLM_OK)
            end(id, CURLE_FAILED_INIT);
    }
}

// False when libcurl would not let go of a handle.
bool TransferWorker::removeCancelledJobs(CURLM* multi)
{
    std::vector<JobId> cancelled;
    {
        std::lock_guard lock(m_mutex);
        // A job started after this turn's addStartedJobs keeps its cancel
        // for the next turn, where it is running.
        std::set<JobId> notYetAdded;
        for (const JobId id : m_cancelled) {
            if (m_running.contains(id))
                cancelled.push_back(id);
            else if (m_waiting.contains(id))
                notYetAdded.insert(id);
        }
        m_cancelled.swap(notYetAdded);
    }
    for (const JobId id : cancelled) {
        std::shared_ptr<TransferJob> job;
        {
            std::lock_guard lock(m_mutex);
            job = m_running.at(id);
        }
        if (curl_multi_remove_handle(multi, job->easyHandle()) != CURLM_OK)
            return false;
        end(id, CURLE_ABORTED_BY_CALLBACK);
    }
    return true;
}

// False when libcurl would not let go of a handle.
bool TransferWorker::collectFinishedJobs(CURLM* multi)
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        JobId id = 0;
        std::shared_ptr<TransferJob> job;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [runningId, runningJob] : m_running) {
                if (runningJob->easyHandle() == easy) {
                    id = runningId;
                    job = runningJob;
                }
            }
        }
        if (curl_multi_remove_handle(multi, easy) != CURLM_OK)
            return false;
        if (id == 0)
            continue;
        if (!continues(*job, result))
            end(id, result);
        else if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            end(id, CURLE_FAILED_INIT);
    }
    return true;
}

// Reports outside the lock, so that finished() may take locks of its own;
// the job counts as executing until it has reported.
void TransferWorker::end(JobId id, CURLcode result)
{
    std::shared_ptr<TransferJob> job;
    {
        std::lock_guard lock(m_mutex);
        job = m_running.at(id);
    }
    report(*job, result);
    {
        std::lock_guard lock(m_mutex);
        m_running.erase(id);
    }
    m_ended.notify_all();
}

} // namespace quarvel::transfer
