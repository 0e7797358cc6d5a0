#include "transfer/TransferWorker.h"

#include <csignal>
#include <stdexcept>
#include <utility>

namespace quarvel::transfer {
namespace {

constexpr int kPollMilliseconds = 1000;

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A peer that closes its end must give an error, not end the program.
        std::signal(SIGPIPE, SIG_IGN);
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot be initialised");
    });
}

CURLM* newMulti()
{
    CURLM* multi = curl_multi_init();
    if (!multi)
        throw std::runtime_error("libcurl cannot make a multi handle");
    return multi;
}

} // namespace

TransferWorker::TransferWorker()
{
    initialiseLibrary();
    m_multi = newMulti();
    m_thread = std::thread([this] { run(); });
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
    m_thread.join();
    curl_multi_cleanup(m_multi);
}

TransferWorker::JobId TransferWorker::start(std::shared_ptr<TransferJob> job)
{
    std::lock_guard lock(m_mutex);
    const JobId id = m_nextId++;
    m_waiting.emplace(id, std::move(job));
    wake();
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

// Called with m_mutex held.
void TransferWorker::wake()
{
    curl_multi_wakeup(m_multi);
}

void TransferWorker::run()
{
    for (;;) {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping && m_running.empty())
                break;
            if (m_closeRequested && m_running.empty() && m_waiting.empty()) {
                curl_multi_cleanup(m_multi); // closes the cached connections politely
                m_multi = newMulti();
                m_closeRequested = false;
            }
            multi = m_multi;
        }
        addStartedJobs(multi);
        removeCancelledJobs(multi);
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        collectFinishedJobs(multi);
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    // Jobs that never reached the multi handle end as cancelled.
    std::map<JobId, std::shared_ptr<TransferJob>> waiting;
    {
        std::lock_guard lock(m_mutex);
        waiting.swap(m_waiting);
    }
    for (auto& [id, job] : waiting)
        job->finished(CURLE_ABORTED_BY_CALLBACK);
    m_ended.notify_all();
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

void TransferWorker::removeCancelledJobs(CURLM* multi)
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
        curl_multi_remove_handle(multi, job->easyHandle());
        end(id, CURLE_ABORTED_BY_CALLBACK);
    }
}

void TransferWorker::collectFinishedJobs(CURLM* multi)
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        JobId id = 0;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [runningId, job] : m_running) {
                if (job->easyHandle() == easy)
                    id = runningId;
            }
        }
        curl_multi_remove_handle(multi, easy);
        if (id != 0)
            end(id, result);
    }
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
    job->finished(result);
    {
        std::lock_guard lock(m_mutex);
        m_running.erase(id);
    }
    m_ended.notify_all();
}

} // namespace quarvel::transfer
