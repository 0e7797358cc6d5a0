#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace quarvel::ui {

class UploadWatcher;

struct AppContext;

// What the slice and splice commands need of the window that runs them: the
// request it holds, the progress it shows, the controls it locks and the
// Cancel it takes. The main window implements it; nothing else of the window
// is reached, so a mail or upload stage plugs into a run the same way.
class RunWindow
{
public:
    virtual ~RunWindow() = default;

    virtual AppContext& context() = 0;
    // The parent of the run's message boxes.
    virtual QWidget* dialogParent() = 0;

    virtual QString sourcePath() const = 0;
    virtual QString sliceSizeText() const = 0;
    virtual void setSliceSizeText(const QString& text) = 0;
    // True while the size box takes a typed size rather than a preset's.
    virtual bool sliceSizeIsCustom() const = 0;
    // The size the "(custom)" entry of the size list brings back.
    virtual void rememberCustomSize(std::int64_t bytes) = 0;
    virtual QString workingDirectory() const = 0;
    virtual void setWorkingDirectory(const QString& directory) = 0;

    // Both bars back at 0; their ranges stay.
    virtual void resetProgress() = 0;
    // value is kept within 0..maximum; maximum is at least 1.
    virtual void showTotalProgress(std::int64_t maximum, std::int64_t value) = 0;
    virtual void showChunkProgress(std::int64_t maximum, std::int64_t value) = 0;
    virtual void clearChunkProgress() = 0;
    // The counter beside "Processing file:", such as "3 of 12".
    virtual void showChunkCounter(const QString& text) = 0;

    // false when a run is under way already: a second one is refused.
    virtual bool beginRun() = 0;
    virtual void endRun() = 0;
    // Disables (true) or enables (false) the request and command controls.
    virtual void LockControls(bool lock) = 0;
    // The Cancel clicks since the last call, then forgotten.
    virtual bool takeCancelRequest() = 0;
    // True when the user has already said Yes to the cancel question in
    // this run (closing the window asks it at once), so it is not asked
    // twice.
    virtual bool cancelConfirmed() const = 0;
    // The watcher that finishes an upload after the run (TimerUpload).
    virtual UploadWatcher& uploadWatcher() = 0;
};

} // namespace quarvel::ui
