/*
 * Registers each database process-wide under its trimmed, upper-cased alias and keeps the adopters
 * that wrap a session handle in a Qt driver. A database's one connection is either adopted,
 * through an adopter-built connection or the session's own, or opened by itself from its parameter
 * lines. close() closes registered queries first, then forgetConnection announces disconnecting
 * before releasing the handle.
 */
#include "db/Database.h"

#include "db/DatabaseError.h"
#include "db/Logging.h"
#include "db/Query.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>

#include "oralite/Driver.h"

namespace db {

namespace {

QHash<QString, Database *> &registry()
{
    // Holds raw pointers: each Database inserts itself on construction and removes itself in its
    // destructor.
    static QHash<QString, Database *> databases;
    return databases;
}

QHash<QString, Database::Adopter> &adopters()
{
    // Filled once on first use with the built-in adopter; registerAdopter adds or replaces
    // entries, keyed by upper-case driver name.
    static QHash<QString, Database::Adopter> table = [] {
        QHash<QString, Database::Adopter> builtIn;
        builtIn.insert(QStringLiteral("QORALITE"),
                       [](Handle handle) { return oralite::createAdoptingDriver(handle); });
        return builtIn;
    }();
    return table;
}

QString aliasKey(const QString &alias)
{
    // " data_base " and "Data_Base" both give "DATA_BASE", so they collide in the registry.
    return alias.trimmed().toUpper();
}

// Index of the '=' of the line that names a parameter, -1 when the line is another one.
qsizetype separatorFor(const QString &line, const QString &name)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return -1;
    // Only the part before the first '=' is compared, trimmed and case-insensitive: "User Name =
    // scott" matches "USER NAME", and its value keeps the leading space.
    return QStringView(line).left(eq).trimmed().compare(QStringView(name).trimmed(), Qt::CaseInsensitive) == 0
               ? eq
               : -1;
}

} // namespace

Database::Database(const QString &alias, QObject *parent, Session &session)
    : QObject(parent), m_alias(alias), m_session(session)
{
    const QString key = aliasKey(alias);
    if (key.isEmpty())
        throw DatabaseError(QStringLiteral("A database needs an alias"));
    if (registry().contains(key))
        throw DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(alias));
    registry().insert(key, this);
}

Database::~Database()
{
    close();
    registry().remove(aliasKey(m_alias));
}

Database *Database::byAlias(const QString &alias)
{
    return registry().value(aliasKey(alias), nullptr);
}

void Database::registerAdopter(const QString &driverName, Adopter adopter)
{
    adopters().insert(driverName.toUpper(), std::move(adopter));
}

QString Database::param(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = separatorFor(line, name);
        if (eq >= 0)
            return line.mid(eq + 1);
    }
    return QString();
}

bool Database::hasParam(const QString &name) const
{
    for (const QString &line : m_params) {
        if (separatorFor(line, name) >= 0)
            return true;
    }
    return false;
}

void Database::setParam(const QString &name, const QString &value)
{
    for (QString &line : m_params) {
        const qsizetype eq = separatorFor(line, name);
        if (eq >= 0) {
            line = line.left(eq + 1) + value;
            return;
        }
    }
    m_params.append(name + QLatin1Char('=') + value);
}

void Database::adopt(Handle handle)
{
    if (!m_session.owns(handle))
        throw DatabaseError(
            QStringLiteral("Database '%1': the handle was not opened by this database's session")
                .arg(m_alias));
    // Closing first lets go of an earlier connection's datasets and handle before the new handle
    // is taken.
    close();

    const QSqlDatabase host = m_session.connection(handle);
    // Without an adopter for the host's driver no connection of our own is made, and sqlDatabase
    // uses the session's connection for the handle.
    const auto adopter = adopters().constFind(host.driverName().toUpper());
    if (adopter != adopters().constEnd()) {
        // The counter gives each adopted connection a unique name, since Qt keys connections by
        // name.
        static int serial = 0;
        const QString name = QStringLiteral("est11.db.%1.adopted#%2").arg(m_alias).arg(++serial);
        QSqlDriver *driver = (*adopter)(handle);
        if (!driver)
            throw DatabaseError(QStringLiteral("Database '%1': the handle cannot be adopted").arg(m_alias));
        // The driver has not yet been handed to addDatabase, so on failure it is deleted here,
        // after its error has been copied.
        if (!driver->isOpen()) {
            const DatabaseError error = DatabaseError::fromSqlError(driver->lastError());
            delete driver;
            throw error;
        }
        QSqlDatabase::addDatabase(driver, name);
        m_adoptedConnection = name;
    }
    m_handle = handle;
    m_adopted = true;
    qCDebug(lcDb) << "database" << m_alias << "adopted a handle of" << host.connectionName();
    emit connectedChanged(true);
}

void Database::dropHandle()
{
    if (m_adopted)
        close();
}

void Database::forgetConnection()
{
    if (!m_handle)
        return;
    // Emitted while the handle is still valid, so listeners can let go of statements on it.
    emit disconnecting();
    if (m_adopted) {
        if (!m_adoptedConnection.isEmpty()) {
            // Removing our connection deletes the adopting driver, which leaves the host's handle open.
            QSqlDatabase::removeDatabase(m_adoptedConnection);
            m_adoptedConnection.clear();
        }
    } else {
        // Only a connection it opened itself is closed through the session; an adopted handle is
        // left open.
        m_session.close(m_handle);
    }
    m_handle = nullptr;
    m_adopted = false;
    emit connectedChanged(false);
}

void Database::open()
{
    if (connected())
        return;
    static int serial = 0;
    const QString name = QStringLiteral("est11.db.%1#%2").arg(m_alias).arg(++serial);
    m_handle = m_session.open(m_driverName, param(QStringLiteral("SERVER NAME")),
                              param(QStringLiteral("USER NAME")), param(QStringLiteral("PASSWORD")), name);
    m_adopted = false;
    qCDebug(lcDb) << "database" << m_alias << "connected by itself";
    // Listeners learn of the connection before the set-up runs.
    emit connectedChanged(true);
    // A failing set-up leaves the connection open and is not repeated by later users.
    if (afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    closeDatasets();
    forgetConnection();
}

void Database::closeDatasets()
{
    // Iterates a copy because a closing query may unregister itself, which changes m_datasets.
    const QList<QPointer<Query>> open = m_datasets;
    for (const QPointer<Query> &query : open) {
        if (query)
            query->close();
    }
    m_datasets.clear();
}

QList<Query *> Database::datasets() const
{
    QList<Query *> result;
    for (const QPointer<Query> &query : m_datasets) {
        if (query)
            result.append(query);
    }
    return result;
}

QSqlDatabase Database::sqlDatabase()
{
    // May throw from open(); the false argument keeps Qt from opening the connection again.
    open();
    const QString name =
        m_adoptedConnection.isEmpty() ? m_session.connectionName(m_handle) : m_adoptedConnection;
    return QSqlDatabase::database(name, false);
}

void Database::registerDataset(Query *query)
{
    if (!m_datasets.contains(query))
        m_datasets.append(query);
}

void Database::unregisterDataset(Query *query)
{
    m_datasets.removeAll(query);
}

} // namespace db
