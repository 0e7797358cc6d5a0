/*
 * Turns setting problems and stored values into short text fit for a message.
 */
#include "settings/SettingProblem.h"

namespace quarvel::settings {
namespace {

constexpr qsizetype kQuotedLimit = 60;

bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

QString SettingProblem::describe() const
{
    return file + QStringLiteral(": ") + reason;
}

QString quotedValue(const QString& stored)
{
    QString shown = stored.left(kQuotedLimit);
    for (QChar& c : shown)
        if (isControl(c) || c.isSurrogate())
            c = QLatin1Char('?');
    if (stored.size() > kQuotedLimit)
        shown += QStringLiteral("...");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

} // namespace quarvel::settings
