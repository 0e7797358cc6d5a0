#pragma once

#include <QString>

class QWidget;

namespace quarvel::ui {

struct AppContext;
class UploadWatcher;

// The end of a slice run with "Slice to FTP" on: uploads every file of
// workDir with the stored FTP settings, holding mainWindow disabled, and
// returns once the last command has started. The watcher finishes the
// upload later, and writes links.htm when HTMLlinks is 1 and every file has
// arrived.
void UploadChunks(AppContext& context, QWidget* mainWindow, const QString& workDir,
                  const QString& sourcePath, UploadWatcher& watcher);

} // namespace quarvel::ui
