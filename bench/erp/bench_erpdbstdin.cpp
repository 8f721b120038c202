// How erpdb reads statements from standard input: scripts of 1, 4 and 16 MB of long multi-line
// statements, and a 10 MB statement that is refused for its length. Prints wall time per size and
// per MB (flat when reading is linear); not a test.
//   bench_erpdbstdin [MB ...]   the sizes to read (default 1 4 16)
//   bench_erpdbstdin --smoke    a 256 kB script and the refusal, for the test suite
// EST11_ERPDB names another erpdb to measure (one of an older build, say).
#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Run
{
    int status = -1;
    double seconds = 0;
    QByteArray out, err;
};

Run erpdb(const QString &db, const QByteArray &script)
{
    QProcess p;
    QElapsedTimer wall;
    wall.start();
    const QString tool = qEnvironmentVariable("EST11_ERPDB", QCoreApplication::applicationDirPath() +
                                                                 QStringLiteral("/erpdb"));
    p.start(tool, {QStringLiteral("sql"), db});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    Run r;
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Statements of about 768 kB, one line per value of a long IN list: what made reading quadratic
// was the statement growing line by line.
QByteArray script(qsizetype bytes, int &statements)
{
    QByteArray s;
    s.reserve(bytes + 4096);
    statements = 0;
    while (s.size() < bytes) {
        s += "select count(*) n from dual\nwhere dummy in ('X'";
        const qsizetype end = std::min(bytes, s.size() + 768 * 1024);
        for (int i = 0; s.size() < end; ++i)
            s += ",\n'v" + QByteArray::number(i) + "'";
        s += ");\n";
        ++statements;
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    QList<double> sizes;
    for (const QString &a : args) {
        if (a != QLatin1String("--smoke"))
            sizes << a.toDouble();
    }
    if (sizes.isEmpty())
        sizes = smoke ? QList<double>{0.25} : QList<double>{1, 4, 16};

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("erp.db"));
    erp::registerRoutines();
    oralite::registerDriver();
    erp::DemoSize size;
    size.receipts = 1;
    erp::createDatabase(db, size);

    std::printf("%8s %11s %9s %9s\n", "MB", "statements", "wall s", "s per MB");
    for (double mb : sizes) {
        int statements = 0;
        const QByteArray text = script(qsizetype(mb * 1024 * 1024), statements);
        const Run r = erpdb(db, text);
        const int answered = int(r.out.count("(1 row)"));
        if (r.status != 0 || answered != statements) {
            std::fprintf(stderr, "%g MB: exit %d, %d of %d statements answered: %s\n", mb, r.status, answered,
                         statements, r.err.left(300).constData());
            return 1;
        }
        std::printf("%8.2f %11d %9.3f %9.3f\n", mb, statements, r.seconds, r.seconds / mb);
        std::fflush(stdout);
    }

    // One statement of 10 MB in lines: refused for its length, as fast as one given as an argument.
    QByteArray longOne = "select count(*) from dual where dummy in ('X'";
    while (longOne.size() < 10 * 1024 * 1024)
        longOne += ",\n'v'";
    longOne += ");\n";
    const Run refused = erpdb(db, longOne);
    std::printf("a 10 MB statement: exit %d in %.3f s: %s", refused.status, refused.seconds,
                refused.err.constData());
    if (refused.status != 1 || !refused.err.contains("ORA-03001"))
        return 1;
    return 0;
}
