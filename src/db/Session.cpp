/*
 * Opens Qt SQL connections under unique names and registers each one under its driver's native
 * handle. open adds and opens a Qt connection, extracts its handle, and on any failure removes the
 * connection before throwing. The other methods look a connection up by handle; close and the
 * destructor take connections back out of Qt's registry.
 */
#include "db/Session.h"

#include "db/DatabaseError.h"
#include "db/Logging.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace db {

// Warnings and above are shown by default, so the opened and closed debug messages appear only
// when this category is enabled.
Q_LOGGING_CATEGORY(lcDb, "est11.db", QtWarningMsg)

Session::Session() = default;

Session::~Session()
{
    // The keys are copied first because close erases entries from the hash being iterated.
    const QList<Handle> handles = m_connections.keys();
    for (Handle handle : handles)
        close(handle);
}

Session &Session::defaultSession()
{
    // Leaked on purpose: Qt's connection registry may be gone before static destructors run.
    static Session *session = new Session;
    return *session;
}

Handle Session::nativeHandle(const QSqlDatabase &connection)
{
    const QSqlDriver *driver = connection.driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid())
        return nullptr;
    // A typed pointer is read from the variant's storage as a raw pointer; a handle of any other
    // type yields nullptr, and open treats that as a failure.
    if (handle.metaType() == QMetaType::fromType<void *>())
        return handle.value<void *>();
    // Drivers wrap their handles as typed pointers ("sqlite3*", "OCISvcCtx*").
    if (QByteArray(handle.typeName()).endsWith('*'))
        return *static_cast<void *const *>(handle.constData());
    return nullptr;
}

Handle Session::open(const QString &driverName, const QString &databaseName, const QString &user,
                     const QString &password, const QString &connectionName)
{
    static int serial = 0;
    // Generated names are numbered from 1 in one counter shared by every session, so they do not
    // collide across sessions.
    const QString name =
        connectionName.isEmpty() ? QStringLiteral("est11.db.session#%1").arg(++serial) : connectionName;
    // The name is checked first because Qt's addDatabase replaces an existing connection with the
    // same name instead of failing.
    if (QSqlDatabase::contains(name))
        throw DatabaseError(QStringLiteral("Duplicate connection name '%1'").arg(name));

    Handle handle = nullptr;
    QString failure;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(driverName, name);
        if (!connection.isValid()) {
            failure = QStringLiteral("Driver not loaded: %1").arg(driverName);
        } else {
            connection.setDatabaseName(databaseName);
            connection.setUserName(user);
            connection.setPassword(password);
            if (!connection.open()) {
                failure = DatabaseError::fromSqlError(connection.lastError()).message();
            } else {
                handle = nativeHandle(connection);
                if (!handle)
                    failure = QStringLiteral("Driver %1 gives no connection handle").arg(driverName);
            }
            // The password is not needed once connected; keep it out of the registry.
            connection.setPassword(QString());
            // A connection that opened but gave no handle is closed here, then removed below like
            // one that failed to open.
            if (!failure.isEmpty())
                connection.close();
        }
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
        throw DatabaseError(failure);
    }
    m_connections.insert(handle, name);
    qCDebug(lcDb) << "opened" << name << "driver" << driverName << "database" << databaseName << "user"
                  << user;
    return handle;
}

bool Session::owns(Handle handle) const
{
    return handle && m_connections.contains(handle);
}

QString Session::connectionName(Handle handle) const
{
    return m_connections.value(handle);
}

QSqlDatabase Session::connection(Handle handle) const
{
    if (!owns(handle))
        throw DatabaseError(QStringLiteral("The database handle does not belong to this session"));
    // The false argument returns the registered connection without trying to open it again.
    return QSqlDatabase::database(m_connections.value(handle), false);
}

void Session::close(Handle handle)
{
    const auto it = m_connections.constFind(handle);
    if (it == m_connections.constEnd())
        return;
    const QString name = it.value();
    // The entry is removed before closing, so a later close with the same handle is ignored.
    m_connections.erase(it);
    {
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    qCDebug(lcDb) << "closed" << name;
}

} // namespace db
