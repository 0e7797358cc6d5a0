/*
 * Keeps two recent lists, files and folders, each spread over a fixed row of numbered keys.
 * Remembering an entry reads the cleaned list, moves the entry to the front and rewrites the whole
 * row.
 */
#include "settings/RecentEntries.h"

#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>

#include <span>

namespace quarvel::settings {

namespace {

std::span<const SettingKey<kind::Text>> keysOf(RecentKind kind)
{
    return kind == RecentKind::Files ? std::span(key::kRecentFiles)
                                     : std::span(key::kRecentFolders);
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
    for (const auto& key : keysOf(kind)) {
        const QString entry = settings.read(key);
        // Gaps, repeats and vanished paths are skipped, so later entries move up.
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
    const auto keys = keysOf(kind);
    // Every slot is written: value() gives empty text past the end, so with three entries slots 4
    // to 10 are cleared. An eleventh entry finds no slot and drops out.
    for (std::size_t index = 0; index < keys.size(); ++index)
        settings.write(keys[index], entries.value(static_cast<qsizetype>(index)));
}

} // namespace quarvel::settings
