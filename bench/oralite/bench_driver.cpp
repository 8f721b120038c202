// Opening a million-row SELECT and reading its first 100 rows: raw sqlite3 against QSqlQuery over
// the QORALITE driver (translation, binding, type mapping, row cache). Prints both times and the ratio.
// Usage: bench_driver [rounds [rows]]   (median of the rounds, default 20; rows default 1,000,000)
// Exits non-zero when the table cannot be made or a way reads nothing.
#include "oralite/Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Size of the generated table; main replaces it with the second argument before the fill, so the
// fill and the printed lines use the same count.
int rowCount = 1000000;
// Both ways stop after this many rows, so the time covers opening the statement and a short read
// rather than a scan of the whole table.
constexpr int rowsRead = 100;

// The driver takes this text as it stands, while the raw sqlite3 way first passes it through
// oralite::physicalSql to get the table name the database file holds.
const char *const selectSql = "SELECT ID, NOME, VALOR, DATA FROM VELDA_VEN.BENCH_ITEM ORDER BY ID";

// Sorts a copy, so the callers' vectors keep round order. With an even count this takes the upper
// middle: 20 rounds give index 10 of the sorted times. Needs a non-empty vector, which rounds of
// at least 1 ensure.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Optional first argument: how many times to repeat the measurement (median reported).
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 20;
    // toInt gives 0 for text that is not a number, and qMax turns that into 1, so the table is
    // never empty.
    rowCount = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : rowCount;
    QTemporaryDir dir;
    oralite::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    // Both ways then run on the one sqlite3 connection the QSqlDatabase opened, over the same file
    // and cache.
    sqlite3 *raw = oralite::sqliteHandle(db.driver()->handle().value<void *>());
    const QByteArray rawSql = oralite::physicalSql(QString::fromLatin1(selectSql)).toUtf8();

    QElapsedTimer fill;
    fill.start();
    char *error = nullptr;
    // One call creates and fills the table: the recursive CTE yields X from 1 to rowCount, so for
    // X = 3 the row is 3, 'produto 3', 4.5 and a date 3 days after 2020-01-01 08:00.
    if (sqlite3_exec(
            raw,
            oralite::physicalSql(
                QStringLiteral(
                    "CREATE TABLE VELDA_VEN.BENCH_ITEM (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), VALOR "
                    "NUMBER, DATA DATE);"
                    "INSERT INTO VELDA_VEN.BENCH_ITEM "
                    "WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %1) "
                    "SELECT X, 'produto ' || X, X * 1.5, datetime('2020-01-01 08:00:00', '+' || (X % "
                    "2000) || ' days') FROM N;")
                    .arg(rowCount))
                .toUtf8()
                .constData(),
            nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "fill failed: %s\n", error);
        return 1;
    }
    std::printf("filled %d rows in %lld ms\n", rowCount, fill.elapsed());

    std::vector<double> rawTimes, driverTimes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(raw, rawSql.constData(), -1, &statement, nullptr);
        double sum = 0;
        for (int i = 0; i < rowsRead && sqlite3_step(statement) == SQLITE_ROW; ++i) {
            // The sums make each column be read and show that a row came back.
            sum += sqlite3_column_double(statement, 0) + sqlite3_column_double(statement, 2);
            sum += sqlite3_column_bytes(statement, 1) + sqlite3_column_bytes(statement, 3);
        }
        sqlite3_finalize(statement);
        rawTimes.push_back(t.nsecsElapsed() / 1000.0);

        // This time also includes building the QSqlQuery and translating the statement in exec.
        t.restart();
        QSqlQuery q(db);
        q.exec(QString::fromLatin1(selectSql));
        double sum2 = 0;
        for (int i = 0; i < rowsRead && q.next(); ++i) {
            sum2 += q.value(0).toDouble() + q.value(2).toDouble();
            sum2 += q.value(1).toString().size() + q.value(3).toDateTime().date().day();
        }
        driverTimes.push_back(t.nsecsElapsed() / 1000.0);
        // ID starts at 1 and VALOR at 1.5, so any row read makes both sums positive; zero means a
        // way returned no rows.
        if (sum <= 0 || sum2 <= 0) {
            std::fprintf(stderr, "a way read nothing: %s\n", qPrintable(q.lastError().text()));
            return 2;
        }
    }
    const double rawUs = median(rawTimes), driverUs = median(driverTimes);
    std::printf("open SELECT over %d rows and read the first %d rows (median of %d)\n", rowCount, rowsRead,
                rounds);
    std::printf("  raw sqlite3:           %9.1f us\n", rawUs);
    std::printf("  QSqlQuery over driver: %9.1f us\n", driverUs);
    std::printf("  ratio driver/raw:      %9.2f\n", driverUs / rawUs);
    // front() is still round 0, because median sorted only its own copy.
    std::printf("first (cold) run: raw %.1f us, driver %.1f us\n", rawTimes.front(), driverTimes.front());
    return 0;
}
