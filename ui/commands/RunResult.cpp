/*
 * Builds and shows the closing message of a run. The file manager is opened only if showResult
 * returns true; otherwise the path goes unused.
 */
#include "ui/commands/RunResult.h"

#include "ui/AppContext.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

QString inFolder(const QString& text, const QString& folder)
{
    return text + kNewLine + kNewLine + QStringLiteral("Folder: ") + folder;
}

void showRunResult(RunWindow& window, const QString& text, const QString& title,
                   const QString& path)
{
    UiServices& services = window.context().services;
    if (services.showResult(window.dialogParent(), text, title))
        services.showInFileManager(path);
}

} // namespace quarvel::ui
