#pragma once

#include "SliceRun.h"
#include "commands/LongRunNotice.h"

#include <QString>

namespace quarvel::ui {

class RunWindow;

// The main window as the host of a slice run: its message boxes, progress
// bars, chunk counter and Cancel button, and the desktop's notice when a
// long run needs the user.
class SliceWindowHost : public core::SliceHost
{
public:
    // Made when the request has been confirmed and the work begins.
    explicit SliceWindowHost(RunWindow& window) : m_window(window) { m_notice.start(window); }

    bool confirmPurge(const std::string& workDir) override;
    void requestStarted(const core::SlicePlan& plan) override;
    void showProgress(const core::SliceProgress& progress) override;
    void yield() override;
    bool takeCancelRequest() override;
    bool confirmCancel() override;
    bool retryAfterDiskFull(const core::Error& error) override;
    void reportFailure(core::SliceFailure failure, const core::Error& error) override;
    void finished(const core::SlicePlan& plan) override;

private:
    RunWindow& m_window;
    LongRunNotice m_notice;
};

} // namespace quarvel::ui
