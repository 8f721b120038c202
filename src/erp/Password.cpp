#include "Password.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <stdexcept>

namespace erp {

namespace {

constexpr int kIterations = 12000;
constexpr int kHashBytes = 32; // one SHA-256 block

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

// Compares without an early exit, so the time says nothing about where a guess went wrong.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

PasswordHash hashPassword(const QString &password)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    PasswordHash h;
    h.salt = QString::fromLatin1(salt.toHex());
    h.iterations = kIterations;
    h.hash = QString::fromLatin1(pbkdf2Sha256(password.toUtf8(), salt, h.iterations).toHex());
    return h;
}

bool verifyPassword(const QString &password, const PasswordHash &stored)
{
    // A count far above ours is no hash of ours: refusing it keeps a logon from hanging.
    if (stored.iterations <= 0 || stored.iterations > 16 * kIterations || stored.hash.isEmpty())
        return false;
    const QByteArray salt = QByteArray::fromHex(stored.salt.toLatin1());
    return sameBytes(pbkdf2Sha256(password.toUtf8(), salt, stored.iterations),
                     QByteArray::fromHex(stored.hash.toLatin1()));
}

} // namespace erp
