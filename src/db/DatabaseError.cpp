/*
 * Wraps a message in std::runtime_error, builds one from a QSqlError by preferring the server's
 * text, and reads an Oracle error number from it.
 */
#include "db/DatabaseError.h"

#include <QRegularExpression>
#include <QSqlError>

namespace db {

DatabaseError::DatabaseError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

DatabaseError DatabaseError::fromSqlError(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    if (text.isEmpty())
        text = error.text();
    return DatabaseError(text);
}

int DatabaseError::oracleCode() const
{
    static const QRegularExpression code(QStringLiteral("ORA-(\\d{5})"));
    const QRegularExpressionMatch match = code.match(m_message);
    // "ORA-00942" captures "00942", and toInt gives 942.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace db
