#pragma once

#include "est11db_export.h"

#include "LockWait.h"
#include "OracleFormat.h"
#include "Routines.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>

struct sqlite3;

namespace oralite {

/// One session: a SQLite connection on the database file (one file holds every ERP schema, its
/// tables named "SCHEMA.TABLE"), the dialect's functions and the session's state. Shared (reference counted) by the driver that opened it, the drivers that adopted
/// its handle and the results running on it; the native handle handed out is its address.
class EST11DB_EXPORT Connection : public std::enable_shared_from_this<Connection>
{
public:
    enum class Mode {
        Session, // a user's session: the file must be a database of the registered kind
        Admin,   // the stand-in's own upkeep: no logon, no privilege checks
        Create   // as Admin, on a file that must not exist yet
    };
    /// Opens databaseName and checks the logon. Throws OraError naming the real cause of a failure.
    static std::shared_ptr<Connection> open(const QString &databaseName, const QString &user,
                                            const QString &password, Mode mode = Mode::Session);
    /// The connection behind a native handle, or null when the handle is not a live connection.
    static std::shared_ptr<Connection> fromHandle(void *handle);

    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *db() const { return m_db; }
    SessionState &session() { return m_session; }
    CallContext context() { return CallContext{m_db, m_session, this}; }
    NlsSettings nls() const;

    /// Declares the routines and session tables registered since the last call. Throws OraError.
    void syncCatalog();
    /// Starts a statement: its SYSDATE is read from the clock at its first use, once. Most statements
    /// never ask, and the ERP's server clock is itself a query.
    void beginStatement() { m_statementTime = QDateTime(); }
    /// SYSDATE of the running statement (the last one, between statements).
    QDateTime statementTime();

    /// Runs a statement of our own (set-up), throwing OraError on failure.
    void execute(const QString &sql);

    // Transactions as Qt's Oracle driver gives them: each statement commits by itself until the
    // caller begins a transaction; from then on writes stay in one transaction, which COMMIT or
    // ROLLBACK statements end (the next write opens another) and endTransaction() ends for good.
    // One file holds every schema, so a commit is atomic across schemas.
    /// QSqlDatabase::transaction(): statements no longer commit by themselves.
    void beginTransaction() { m_callerTransaction = true; }
    /// QSqlDatabase::commit()/rollback(): ends the open transaction, if any, and the caller's mode.
    void endTransaction(bool commit);
    /// Whether the caller began a transaction that endTransaction() has not ended.
    bool callerTransaction() const { return m_callerTransaction; }
    /// Before a statement that may write: in the caller's transaction, opens one when none is open
    /// (taking the write lock now, so that the statement never fails half way for it).
    void beforeWrite();
    /// The COMMIT and ROLLBACK statements: end the open transaction; nothing to end is no error.
    void commit();
    void rollback();

    /// While one lives, the connection runs the database's own code (routines, role checks): the
    /// privilege checks that guard sessions' statements do not apply.
    class Trusted
    {
    public:
        explicit Trusted(Connection *c) : m_c(c)
        {
            if (m_c)
                ++m_c->m_trusted;
        }
        ~Trusted()
        {
            if (m_c)
                --m_c->m_trusted;
        }
        Trusted(const Trusted &) = delete;
        Trusted &operator=(const Trusted &) = delete;

    private:
        Connection *m_c;
    };
    /// Whether statements of this session are checked (a database with rules, not an admin).
    bool guarded() const { return m_guarded && m_trusted == 0; }
    /// The Oracle text of the last privilege refusal, cleared when taken.
    QString takeDenial();
    /// Whether SQLite text names one of the tables a session must not know of.
    bool namesPrivateTable(const QString &sqliteSql) const;

    /// Whether the session reaches the database's tables and routines: the database needs no role,
    /// or SET ROLE enabled it.
    bool roleEnabled() const;
    /// Disables every role of the session (SET ROLE names the roles a session has from then on).
    /// Statements prepared while a role was enabled are checked again before they run.
    void disableRoles();

private:
    Connection() = default;
    static int authorize(void *self, int action, const char *a, const char *b, const char *database,
                         const char *trigger);
    void deny(const QString &oracleText);
    /// Whether a table (SQLite name, upper case) is one of the database's, reached through the role.
    bool roleObject(const QString &table) const;

    bool m_guarded = false;
    bool m_callerTransaction = false;
    int m_trusted = 0;
    QString m_denial;
    QSet<QString> m_privateTables; // SQLite names, upper case
    QString m_role;                // the role that opens the database's objects; empty: none needed
    QSet<QString> m_roleTables;    // session (TEMP) tables of the database, upper case

    sqlite3 *m_db = nullptr;
    LockWaitState m_lockWait;
    QString m_protectedFile; // the database file while it is open
    SessionState m_session;
    QDateTime m_statementTime; // SYSDATE of the running statement; invalid until asked for
    int m_catalogGeneration = -1;
    QSet<QString> m_declared;      // flat names of routines declared on this connection
    QSet<QString> m_sessionTables; // temp names created
};

/// The ERP schemas, namespaces of the table names in the one database file.
EST11DB_EXPORT QStringList attachedSchemas();

} // namespace oralite
