#pragma once

#include <QString>

namespace quarvel::ui {

// Lines of a message box text are joined with the platform's line break.
inline const QString kNewLine = QStringLiteral("\n");

} // namespace quarvel::ui
