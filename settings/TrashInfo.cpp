/*
 * Builds the text of a trash info file from a path and a time.
 */
#include "settings/TrashInfo.h"

#include <QByteArray>

namespace quarvel::settings {

std::string trashInfoText(const std::string& place, std::time_t deleted)
{
    std::tm local = {};
    ::localtime_r(&deleted, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    // Slashes are kept, so "a b/c" becomes "a%20b/c".
    const QByteArray encoded = QByteArray::fromStdString(place).toPercentEncoding("/");
    return "[Trash Info]\nPath=" + encoded.toStdString() + "\nDeletionDate=" + date + "\n";
}

} // namespace quarvel::settings
