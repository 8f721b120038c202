#pragma once

#include "est11db_export.h"

#include <QString>

#include <stdexcept>

class QSqlError;

namespace db {

/// Every failure of the database layer. message() is the server's text unchanged
/// ("ORA-00942: table or view does not exist"), or the layer's own text for its own checks.
class EST11DB_EXPORT DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message);

    /// The server's text of a failed driver call; the driver's text when the server gave none.
    static DatabaseError fromSqlError(const QSqlError &error);

    QString message() const { return m_message; }
    /// The Oracle error number of the message ("ORA-00942: ..." gives 942), 0 when there is none.
    int oracleCode() const;

private:
    QString m_message;
};

} // namespace db
