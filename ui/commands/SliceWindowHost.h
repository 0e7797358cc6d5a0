#pragma once

#include "core/SliceRun.h"
#include "settings/TrashRoute.h"
#include "ui/commands/LongRunNotice.h"

#include <QString>

#include <optional>

namespace quarvel::ui {

class RunWindow;
class SliceMailStage;

// The main window as the host of a slice run: its message boxes, progress
// bars, chunk counter and Cancel button, and the desktop's notice when a
// long run needs the user.
class SliceWindowHost : public core::SliceHost
{
public:
    // Made when the request has been confirmed and the work begins; mail,
    // when given, mails each chunk and the kit as they are closed.
    SliceWindowHost(RunWindow& window, SliceMailStage* mail);

    bool confirmPurge(const std::string& workDir, std::size_t fileCount) override;
    core::Status discard(const std::string& path) override;
    void requestStarted(const core::SlicePlan& plan) override;
    void showProgress(const core::SliceProgress& progress) override;
    void yield() override;
    bool takeCancelRequest() override;
    bool confirmCancel() override;
    bool retryAfterDiskFull(const core::Error& error) override;
    void reportFailure(core::SliceFailure failure, const core::Error& error) override;
    core::Status chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                              std::int64_t chunkCount) override;
    core::Status setWritten(const core::SlicePlan& plan) override;
    void finished(const core::SlicePlan& plan) override;

private:
    // The counter goes back to the chunk it told before the message.
    core::Status mailed(const core::Status& mailing, std::int64_t chunk, std::int64_t chunkCount);
    // Says why a message failed; true when the user chose Retry.
    bool askToRetryMail(const core::Error& error);

    RunWindow& m_window;
    SliceMailStage* m_mail;
    LongRunNotice m_notice;
    std::optional<settings::TrashRoute> m_trash; // chosen with the purge question
};

} // namespace quarvel::ui
