// What a hostile size and several workstations cost the embedded database, through the driver as
// the ERP's programs reach it. Prints its figures; not a test.
//   bench_limits statement      a 10 MB statement until refused, statements at the size limit, and
//                               many long distinct statements (the translator's cache): wall and
//                               processor time, and the peak memory of each case (one process each)
//   bench_limits workstations [writers readers blocks]
//                               writer processes run cross-schema blocks that add 1 to a counter in
//                               VELDA_VEN and in VELDA_FIS while reader processes read both counters:
//                               every read must see them equal, and at the end both equal
//                               writers x blocks (default 4 writers, 2 readers, 1,000 blocks each;
//                               a reader reads 1,000 times at least, and on until every block shows)
// Without an argument, both. Exits non-zero when a process fails or the workstations see a fault.
#include "../BenchSupport.h"

#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int counterKey = 900001;
constexpr qsizetype statementLimit = 1 << 20; // characters, as the translator documents

const char kBlock[] = "BEGIN\n"
                      "  update velda_ven.pedido set numero_pedido = numero_pedido + 1"
                      " where sequencial_pedido = 900001;\n"
                      "  update velda_fis.nota_fiscal_entrada set numero_nota = numero_nota + 1"
                      " where id_nota_fiscal = 900001;\n"
                      "END;";

const char kCounters[] = "select p.numero_pedido, n.numero_nota"
                         " from velda_ven.pedido p, velda_fis.nota_fiscal_entrada n"
                         " where p.sequencial_pedido = 900001 and n.id_nota_fiscal = 900001";

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// A workstation's session: the demo user logged on, the application role enabled as the ERP does.
QSqlDatabase logOn(const QString &path, const QString &name)
{
    erp::registerRoutines();
    oralite::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), name);
    db.setDatabaseName(path);
    db.setUserName(erp::demoUser());
    db.setPassword(erp::demoPassword());
    if (!db.open())
        fail(db.lastError().text());
    QSqlQuery role(db);
    if (!role.exec(
            QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(erp::roleName(), erp::rolePassword())))
        fail(role.lastError().text());
    return db;
}

QString createDatabase(const QTemporaryDir &dir)
{
    erp::registerRoutines();
    oralite::registerDriver();
    erp::DemoSize size;
    size.receipts = 1;
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    erp::createDatabase(path, size);
    return path;
}

// ---- statement sizes ---------------------------------------------------------------------------

QString statementOf(qsizetype length, int tag = 0)
{
    const QString head = QStringLiteral("select length('");
    const QString tail = QStringLiteral("') n, %1 t from dual").arg(tag, 5, 10, QLatin1Char('0'));
    return head + QString(length - head.size() - tail.size(), u'x') + tail;
}

// Distinct statements of one length in this process, one after the other (the translator caches
// each): prints "ms cpu-ms peak-kB peak-kB-with-the-first-text peak-kB-after outcome-of-the-last".
// The times are of the statements' execution and first row.
int runStatements(const QString &path, qsizetype length, int count)
{
    QSqlDatabase db = logOn(path, QStringLiteral("statement"));
    const long peakBefore = peakKb();
    long peakText = 0;
    double ms = 0, cpu = 0;
    QString outcome;
    for (int i = 0; i < count; ++i) {
        const QString sql = statementOf(length, i); // the client's text, two bytes a character
        if (i == 0)
            peakText = peakKb();
        const double cpuBefore = cpuMs();
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            outcome = q.lastError().databaseText().section(u'\n', 0, 0);
        else if (q.next())
            outcome = QStringLiteral("accepted, length %1").arg(q.value(0).toString());
        else
            outcome = q.lastError().databaseText();
        ms += timer.nsecsElapsed() / 1e6;
        cpu += cpuMs() - cpuBefore;
    }
    std::printf("%.1f %.1f %ld %ld %ld %s\n", ms, cpu, peakBefore, peakText, peakKb(), qPrintable(outcome));
    return 0;
}

