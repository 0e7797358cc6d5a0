#pragma once

#include <QString>

#include <optional>

namespace quarvel::settings {

// Keeps a secret readable only by the user who stored it: libsodium's
// secretbox under a random key in a file of mode 0600, which lives in the
// user's data folder, apart from the settings file that holds the result.
class PasswordVault
{
public:
    explicit PasswordVault(QString keyFilePath);

    // The protected form, marked by a prefix; the empty text stays empty.
    // Nothing when no key can be had: the secret is then not kept at all.
    std::optional<QString> protect(const QString& secret) const;
    // A text without the prefix is taken as the secret itself. Nothing when
    // a protected text cannot be opened (another user's, or the key is gone).
    std::optional<QString> reveal(const QString& stored) const;

private:
    std::optional<QByteArray> loadKey() const;
    std::optional<QByteArray> loadOrCreateKey() const;

    QString m_keyFilePath;
};

} // namespace quarvel::settings
