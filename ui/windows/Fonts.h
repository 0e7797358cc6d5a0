#pragma once

#include <QFont>
#include <QString>

namespace quarvel::ui {

// Fonts are asked for by name; the system's font matching supplies the
// nearest one it has ("Comic Sans MS" resolves to Comic Neue on Debian).
inline QFont namedFont(const QString& family, double points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

inline QFont captionFont()
{
    return namedFont(QStringLiteral("Comic Sans MS"), 9.75, true);
}

} // namespace quarvel::ui
