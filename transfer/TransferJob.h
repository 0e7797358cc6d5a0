#pragma once

#include <curl/curl.h>

namespace quarvel::transfer {

// One transfer that the worker runs: an easy handle prepared by the job's
// owner, and what to do when it ends. The worker knows nothing of the
// protocol, so uploads and mail messages run on it alike.
class TransferJob
{
public:
    virtual ~TransferJob() = default;

    // The prepared handle; the worker owns it until finished() is called.
    virtual CURL* easyHandle() = 0;
    // Called when one step of the transfer has ended, before finished():
    // true when the job has prepared its handle for a further step (on the
    // same connection), which the worker then runs as part of this job.
    virtual bool continueAfter(CURLcode) { return false; }
    // Called once when the transfer has ended, was cancelled
    // (CURLE_ABORTED_BY_CALLBACK) or could not be started (CURLE_FAILED_INIT).
    // An exception from it is swallowed by the worker: record what matters
    // before anything can throw.
    virtual void finished(CURLcode result) = 0;
};

} // namespace quarvel::transfer