void benchStatements(const QString &path)
{
    std::printf("Statement sizes: one process each, logged on first; wall and processor time of the\n"
                "statements; peak resident memory of the process logged on, once the client built its\n"
                "text (building it costs the client a few copies), and after the statements\n");
    std::printf("%-40s %9s %9s %12s %12s %12s  %s\n", "statements", "wall ms", "cpu ms", "logged on",
                "with text", "after", "outcome");
    const struct
    {
        const char *label;
        qsizetype length;
        int count;
    } cases[] = {
        {"1 of 10 MiB (10,485,760 chars)", 10 * 1024 * 1024, 1},
        {"1 of the limit + 1 (1,048,577 chars)", statementLimit + 1, 1},
        {"1 of the limit (1,048,576 chars)", statementLimit, 1},
        {"1 of 1 KiB", 1024, 1},
        {"200 distinct of 256 Ki chars (cached)", 256 * 1024, 200},
    };
    for (const auto &c : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("run-statements"), path, QString::number(c.length), QString::number(c.count)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0)
            fail(QStringLiteral("the statement process failed"));
        const QStringList f = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
        std::printf("%-40s %9s %9s %9s kB %9s kB %9s kB  %s\n", c.label, qPrintable(f.value(0)),
                    qPrintable(f.value(1)), qPrintable(f.value(2)), qPrintable(f.value(3)),
                    qPrintable(f.value(4)), qPrintable(f.mid(5).join(u' ')));
        std::fflush(stdout);
    }
}

// ---- workstations ------------------------------------------------------------------------------

// Waits for "go" on standard input, so that every workstation starts at the same moment.
void waitForGo()
{
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(1);
}

// Prints "blocks failures ms".
int runWriter(const QString &path, int blocks)
{
    QSqlDatabase db = logOn(path, QStringLiteral("writer"));
    QSqlQuery q(db);
    if (!q.prepare(QString::fromLatin1(kBlock)))
        fail(q.lastError().text());
    waitForGo();
    QElapsedTimer timer;
    timer.start();
    int failures = 0;
    for (int i = 0; i < blocks; ++i) {
        if (!q.exec()) {
            ++failures;
            std::fprintf(stderr, "writer: %s\n", qPrintable(q.lastError().databaseText()));
        }
    }
    std::printf("%d %d %.0f\n", blocks, failures, timer.nsecsElapsed() / 1e6);
    return 0;
}

// Prints "reads half-applied distinct-states lowest highest ms": the states show that reading overlapped
// writing.
int runReader(const QString &path, int reads, qint64 total)
{
    QSqlDatabase db = logOn(path, QStringLiteral("reader"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromLatin1(kCounters)))
        fail(q.lastError().text());
    waitForGo();
    QElapsedTimer timer;
    timer.start();
    int halfApplied = 0;
    QSet<qint64> states;
    // At least the reads asked for, and on until every block is seen: reading spans all the writing.
    int done = 0;
    for (qint64 last = -1; done < reads || (last < total && timer.elapsed() < 600000); ++done) {
        if (!q.exec() || !q.next())
            fail(QStringLiteral("reader: ") + q.lastError().databaseText());
        const qint64 sales = q.value(0).toLongLong(), tax = q.value(1).toLongLong();
        if (sales != tax) {
            ++halfApplied;
            std::fprintf(stderr, "reader: half a block seen: %lld %lld\n", sales, tax);
        } else {
            states.insert(sales);
        }
        last = sales;
        q.finish();
    }
    const QList<qint64> seen = states.values();
    std::printf("%d %d %lld %lld %lld %.0f\n", done, halfApplied, (long long)seen.size(),
                seen.isEmpty() ? 0LL : (long long)*std::min_element(seen.begin(), seen.end()),
                seen.isEmpty() ? 0LL : (long long)*std::max_element(seen.begin(), seen.end()),
                timer.nsecsElapsed() / 1e6);
    return 0;
}

