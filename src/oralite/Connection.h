#pragma once

#include "OracleFormat.h"
#include "Routines.h"

#include <QSet>
#include <QString>

#include <memory>

struct sqlite3;

namespace oralite {

/// One session: a SQLite connection with the ERP schemas attached, the dialect's functions and the
/// session's state. Shared (reference counted) by the driver that opened it, the drivers that adopted
/// its handle and the results running on it; the native handle handed out is its address.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    /// Opens databaseName (the main file; the schemas are files beside it) and checks the logon.
    /// Throws OraError.
    static std::shared_ptr<Connection> open(const QString &databaseName, const QString &user,
                                            const QString &password);
    /// The connection behind a native handle, or null when the handle is not a live connection.
    static std::shared_ptr<Connection> fromHandle(void *handle);

    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *db() const { return m_db; }
    SessionState &session() { return m_session; }
    CallContext context() { return CallContext{m_db, m_session}; }
    NlsSettings nls() const;

    /// Declares the routines and session tables registered since the last call. Throws OraError.
    void syncCatalog();
    /// Captures SYSDATE for the statement about to run.
    void beginStatement();

    /// Runs a statement of our own (set-up), throwing OraError on failure.
    void execute(const QString &sql);

private:
    Connection() = default;

    sqlite3 *m_db = nullptr;
    SessionState m_session;
    int m_catalogGeneration = -1;
    QSet<QString> m_declared;      // flat names of routines declared on this connection
    QSet<QString> m_sessionTables; // temp names created
};

/// The schemas attached to every connection.
QStringList attachedSchemas();

} // namespace oralite
