#pragma once

#include <QString>

namespace quarvel::ui {

class RunWindow;

// The working directory as a run uses it: an absolute path without a
// trailing separator. A relative text is taken from home, never from the
// process's current folder (which a desktop sets to anything), and "~" is
// home itself.
QString absoluteWorkingDirectory(const QString& text, const QString& home);

// Puts the window's working directory in that form, against the user's home
// folder, and returns it.
QString settleWorkingDirectory(RunWindow& window);

} // namespace quarvel::ui
