#include "Connection.h"

#include "Driver.h"
#include "Functions.h"
#include "LockWait.h"
#include "Logging.h"
#include "OraError.h"
#include "SqliteValues.h"
#include "TableFunctionModule.h"
#include "Tokenizer.h"
#include "files/PrivateFiles.h"
#include "files/ProtectedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>

#include <sqlite3.h>

#include <mutex>

namespace oralite {

namespace {

QMutex registryMutex;
// Never destroyed: a connection released while the process exits (after statics are gone) still
// takes itself out of it.
QHash<void *, std::weak_ptr<Connection>> &registry()
{
    static auto *live = new QHash<void *, std::weak_ptr<Connection>>;
    return *live;
}

OraError errorFrom(const QString &message)
{
    const int code = oracleCode(message);
    if (code == 0)
        return OraError(600, QStringLiteral("internal error code, arguments: [%1]").arg(message));
    return OraError(code, message.mid(message.indexOf(QLatin1Char(':')) + 1).trimmed());
}

bool isMemory(const QString &databaseName)
{
    return databaseName.isEmpty() || databaseName == QLatin1String(":memory:");
}

// Whether this process may write there: the permission check, and the mode's write bits, which
// an administrator's access ignores (a file or folder marked read-only is one even to root).
bool writable(const QFileInfo &info)
{
    return info.isWritable() &&
           (info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}


// SQLite's ordinary scalar, aggregate and window functions a session may call besides the dialect's
// own and the catalogue's; anything else compiled in (fts3_tokenizer, sqlite_*, load_extension ...)
// reaches into the engine, not into data.
bool ordinaryFunction(const QString &name)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *n :
             {"abs", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "ifnull", "iif",
              "instr", "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif",
              "octet_length", "printf", "quote", "random", "randomblob", "replace", "round", "rtrim", "sign",
              "soundex", "substr", "substring", "trim", "typeof", "unhex", "unicode", "unlikely", "upper",
              "zeroblob", "avg", "count", "group_concat", "string_agg", "sum", "total", "date", "time",
              "datetime", "julianday", "unixepoch", "strftime", "timediff", "row_number", "rank",
              "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value",
              "nth_value", "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling",
              "cos", "cosh", "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow",
              "power", "radians", "sin", "sinh", "sqrt", "tan", "tanh", "trunc", "json", "json_array",
              "json_array_length", "json_extract", "json_insert", "json_object", "json_patch", "json_remove",
              "json_replace", "json_set", "json_type", "json_valid", "json_quote", "json_group_array",
              "json_group_object"})
            set.insert(QString::fromLatin1(n));
        return set;
    }();
    return names.contains(name);
}

// Tables of SQLite's own that show the file's inside (its catalogue with the private tables'
// DDL, pages, statements, tokenizers): no ERP object, so to a session none exists.
bool engineTable(const QString &upperName)
{
    static const QSet<QString> names = {QStringLiteral("SQLITE_MASTER"),   QStringLiteral("SQLITE_SCHEMA"),
                                        QStringLiteral("SQLITE_TEMP_MASTER"), QStringLiteral("SQLITE_TEMP_SCHEMA"),
                                        QStringLiteral("DBSTAT"),          QStringLiteral("SQLITE_DBPAGE"),
                                        QStringLiteral("SQLITE_STMT"),     QStringLiteral("SQLITE_DBDATA"),
                                        QStringLiteral("SQLITE_DBPTR"),    QStringLiteral("FTS3TOKENIZE")};
    return names.contains(upperName) || upperName.startsWith(QLatin1String("PRAGMA_"));
}

QString flatTableName(const QString &qualifiedName)
{
    return quoteIdentifier(RoutineCatalog::flatName(qualifiedName));
}

} // namespace

QStringList attachedSchemas()
{
    return {QStringLiteral("VELDA"), QStringLiteral("VELDA_FIS"), QStringLiteral("VELDA_VEN"),
            QStringLiteral("VELDA_MAT")};
}

QStringList databaseFiles(const QString &databaseName)
{
    if (isMemory(databaseName))
        return {};
    return {databaseName};
}

QStringList formerLayoutFiles(const QString &databaseName)
{
    if (isMemory(databaseName))
        return {};
    QString base = databaseName;
    const QString suffix = QFileInfo(databaseName).suffix();
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    QStringList files;
    for (const QString &schema : attachedSchemas())
        files << base + QLatin1Char('-') + schema.toLower() + QLatin1String(".db");
    return files;
}

