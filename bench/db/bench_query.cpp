// Side by side against raw sqlite3 on the same file: opening a query over 1,000,000 rows and reading
// its first 100 rows; and a full forward scan of the 1,000,000 rows reading a text, a number and a
// date column, through db::Query, a forward-only QSqlQuery and the engine's query pipeline. Each
// figure with TZ unset and with TZ=America/Sao_Paulo (a zone whose rules the C library must look up).
// Usage: bench_query [repetitions] [scan repetitions, 0 for none] [rows]
// Exits non-zero when a way reads other rows than the table holds.

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "engine/QueryPipeline.h"
#include "oralite/Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDateTime>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

int totalRows = 1000000;
constexpr int readRows = 100;
int scannedRows = 0; // by the last scan through db::Query

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// CPU time of this thread: on a shared machine, what others run does not count.
double cpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Median CPU time of each way, in microseconds. The ways take turns, so caches and the machine's
// state weigh on them alike.
std::vector<double> medianMicros(int repetitions, const std::vector<std::function<void()>> &ways)
{
    std::vector<std::vector<double>> times(ways.size());
    for (int i = 0; i < repetitions; ++i) {
        for (size_t w = 0; w < ways.size(); ++w) {
            const double start = cpuMicros();
            ways[w]();
            times[w].push_back(cpuMicros() - start);
        }
    }
    std::vector<double> medians;
    for (std::vector<double> &t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

double sink = 0; // keeps the reads from being optimised away

double readRaw(sqlite3 *db, const char *sql, int columns)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, "prepare");
    for (int row = 0; row < readRows && sqlite3_step(statement) == SQLITE_ROW; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(statement, c) + (sqlite3_column_text(statement, c) ? 1 : 0);
            else
                sink += sqlite3_column_double(statement, c);
        }
    }
    sqlite3_finalize(statement);
    return sink;
}

int digits(const unsigned char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// A naive date-time from SQLite's "yyyy-mm-dd hh:mm:ss", parsed by hand.
QDateTime handMadeDate(const unsigned char *w)
{
    return QDateTime(QDate(digits(w, 4), digits(w + 5, 2), digits(w + 8, 2)),
                     QTime(digits(w + 11, 2), digits(w + 14, 2), digits(w + 17, 2)), Qt::UTC);
}

// The Qt value of a cell by its column's kind: 'N' number, 'T' text, 'D' date; NULL invalid.
QVariant handMadeValue(sqlite3_stmt *statement, int c, char kind)
{
    if (sqlite3_column_type(statement, c) == SQLITE_NULL)
        return {};
    switch (kind) {
    case 'N':
        return sqlite3_column_double(statement, c);
    case 'D':
        return handMadeDate(sqlite3_column_text(statement, c));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                 sqlite3_column_bytes(statement, c));
    }
}

// Raw sqlite3 making the Qt values the caller gets, read as readQuery reads them: the floor (on a
// connection without locking, as the driver opens its own).
double readRawValues(sqlite3 *db, const char *sql, const char *kinds)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, "prepare");
    const int columns = int(std::strlen(kinds));
    for (int row = 0; row < readRows && sqlite3_step(statement) == SQLITE_ROW; ++row) {
        for (int c = 0; c < columns; ++c) {
            const QVariant value = handMadeValue(statement, c, kinds[c]);
            sink += value.metaType().id() == QMetaType::QString ? value.toString().size() : value.toDouble();
        }
    }
    sqlite3_finalize(statement);
    return sink;
}

void readQuery(db::Query &query)
{
    query.open();
    for (int row = 0; row < readRows && !query.eof(); ++row) {
        for (int c = 0; c < query.fieldCount(); ++c) {
            const QVariant value = query.field(c).value();
            sink += value.metaType().id() == QMetaType::QString ? value.toString().size() : value.toDouble();
        }
        query.next();
    }
    query.close();
}

// The same through QSqlQuery on the driver alone, to tell the driver's share from this layer's.
void readQt(const QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    query.prepare(sql);
    query.exec();
    const int columns = query.record().count();
    for (int row = 0; row < readRows && query.next(); ++row) {
        for (int c = 0; c < columns; ++c) {
            const QVariant value = query.value(c);
            sink += value.metaType().id() == QMetaType::QString ? value.toString().size() : value.toDouble();
        }
    }
}

// The scans read NAME (text), AMOUNT (number) and WHEN_ (date) of every row.
const char *const scanSql = "SELECT ID, NAME, AMOUNT, WHEN_ FROM VELDA.BIG";
const char *const rawScanSql = "SELECT ID, NAME, AMOUNT, WHEN_ FROM \"VELDA.BIG\"";

