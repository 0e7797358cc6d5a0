#include "core/WorkerFaults.h"

#include <atomic>

namespace quarvel::core {

namespace {

// Read on the workers' threads; a SyncAhead thread may outlive its run.
std::atomic<WorkerFaults*> g_faults = nullptr;

} // namespace

ScopedWorkerFaults::ScopedWorkerFaults(WorkerFaults& faults)
    : m_previous(g_faults.exchange(&faults))
{}

ScopedWorkerFaults::~ScopedWorkerFaults()
{
    g_faults = m_previous;
}

void injectWorkerFault(Worker worker, WorkerMoment moment)
{
    if (WorkerFaults* faults = g_faults.load(); faults != nullptr)
        faults->at(worker, moment);
}

} // namespace quarvel::core
