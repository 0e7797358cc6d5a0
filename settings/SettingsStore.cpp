/*
 * Keeps named settings as texts in an INI file and turns them into typed values and back. The
 * typed reads and writes go through storedText and storeText, the by-name access through
 * readInGroup and writeInGroup, and both paths meet in storedInGroup and storeInGroup, which first
 * look up how a key is already spelled. An absent value gives the fallback, and the readers that
 * return a Reading also report a stored text they cannot use. Passwords pass through m_vault on
 * the way in and on the way out.
 */
#include "settings/SettingsStore.h"

#include "settings/KitChoiceWords.h"
#include "settings/SecurityChoices.h"
#include "settings/SettingValues.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

namespace quarvel::settings {
namespace {

// Only puts the path together; neither the file nor its folders are made here.
QString userKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Brevanta/Quarvel/password.key");
}

// Settings leaves the switch for the last return, so a new group without a case of its own would
// share the group "Settings".
QString groupName(SettingGroup group)
{
    switch (group) {
    case SettingGroup::Mail:
        return QStringLiteral("Mail");
    case SettingGroup::Settings:
        break;
    }
    return QStringLiteral("Settings");
}

// Built during static initialisation, so ReadSetting and WriteSetting must not be called from
// another file's static initialiser.
const QString kSettingsGroup = groupName(SettingGroup::Settings);

// The values kept in protected form, for the by-name access.
bool isPasswordKey(const QString& group, const QString& name)
{
    // Case is ignored here because storedSpelling ignores it too: a by-name write to "ftppassword"
    // reaches the entry FTPpassword and must be sealed like it.
    for (const SettingKey<kind::Secret>& secret : key::kSecrets)
        if (group.compare(groupName(secret.group), Qt::CaseInsensitive) == 0 &&
            name.compare(QLatin1String(secret.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool StoredCheckState::isOne() const
{
    return toNumber(m_text, m_fallback) == 1;
}

// The three readings can differ for one text: "2" is not zero but not one either, and "7" is not
// zero while boxState gives the fallback for it.
bool StoredCheckState::isNotZero() const
{
    return toNumber(m_text, m_fallback) != 0;
}

int StoredCheckState::boxState() const
{
    return toCheckState(m_text, m_fallback);
}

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

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

// The key as the file spells it, or an empty text when the group has no such key. If two spellings
// differ only in case, the first one listed wins.
QString SettingsStore::storedSpelling(const QString& group, const QString& key) const
{
    m_settings->beginGroup(group);
    const QStringList keys = m_settings->childKeys();
    // Must pair with beginGroup, or the "group/key" paths used by the callers would be looked up
    // inside this group.
    m_settings->endGroup();
    for (const QString& stored : keys) {
        if (stored.compare(key, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return {};
}

std::optional<QString> SettingsStore::storedInGroup(const QString& group, const QString& key) const
{
    // Nothing means that the key is absent; a key stored with an empty text still gives a value,
    // the empty one.
    const QString spelling = storedSpelling(group, key);
    if (spelling.isEmpty())
        return std::nullopt;
    const QVariant value = m_settings->value(group + QLatin1Char('/') + spelling);
    // An unquoted hand-edited value with commas ("10,000") reads as a list.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
}

void SettingsStore::storeInGroup(const QString& group, const QString& key, const QString& text)
{
    const QString spelling = storedSpelling(group, key);
    // Reusing the stored spelling keeps one entry per key; a second spelling beside it could be
    // passed over by the next lookup.
    m_settings->setValue(group + QLatin1Char('/') + (spelling.isEmpty() ? key : spelling), text);
    // Writes the change out now instead of leaving it to a later sync by QSettings.
    m_settings->sync();
}

std::optional<QString> SettingsStore::storedText(SettingGroup group, const char* name) const
{
    return storedInGroup(groupName(group), QLatin1String(name));
}

void SettingsStore::storeText(SettingGroup group, const char* name, const QString& text)
{
    storeInGroup(groupName(group), QLatin1String(name), text);
}

SettingProblem SettingsStore::unreadable(SettingGroup group, const char* name,
                                         const QString& stored, const QString& expected) const
{
    // The group is named only when it is not the usual one, as in "Name in group Mail".
    const QString where =
        group == SettingGroup::Settings
            ? QLatin1String(name)
            : QLatin1String(name) + QStringLiteral(" in group ") + groupName(group);
    // One arg call with three texts fills the places in a single pass, so a "%2" inside the stored
    // value is not taken for a place.
    return {SettingProblem::Cause::UnreadableValue, fileName(),
            QStringLiteral("the stored value %1 of %2 is not understood (%3)")
                .arg(quotedValue(stored), where, expected)};
}

// The fallback serves an absent key only; a stored empty text is returned as it is.
QString SettingsStore::read(const SettingKey<kind::Text>& key) const
{
    return storedText(key.group, key.name).value_or(QString::fromUtf8(key.fallback));
}

QString SettingsStore::read(const SettingKey<kind::ComputedText>& key) const
{
    // The fallback is a function here and is called only when nothing is stored; value_or would
    // call it on every read.
    if (auto stored = storedText(key.group, key.name))
        return *stored;
    return key.fallback();
}

Reading<QString> SettingsStore::read(const SettingKey<kind::BoundedText>& key) const
{
    const QString fallback = QString::fromUtf8(key.fallback);
    const auto stored = storedText(key.group, key.name);
    if (!stored)
        return {fallback, std::nullopt};
    // size() counts UTF-16 units, so a character outside the basic plane counts twice. A text of
    // exactly the limit is accepted.
    if (stored->size() > kBoundedTextLimit)
        return {fallback, unreadable(key.group, key.name, *stored,
                                     QStringLiteral("%1 characters, more than %2")
                                         .arg(stored->size())
                                         .arg(kBoundedTextLimit))};
    return {*stored, std::nullopt};
}

Reading<QString> SettingsStore::read(const SettingKey<kind::Secret>& key) const
{
    const auto stored = storedText(key.group, key.name);
    const QString fallback = QString::fromUtf8(key.fallback);
    if (!stored)
        return {fallback, std::nullopt};
    Reading<QString> revealed = m_vault.reveal(*stored);
    // The problem stays in the result beside the fallback, so the caller has a value to go on with
    // and can still report the cause.
    if (revealed.problem)
        revealed.value = fallback;
    return revealed;
}

bool SettingsStore::read(const SettingKey<kind::Boolean>& key) const
{
    // The fallback serves twice: as text for an absent key, and as the value when the stored text
    // does not convert. Neither case is reported.
    return toBoolean(storedText(key.group, key.name).value_or(booleanText(key.fallback)),
                     key.fallback);
}

StoredCheckState SettingsStore::read(const SettingKey<kind::CheckState>& key) const
{
    // The text is handed on unconverted, because each reading of StoredCheckState converts it by
    // its own rule.
    return {storedText(key.group, key.name).value_or(QString::number(key.fallback)), key.fallback};
}

std::int32_t SettingsStore::read(const SettingKey<kind::Colour>& key) const
{
    return toColourNumber(storedText(key.group, key.name).value_or(QString::number(key.fallback)),
                          key.fallback);
}

// A blank text counts as absent and raises no problem. For a port, "  " gives the default alone,
// while "70000" gives the default with a problem. parse receives the text untrimmed and must cope
// with blanks itself.
template <typename Kind, typename Parse>
Reading<typename Kind::Default> SettingsStore::readParsed(const SettingKey<Kind>& key, Parse parse,
                                                          const QString& expected) const
{
    const auto stored = storedText(key.group, key.name);
    if (!stored || stored->trimmed().isEmpty())
        return {key.fallback, std::nullopt};
    if (const auto value = parse(*stored))
        return {*value, std::nullopt};
    return {key.fallback, unreadable(key.group, key.name, *stored, expected)};
}

Reading<ftp::FtpSecurity> SettingsStore::read(const SettingKey<kind::FtpSecurity>& key) const
{
    return readParsed(key, parseFtpSecurity,
                      QStringLiteral("it must be ") + QLatin1String(kFtpSecurityWords));
}

Reading<mail::MailSecurity> SettingsStore::read(const SettingKey<kind::MailSecurity>& key) const
{
    return readParsed(key, parseMailSecurity,
                      QStringLiteral("it must be ") + QLatin1String(kMailSecurityWords));
}

Reading<core::KitChoice> SettingsStore::read(const SettingKey<kind::KitChoice>& key) const
{
    return readParsed(key, parseKitChoice,
                      QStringLiteral("it must be ") + QLatin1String(kKitChoiceWords));
}

Reading<int> SettingsStore::read(const SettingKey<kind::Port>& key) const
{
    const auto parsePort = [](const QString& text) -> std::optional<int> {
        bool isNumber = false;
        const int port = text.trimmed().toInt(&isNumber);
        // toInt gives 0 for a text that is no number, so isNumber is tested as well. 1 and 65535
        // are accepted, 0 and 65536 are not.
        return isNumber && port >= 1 && port <= 65535 ? std::optional(port) : std::nullopt;
    };
    return readParsed(key, parsePort, QStringLiteral("a port is a number from 1 to 65535"));
}

Reading<int> SettingsStore::read(const SettingKey<kind::RecoveryPercent>& key) const
{
    const auto parsePercent = [](const QString& text) -> std::optional<int> {
        bool isNumber = false;
        const int percent = text.trimmed().toInt(&isNumber);
        // Without isNumber a text such as "abc" would convert to 0 and pass as a chosen percent.
        return isNumber && std::ranges::find(key::kRecoveryPercents, percent) !=
                               std::end(key::kRecoveryPercents)
                   ? std::optional(percent)
                   : std::nullopt;
    };
    // The percents are spelled out by hand, so this text must change together with
    // kRecoveryPercents.
    return readParsed(key, parsePercent, QStringLiteral("it must be 0, 5, 10 or 20"));
}

void SettingsStore::write(const SettingKey<kind::Boolean>& key, bool value)
{
    storeText(key.group, key.name, booleanText(value));
}

void SettingsStore::write(const SettingKey<kind::CheckState>& key, int state)
{
    storeText(key.group, key.name, QString::number(state));
}

void SettingsStore::write(const SettingKey<kind::Colour>& key, std::int32_t colour)
{
    storeText(key.group, key.name, QString::number(colour));
}

void SettingsStore::write(const SettingKey<kind::FtpSecurity>& key, ftp::FtpSecurity security)
{
    // The word must be one that parseFtpSecurity accepts, or the next read gives the default with
    // a problem. The same pairing holds for the mail security and the kit choice below.
    storeText(key.group, key.name, ftpSecurityWord(security));
}

void SettingsStore::write(const SettingKey<kind::MailSecurity>& key, mail::MailSecurity security)
{
    storeText(key.group, key.name, mailSecurityWord(security));
}

void SettingsStore::write(const SettingKey<kind::KitChoice>& key, core::KitChoice choice)
{
    storeText(key.group, key.name, kitChoiceWord(choice));
}

void SettingsStore::write(const SettingKey<kind::Port>& key, int port)
{
    // The range is tested on reading, not here: 70000 would be stored and then read back as the
    // default with a problem.
    storeText(key.group, key.name, QString::number(port));
}

void SettingsStore::write(const SettingKey<kind::RecoveryPercent>& key, int percent)
{
    storeText(key.group, key.name, QString::number(percent));
}

std::optional<SettingProblem> SettingsStore::writeSecret(const SettingKey<kind::Secret>& key,
                                                         const QString& secret)
{
    const Reading<QString> sealed = m_vault.protect(secret);
    if (sealed.problem)
        return sealed.problem;
    storeText(key.group, key.name, sealed.value);
    return std::nullopt;
}

std::optional<SettingProblem> SettingsStore::makeNewVaultKey()
{
    // The new key comes first: if it cannot be made, the stored passwords are left untouched.
    if (auto problem = m_vault.makeNewKey())
        return problem;
    for (const SettingKey<kind::Secret>& secret : key::kSecrets)
        if (storedText(secret.group, secret.name))
            storeText(secret.group, secret.name, QString());
    return std::nullopt;
}

QString SettingsStore::ReadSetting(const QString& key, const QString& defaultText) const
{
    return readInGroup(kSettingsGroup, key, defaultText);
}

void SettingsStore::WriteSetting(const QString& key, const QString& text)
{
    writeInGroup(kSettingsGroup, key, text);
}

QString SettingsStore::readInGroup(const QString& group, const QString& key,
                                   const QString& defaultText) const
{
    const auto stored = storedInGroup(group, key);
    if (!stored)
        return defaultText;
    if (!isPasswordKey(group, key))
        return *stored;
    const Reading<QString> revealed = m_vault.reveal(*stored);
    // The problem is dropped here; the typed read of a secret is the one that passes it on.
    return revealed.problem ? defaultText : revealed.value;
}

void SettingsStore::writeInGroup(const QString& group, const QString& key, const QString& text)
{
    // Decided before anything is stored, so that a password's plain text does not reach the file
    // by this path.
    if (!isPasswordKey(group, key)) {
        storeInGroup(group, key, text);
        return;
    }
    // Without a usable key the old value stays rather than an empty one.
    const Reading<QString> sealed = m_vault.protect(text);
    if (!sealed.problem)
        storeInGroup(group, key, sealed.value);
}

} // namespace quarvel::settings
