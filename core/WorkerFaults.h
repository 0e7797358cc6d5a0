#pragma once

// Faults injected where a run's worker threads start and work, behind a
// seam that a test can set: the system refusing a thread, or memory
// running out on one, cannot be had on demand.
namespace quarvel::core {

// The threads that work beside a run.
enum class Worker
{
    Digest,                 // DigestThread
    Recovery,               // RecoveryThread
    HeldRecoveryPopulating, // HeldRecovery's mapping of its memory
    WholeDigestReader,      // the set check's second reader
    SyncAhead,              // SyncAhead
    ReadAhead,              // WindowedCode's next window
    ChunkOpener             // ChunksOpenedAhead
};

enum class WorkerMoment
{
    Starting, // on the thread that starts the worker, as its thread is made
    Working   // on the worker's thread, before its work
};

// A test's stand-in, which throws where it wants the worker to fail.
class WorkerFaults
{
public:
    virtual ~WorkerFaults() = default;
    virtual void at(Worker worker, WorkerMoment moment) = 0;
};

// Puts faults in place for as long as it lives; set it before the run
// starts, and let it go after the run ended.
class ScopedWorkerFaults
{
public:
    explicit ScopedWorkerFaults(WorkerFaults& faults);
    ~ScopedWorkerFaults();
    ScopedWorkerFaults(const ScopedWorkerFaults&) = delete;
    ScopedWorkerFaults& operator=(const ScopedWorkerFaults&) = delete;

private:
    WorkerFaults* m_previous;
};

// Throws what the faults in place throw at that moment; nothing without them.
void injectWorkerFault(Worker worker, WorkerMoment moment);

} // namespace quarvel::core