void benchWorkstations(const QString &path, int writers, int readers, int blocks)
{
    {
        QSqlDatabase db = logOn(path, QStringLiteral("setup"));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                        "insert into velda_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa)"
                        " values (%1, 0, 1)")
                        .arg(counterKey)) ||
            !q.exec(
                QStringLiteral("insert into velda_fis.nota_fiscal_entrada (id_nota_fiscal, codigo_empresa,"
                               " id_entidade, numero_nota, tipo_nota) values (%1, 1, 0, 0, 'E')")
                    .arg(counterKey)))
            fail(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    std::vector<std::unique_ptr<QProcess>> processes;
    auto start = [&](const char *role, int count, qint64 total) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(role), path, QString::number(count), QString::number(total)});
        if (!p->waitForReadyRead(60000) || !p->readLine().startsWith("ready"))
            fail(QStringLiteral("a workstation did not start"));
        processes.push_back(std::move(p));
    };
    for (int w = 0; w < writers; ++w)
        start("writer", blocks, 0);
    for (int r = 0; r < readers; ++r)
        start("reader", blocks, qint64(writers) * blocks);
    QElapsedTimer timer;
    timer.start();
    for (auto &p : processes) {
        p->write("go\n");
        p->waitForBytesWritten(10000); // without an event loop, QProcess writes only when waited on
    }
    int failures = 0, halfApplied = 0;
    std::printf("Workstations: %d writing, %d reading, %d blocks or reads each, on one database file\n",
                writers, readers, blocks);
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        if (!p.waitForFinished(1800000) || p.exitCode() != 0)
            fail(QStringLiteral("a workstation failed"));
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
        if (int(i) < writers) {
            failures += f.value(1).toInt();
            std::printf("  writer %zu: %s blocks, %s failed, %s ms (%.0f blocks/s)\n", i + 1,
                        qPrintable(f.value(0)), qPrintable(f.value(1)), qPrintable(f.value(2)),
                        f.value(0).toDouble() * 1000.0 / qMax(1.0, f.value(2).toDouble()));
        } else {
            halfApplied += f.value(1).toInt();
            std::printf("  reader %zu: %s reads, %s half-applied; %s distinct counter values seen, from %s "
                        "to %s; %s ms\n",
                        i + 1 - writers, qPrintable(f.value(0)), qPrintable(f.value(1)),
                        qPrintable(f.value(2)), qPrintable(f.value(3)), qPrintable(f.value(4)),
                        qPrintable(f.value(5)));
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;

    QSqlDatabase db = logOn(path, QStringLiteral("check"));
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(kCounters)) || !q.next())
        fail(q.lastError().text());
    const qint64 expected = qint64(writers) * blocks - failures;
    const qint64 sales = q.value(0).toLongLong(), tax = q.value(1).toLongLong();
    const bool sound = sales == expected && tax == expected && failures == 0 && halfApplied == 0;
    std::printf("  wall time %.1f s; counters VELDA_VEN %lld, VELDA_FIS %lld, expected %lld: %s\n", seconds,
                sales, tax, expected,
                sound ? "no lost write, no failed block, no half-applied block seen" : "FAULT");
    if (!sound)
        std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("run-statements"))
        return runStatements(args.value(2), args.value(3).toLongLong(), args.value(4).toInt());
    if (mode == QLatin1String("writer"))
        return runWriter(args.value(2), args.value(3).toInt());
    if (mode == QLatin1String("reader"))
        return runReader(args.value(2), args.value(3).toInt(), args.value(4).toLongLong());

    QTemporaryDir dir;
    const QString path = createDatabase(dir);
    if (mode.isEmpty() || mode == QLatin1String("statement"))
        benchStatements(path);
    if (mode.isEmpty() || mode == QLatin1String("workstations"))
        benchWorkstations(path, args.value(2, QStringLiteral("4")).toInt(),
                          args.value(3, QStringLiteral("2")).toInt(),
                          args.value(4, QStringLiteral("1000")).toInt());
    return 0;
}
