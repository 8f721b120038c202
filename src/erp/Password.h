#pragma once

#include <QByteArray>
#include <QString>

namespace erp {

/// A stored password: PBKDF2-HMAC-SHA256 with a random per-row salt. Nothing else of a password is
/// ever kept.
struct PasswordHash
{
    QString salt; // hex
    QString hash; // hex
    int iterations = 0;
};

PasswordHash hashPassword(const QString &password);
bool verifyPassword(const QString &password, const PasswordHash &stored);

} // namespace erp