bool isFormerLayout(const QString &databaseName)
{
    const QStringList files = formerLayoutFiles(databaseName);
    if (files.isEmpty() || !QFileInfo::exists(files.first()))
        return false;
    // A file of the present layout holds the schemas' tables itself; old schema files beside it
    // are left-overs of an interrupted conversion.
    sqlite3 *db = nullptr;
    bool former = true;
    if (sqlite3_open_v2(databaseName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name LIKE 'VELDA%.%'", -1, &s,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            former = false;
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return former;
}

QString physicalSql(const QString &sql)
{
    static const QStringList schemas = attachedSchemas();
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(n, j + 1);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString word = sql.mid(i, j - i);
            // SCHEMA . NAME, blanks allowed around the dot
            qsizetype k = j;
            while (k < n && sql.at(k).isSpace())
                ++k;
            bool done = false;
            if (k < n && sql.at(k) == u'.' && (i == 0 || sql.at(i - 1) != u'.') &&
                schemas.contains(word.toUpper())) {
                qsizetype m = k + 1;
                while (m < n && sql.at(m).isSpace())
                    ++m;
                qsizetype e = m;
                while (e < n && isNameChar(sql.at(e)))
                    ++e;
                if (e > m && (sql.at(m).isLetter() || sql.at(m) == u'_')) {
                    out += QLatin1Char('"') + word.toUpper() + QLatin1Char('.') + sql.mid(m, e - m).toUpper() +
                           QLatin1Char('"');
                    i = e;
                    done = true;
                }
            }
            if (!done) {
                out += word;
                i = j;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::shared_ptr<Connection> Connection::open(const QString &databaseName, const QString &user,
                                             const QString &password, Mode mode)
{
    std::shared_ptr<Connection> connection(new Connection);
    const RoutineCatalog::Policy &policy = RoutineCatalog::instance().policy;
    const bool ruled = !policy.markerTable.isEmpty();
    const bool memory = isMemory(databaseName);
    const QString mainFile = memory ? QStringLiteral(":memory:") : databaseName;
    const QByteArray fileName = QFile::encodeName(mainFile);
    if (!memory && QFile::decodeName(fileName) != mainFile)
        throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified "
                                             "(the database path is not valid text: %1)")
                                  .arg(mainFile));
    int flags = SQLITE_OPEN_READWRITE;
    bool immutable = false;
    if (!memory) {
        const QFileInfo info(mainFile);
        if (mode == Mode::Create) {
            if (info.exists() || info.isSymLink())
                throw OraError(1501, QStringLiteral("CREATE DATABASE failed: the file exists: %1").arg(mainFile));
            flags |= SQLITE_OPEN_CREATE;
        } else if (!info.exists()) {
            if (ruled || mode == Mode::Admin)
                throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified "
                                                     "(database file not found: %1)")
                                          .arg(mainFile));
            flags |= SQLITE_OPEN_CREATE; // a bare driver's scratch database
        } else if (!info.isFile()) {
            throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified "
                                                 "(not a database file: %1)")
                                      .arg(mainFile));
        } else if (!info.isReadable()) {
            throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified "
                                                 "(no permission to read %1)")
                                      .arg(mainFile));
        } else if (!writable(info) || !writable(QFileInfo(info.absolutePath()))) {
            // A read-only database is read, never written: a write gets ORA-16000.
            flags = SQLITE_OPEN_READONLY;
            // A reader of a WAL database keeps its -wal and -shm files beside it. In a folder where
            // they cannot be made and are not there, nobody is writing the file: it is read as it
            // is, without those files and without locks.
            if (!writable(QFileInfo(info.absolutePath())) && !QFileInfo::exists(mainFile + QLatin1String("-wal")))
                immutable = true;
        }
        if (ruled && mode != Mode::Create && info.exists() && isFormerLayout(mainFile))
            throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified "
                                                 "(%1 holds a database of the former layout, one file per "
                                                 "schema: %2)")
                                      .arg(mainFile, policy.upgradeHint));
    } else {
        flags |= SQLITE_OPEN_CREATE;
    }
    QByteArray openName = fileName;
    if (immutable) {
        openName = "file:" + QFile::encodeName(QFileInfo(mainFile).absoluteFilePath()).toPercentEncoding("/") +
                   "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    // A new database file is its owner's alone (SQLite would make it 0644, readable by every account);
    // SQLite gives its -wal and -shm the same mode.
    bool madeFile = false;
    if (!memory && (flags & SQLITE_OPEN_CREATE) && !QFileInfo(mainFile).isSymLink() &&
        !QFileInfo::exists(mainFile)) {
        madeFile = files::createPrivateFile(mainFile);
        if (!madeFile && errno == EEXIST && mode == Mode::Create)
            throw OraError(1501, QStringLiteral("CREATE DATABASE failed: the file exists: %1").arg(mainFile));
    }
    sqlite3 *db = nullptr;
    // A connection is used by one thread at a time (Qt's rule for its connections): SQLite need not
    // lock the connection's mutex around every call.
    const int rc =
        sqlite3_open_v2(openName.constData(), &db, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        if (madeFile)
            QFile::remove(mainFile);
        throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified (%1: %2)")
                                  .arg(mainFile, why));
    }
    connection->m_db = db;
    if (!memory) {
        // No file writer of the program may put a report where this database or its journal is.
        files::protectDatabase(mainFile);
        connection->m_protectedFile = mainFile;
    }
    try {
        // Several processes (the host, the database tool, tests) share one database file.
        sqlite3_busy_handler(db, lockWaitBusyHandler, &connection->m_lockWait);
        // What one statement can allocate is bounded: each value, the statement's text, the
        // columns of a row (Oracle's most), and SQLite's memory in the process.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, maxValueBytes);
        sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, maxValueBytes);
        sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 1000);
        static std::once_flag heapLimit;
        std::call_once(heapLimit, [] {
            const sqlite3_int64 current = sqlite3_hard_heap_limit64(-1);
            if (current == 0 || current > maxHeapBytes)
                sqlite3_hard_heap_limit64(maxHeapBytes);
        });
        // "X" is a name in Oracle, never a string: a missing column must fail, not become a constant.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // No statement may reach a file through ATTACH 'file:...?...' tricks or load code.
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        if (ruled && mode != Mode::Create && !memory) {
            // Read the schema now, so that a file that is not a database of ours is named as such.
            sqlite3_stmt *s = nullptr;
            int found = sqlite3_prepare_v2(db, "SELECT count(*), sum(name = ?1) FROM sqlite_master", -1, &s,
                                           nullptr);
            const QByteArray marker = policy.markerTable.toUtf8();
            if (found == SQLITE_OK)
                found = sqlite3_bind_text(s, 1, marker.constData(), int(marker.size()), SQLITE_TRANSIENT);
            int objects = 0;
            bool hasMarker = false;
            if (found == SQLITE_OK && (found = sqlite3_step(s)) == SQLITE_ROW) {
                objects = sqlite3_column_int(s, 0);
                hasMarker = sqlite3_column_int(s, 1) > 0;
                found = SQLITE_OK;
            }
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(s);
            if (found != SQLITE_OK)
                throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified "
                                                     "(%1: %2)")
                                          .arg(mainFile, why));
            if (!hasMarker)
                throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified "
                                                     "(%1 is %2, not an ERP database)")
                                          .arg(mainFile, objects == 0 ? QStringLiteral("an empty database")
                                                                      : QStringLiteral("another database")));
        }
        connection->execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // A sort larger than the cache (a long report's ORDER BY) spills to a temporary file
        // instead of growing in memory.
        connection->execute(QStringLiteral("PRAGMA temp_store=FILE"));
        if (!ruled || mode == Mode::Create) {
            // A database of ours is made in WAL mode once; opening it never rewrites its header.
            connection->execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
        connection->execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (registerBuiltinFunctions(db, connection.get()) != SQLITE_OK)
            throw errorFrom(oracleMessage(QString::fromUtf8(sqlite3_errmsg(db)), {}));
        connection->execute(QStringLiteral("CREATE TEMP TABLE DUAL (DUMMY VARCHAR2(1))"));
        connection->execute(QStringLiteral("INSERT INTO temp.DUAL VALUES ('X')"));
        // DUAL is Oracle's, read-only to every session: one row, always.
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            connection->execute(QStringLiteral("CREATE TEMP TRIGGER DUAL_READ_ONLY_%1 BEFORE %1 ON DUAL "
                                               "BEGIN SELECT RAISE(ABORT, 'ORA-01031: insufficient privileges'); END")
                                    .arg(QLatin1String(event)));
        connection->syncCatalog();

        connection->m_session.user = user.trimmed().toUpper();
        const auto &logonCheck = RoutineCatalog::instance().logonCheck;
        if (logonCheck && mode == Mode::Session) {
            CallContext call = connection->context();
            Trusted trusted(connection.get());
            logonCheck(call, user, password);
        }
        if (ruled && mode == Mode::Session) {
            for (const QString &table : policy.privateTables)
                connection->m_privateTables.insert(table.toUpper());
            connection->m_role = policy.role.trimmed().toUpper();
            for (const auto &sessionTable : RoutineCatalog::instance().sessionTables()) {
                const QString tempName = RoutineCatalog::instance().sessionTable(sessionTable.first);
                connection->m_roleTables.insert(tempName.section(QLatin1Char('.'), -1).toUpper());
            }
            connection->m_guarded = true;
            sqlite3_set_authorizer(db, &Connection::authorize, connection.get());
        }
    } catch (...) {
        connection->close();
        throw;
    }
    {
        QMutexLocker lock(&registryMutex);
        registry().insert(connection.get(), connection);
    }
    qCDebug(lcOralite) << "connected to" << mainFile << "as" << connection->m_session.user;
    return connection;
}