void scanRaw(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, rawScanSql, -1, &statement, nullptr), db, "prepare");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        sink += sqlite3_column_bytes(statement, 1) + (sqlite3_column_text(statement, 1) ? 1 : 0);
        sink += sqlite3_column_double(statement, 2);
        sink += sqlite3_column_bytes(statement, 3) + (sqlite3_column_text(statement, 3) ? 1 : 0);
    }
    sqlite3_finalize(statement);
}

// Raw sqlite3 making the same Qt values the caller gets (a text, a number, a naive date-time): what
// any Qt program reading these rows pays at the least.
Q_NEVER_INLINE void scanRawValues(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, rawScanSql, -1, &statement, nullptr), db, "prepare");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QVariant name = handMadeValue(statement, 1, 'T');
        const QVariant amount = handMadeValue(statement, 2, 'N');
        const QVariant when = handMadeValue(statement, 3, 'D');
        sink += name.toString().size() + amount.toDouble() + when.toDateTime().date().day();
    }
    sqlite3_finalize(statement);
}

void touch(const QVariant &name, const QVariant &amount, const QVariant &when)
{
    sink += name.toString().size() + amount.toDouble() + when.toDateTime().date().day();
}

// Read once, forward (setUniDirectional): no row is kept. keepRows: as a grid's query, every row kept.
void scanQuery(db::Query &query, bool keepRows)
{
    query.setUniDirectional(!keepRows);
    query.open();
    db::Field &name = query.field(1);
    db::Field &amount = query.field(2);
    db::Field &when = query.field(3);
    scannedRows = 0;
    for (; !query.eof(); query.next(), ++scannedRows)
        touch(name.value(), amount.value(), when.value());
    query.close();
}

// Apart, so that a profile tells the two (callgrind --toggle-collect='*scanForwardOnce*').
Q_NEVER_INLINE void scanForwardOnce(db::Query &query)
{
    scanQuery(query, false);
}

Q_NEVER_INLINE void scanKeeping(db::Query &query)
{
    scanQuery(query, true);
}

Q_NEVER_INLINE void scanQt(const QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    query.prepare(sql);
    query.exec();
    while (query.next())
        touch(query.value(1), query.value(2), query.value(3));
}

void scanPipeline(db::Query &query)
{
    query.setUniDirectional(false);
    query.open();
    engine::QueryPipeline pipeline(query);
    // A scan holds no bookmark: it lets go of each row as it moves on, as a report does behind it.
    for (pipeline.first(); !pipeline.eof(); pipeline.next()) {
        touch(pipeline.value(1), pipeline.value(2), pipeline.value(3));
        query.releaseRowsBefore(query.currentRow() + 1);
    }
    query.close();
}

void setZone(const char *zone)
{
    if (zone)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
    tzset();
}

