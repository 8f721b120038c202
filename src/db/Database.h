#pragma once

#include "est11db_export.h"

#include "db/Session.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

class QSqlDriver;

namespace db {

class Query;

/// A database connection known by its alias (the library's Database1 is "Data_Base"). Queries find it by
/// alias. It either adopts a handle opened elsewhere in its session (and never closes it) or connects by
/// itself with its parameter list and then runs its after-connect handler. It stays connected when no
/// dataset is open.
class EST11DB_EXPORT Database : public QObject
{
    Q_OBJECT

public:
    /// Builds a driver working on an adopted native handle; the driver must never close that handle.
    using Adopter = std::function<QSqlDriver *(Handle handle)>;

    explicit Database(const QString &alias, QObject *parent = nullptr,
                      Session &session = Session::defaultSession());
    ~Database() override; // closes its datasets, forgets an adopted handle, closes its own connection

    /// The database registered under an alias (case-insensitive), nullptr when there is none.
    static Database *byAlias(const QString &alias);

    /// How handles of a driver are adopted: "QORALITE" is built in; Qt's Oracle driver can be added
    /// by the site ("QOCI"). A driver without an adopter shares the session's own Qt connection.
    static void registerAdopter(const QString &driverName, Adopter adopter);

    QString alias() const { return m_alias; }
    Session &session() const { return m_session; }

    /// Parameter list, lines "NAME=value"; names are matched without regard to case.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines) { m_params = lines; }
    /// The value after the first '=' of the first line whose name matches; empty when missing.
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;
    /// Replaces the value of a parameter, or appends the line.
    void setParam(const QString &name, const QString &value);

    /// Qt driver used when connecting by itself; default "QORALITE", the embedded driver.
    QString driverName() const { return m_driverName; }
    void setDriverName(const QString &name) { m_driverName = name; }

    /// Runs after the database connected by itself (never on adoption). An exception leaves the
    /// connection open and reaches whoever needed the connection; the set-up is not repeated.
    std::function<void(Database &)> afterConnect;

    /// Closes this database's datasets, forgets the current connection, and works on the handle from now
    /// on. Throws DatabaseError for a handle its session did not open.
    void adopt(Handle handle);
    /// Closes the datasets and forgets an adopted handle without closing it.
    void dropHandle();
    /// The handle in use (adopted or its own), nullptr when not connected.
    Handle handle() const { return m_handle; }
    bool adopted() const { return m_adopted; }
    bool connected() const { return m_handle != nullptr; }

    /// Connects by itself ("SERVER NAME", "USER NAME", "PASSWORD") when not connected, then runs
    /// afterConnect. Does nothing when connected.
    void open();
    /// Closes the datasets, then closes its own connection or forgets an adopted one.
    void close();
    /// Closes every open query on this database.
    void closeDatasets();
    /// The open queries on this database.
    QList<Query *> datasets() const;

    /// The Qt connection, connecting by itself when needed.
    QSqlDatabase sqlDatabase();

    /// Called by Query when it opens and closes.
    void registerDataset(Query *query);
    void unregisterDataset(Query *query);

signals:
    void connectedChanged(bool connected);
    /// The connection is about to go: statements kept prepared on it must be let go first.
    void disconnecting();

private:
    void forgetConnection();

    QString m_alias;
    Session &m_session;
    QStringList m_params;
    QString m_driverName = QStringLiteral("QORALITE");
    Handle m_handle = nullptr;
    bool m_adopted = false;
    QString m_adoptedConnection; // our own Qt connection on an adopted handle; empty when shared
    QList<QPointer<Query>> m_datasets;
};

} // namespace db
