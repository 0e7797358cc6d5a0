#include "settings/RecentEntries.h"

#include "settings/SettingsStore.h"

#include <QFileInfo>

namespace quarvel::settings {

namespace {

// One key per entry, RecentFile1 .. RecentFile10 and RecentFolder1 ..
// RecentFolder10: a name may hold any character but NUL, so no separator
// could join them in one value. Older versions never read these keys.
QString keyOf(RecentKind kind, int number)
{
    return (kind == RecentKind::Files ? QStringLiteral("RecentFile%1")
                                      : QStringLiteral("RecentFolder%1"))
        .arg(number);
}

bool stillThere(RecentKind kind, const QString& entry)
{
    const QFileInfo info(entry);
    return kind == RecentKind::Files ? info.isFile() : info.isDir();
}

} // namespace

QStringList recentEntries(const SettingsStore& settings, RecentKind kind)
{
    QStringList entries;
    for (int number = 1; number <= kRecentEntries; ++number) {
        const QString entry = settings.ReadSetting(keyOf(kind, number), "");
        if (!entry.isEmpty() && !entries.contains(entry) && stillThere(kind, entry))
            entries << entry;
    }
    return entries;
}

void rememberRecent(SettingsStore& settings, RecentKind kind, const QString& entry)
{
    QStringList entries = recentEntries(settings, kind);
    entries.removeAll(entry);
    if (!entry.isEmpty())
        entries.prepend(entry);
    for (int number = 1; number <= kRecentEntries; ++number)
        settings.WriteSetting(keyOf(kind, number), entries.value(number - 1));
}

} // namespace quarvel::settings
