#pragma once

#include <QString>

namespace quarvel::ui {

class RunWindow;

// text, then the folder that holds what the run wrote: "Folder: ...".
QString inFolder(const QString& text, const QString& folder);

// The closing box of a run that succeeded; its "Open Folder" shows path, the
// set's descriptor or the rebuilt file, in the file manager.
void showRunResult(RunWindow& window, const QString& text, const QString& title,
                   const QString& path);

} // namespace quarvel::ui