void report(const char *what, double ours, double qt, double raw, double floor)
{
    std::printf("%-28s db::Query %8.1f us  QSqlQuery %8.1f us  raw sqlite3 %8.1f us  raw + Qt values %8.1f us\n"
                "%-28s db::Query %.2fx the floor (raw + Qt values), %.2fx raw; driver alone %.2fx the floor\n",
                what, ours, qt, raw, floor, "", ours / floor, ours / raw, qt / floor);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 51;
    const int scanRepetitions = argc > 2 ? std::max(0, atoi(argv[2])) : 5; // 0: no scans
    totalRows = argc > 3 ? std::max(1, atoi(argv[3])) : totalRows;
    oralite::registerDriver();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));

    try {
        const db::Handle handle =
            db::Session::defaultSession().open(QStringLiteral("QORALITE"), path, QStringLiteral("VELDA"),
                                               QStringLiteral("velda"), QStringLiteral("host"));
        {
            QSqlQuery create(db::Session::defaultSession().connection(handle));
            if (!create.exec(
                    QStringLiteral("CREATE TABLE VELDA.BIG (ID NUMBER, NAME VARCHAR2(40), AMOUNT NUMBER, "
                                   "WHEN_ DATE)"))) {
                std::fprintf(stderr, "create failed\n");
                return 1;
            }
        }
        sqlite3 *hostDb = oralite::sqliteHandle(handle);
        QElapsedTimer fill;
        fill.start();
        const QByteArray fillSql =
            QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                           "INSERT INTO \"VELDA.BIG\" SELECT n, 'item ' || n, n * 0.25, "
                           "datetime('2026-01-01', '+' || (n % 365) || ' days') FROM c")
                .arg(totalRows)
                .toUtf8();
        check(sqlite3_exec(hostDb, fillSql.constData(), nullptr, nullptr, nullptr), hostDb, "fill");
        std::printf("generated %d rows in %.1f s\n", totalRows, fill.elapsed() / 1000.0);

        db::Database database(QStringLiteral("Data_Base"));
        database.adopt(handle);

        // Raw SQLite on its own connection to the same file.
        sqlite3 *raw = nullptr;
        check(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw, "open");

        // The same file with SQLite's per-call locking off, as the driver opens its connections.
        sqlite3 *rawNoMutex = nullptr;
        check(sqlite3_open_v2(path.toUtf8().constData(), &rawNoMutex, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr),
              rawNoMutex, "open");

        for (const char *zone : {static_cast<const char *>(nullptr), "America/Sao_Paulo"}) {
        setZone(zone);
        std::printf("\n--- TZ %s\n", zone ? zone : "unset");
        db::Query table;
        table.setSql(QStringList{QStringLiteral("SELECT ID, NAME, AMOUNT, WHEN_ FROM VELDA.BIG")});
        const QString tableSql = table.text();
        const std::vector<double> tableTimes = medianMicros(
            repetitions, {[&] { readQuery(table); }, [&] { readQt(database.sqlDatabase(), tableSql); },
                          [&] { readRaw(raw, "SELECT ID, NAME, AMOUNT, WHEN_ FROM \"VELDA.BIG\"", 4); },
                          [&] { readRawValues(rawNoMutex, "SELECT ID, NAME, AMOUNT, WHEN_ FROM \"VELDA.BIG\"", "NTND"); }});

        db::Query cte;
        cte.setSql(
            QStringList{QStringLiteral("WITH c (n) AS (SELECT 1 FROM dual UNION ALL SELECT n + 1 FROM c "
                                       "WHERE n < %1)")
                            .arg(totalRows),
                        QStringLiteral("SELECT n FROM c")});
        const QByteArray rawCteSql =
            QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                           "WHERE n < %1) SELECT n FROM c")
                .arg(totalRows)
                .toUtf8();
        const QString cteSql = cte.text();
        const std::vector<double> cteTimes = medianMicros(
            repetitions, {[&] { readQuery(cte); }, [&] { readQt(database.sqlDatabase(), cteSql); },
                          [&] { readRaw(raw, rawCteSql.constData(), 1); },
                          [&] { readRawValues(rawNoMutex, rawCteSql.constData(), "N"); }});

        std::printf("open a %d-row query and read its first %d rows (median CPU time of %d runs)\n", totalRows,
                    readRows, repetitions);
        report("table VELDA.BIG, 4 columns", tableTimes[0], tableTimes[1], tableTimes[2], tableTimes[3]);
        report("recursive CTE, 1 column", cteTimes[0], cteTimes[1], cteTimes[2], cteTimes[3]);
        std::fflush(stdout);

        if (scanRepetitions == 0)
            continue;
        db::Query scan;
        scan.setSql(QStringList{QString::fromLatin1(scanSql)});
        const QString scanText = scan.text();
        const std::vector<double> scanTimes = medianMicros(
            scanRepetitions, {[&] { scanRaw(raw); }, [&] { scanRaw(rawNoMutex); }, [&] { scanForwardOnce(scan); },
                              [&] { scanQt(database.sqlDatabase(), scanText); }, [&] { scanPipeline(scan); },
                              [&] { scanKeeping(scan); }, [&] { scanRawValues(rawNoMutex); }});
        if (scannedRows != totalRows) {
            std::fprintf(stderr, "db::Query scanned %d rows of %d\n", scannedRows, totalRows);
            return 1;
        }
        const double rawScan = scanTimes[0];
        const double floor = scanTimes[6];
        std::printf("full forward scan of %d rows reading a text, a number and a date (median CPU time of %d "
                    "runs); ratios to raw sqlite3, then to the floor (raw + the same Qt values)\n",
                    totalRows, scanRepetitions);
        auto line = [&](const char *what, double micros, const char *note) {
            std::printf("  %-26s %9.1f ms  %.2fx raw  %.2fx the floor%s\n", what, micros / 1000, micros / rawScan,
                        micros / floor, note);
        };
        line("raw sqlite3 (serialized)", rawScan, "");
        line("raw sqlite3 (no mutex)", scanTimes[1], "");
        line("raw sqlite3 + Qt values", floor, " (the floor: the same values made by hand, on a connection without locking as the driver's)");
        line("db::Query, forward once", scanTimes[2], "");
        line("QSqlQuery, forward-only", scanTimes[3], "");
        line("engine QueryPipeline", scanTimes[4], "");
        line("db::Query keeping each row", scanTimes[5], " (as a grid's query)");
        std::fflush(stdout);
        }
        sqlite3_close(rawNoMutex);
        sqlite3_close(raw);
        database.close();
        db::Session::defaultSession().close(handle);
    } catch (const db::DatabaseError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return sink == -1 ? 2 : 0;
}
