#pragma once

#include "settings/PasswordVault.h"
#include "settings/SettingKeys.h"
#include "settings/SettingProblem.h"

#include <QString>

#include <memory>
#include <type_traits>

class QSettings;

namespace quarvel::settings {

// A check box's state as stored, read three ways: the slice run's "equals
// 1" and "not 0", and the options dialog's box state.
class StoredCheckState
{
public:
    StoredCheckState(QString text, int fallback) : m_text(std::move(text)), m_fallback(fallback) {}
    const QString& text() const { return m_text; }
    bool isOne() const;
    bool isNotZero() const;
    // 0 clear, 1 ticked, 2 grey; anything else gives the key's default.
    int boxState() const;

private:
    QString m_text;
    int m_fallback;
};

// The per-user store of named text values: an INI file, group "Settings"
// (and "Mail" for the mail profile), keys matched without regard to case.
// The passwords, FTPpassword and the mail profile's Password, are kept in
// protected form. The typed reads and writes take a key of the table in
// settings/SettingKeys.h; an empty or damaged store is a valid first start,
// but a value that a reader cannot understand, and a password that cannot
// be opened, come back with the problem that names them.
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

    QString read(const SettingKey<kind::Text>& key) const;
    QString read(const SettingKey<kind::ComputedText>& key) const;
    Reading<QString> read(const SettingKey<kind::BoundedText>& key) const;
    Reading<QString> read(const SettingKey<kind::Secret>& key) const;
    bool read(const SettingKey<kind::Boolean>& key) const;
    StoredCheckState read(const SettingKey<kind::CheckState>& key) const;
    std::int32_t read(const SettingKey<kind::Colour>& key) const;
    Reading<ftp::FtpSecurity> read(const SettingKey<kind::FtpSecurity>& key) const;
    Reading<mail::MailSecurity> read(const SettingKey<kind::MailSecurity>& key) const;
    Reading<core::KitChoice> read(const SettingKey<kind::KitChoice>& key) const;
    // 0 (the security's usual port) while absent or not understood.
    Reading<int> read(const SettingKey<kind::Port>& key) const;
    Reading<int> read(const SettingKey<kind::RecoveryPercent>& key) const;

    // Each stores at once, under the spelling already stored if any.
    template <typename Kind>
    requires std::is_same_v<Kind, kind::Text> || std::is_same_v<Kind, kind::ComputedText> ||
        std::is_same_v<Kind, kind::BoundedText>
    void write(const SettingKey<Kind>& key, const QString& text)
    {
        storeText(key.group, key.name, text);
    }
    void write(const SettingKey<kind::Boolean>& key, bool value);
    void write(const SettingKey<kind::CheckState>& key, int state);
    void write(const SettingKey<kind::Colour>& key, std::int32_t colour);
    void write(const SettingKey<kind::FtpSecurity>& key, ftp::FtpSecurity security);
    void write(const SettingKey<kind::MailSecurity>& key, mail::MailSecurity security);
    void write(const SettingKey<kind::KitChoice>& key, core::KitChoice choice);
    void write(const SettingKey<kind::Port>& key, int port);
    void write(const SettingKey<kind::RecoveryPercent>& key, int percent);
    // Stores the protected form. When the vault cannot protect it, nothing
    // is stored (the old value stays) and the problem names the key file.
    [[nodiscard]] std::optional<SettingProblem> writeSecret(const SettingKey<kind::Secret>& key,
                                                            const QString& secret);

    // Replaces a damaged vault key with a new one and forgets every stored
    // password, which the old key alone could open.
    std::optional<SettingProblem> makeNewVaultKey();

    // The store as the behaviour of the Windows program describes it, for
    // tests that look at the file: text by key name in group "Settings" (or
    // another group), the default when absent or when a protected value
    // cannot be opened. Program code reads and writes through the table.
    QString ReadSetting(const QString& key, const QString& defaultText) const;
    QString ReadSetting(const QString& key, const char* defaultText) const
    {
        return ReadSetting(key, QString::fromUtf8(defaultText));
    }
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
    void WriteSetting(const QString& key, const QString& text);
    QString readInGroup(const QString& group, const QString& key, const QString& defaultText) const;
    void writeInGroup(const QString& group, const QString& key, const QString& text);

    QString fileName() const;

private:
    std::optional<QString> storedText(SettingGroup group, const char* name) const;
    void storeText(SettingGroup group, const char* name, const QString& text);
    SettingProblem unreadable(SettingGroup group, const char* name, const QString& stored,
                              const QString& expected) const;
    // The stored text as parse reads it; the default, with the problem,
    // when parse gives nothing.
    template <typename Kind, typename Parse>
    Reading<typename Kind::Default> readParsed(const SettingKey<Kind>& key, Parse parse,
                                               const QString& expected) const;
    std::optional<QString> storedInGroup(const QString& group, const QString& key) const;
    QString storedSpelling(const QString& group, const QString& key) const;
    void storeInGroup(const QString& group, const QString& key, const QString& text);

    std::unique_ptr<QSettings> m_settings;
    PasswordVault m_vault;
};

} // namespace quarvel::settings
