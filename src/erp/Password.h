#pragma once

#include "est11db_export.h"

#include <QByteArray>
#include <QString>

namespace erp {

/// A stored password: PBKDF2-HMAC-SHA256 with a random per-row salt. Nothing else of a password is
/// ever kept.
struct EST11DB_EXPORT PasswordHash
{
    QString salt; // hex
    QString hash; // hex
    int iterations = 0;
};

EST11DB_EXPORT PasswordHash hashPassword(const QString &password);
EST11DB_EXPORT bool verifyPassword(const QString &password, const PasswordHash &stored);

} // namespace erp
