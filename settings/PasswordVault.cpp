/*
 * Seals secrets into prefixed Base64 text and opens them again with a key read from the key file
 * at each call. Sealing may create that key when the file is missing; opening never does, since a
 * fresh key could not open older text. A damaged key file stops both and stays in place until
 * makeNewKey replaces it. Failures come back as problems that name the key file, beside an empty
 * value.
 */
#include "settings/PasswordVault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::settings {
namespace {

const QString kPrefix = QStringLiteral("sodium-secretbox:");

// sodium_init gives 0 on the first success, 1 when already initialised and -1 on failure, so both
// 0 and 1 count as ready. The static keeps the first answer for the whole process.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

PasswordVault::PasswordVault(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

SettingProblem PasswordVault::problem(const QString& reason) const
{
    return {SettingProblem::Cause::DamagedVault, m_keyFilePath, reason};
}

// Tells a missing key from an unusable one, because loadOrCreateKey makes a new key only for
// Missing. Any open error but ENOENT is therefore Damaged, so an existing file that cannot be
// opened is not taken for an absent one.
PasswordVault::LoadedKey PasswordVault::loadKey() const
{
    // Not followed through a link, and never blocking on a FIFO put there.
    const int fd = ::open(QFile::encodeName(m_keyFilePath).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {KeyState::Missing, {}, {}};
        return {KeyState::Damaged,
                {},
                QStringLiteral("the key file cannot be read: ") + systemReason(error)};
    }
    struct stat status = {};
    // One byte more than a key, so an overlong file yields a count that fails the length check
    // below instead of passing as its first 32 bytes.
    QByteArray key(crypto_secretbox_KEYBYTES + 1, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        do
            got = ::read(fd, key.data(), static_cast<size_t>(key.size()));
        while (got < 0 && errno == EINTR);
    }
    // Saved here because close may overwrite errno.
    const int readError = errno;
    ::close(fd);
    if (!S_ISREG(status.st_mode))
        return {KeyState::Damaged, {}, QStringLiteral("the key file is no regular file")};
    if (got < 0)
        return {KeyState::Damaged,
                {},
                QStringLiteral("the key file cannot be read: ") + systemReason(readError)};
    if (got != crypto_secretbox_KEYBYTES || status.st_size != crypto_secretbox_KEYBYTES)
        return {KeyState::Damaged,
                {},
                QStringLiteral("the key file holds %1 bytes instead of %2")
                    .arg(static_cast<qint64>(status.st_size))
                    .arg(crypto_secretbox_KEYBYTES)};
    // Drops the spare byte, leaving exactly the key.
    key.resize(crypto_secretbox_KEYBYTES);
    return {KeyState::Loaded, key, {}};
}

// Expects no key file at the path: O_EXCL makes the open fail if one exists. Callers check
// sodiumReady first, as the key comes from libsodium's random generator.
Reading<QByteArray> PasswordVault::createKey() const
{
    const QString folder = QFileInfo(m_keyFilePath).absolutePath();
    if (!QDir().mkpath(folder))
        return {{}, problem(QStringLiteral("the folder of the key file cannot be made"))};
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);

    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // O_EXCL: never write a key into a file someone else prepared.
    const int fd = ::open(QFile::encodeName(m_keyFilePath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return {{}, problem(QStringLiteral("the key file cannot be made: ") + systemReason(errno))};
    // A short write counts as failure too, since part of a key is useless.
    const bool written =
        ::write(fd, key.constData(), static_cast<size_t>(key.size())) == key.size();
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    // A partial file left behind would make every later loadKey report Damaged.
    if (!written || !closed) {
        ::unlink(QFile::encodeName(m_keyFilePath).constData());
        return {
            {},
            problem(QStringLiteral("the key file cannot be written: ") + systemReason(writeError))};
    }
    return {key, std::nullopt};
}

// A damaged key is reported, not replaced, because a new key would make everything sealed under
// the old one unreadable.
Reading<QByteArray> PasswordVault::loadOrCreateKey() const
{
    LoadedKey loaded = loadKey();
    switch (loaded.state) {
    case KeyState::Loaded:
        return {loaded.key, std::nullopt};
    case KeyState::Missing:
        return createKey();
    case KeyState::Damaged:
        break;
    }
    return {{}, problem(loaded.damage)};
}

std::optional<SettingProblem> PasswordVault::makeNewKey() const
{
    // The old file has to go first, or createKey's exclusive open would fail. One that is already
    // gone is fine.
    if (::unlink(QFile::encodeName(m_keyFilePath).constData()) != 0 && errno != ENOENT)
        return problem(QStringLiteral("the damaged key file cannot be removed: ") +
                       systemReason(errno));
    if (!sodiumReady())
        return problem(QStringLiteral("libsodium cannot start"));
    return createKey().problem;
}

Reading<QString> PasswordVault::protect(const QString& secret) const
{
    if (secret.isEmpty())
        return {QString(), std::nullopt};
    if (!sodiumReady())
        return {QString(), problem(QStringLiteral("libsodium cannot start"))};
    const Reading<QByteArray> key = loadOrCreateKey();
    if (key.problem)
        return {QString(), key.problem};

    const QByteArray plain = secret.toUtf8();
    // Laid out as nonce, then authentication tag, then ciphertext. An 8-byte secret takes 24 + 16
    // + 8 = 48 bytes, which become 64 Base64 characters after the prefix.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A new nonce for each call, as secretbox must not reuse one under the same key. Sealing the
    // same secret twice thus gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.value.constData()));
    return {kPrefix + QString::fromLatin1(sealed.toBase64()), std::nullopt};
}

Reading<QString> PasswordVault::reveal(const QString& stored) const
{
    if (!stored.startsWith(kPrefix))
        return {stored, std::nullopt};
    if (!sodiumReady())
        return {QString(), problem(QStringLiteral("libsodium cannot start"))};
    const LoadedKey key = loadKey();
    switch (key.state) {
    case KeyState::Loaded:
        break;
    case KeyState::Missing:
        return {QString(), problem(QStringLiteral("the key file that opens the saved password "
                                                  "is missing"))};
    case KeyState::Damaged:
        return {QString(), problem(key.damage)};
    }

    const QByteArray sealed = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const auto overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Clamped at zero, because damaged text can decode to fewer bytes than the overhead and a
    // negative size would result.
    QByteArray plain(std::max<qsizetype>(0, sealed.size() - static_cast<qsizetype>(overhead)),
                     '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The length test comes first so that the subtraction below cannot wrap and the nonce is read
    // only when it is there. Opening also fails when the tag does not match, from another key or
    // altered text.
    if (sealed.size() < static_cast<qsizetype>(overhead) ||
        crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
            reinterpret_cast<const unsigned char*>(key.key.constData())) != 0)
        return {QString(), problem(QStringLiteral("the key file does not open the saved "
                                                  "password (a foreign or replaced key)"))};
    return {QString::fromUtf8(plain), std::nullopt};
}

} // namespace quarvel::settings
