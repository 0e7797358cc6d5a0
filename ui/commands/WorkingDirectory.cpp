/*
 * Expands the window's working directory text to an absolute path and writes the result back to
 * the window.
 */
#include "ui/commands/WorkingDirectory.h"

#include "ui/commands/RunWindow.h"
#include "ui/desktop/PathText.h"

#include "core/SlicePlan.h"

#include <QDir>

namespace quarvel::ui {

QString absoluteWorkingDirectory(const QString& text, const QString& home)
{
    QString path = text;
    // With home /home/u, "~" gives /home/u, while "~/a" and "a" both give /home/u/a; an empty text
    // matches no branch.
    if (path == QLatin1String("~"))
        path = home;
    else if (path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    else if (!path.isEmpty() && QDir::isRelativePath(path))
        path = home + QLatin1Char('/') + path;
    return fromNativePath(core::trimTrailingSeparator(toNativePath(path)));
}

QString settleWorkingDirectory(RunWindow& window)
{
    const QString path = absoluteWorkingDirectory(window.workingDirectory(), QDir::homePath());
    window.setWorkingDirectory(path);
    return path;
}

} // namespace quarvel::ui
