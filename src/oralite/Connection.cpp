#include "Connection.h"

#include "Driver.h"
#include "Functions.h"
#include "Logging.h"
#include "OraError.h"
#include "SqliteValues.h"
#include "TableFunctionModule.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

namespace oralite {

namespace {

// Several processes (the host, the database tool, tests) share one database file.
constexpr int busyTimeoutMs = 10000;

QMutex registryMutex;
QHash<void *, std::weak_ptr<Connection>> &registry()
{
    static QHash<void *, std::weak_ptr<Connection>> live;
    return live;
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

QString sqlLiteral(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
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
    QString base = databaseName;
    const QString suffix = QFileInfo(databaseName).suffix();
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    QStringList files{databaseName};
    for (const QString &schema : attachedSchemas())
        files << base + QLatin1Char('-') + schema.toLower() + QLatin1String(".db");
    return files;
}

std::shared_ptr<Connection> Connection::open(const QString &databaseName, const QString &user,
                                             const QString &password)
{
    std::shared_ptr<Connection> connection(new Connection);
    const QString mainFile = isMemory(databaseName) ? QStringLiteral(":memory:") : databaseName;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(mainFile.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw OraError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    }
    connection->m_db = db;
    try {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // "X" is a name in Oracle, never a string: a missing column must fail, not become a constant.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        connection->execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
        connection->execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
        connection->execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        connection->execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        const QStringList files = databaseFiles(databaseName);
        const QStringList schemas = attachedSchemas();
        for (int i = 0; i < schemas.size(); ++i) {
            const QString file = files.isEmpty() ? QStringLiteral(":memory:") : files.at(i + 1);
            connection->execute(
                QStringLiteral("ATTACH DATABASE %1 AS %2").arg(sqlLiteral(file), schemas.at(i)));
            connection->execute(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(schemas.at(i)));
            connection->execute(QStringLiteral("PRAGMA %1.synchronous=NORMAL").arg(schemas.at(i)));
        }
        if (registerBuiltinFunctions(db, connection.get()) != SQLITE_OK)
            throw errorFrom(oracleMessage(QString::fromUtf8(sqlite3_errmsg(db)), {}));
        connection->execute(QStringLiteral("CREATE TEMP TABLE DUAL (DUMMY VARCHAR2(1))"));
        connection->execute(QStringLiteral("INSERT INTO temp.DUAL VALUES ('X')"));
        connection->syncCatalog();

        connection->m_session.user = user.trimmed().toUpper();
        const auto &logonCheck = RoutineCatalog::instance().logonCheck;
        if (logonCheck) {
            CallContext call = connection->context();
            logonCheck(call, user, password);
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
    for (const TableFunction &t : catalog.tableFunctions())
        declare(t.name, [&] { return registerTableFunction(m_db, this, t); });
    for (const auto &[qualifiedName, columnsDdl] : catalog.sessionTables()) {
        const QString tempName = catalog.sessionTable(qualifiedName);
        if (tempName.isEmpty() || m_sessionTables.contains(tempName))
            continue;
        execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 %2").arg(tempName, columnsDdl));
        m_sessionTables.insert(tempName);
    }
    m_catalogGeneration = generation;
}

void Connection::beginStatement()
{
    const auto &clock = RoutineCatalog::instance().clock;
    QDateTime now;
    if (clock) {
        CallContext call = context();
        now = clock(call);
    }
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    // DATE has whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    m_session.statementTime = now;
}

void Connection::execute(const QString &sql)
{
    if (!m_db)
        throw OraError(3114, QStringLiteral("not connected to ORACLE"));
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw errorFrom(oracleMessage(text, sql));
    }
}

} // namespace oralite
