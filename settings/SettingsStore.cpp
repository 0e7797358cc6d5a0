#include "settings/SettingsStore.h"

#include <QSettings>
#include <QStandardPaths>

namespace quarvel::settings {
namespace {

const QString kGroup = QStringLiteral("Settings");

QString userKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Brevanta/Quarvel/password.key");
}

// The values kept in protected form.
bool isPasswordKey(const QString& group, const QString& key)
{
    const auto same = [](const QString& a, const char* b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    return (same(group, "Settings") && same(key, "FTPpassword")) ||
           (same(group, "Mail") && same(key, "Password"));
}

} // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Brevanta"),
                                             QStringLiteral("Quarvel"))),
      m_vault(userKeyFilePath())
{}

SettingsStore::SettingsStore(const QString& iniFilePath, const QString& keyFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)),
      m_vault(keyFilePath)
{}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

QString SettingsStore::storedSpelling(const QString& group, const QString& key) const
{
    m_settings->beginGroup(group);
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    for (const QString& stored : keys) {
        if (stored.compare(key, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return {};
}

QString SettingsStore::ReadSetting(const QString& key, const QString& defaultText) const
{
    return readInGroup(kGroup, key, defaultText);
}

void SettingsStore::WriteSetting(const QString& key, const QString& text)
{
    writeInGroup(kGroup, key, text);
}

QString SettingsStore::readInGroup(const QString& group, const QString& key,
                                   const QString& defaultText) const
{
    const QString spelling = storedSpelling(group, key);
    if (spelling.isEmpty())
        return defaultText;
    const QVariant value = m_settings->value(group + QLatin1Char('/') + spelling);
    // An unquoted hand-edited value with commas ("10,000") reads as a list.
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    if (isPasswordKey(group, key))
        return m_vault.reveal(text).value_or(defaultText);
    return text;
}

void SettingsStore::writeInGroup(const QString& group, const QString& key, const QString& text)
{
    QString value = text;
    if (isPasswordKey(group, key)) {
        // Without a key the password is not kept rather than kept in clear.
        value = m_vault.protect(text).value_or(QString());
    }
    const QString spelling = storedSpelling(group, key);
    m_settings->setValue(group + QLatin1Char('/') + (spelling.isEmpty() ? key : spelling), value);
    m_settings->sync();
}

} // namespace quarvel::settings
