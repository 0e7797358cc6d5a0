#pragma once

#include "settings/SettingProblem.h"

#include <QString>

#include <optional>

namespace quarvel::settings {

// Keeps a secret readable only by the user who stored it: libsodium's
// secretbox under a random key in a file of mode 0600, which lives in the
// user's data folder, apart from the settings file that holds the result.
// A key file that is damaged (cut short, of another size, unreadable) or
// foreign (it does not open what was sealed) is a DamagedVault problem
// naming the key file: never an empty or substituted secret.
class PasswordVault
{
public:
    explicit PasswordVault(QString keyFilePath);

    // The protected form, marked by a prefix; the empty text stays empty.
    // A key is made on first use.
    Reading<QString> protect(const QString& secret) const;
    // A text without the prefix is taken as the secret itself.
    Reading<QString> reveal(const QString& stored) const;
    // Replaces the key file with a new key: whatever the old one sealed can
    // no longer be opened.
    std::optional<SettingProblem> makeNewKey() const;

    const QString& keyFilePath() const { return m_keyFilePath; }

private:
    enum class KeyState
    {
        Loaded,
        Missing,
        Damaged
    };
    struct LoadedKey
    {
        KeyState state;
        QByteArray key;
        QString damage; // why a Damaged key cannot be used
    };
    LoadedKey loadKey() const;
    Reading<QByteArray> loadOrCreateKey() const;
    Reading<QByteArray> createKey() const;
    SettingProblem problem(const QString& reason) const;

    QString m_keyFilePath;
};

} // namespace quarvel::settings