QString Connection::takeDenial()
{
    QString text;
    text.swap(m_denial);
    return text;
}

bool Connection::namesPrivateTable(const QString &sqliteSql) const
{
    for (const QString &table : m_privateTables) {
        if (sqliteSql.contains(QLatin1Char('"') + table + QLatin1Char('"'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void Connection::deny(const QString &oracleText)
{
    if (m_denial.isEmpty())
        m_denial = oracleText;
}

bool Connection::roleEnabled() const
{
    return m_role.isEmpty() || m_session.enabledRoles.contains(m_role);
}

void Connection::disableRoles()
{
    m_session.enabledRoles.clear();
    // Setting the authorizer again expires every prepared statement: each is prepared (and so
    // checked) again before its next run.
    if (m_db && m_guarded)
        sqlite3_set_authorizer(m_db, &Connection::authorize, this);
}

bool Connection::roleObject(const QString &table) const
{
    // Every table of the file belongs to a schema, "SCHEMA.NAME"; the session tables are the
    // schemas' too. (A table read for no column comes without its database's name.)
    static const QStringList schemas = attachedSchemas();
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    return (dot > 0 && schemas.contains(table.left(dot))) || m_roleTables.contains(table);
}

int Connection::authorize(void *self, int action, const char *a, const char *b, const char *, const char *)
{
    auto *c = static_cast<Connection *>(self);
    if (!c->guarded())
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        const QString table = QString::fromUtf8(a ? a : "").toUpper();
        if (c->m_privateTables.contains(table)) {
            c->deny(QStringLiteral("ORA-00942: table or view does not exist"));
            // Reading: the column reads as NULL would hide the refusal; refuse the statement.
            return SQLITE_DENY;
        }
        if (engineTable(table)) {
            c->deny(QStringLiteral("ORA-00942: table or view does not exist"));
            return SQLITE_DENY;
        }
        if (table == QLatin1String("SQLITE_SEQUENCE")) {
            if (action == SQLITE_READ)
                return SQLITE_OK;
            c->deny(QStringLiteral("ORA-01031: insufficient privileges"));
            return SQLITE_DENY;
        }
        if (!c->roleEnabled()) {
            // Without the role the database's objects are, to the session, objects that do not exist.
            if (c->roleObject(table)) {
                c->deny(QStringLiteral("ORA-00942: table or view does not exist"));
                return SQLITE_DENY;
            }
            const QString flat = table.toLower();
            if (c->m_declared.contains(flat)) { // a pipelined function's table
                c->deny(oracleMessage(QStringLiteral("no such table module: ") + flat, {}));
                return SQLITE_DENY;
            }
        }
        return SQLITE_OK;
    }
    case SQLITE_FUNCTION: {
        // The name stays unknown (ORA-00904; PLS-00201 in a block) while the role is not enabled.
        const QString name = QString::fromUtf8(b ? b : "").toLower();
        if (c->m_declared.contains(name))
            return c->roleEnabled() ? SQLITE_OK : SQLITE_DENY;
        return isBuiltinFunction(name) || ordinaryFunction(name) ? SQLITE_OK : SQLITE_DENY;
    }
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_CREATE_TABLE:
        // The declaration of a pipelined function's table ("CREATE TABLE x(...)"), which SQLite may
        // repeat while it prepares a session's statement; a session's own CREATE never gets here.
        if (qstrcmp(a, "x") == 0)
            return SQLITE_OK;
        c->deny(QStringLiteral("ORA-01031: insufficient privileges"));
        return SQLITE_DENY;
    default:
        // CREATE, DROP, ALTER, ATTACH, DETACH, PRAGMA, ANALYZE, REINDEX, virtual tables: an ERP user
        // runs queries, DML and blocks; the objects and the files are the administrator's.
        Q_UNUSED(b)
        c->deny(QStringLiteral("ORA-01031: insufficient privileges"));
        return SQLITE_DENY;
    }
}

std::shared_ptr<Connection> Connection::fromHandle(void *handle)
{
    QMutexLocker lock(&registryMutex);
    return registry().value(handle).lock();
}

Connection::~Connection()
{
    {
        QMutexLocker lock(&registryMutex);
        registry().remove(this);
    }
    close();
}

void Connection::close()
{
    if (!m_db)
        return;
    // close_v2 waits for statements still held by results before it really closes.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    if (!m_protectedFile.isEmpty())
        files::releaseDatabase(m_protectedFile);
    m_protectedFile.clear();
}

NlsSettings Connection::nls() const
{
    NlsSettings nls;
    nls.dateFormat = m_session.nlsDateFormat;
    const QString numeric = m_session.values.value(QStringLiteral("NLS_NUMERIC_CHARACTERS")).toString();
    if (numeric.size() == 2) {
        nls.decimal = numeric.at(0);
        nls.group = numeric.at(1);
    }
    nls.portuguese = m_session.values.value(QStringLiteral("NLS_DATE_LANGUAGE"))
                         .toString()
                         .contains(QLatin1String("PORTUGUESE"), Qt::CaseInsensitive);
    return nls;
}

void Connection::syncCatalog()
{
    if (!m_db)
        throw OraError(3114, QStringLiteral("not connected to ORACLE"));
    Trusted trusted(this);
    const RoutineCatalog &catalog = RoutineCatalog::instance();
    const int generation = catalog.generation();
    if (generation == m_catalogGeneration)
        return;
    auto declare = [&](const QString &name, auto registerRoutine) {
        const QString flat = RoutineCatalog::flatName(name);
        if (m_declared.contains(flat))
            return;
        if (registerRoutine() != SQLITE_OK)
            throw errorFrom(oracleMessage(QString::fromUtf8(sqlite3_errmsg(m_db)), {}));
        m_declared.insert(flat);
    };
    for (const ScalarFunction &f : catalog.functions())
        declare(f.name, [&] { return registerScalarFunction(m_db, this, f); });
    for (const Procedure &p : catalog.procedures())
        declare(p.name, [&] { return registerProcedure(m_db, this, p); });
    for (const TableFunction &t : catalog.tableFunctions()) {
        const bool fresh = !m_declared.contains(RoutineCatalog::flatName(t.name));
        declare(t.name, [&] { return registerTableFunction(m_db, this, t); });
        if (fresh) {
            // The function's table is declared on first use: do it now, as the driver's own work,
            // so that no session's statement is what declares it.
            sqlite3_stmt *warm = nullptr;
            const QByteArray sql = QStringLiteral("SELECT * FROM %1").arg(flatTableName(t.name)).toUtf8();
            sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &warm, nullptr);
            sqlite3_finalize(warm);
        }
    }
    for (const auto &[qualifiedName, columnsDdl] : catalog.sessionTables()) {
        const QString tempName = catalog.sessionTable(qualifiedName);
        if (tempName.isEmpty() || m_sessionTables.contains(tempName))
            continue;
        execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 %2").arg(tempName, columnsDdl));
        m_sessionTables.insert(tempName);
    }
    m_catalogGeneration = generation;
}

QDateTime Connection::statementTime()
{
    if (m_statementTime.isValid())
        return m_statementTime;
    const auto &clock = RoutineCatalog::instance().clock;
    QDateTime now;
    if (clock) {
        CallContext call = context();
        Trusted trusted(this);
        now = clock(call);
    }
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    // DATE has whole seconds and no time zone: the wall-clock time, kept as it is.
    m_statementTime =
        naiveDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return m_statementTime;
}

void Connection::execute(const QString &sql)
{
    if (!m_db)
        throw OraError(3114, QStringLiteral("not connected to ORACLE"));
    Trusted trusted(this);
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw errorFrom(oracleMessage(text, sql));
    }
}

void Connection::beforeWrite()
{
    if (m_callerTransaction && m_db && sqlite3_get_autocommit(m_db))
        execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        execute(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        execute(QStringLiteral("ROLLBACK"));
}

void Connection::endTransaction(bool commitIt)
{
    if (!m_db)
        throw OraError(3114, QStringLiteral("not connected to ORACLE"));
    if (commitIt)
        commit();
    else
        rollback();
    m_callerTransaction = false;
}

} // namespace oralite
