// erpdb sql printing long results and reading an over-long line: wall time and the process's peak
// memory (its maximum resident set). Rows are printed as they come, so the peak stays flat whatever
// the rows; a line past the longest statement is refused when that much has been read. Not a test.
//   bench_erpdbrows [rows ...] [--line MB]   (default 300000 3000000, a 400 MB line)
//   bench_erpdbrows --smoke                  2,000 rows and a 2 MB line, for the test suite
// EST11_ERPDB names another erpdb to measure (one of an older build, say).
#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Run
{
    int status = -1;
    double seconds = 0;
    long peakKb = 0;
};

// Runs erpdb sql with stdin from a file and stdout to another.
Run erpdb(const QString &db, const QString &input, const QString &output, const QStringList &statements)
{
    const QByteArray tool = qEnvironmentVariable("EST11_ERPDB", QCoreApplication::applicationDirPath() +
                                                                    QStringLiteral("/erpdb"))
                                .toLocal8Bit();
    QList<QByteArray> args{tool, "sql", db.toLocal8Bit()};
    for (const QString &s : statements)
        args << s.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.toLocal8Bit().constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKb = usage.ru_maxrss;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    QList<qint64> rowCounts;
    double lineMb = smoke ? 2 : 400;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--line") && i + 1 < args.size())
            lineMb = args[++i].toDouble();
        else if (args[i] != QLatin1String("--smoke"))
            rowCounts << args[i].toLongLong();
    }
    if (rowCounts.isEmpty())
        rowCounts = smoke ? QList<qint64>{2000} : QList<qint64>{300000, 3000000};

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("erp.db"));
    erp::registerRoutines();
    oralite::registerDriver();
    erp::DemoSize size;
    size.receipts = 1;
    erp::createDatabase(db, size);
    const QString empty = dir.filePath(QStringLiteral("empty.sql"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString out = dir.filePath(QStringLiteral("out.txt"));

    std::printf("%10s %9s %12s\n", "rows", "wall s", "peak MB");
    for (qint64 rows : rowCounts) {
        const QString sql = QStringLiteral("with n(i) as (select 1 from dual union all select i + 1 from n "
                                           "where i < %1) select i, 'linha ' || i texto from n")
                                .arg(rows);
        const Run r = erpdb(db, empty, out, {sql});
        QFile printed(out);
        printed.open(QIODevice::ReadOnly);
        printed.seek(std::max<qint64>(0, printed.size() - 64));
        const QByteArray tail = printed.readAll();
        if (r.status != 0 || !tail.contains(QByteArray("(") + QByteArray::number(rows) + " rows)")) {
            std::fprintf(stderr, "%lld rows: exit %d, output ends %s\n", (long long)rows, r.status, tail.constData());
            return 1;
        }
        std::printf("%10lld %9.3f %12.1f\n", (long long)rows, r.seconds, r.peakKb / 1024.0);
        std::fflush(stdout);
    }

    // One line of lineMb MB ("select 1+1+...+1 from dual;"), refused when the longest statement is read.
    const QString line = dir.filePath(QStringLiteral("line.sql"));
    {
        QFile f(line);
        f.open(QIODevice::WriteOnly);
        f.write("select 1");
        const QByteArray chunk = QByteArray("+1").repeated(512 * 1024);
        for (qint64 written = 0; written < qint64(lineMb * 1024 * 1024); written += chunk.size())
            f.write(chunk);
        f.write(" from dual;\n");
    }
    const Run refused = erpdb(db, line, out, {});
    std::printf("a line of %g MB: exit %d in %.3f s, peak %.1f MB\n", lineMb, refused.status, refused.seconds,
                refused.peakKb / 1024.0);
    return refused.status == 1 ? 0 : 1;
}
