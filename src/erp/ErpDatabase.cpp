/*
 * Administers the single-file ERP database from outside any logged-on session. It creates the file
 * with demo data, converts the former one-file-per-schema layout, keeps the server clock offset,
 * and manages users and role passwords. Functions that touch a file open their own connection on
 * the path, mostly an AdminConnection, and work through Statement and execSql on the raw sqlite3
 * handle. enableRole instead runs SET ROLE on a driver session that is already open. Errors are
 * raised as oralite::OraError with Oracle-style codes, and the functions that write new files
 * remove them before rethrowing.
 */
#include "ErpDatabase.h"

#include "Admin.h"
#include "Password.h"
#include "SqliteUtil.h"

#include "files/PrivateFiles.h"
#include "oralite/Connection.h"
#include "oralite/Driver.h"
#include "oralite/OraError.h"
#include "oralite/SqliteValues.h"
#include "oralite/Tokenizer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

#include <sqlite3.h>

namespace erp {

namespace {

// Unset and empty are treated alike, so a variable set to an empty string still yields the
// fallback.
QString setting(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

// Throws ORA-01918 when no row of VELDA.USUARIO has exactly this name; callers pass the name
// already trimmed and upper-cased, as it is stored.
void requireUser(sqlite3 *db, const QString &user)
{
    Statement s(db, QStringLiteral("SELECT 1 FROM VELDA.USUARIO WHERE USERNAME = ?"));
    s.bind(1, user);
    if (!s.step())
        throw oralite::OraError(1918, QStringLiteral("user '%1' does not exist").arg(user));
}

// Only emptiness is refused here (ORA-00988); no length or content rule is applied before hashing.
void checkPassword(const QString &password)
{
    if (password.isEmpty())
        throw oralite::OraError(988, QStringLiteral("missing or invalid password(s)"));
}

} // namespace

QString demoUser()
{
    // Upper-cased like every stored user name, so a setting of 'demo' matches the row stored as
    // DEMO.
    return setting("EST11_DEMO_USER", QStringLiteral("DEMO")).toUpper();
}

QString demoPassword()
{
    return setting("EST11_DEMO_PASSWORD", QStringLiteral("demo1234"));
}

QString rolePassword()
{
    // Read from the environment on each call, so every default argument of setRoleStatement and
    // enableRole picks up the current setting.
    return setting("EST11_ROLE_PASSWORD", QStringLiteral("K7J4BED0NJM1D5C8C4V8X7H4V6LMR"));
}

QString setRoleStatement(const QString &password)
{
    // Every double quote is doubled so the password stays a single quoted token: a"b is written as
    // "a""b".
    QString quoted = password;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(roleName(), quoted);
}

void enableRole(const QSqlDatabase &session, const QString &password)
{
    // An empty password is refused before any statement runs, with the same ORA-01979 the server
    // gives for a wrong one.
    if (password.isEmpty())
        throw oralite::OraError(1979, QStringLiteral("missing or invalid password for role '%1'").arg(roleName()));
    QSqlQuery query(session);
    if (!query.exec(setRoleStatement(password))) {
        const QString text = query.lastError().databaseText();
        // The code is parsed from the driver's text, and the message is what follows its first
        // colon: 'ORA-01979: missing ...' gives 'missing ...'. Text without a colon gives indexOf
        // -1, so mid(0) keeps it whole.
        throw oralite::OraError(oralite::oracleCode(text), text.mid(text.indexOf(QLatin1Char(':')) + 1).trimmed());
    }
}

DemoInfo createDatabase(const QString &path, const DemoSize &size)
{
    DemoInfo info;
    // Set only after AdminConnection has opened the file for creation. If that open throws (for
    // example because the file already exists), nothing is deleted, so a failed create never
    // removes an existing database.
    bool made = false;
    try {
        AdminConnection admin(path, true);
        made = true;
        // A new file has nothing to protect yet: no journal and no syncing while it is filled, and a
        // cache large enough that the indexes of the big tables stay in memory while they grow.
        execSql(admin.db(), QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                                           "PRAGMA cache_size = -524288"));
        createSchema(admin.db());
        info = fillDemoData(admin.db(), size);
        // Switched to WAL with normal syncing once filling has succeeded, so the finished file is
        // journaled for later use.
        execSql(admin.db(), QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL"));
    } catch (...) {
        // The database file and any journal, WAL or shared-memory file beside it are removed
        // before rethrowing, so no half-filled database is left.
        if (made)
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(suffix));
        throw;
    }
    return info;
}

int upgradeDatabase(const QString &path)
{
    if (!oralite::isFormerLayout(path))
        throw oralite::OraError(20013,
                                QStringLiteral("%1 is not a database of the former layout (one file per schema)")
                                    .arg(path));
    // files[i] is attached for schemas[i] below, so the two lists are taken in the same order.
    // Every file must exist before anything is written.
    const QStringList files = oralite::formerLayoutFiles(path);
    const QStringList schemas = oralite::attachedSchemas();
    for (const QString &file : files)
        if (!QFileInfo(file).isFile())
            throw oralite::OraError(20014, QStringLiteral("schema file missing: %1").arg(file));
    // Written beside the main file, and cleared first of anything left by an earlier interrupted
    // run.
    const QString target = path + QStringLiteral(".upgrade");
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(target + QLatin1String(suffix));

    int tables = 0;
    sqlite3 *db = nullptr;
    // sqlite3_close_v2 does nothing on a null handle, so this can run after success and from the
    // catch block even when opening failed.
    auto closeAll = [&] {
        sqlite3_close_v2(db);
        db = nullptr;
    };
    try {
        // Private from the start, as every database file (SQLite would make it readable by all).
        files::createPrivateFile(target);
        if (sqlite3_open_v2(QFile::encodeName(target).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw oralite::OraError(20015, QStringLiteral("cannot create %1").arg(target));
        // The old files are read through names that no table of the new file takes.
        for (int i = 0; i < schemas.size(); ++i) {
            // The old schema files are attached as OLD0, OLD1, ... in the order of schemas.
            Statement attach(db, QStringLiteral("ATTACH DATABASE ? AS OLD%1").arg(i));
            attach.bind(1, files[i]);
            attach.run();
        }
        execSql(db, QStringLiteral("BEGIN"));
        for (int i = 0; i < schemas.size(); ++i) {
            struct Object
            {
                QString type, name, sql;
            };
            QList<Object> objects;
            {
                // Tables sort before indexes (type = 'index' is 0 for a table), each group in
                // creation order, so every index is built after its table exists and holds its
                // rows. SQLite's own objects and objects without SQL are skipped.
                Statement list(db, QStringLiteral("SELECT type, name, sql FROM OLD%1.sqlite_master "
                                                  "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite%' "
                                                  "ORDER BY type = 'index', rowid")
                                       .arg(i));
                while (list.step())
                    objects.append({list.text(0), list.text(1), list.text(2)});
            }
            for (const Object &o : std::as_const(objects)) {
                // The new name joins schema and object: table usuario of schema VELDA becomes
                // VELDA.USUARIO, used as one identifier in the single file.
                const QString flat = schemas[i] + QLatin1Char('.') + o.name.toUpper();
                QString sql = o.sql;
                if (o.type == QLatin1String("table")) {
                    // Captures the table name after CREATE TABLE, either quoted (with doubled
                    // quotes inside) or bare up to the parenthesis. The lazy \S+? lets 'CREATE
                    // TABLE t(a)' yield t.
                    static const QRegularExpression head(
                        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"(?:[^\"]|\"\")*\"|\\S+?)\\s*\\("),
                        QRegularExpression::CaseInsensitiveOption);
                    const QRegularExpressionMatch m = head.match(sql);
                    if (!m.hasMatch())
                        throw oralite::OraError(20016, QStringLiteral("cannot read the definition of %1").arg(flat));
                    // Only the name is replaced; columns and constraints stay as written, which is
                    // what lets the copy below use SELECT * in the same column order.
                    sql.replace(m.capturedStart(1), m.capturedLength(1), oralite::quoteIdentifier(flat));
                    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                        throw oralite::OraError(20016, QStringLiteral("cannot create %1: %2")
                                                           .arg(flat, QString::fromUtf8(sqlite3_errmsg(db))));
                    const QString copy = QStringLiteral("INSERT INTO main.%1 SELECT * FROM OLD%2.%3")
                                             .arg(oralite::quoteIdentifier(flat))
                                             .arg(i)
                                             .arg(oralite::quoteIdentifier(o.name));
                    if (sqlite3_exec(db, copy.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                        throw oralite::OraError(20016, QStringLiteral("cannot copy %1: %2")
                                                           .arg(flat, QString::fromUtf8(sqlite3_errmsg(db))));
                    ++tables;
                } else if (o.type == QLatin1String("index")) {
                    static const QRegularExpression head(
                        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\"(?:[^\"]|\"\")*\"|\\S+)\\s+ON\\s+"
                                       "(\"(?:[^\"]|\"\")*\"|[^\\s(]+)"),
                        QRegularExpression::CaseInsensitiveOption);
                    const QRegularExpressionMatch m = head.match(sql);
                    if (!m.hasMatch())
                        continue; // the data is what matters; an unreadable index is left out
                    QString table = m.captured(3);
                    // A quoted table name is unquoted and its doubled quotes are undone before it
                    // is upper-cased into the flat name.
                    if (table.startsWith(QLatin1Char('"')))
                        table = table.mid(1, table.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
                    // Capture 3 (the table) lies after capture 2 (the index name), so it is
                    // replaced first and capture 2's offsets remain valid for the second
                    // replacement.
                    sql.replace(m.capturedStart(3), m.capturedLength(3),
                                oralite::quoteIdentifier(schemas[i] + QLatin1Char('.') + table.toUpper()));
                    sql.replace(m.capturedStart(2), m.capturedLength(2), oralite::quoteIdentifier(flat));
                    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                        throw oralite::OraError(20016, QStringLiteral("cannot create %1: %2")
                                                           .arg(flat, QString::fromUtf8(sqlite3_errmsg(db))));
                }
            }
        }
        // The switch to WAL follows COMMIT, since SQLite refuses to change into WAL inside a
        // transaction.
        execSql(db, QStringLiteral("COMMIT"));
        execSql(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        for (int i = 0; i < schemas.size(); ++i)
            execSql(db, QStringLiteral("DETACH DATABASE OLD%1").arg(i));
        closeAll();
    } catch (...) {
        closeAll();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(target + QLatin1String(suffix));
        throw;
    }
    // The new file takes the main file's place in one step; the old schema files go after it.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    // The main file's old WAL, shared-memory and journal files were removed just before, so none
    // of them sits beside the renamed file under its name.
    if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        throw oralite::OraError(20017, QStringLiteral("cannot replace %1 with %2").arg(path, target));
    // Reached only after a successful rename; when the rename throws, the old layout stays whole.
    for (const QString &file : files)
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
    // Only tables are counted; indexes are not.
    return tables;
}

void setClockOffsetSeconds(const QString &path, qint64 seconds)
{
    AdminConnection admin(path, false);
    Statement s(admin.db(), QStringLiteral("INSERT OR REPLACE INTO VELDA.PARAMETRO_SISTEMA (NOME, N_VALOR) "
                                           "VALUES ('DESLOCAMENTO_RELOGIO_SEGUNDOS', ?)"));
    s.bind(1, seconds);
    s.run();
}

qint64 clockOffsetSeconds(const QString &path)
{
    AdminConnection admin(path, false);
    Statement s(admin.db(), QStringLiteral("SELECT N_VALOR FROM VELDA.PARAMETRO_SISTEMA "
                                           "WHERE NOME = 'DESLOCAMENTO_RELOGIO_SEGUNDOS'"));
    // No row means no offset, so SYSDATE is the machine's clock.
    return s.step() ? s.integer(0) : 0;
}

void addUser(const QString &path, const QString &user, const QString &password, const QList<int> &companies)
{
    // The name is trimmed and upper-cased before the empty check, so a name of only spaces is
    // refused with ORA-01935.
    const QString name = user.trimmed().toUpper();
    if (name.isEmpty())
        throw oralite::OraError(1935, QStringLiteral("missing user or role name"));
    checkPassword(password);
    AdminConnection admin(path, false);
    const PasswordHash h = hashPassword(password);
    execSql(admin.db(), QStringLiteral("BEGIN"));
    try {
        Statement s(admin.db(),
                    QStringLiteral("INSERT INTO VELDA.USUARIO (USERNAME, NOME, SENHA_SALT, SENHA_HASH, "
                                   "SENHA_ITERACOES, ATIVO) VALUES (?, ?, ?, ?, ?, 1)"));
        // The upper-cased name is both the login and the display name, and the account is created
        // active (ATIVO = 1), which a logon requires.
        s.bind(1, name).bind(2, name).bind(3, h.salt).bind(4, h.hash).bind(5, h.iterations);
        try {
            // Any failure of this insert is reported as the name conflict ORA-01920, whatever the
            // underlying cause.
            s.run();
        } catch (const oralite::OraError &) {
            throw oralite::OraError(
                1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(name));
        }
        // OR IGNORE turns a conflicting grant row into a no-op instead of failing the whole user.
        Statement grant(admin.db(), QStringLiteral("INSERT OR IGNORE INTO VELDA.PERMISSAO_USUARIO_EMPRESA "
                                                   "(USERNAME, CODIGO_EMPRESA) VALUES (?, ?)"));
        for (int company : companies) {
            grant.bind(1, name).bind(2, company);
            grant.run();
        }
        execSql(admin.db(), QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback's own result is ignored, so the error rethrown is the original one.
        sqlite3_exec(admin.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void setUserPassword(const QString &path, const QString &user, const QString &password)
{
    const QString name = user.trimmed().toUpper();
    checkPassword(password);
    AdminConnection admin(path, false);
    // A missing user raises ORA-01918 instead of the update silently changing zero rows.
    requireUser(admin.db(), name);
    const PasswordHash h = hashPassword(password);
    Statement s(admin.db(), QStringLiteral("UPDATE VELDA.USUARIO SET SENHA_SALT = ?, SENHA_HASH = ?, "
                                           "SENHA_ITERACOES = ? WHERE USERNAME = ?"));
    s.bind(1, h.salt).bind(2, h.hash).bind(3, h.iterations).bind(4, name);
    s.run();
}

void setRolePassword(const QString &path, const QString &role, const QString &password)
{
    const QString name = role.trimmed().toUpper();
    checkPassword(password);
    AdminConnection admin(path, false);
    // Same existence check for roles: a missing role raises ORA-01919 rather than updating
    // nothing.
    Statement exists(admin.db(), QStringLiteral("SELECT 1 FROM VELDA.PAPEL WHERE NOME = ?"));
    exists.bind(1, name);
    if (!exists.step())
        throw oralite::OraError(1919, QStringLiteral("role '%1' does not exist").arg(name));
    const PasswordHash h = hashPassword(password);
    Statement s(admin.db(), QStringLiteral("UPDATE VELDA.PAPEL SET SENHA_SALT = ?, SENHA_HASH = ?, "
                                           "SENHA_ITERACOES = ? WHERE NOME = ?"));
    s.bind(1, h.salt).bind(2, h.hash).bind(3, h.iterations).bind(4, name);
    s.run();
}

} // namespace erp
