/*
 * Opens a database file for upkeep under a unique named Qt connection using the QORALITE driver
 * and user SYSTEM, with a create or admin connect option, and exposes the driver's SQLite handle.
 * While open() runs, a thread-local counter marks the logon so adminLogonActive() reports it on
 * that thread. The destructor closes and removes the named connection.
 */
#include "Admin.h"

#include "ErpDatabase.h"

#include "oralite/Driver.h"
#include "oralite/OraError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

namespace erp {

namespace {

// A counter rather than a flag, so nested opens on one thread keep it positive until the outermost
// ends.
thread_local int t_adminLogon = 0;

struct AdminLogonScope
{
    AdminLogonScope() { ++t_adminLogon; }
    ~AdminLogonScope() { --t_adminLogon; }
};

} // namespace

bool adminLogonActive()
{
    return t_adminLogon > 0;
}

AdminConnection::AdminConnection(const QString &path, bool create)
{
    static QAtomicInt counter;
    const bool exists = QFileInfo::exists(path);
    if (create && exists)
        throw oralite::OraError(20010, QStringLiteral("O banco de dados já existe: %1").arg(path));
    if (!create && !exists)
        throw oralite::OraError(20011, QStringLiteral("Banco de dados não encontrado: %1").arg(path));

    registerRoutines();
    oralite::registerDriver();
    // Names run erp-admin-0, erp-admin-1 and so on, so several instances can be open at once.
    m_name = QStringLiteral("erp-admin-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), m_name);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSTEM"));
        db.setConnectOptions(create ? QStringLiteral("ORALITE_CREATE") : QStringLiteral("ORALITE_ADMIN"));
        AdminLogonScope scope;
        if (!db.open()) {
            const QString text = db.lastError().databaseText();
            // The local copy is dropped before removeDatabase(), which Qt expects with no handle
            // to the connection left; the scope still clears the logon mark as the exception
            // leaves.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw oralite::OraError(20012,
                                    text.isEmpty() ? QStringLiteral("Falha ao abrir %1").arg(path) : text);
        }
        m_db = oralite::sqliteHandle(db.driver()->handle().value<void *>());
    }
}

AdminConnection::~AdminConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace erp
