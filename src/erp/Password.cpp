#include "Password.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace erp {

namespace {

constexpr int kIterations = 12000;

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // One block is enough: the derived key is as long as the hash.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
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
