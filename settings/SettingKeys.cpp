/*
 * Computes the default texts that depend on the user's home folder and locale at run time.
 */
#include "settings/SettingKeys.h"

#include "settings/SettingValues.h"

#include <QDir>

namespace quarvel::settings {

QString defaultWorkingDirectory()
{
    return QDir::homePath() + QStringLiteral("/slice");
}

QString defaultSliceSize()
{
    return formatCount(10000);
}

} // namespace quarvel::settings
