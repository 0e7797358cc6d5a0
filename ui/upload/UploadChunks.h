#pragma once

#include <QString>

class QWidget;

namespace quarvel::ui {

struct AppContext;
class UploadWatcher;

// The end of a slice run with "Slice to FTP" on: uploads every file of
// workDir with the stored FTP settings, holding mainWindow disabled, and
// returns once the last command has started; then writes links.htm when
// HTMLlinks is 1. The watcher finishes the upload later.
void UploadChunks(AppContext& context, QWidget* mainWindow, const QString& workDir,
                  const QString& sourcePath, UploadWatcher& watcher);

} // namespace quarvel::ui
