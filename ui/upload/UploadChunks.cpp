/*
 * Starts an upload and hands it to the watcher, which learns of it before dispatch() because that
 * call already runs the event loop; a failed upload is dropped.
 */
#include "ui/upload/UploadChunks.h"

#include "ui/AppContext.h"
#include "ui/upload/FtpUpload.h"
#include "ui/upload/UploadWatcher.h"

namespace quarvel::ui {

void UploadChunks(AppContext& context, QWidget* mainWindow, const QString& workDir,
                  const QString& sourcePath, UploadWatcher& watcher)
{
    auto upload = std::make_unique<FtpUpload>(context, mainWindow, workDir, sourcePath);
    watcher.dispatching(upload.get());
    const bool dispatched = upload->dispatch();
    watcher.watch(dispatched ? std::move(upload) : nullptr);
}

} // namespace quarvel::ui
