#pragma once

#include "est11db_export.h"

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace erp {

/// A connection for the stand-in's own upkeep (creating a database, setting passwords and the
/// clock): it opens the file through the driver, skipping the logon check, which only this process
/// can do, and works on the SQLite handle. Closed when it goes out of scope.
class EST11DB_EXPORT AdminConnection
{
public:
    /// create: the main file must not exist yet (the database is made); otherwise it must exist.
    AdminConnection(const QString &path, bool create);
    ~AdminConnection();
    AdminConnection(const AdminConnection &) = delete;
    AdminConnection &operator=(const AdminConnection &) = delete;

    sqlite3 *db() const { return m_db; }

private:
    QString m_name;
    sqlite3 *m_db = nullptr;
};

/// True while an AdminConnection is opening on this thread.
EST11DB_EXPORT bool adminLogonActive();

} // namespace erp
