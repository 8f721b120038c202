#pragma once

#include "est11db_export.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace db {

/// An opaque native connection handle: what the host passes to DBSync. For the embedded driver it is
/// the driver's shared connection object (QSqlDriver::handle()).
using Handle = void *;

/// A set of registered connections. Every connection opened through a session is registered under its
/// native handle; a Database adopts only handles of its own session.
class EST11DB_EXPORT Session
{
public:
    Session();
    ~Session(); // closes the connections it still holds
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    /// The session of the whole process (never destroyed, so connections outlive static teardown).
    static Session &defaultSession();

    /// Opens a connection and registers it; throws DatabaseError with the server's text
    /// (ORA-01017 for a bad logon). An empty connectionName gets a generated one.
    Handle open(const QString &driverName, const QString &databaseName, const QString &user,
                const QString &password, const QString &connectionName = QString());

    bool owns(Handle handle) const;
    /// The Qt connection of a registered handle; throws DatabaseError for an unknown handle.
    QSqlDatabase connection(Handle handle) const;
    QString connectionName(Handle handle) const;
    /// Closes and forgets a registered connection. Unknown handles are ignored.
    void close(Handle handle);

    /// The native handle of an open Qt connection (its driver's handle), nullptr when it has none.
    static Handle nativeHandle(const QSqlDatabase &connection);

private:
    QHash<Handle, QString> m_connections; // handle -> Qt connection name
};

} // namespace db
