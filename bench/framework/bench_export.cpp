// Exports a query of 100,000 rows x 10 columns (numbers, texts, dates) through db::Query on the
// embedded driver: reading the rows alone, the writer export (writeQueryWorkbook) and the program
// export (writeProgramWorkbook). Prints the time of each, the peak resident memory above what the
// process held with the query open on its first row, and the file size. Each way runs in a fresh
// process when one is named, so the figures do not share the driver's row cache.
// Usage: bench_export [rows] [read|writer|program]

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "framework/ExportXlsx.h"
#include "oralite/Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

/// Peak resident memory of the process in KiB (VmHWM).
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

/// Starts a new peak from the present resident size (Linux: "5" to clear_refs).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double sink = 0;

void measure(const char *what, db::Query &query, const std::function<void()> &run, const QString &file = {})
{
    query.close();
    query.open();
    resetPeak();
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    run();
    const double seconds = timer.elapsed() / 1000.0;
    const long after = peakKiB();
    std::printf("%-28s %7.2f s   peak +%6.1f MB", what, seconds, (after - before) / 1024.0);
    if (!file.isEmpty())
        std::printf("   file %.1f MB", QFileInfo(file).size() / 1048576.0);
    std::printf("\n");
    if (!file.isEmpty() && QFileInfo(file).size() == 0)
        throw std::runtime_error(what + std::string(": no file written"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    oralite::registerDriver();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    try {
        const db::Handle handle =
            db::Session::defaultSession().open(QStringLiteral("QORALITE"), path, QStringLiteral("VELDA"),
                                               QStringLiteral("velda"), QStringLiteral("host"));
        {
            QSqlQuery create(db::Session::defaultSession().connection(handle));
            if (!create.exec(QStringLiteral(
                    "CREATE TABLE VELDA.EXPORT (ID NUMBER, CODIGO NUMBER, NOME VARCHAR2(40), PESO NUMBER, "
                    "QTDE NUMBER, DATA DATE, UNIDADE VARCHAR2(4), VALOR NUMBER, OBS VARCHAR2(60), ALTERADO "
                    "DATE)"))) {
                std::fprintf(stderr, "create failed\n");
                return 1;
            }
        }
        // Raw SQLite names the table as the one database file holds it.
        const QByteArray fill =
            oralite::physicalSql(
                QStringLiteral(
                    "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                    "INSERT INTO velda.EXPORT SELECT n, 1000 + n % 977, 'Produto ' || n, n * 0.125, "
                    "n % 50, datetime('2026-01-01', '+' || (n % 365) || ' days'), 'KG', n * 1.75, "
                    "'Observação da linha ' || n, "
                    "datetime('2026-01-01 08:30:00', '+' || (n % 1000) || ' minutes') FROM c")
                    .arg(rows))
                .toUtf8();
        sqlite3 *hostDb = oralite::sqliteHandle(handle);
        if (sqlite3_exec(hostDb, fill.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "fill failed: %s\n", sqlite3_errmsg(hostDb));
            return 1;
        }

        db::Database database(QStringLiteral("Data_Base"));
        database.adopt(handle);
        db::Query query;
        query.setSql(QStringLiteral("SELECT * FROM VELDA.EXPORT ORDER BY ID"));

        std::printf("exporting %d rows x 10 columns\n", rows);
        if (only.isEmpty() || only == QLatin1String("read"))
            measure("reading the rows only", query, [&] {
                int read = 0;
                for (query.first(); !query.eof(); query.next(), ++read) {
                    for (int c = 0; c < query.fieldCount(); ++c)
                        sink += query.field(c).displayText().size();
                }
                if (read != rows)
                    throw std::runtime_error("read " + std::to_string(read) + " rows of " +
                                             std::to_string(rows));
            });
        const QString writer = dir.filePath(QStringLiteral("writer.xlsx"));
        if (only.isEmpty() || only == QLatin1String("writer"))
            measure(
                "writer export (excel2)", query, [&] { writeQueryWorkbook(query, writer, 1); }, writer);
        const QString program = dir.filePath(QStringLiteral("program.xlsx"));
        if (only.isEmpty() || only == QLatin1String("program"))
            measure(
                "program export (excel)", query, [&] { writeProgramWorkbook(query, program, 0); }, program);
        db::Session::defaultSession().close(handle);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return sink < 0 ? 1 : 0;
}
