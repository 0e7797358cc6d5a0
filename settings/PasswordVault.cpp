#include "settings/PasswordVault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::settings {
namespace {

const QString kPrefix = QStringLiteral("sodium-secretbox:");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

PasswordVault::PasswordVault(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

std::optional<QByteArray> PasswordVault::loadKey() const
{
    QFile file(m_keyFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray key = file.readAll();
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> PasswordVault::loadOrCreateKey() const
{
    if (auto key = loadKey())
        return key;
    const QString folder = QFileInfo(m_keyFilePath).absolutePath();
    if (!QDir().mkpath(folder))
        return std::nullopt;
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);

    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // O_EXCL: never write a key into a file someone else prepared.
    const int fd = ::open(QFile::encodeName(m_keyFilePath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return std::nullopt;
    const bool written =
        ::write(fd, key.constData(), static_cast<size_t>(key.size())) == key.size();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(QFile::encodeName(m_keyFilePath).constData());
        return std::nullopt;
    }
    return key;
}

std::optional<QString> PasswordVault::protect(const QString& secret) const
{
    if (secret.isEmpty())
        return QString();
    if (!sodiumReady())
        return std::nullopt;
    const auto key = loadOrCreateKey();
    if (!key)
        return std::nullopt;

    const QByteArray plain = secret.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key->constData()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> PasswordVault::reveal(const QString& stored) const
{
    if (!stored.startsWith(kPrefix))
        return stored;
    if (!sodiumReady())
        return std::nullopt;
    const auto key = loadKey();
    if (!key)
        return std::nullopt;

    const QByteArray sealed = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const auto overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < static_cast<qsizetype>(overhead))
        return std::nullopt;
    QByteArray plain(sealed.size() - static_cast<qsizetype>(overhead), '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
            reinterpret_cast<const unsigned char*>(key->constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace quarvel::settings
