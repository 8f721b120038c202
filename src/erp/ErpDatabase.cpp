#include "ErpDatabase.h"

#include "Admin.h"
#include "Password.h"
#include "SqliteUtil.h"

#include "oralite/OraError.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace erp {

namespace {

QString setting(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

void requireUser(sqlite3 *db, const QString &user)
{
    Statement s(db, QStringLiteral("SELECT 1 FROM VELDA.USUARIO WHERE USERNAME = ?"));
    s.bind(1, user);
    if (!s.step())
        throw oralite::OraError(1918, QStringLiteral("user '%1' does not exist").arg(user));
}

void checkPassword(const QString &password)
{
    if (password.isEmpty())
        throw oralite::OraError(988, QStringLiteral("missing or invalid password(s)"));
}

} // namespace

QString demoUser()
{
    return setting("EST11_DEMO_USER", QStringLiteral("DEMO")).toUpper();
}

QString demoPassword()
{
    return setting("EST11_DEMO_PASSWORD", QStringLiteral("demo1234"));
}

QString rolePassword()
{
    return setting("EST11_ROLE_PASSWORD", QStringLiteral("K7Q2VLD9USR4M8X3P6T1N5B0W2ZRH"));
}

DemoInfo createDatabase(const QString &path, const DemoSize &size)
{
    DemoInfo info;
    QStringList files;
    try {
        AdminConnection admin(path, true);
        const QStringList schemas = {QStringLiteral("main"), QStringLiteral("VELDA"),
                                     QStringLiteral("VELDA_FIS"), QStringLiteral("VELDA_VEN"),
                                     QStringLiteral("VELDA_MAT")};
        for (const QString &schema : schemas) {
            if (const char *file = sqlite3_db_filename(admin.db(), schema.toUtf8().constData());
                file && *file)
                files.append(QString::fromUtf8(file));
        }
        // A new file has nothing to protect yet: no journal and no syncing while it is filled.
        for (const QString &schema : schemas)
            execSql(admin.db(),
                    QStringLiteral("PRAGMA \"%1\".journal_mode = OFF; PRAGMA \"%1\".synchronous = OFF")
                        .arg(schema));
        // A cache large enough that the indexes of the big tables stay in memory while they grow.
        for (const QString &schema : schemas)
            execSql(admin.db(), QStringLiteral("PRAGMA \"%1\".cache_size = -%2")
                                    .arg(schema)
                                    .arg(schema == QLatin1String("VELDA_VEN") ? 524288 : 65536));
        createSchema(admin.db());
        info = fillDemoData(admin.db(), size);
        for (const QString &schema : schemas)
            execSql(admin.db(),
                    QStringLiteral("PRAGMA \"%1\".journal_mode = WAL; PRAGMA \"%1\".synchronous = NORMAL")
                        .arg(schema));
    } catch (...) {
        for (const QString &file : std::as_const(files))
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(file + QLatin1String(suffix));
        throw;
    }
    return info;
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
    return s.step() ? s.integer(0) : 0;
}

void addUser(const QString &path, const QString &user, const QString &password, const QList<int> &companies)
{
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
        s.bind(1, name).bind(2, name).bind(3, h.salt).bind(4, h.hash).bind(5, h.iterations);
        try {
            s.run();
        } catch (const oralite::OraError &) {
            throw oralite::OraError(
                1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(name));
        }
        Statement grant(admin.db(), QStringLiteral("INSERT OR IGNORE INTO VELDA.PERMISSAO_USUARIO_EMPRESA "
                                                   "(USERNAME, CODIGO_EMPRESA) VALUES (?, ?)"));
        for (int company : companies) {
            grant.bind(1, name).bind(2, company);
            grant.run();
        }
        execSql(admin.db(), QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(admin.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void setUserPassword(const QString &path, const QString &user, const QString &password)
{
    const QString name = user.trimmed().toUpper();
    checkPassword(password);
    AdminConnection admin(path, false);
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
