#pragma once

#include "est11db_export.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

struct sqlite3;

namespace oralite {

class SessionState;

/// Oracle-like types of values and columns. Values travel as QVariant: NUMBER as double,
/// VARCHAR2 as QString, DATE as QDateTime (local, no time zone), BLOB as QByteArray; NULL as an
/// invalid QVariant.
enum class ColumnType { Number, Text, Date, Blob };

struct EST11DB_EXPORT Column
{
    QString name; // upper case, as Oracle reports it
    ColumnType type;
};

/// What a routine sees of the connection that calls it.
class Connection;

struct EST11DB_EXPORT CallContext
{
    sqlite3 *db;            // the connection's handle, for routines that read or write tables
    SessionState &session;  // per-connection state: user, roles, company, NLS date format
    Connection *connection = nullptr; // the driver's connection, when the call comes through it
};

/// Per-connection (per-session) state. A handle adopted from a connection shares its state.
class EST11DB_EXPORT SessionState
{
public:
    QString user;                     // the logged-on user, upper case
    QStringList enabledRoles;         // upper case
    QString nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    QVariant company;                 // PKG_VELDA's current company; invalid (NULL) in a fresh session
    QVariantMap values;               // anything else a package keeps per session
};

struct EST11DB_EXPORT ScalarFunction
{
    QString name; // fully qualified: "VELDA.PKG_VELDA.GET_EMPRESA", "VELDA_MAT.DESCRICAO_ALMOXARIFADO"
    int minArgs = 0;
    int maxArgs = 0;
    ColumnType resultType = ColumnType::Text;
    std::function<QVariant(CallContext &, const QVariantList &args)> call;
};

struct EST11DB_EXPORT Procedure
{
    QString name; // fully qualified: "VELDA.PKG_VELDA.SET_EMPRESA"
    int minArgs = 0;
    int maxArgs = 0;
    std::function<void(CallContext &, const QVariantList &args)> call;
};

/// A pipelined function, used as TABLE(schema.pkg.fn(args)).
struct EST11DB_EXPORT TableFunction
{
    QString name;        // fully qualified
    int argCount = 0;
    QList<Column> columns;
    std::function<QList<QVariantList>(CallContext &, const QVariantList &args)> rows;
    /// The rows depend only on the arguments, the tables and the session's user, roles and company:
    /// a later statement on the same connection reuses them while the database is unchanged.
    bool reusable = false;
    /// Instead of rows, a function that pipes its rows: called once per use with the arguments, it
    /// returns the source of the rows, each call giving the next one (false after the last). Nothing
    /// holds the rows read: a listing of any length costs the memory of one row.
    std::function<std::function<bool(QVariantList &row)>(CallContext &, const QVariantList &args)> stream;
};

/// The database routines the driver knows, registered by whoever provides them (the ERP stand-in).
/// Names are matched without regard to case. Routines throw OraError for their failures
/// (application errors as OraError(20001..20999, text)).
class EST11DB_EXPORT RoutineCatalog
{
public:
    enum class Kind { None, Function, Procedure, Table };

    static RoutineCatalog &instance();

    void add(ScalarFunction function);
    void add(Procedure procedure);
    void add(TableFunction function);

    Kind kind(const QString &qualifiedName) const;
    const ScalarFunction *function(const QString &qualifiedName) const;
    const Procedure *procedure(const QString &qualifiedName) const;
    const TableFunction *tableFunction(const QString &qualifiedName) const;

    /// The name a routine has inside SQLite: lower case, dots turned into "__"
    /// ("VELDA.PKG_VELDA.GET_EMPRESA" -> "velda__pkg_velda__get_empresa").
    static QString flatName(const QString &qualifiedName);

    /// A table private to each session, like a global temporary table: created empty in the
    /// connection's TEMP schema when it opens; the translator sends every reference of
    /// qualifiedName ("VELDA.VELDA_SESSION") there. columnsDdl: "(NAME VARCHAR2(100), ...)".
    void addSessionTable(const QString &qualifiedName, const QString &columnsDdl);
    /// TEMP name of a session table ("temp.VELDA_SESSION"), or empty when it is not one.
    QString sessionTable(const QString &qualifiedName) const;
    QList<QPair<QString, QString>> sessionTables() const;

    /// Checks a logon; throws OraError(1017, "invalid username/password; logon denied").
    /// Without a check every logon is accepted.
    std::function<void(CallContext &, const QString &user, const QString &password)> logonCheck;
    /// Checks SET ROLE role IDENTIFIED BY password; throws Oracle's error when it fails. SET ROLE
    /// names the roles a session has from then on: the check disables those enabled before
    /// (Connection::disableRoles), so that a failing SET ROLE leaves none. Without a check the role
    /// is enabled as given.
    std::function<void(CallContext &, const QString &role, const QString &password)> roleCheck;
    /// SYSDATE: the server clock. Without one, the machine's clock.
    std::function<QDateTime(CallContext &)> clock;

    /// The rules of the database the routines belong to, set by whoever registers them. Without
    /// them (a bare driver, as the driver's own tests use it) a missing file is created on open and
    /// statements may do anything SQLite allows.
    struct Policy
    {
        /// A table every database of this kind holds ("VELDA.PAPEL"); empty: no rules at all.
        /// With it, opening never creates or rewrites a file, and a statement never creates, drops,
        /// alters, attaches, vacuums, analyses or changes pragmas (ORA-01031).
        QString markerTable;
        /// Tables no session statement reaches (ORA-00942); only the routines and the
        /// administrative connection read them. Qualified names, upper case.
        QStringList privateTables;
        /// How to convert a database of the former layout, for the message that refuses it.
        QString upgradeHint;
        /// The role through which sessions reach the database's tables and routines ("VELDA_USER"):
        /// until SET ROLE enables it, a table is one that does not exist (ORA-00942) and a routine an
        /// unknown name (ORA-00904, PLS-00201 in a block). Empty: no role needed.
        QString role;
    };
    Policy policy;

    /// Everything registered, for a driver that must declare routines on a new connection.
    QList<ScalarFunction> functions() const;
    QList<Procedure> procedures() const;
    QList<TableFunction> tableFunctions() const;

    /// Bumped on every registration, so cached translations can tell they are stale.
    int generation() const;

private:
    struct Private;
    std::shared_ptr<Private> d;
    RoutineCatalog();
};

} // namespace oralite
