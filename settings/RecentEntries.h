#pragma once

#include <QString>
#include <QStringList>

namespace quarvel::settings {

class SettingsStore;

// The files sliced and the working directories used lately, newest first.
enum class RecentKind
{
    Files,
    Folders
};

// The stored entries that still exist (a file as a file, a folder as a
// folder), at most ten (the keys of the table).
QStringList recentEntries(const SettingsStore& settings, RecentKind kind);
// Puts entry first, without an older copy of it; the oldest beyond ten
// go, and so do entries that no longer exist.
void rememberRecent(SettingsStore& settings, RecentKind kind, const QString& entry);

} // namespace quarvel::settings
