#pragma once

#include "settings/PasswordVault.h"

#include <QString>

#include <memory>
#include <type_traits>

class QSettings;

namespace quarvel::settings {

// The per-user store of named text values: an INI file, group "Settings"
// (and "Mail" for the mail profile), keys matched without regard to case.
// The passwords, FTPpassword and the mail profile's Password, are kept in
// protected form. Readers supply their own default, so
// an empty, damaged or unreadable store is a valid first start.
class SettingsStore
{
public:
    // The user's store: organisation "Brevanta", application "Quarvel".
    SettingsStore();
    // A store in the given INI file, the password key in keyFilePath.
    SettingsStore(const QString& iniFilePath, const QString& keyFilePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored text, or the default as text when the key is absent (or its
    // protected value cannot be opened). Never writes, never fails.
    QString ReadSetting(const QString& key, const QString& defaultText) const;
    QString ReadSetting(const QString& key, const char* defaultText) const
    {
        return ReadSetting(key, QString::fromUtf8(defaultText));
    }
    // Numbers become decimal text, Booleans "True" or "False".
    template <typename T>
    requires std::is_arithmetic_v<T> QString ReadSetting(const QString& key, T defaultValue)
    const
    {
        if constexpr (std::is_same_v<T, bool>)
            return ReadSetting(key,
                               defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
        else
            return ReadSetting(key, QString::number(defaultValue));
    }

    // Stores text under key (the spelling already stored wins), at once.
    void WriteSetting(const QString& key, const QString& text);

    // The same in another group of the file (the mail profile's "Mail").
    QString readInGroup(const QString& group, const QString& key, const QString& defaultText) const;
    void writeInGroup(const QString& group, const QString& key, const QString& text);

    QString fileName() const;

private:
    QString storedSpelling(const QString& group, const QString& key) const;

    std::unique_ptr<QSettings> m_settings;
    PasswordVault m_vault;
};

} // namespace quarvel::settings
