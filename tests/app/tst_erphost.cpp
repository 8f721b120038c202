// End to end: the demo host run headless against a generated database, loading libest11.so with
// dlopen. EST11_AUTOCLOSE_MS makes the host report and close every window it finds open.

#include "OutputTargets.h"

#include "erp/Admin.h"
#include "erp/ErpDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {
// What a cycle may leave resident, all 20 together: allocator caches, fonts, Qt's own lazy state. The
// sanitizer's allocator keeps freed memory in quarantine for a while.
#if defined(__SANITIZE_ADDRESS__)
constexpr long MemoryBoundKb = 64 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long MemoryBoundKb = 64 * 1024;
#else
constexpr long MemoryBoundKb = 3 * 1024;
#endif
#else
constexpr long MemoryBoundKb = 3 * 1024;
#endif
} // namespace

class tst_ErpHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAndClosesTheReportWindow_data();
    void opensAndClosesTheReportWindow();
    void clockSkewShowsTheWarningInstead();
    void loadedAndUnloadedTwentyTimes();
    void firstRunCreatesTheDemoDatabase();
    void theDatabaseIsPrivate();
    void badPasswordEndsWithTheServerError();
    void badRolePasswordEndsWithTheServerError();
    void badArguments();
    void badAdjustment_data();
    void badAdjustment();
    void batchOutputTargets_data();
    void batchOutputTargets();
    void batchOnAFullDisk();

private:
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &arguments, const QProcessEnvironment &extra = {},
            const std::function<void()> &inChild = {});
    QStringList batch(const QString &pdf) const;

    QTemporaryDir m_dir;
    QString m_db;
    erp::DemoInfo m_info;
};

void tst_ErpHost::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("erp.db"));
    erp::DemoSize size;
    size.receipts = 5;
    m_info = erp::createDatabase(m_db, size);
}

tst_ErpHost::Run tst_ErpHost::run(const QStringList &arguments, const QProcessEnvironment &extra,
                                  const std::function<void()> &inChild)
{
    QProcess process;
    if (inChild)
        process.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("EST11_AUTOCLOSE_MS"), QStringLiteral("200"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(EST11_BINARY_DIR "/bin/erp-host"), arguments);
    Run result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_ErpHost::opensAndClosesTheReportWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("modal") << QStringList();
    QTest::newRow("modeless, Spanish, company 2")
        << QStringList{QStringLiteral("--modeless"), QStringLiteral("--language"), QStringLiteral("2"),
                       QStringLiteral("--company"), QStringLiteral("2")};
}

void tst_ErpHost::opensAndClosesTheReportWindow()
{
    QFETCH(QStringList, arguments);
    const Run result = run(QStringList{QStringLiteral("--db"), m_db} + arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(result.out.count(QStringLiteral("erp-host: window opened: ")), 1);
    QVERIFY(result.out.contains(
        QStringLiteral("erp-host: window opened: EST11 - Divergências da Recepção Física")));
}

void tst_ErpHost::clockSkewShowsTheWarningInstead()
{
    erp::setClockOffsetSeconds(m_db, 4 * 3600);
    const Run result = run({QStringLiteral("--db"), m_db});
    erp::setClockOffsetSeconds(m_db, 0);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY(result.out.contains(QStringLiteral("erp-host: window opened: Warning")));
    QVERIFY(!result.out.contains(QStringLiteral("EST11")));
}

// Each cycle runs the whole load sequence (a library left mapped would refuse the second DBSync) and
// the whole finalisation; nothing that is left behind grows with the number of cycles.
void tst_ErpHost::loadedAndUnloadedTwentyTimes()
{
    const int cycles = 20;
    const Run result = run({QStringLiteral("--db"), m_db, QStringLiteral("--cycles"), QString::number(cycles)},
                           [] {
                               QProcessEnvironment fast;
                               fast.insert(QStringLiteral("EST11_AUTOCLOSE_MS"), QStringLiteral("50"));
                               // AddressSanitizer holds freed memory back (its quarantine), which would
                               // read as growth; without it the sanitizer build measures what is kept.
                               const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
                               fast.insert(QStringLiteral("ASAN_OPTIONS"),
                                           asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=0");
                               return fast;
                           }());
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(result.out.count(QStringLiteral("erp-host: window opened: EST11 - Divergências da Recepção Física")),
             cycles);

    static const QRegularExpression figures(
        QStringLiteral("erp-host: cycle (\\d+) of \\d+: (\\d+) kB resident, (\\d+) open files"));
    QList<QRegularExpressionMatch> lines;
    for (auto it = figures.globalMatch(result.out); it.hasNext();)
        lines.append(it.next());
    QCOMPARE(lines.size(), cycles);
    const long firstKb = lines.first().captured(2).toLong();
    const long lastKb = lines.last().captured(2).toLong();
    qInfo("after cycle 1: %ld kB, %s open files; after cycle %d: %ld kB, %s open files", firstKb,
          qPrintable(lines.first().captured(3)), cycles, lastKb, qPrintable(lines.last().captured(3)));
    QCOMPARE(lines.last().captured(3), lines.first().captured(3));
    QVERIFY2(lastKb - firstKb < MemoryBoundKb, qPrintable(result.out));
}

void tst_ErpHost::firstRunCreatesTheDemoDatabase()
{
    const Run result = run({});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    const QString created = m_dir.filePath(QStringLiteral("data/est11/erp.db"));
    QVERIFY(result.out.contains(QStringLiteral("creating the demo database ") + created));
    QVERIFY(QFileInfo::exists(created));
    QVERIFY(result.out.contains(QStringLiteral("window opened: EST11 - Divergências da Recepção Física")));

    const Run second = run({});
    QVERIFY(!second.out.contains(QStringLiteral("creating")));
}

// The database and the files SQLite keeps beside it are the owner's alone, in a folder of the owner's
// alone, whatever the umask; a folder the user already had keeps its mode.
void tst_ErpHost::theDatabaseIsPrivate()
{
    QTemporaryDir scratch;
    const QString data = scratch.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    const Run result = run({}, environment, [] { ::umask(022); });
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));

    auto mode = [](const QString &path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QString folder = data + QStringLiteral("/est11");
    const QString database = folder + QStringLiteral("/erp.db");
    QCOMPARE(mode(data), 0755);
    QCOMPARE(mode(folder), 0700);
    QCOMPARE(mode(database), 0600);

    // While a connection is open, its -wal and -shm are there, as private as the database.
    const mode_t previous = ::umask(022);
    {
        erp::AdminConnection admin(database, false);
        QCOMPARE(sqlite3_exec(admin.db(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QCOMPARE(mode(database + QStringLiteral("-wal")), 0600);
        QCOMPARE(mode(database + QStringLiteral("-shm")), 0600);
    }
    // A database made by the tools alike.
    const QString made = scratch.filePath(QStringLiteral("made.db"));
    erp::DemoSize empty;
    empty.receipts = 0;
    erp::createDatabase(made, empty);
    ::umask(previous);
    QCOMPARE(mode(made), 0600);
}

void tst_ErpHost::badPasswordEndsWithTheServerError()
{
    const QString password = QStringLiteral("not-the-password-42");
    const Run result = run({QStringLiteral("--db"), m_db, QStringLiteral("--password"), password});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("ORA-01017")), qPrintable(result.err));
    QVERIFY(!result.err.contains(password) && !result.out.contains(password));
    QVERIFY(!result.out.contains(QStringLiteral("window opened")));
}

// The host enables the role on its own connection with the role password setting, as the ERP does.
void tst_ErpHost::badRolePasswordEndsWithTheServerError()
{
    const QString password = QStringLiteral("NOTTHEROLE42");
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("EST11_ROLE_PASSWORD"), password);
    const Run result = run({QStringLiteral("--db"), m_db}, environment);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("ORA-01979: missing or invalid password for role 'VELDA_USER'")),
             qPrintable(result.err));
    QVERIFY(!result.err.contains(password) && !result.out.contains(password));
    QVERIFY(!result.out.contains(QStringLiteral("window opened")));
}

void tst_ErpHost::badArguments()
{
    Run result = run({QStringLiteral("--language"), QStringLiteral("4")});
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains(QStringLiteral("--language must be 1, 2 or 3.")));

    result = run({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains(QStringLiteral("--modeless")));
}

void tst_ErpHost::badAdjustment_data()
{
    QTest::addColumn<QString>("adjust");
    QTest::newRow("not a number") << "nan";
    QTest::newRow("infinite") << "inf";
    QTest::newRow("minus infinite") << "-inf";
    QTest::newRow("beyond a double") << "1e309";
    QTest::newRow("the largest double") << "1e308";
    QTest::newRow("ten whole digits") << "1000000000";
    QTest::newRow("ten whole digits, negative") << "-1000000000";
    QTest::newRow("text") << "abc";
}

// The batch mode takes the adjustment the window's field would hold, nothing larger.
void tst_ErpHost::badAdjustment()
{
    QFETCH(QString, adjust);
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("report.pdf"));
    const Run result = run(batch(pdf) + QStringList{QStringLiteral("--adjust"), adjust});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(
                 QStringLiteral("--adjust must be a number of kilograms from -999999999.99 to 999999999.99.")),
             qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(pdf));
}

QStringList tst_ErpHost::batch(const QString &pdf) const
{
    return {QStringLiteral("--db"),      m_db,
            QStringLiteral("--pdf"),     pdf,
            QStringLiteral("--kind"),    QStringLiteral("listing"),
            QStringLiteral("--company"), QStringLiteral("1"),
            QStringLiteral("--receipt"), QString::number(m_info.firstReceipt)};
}

void tst_ErpHost::batchOutputTargets_data()
{
    targettest::addTargetRows();
}

// Whatever is at the path, the batch mode writes a report there only in place of an old report, and
// never leaves a partial file.
void tst_ErpHost::batchOutputTargets()
{
    QFETCH(targettest::Target, target);
    QFETCH(bool, refused);
    const targettest::TargetScene scene(target, m_db);
    if (!scene.skip.isEmpty())
        QSKIP(qPrintable(scene.skip));

    const Run result = run(batch(scene.path()));

    QVERIFY2(result.exitCode == (refused ? 1 : 0), qPrintable(result.err));
    if (refused)
        QVERIFY2(result.err.contains(QStringLiteral("Não foi possível gravar o arquivo ")), qPrintable(result.err));
    else
        QVERIFY2(result.out.contains(QStringLiteral("erp-host: wrote ")), qPrintable(result.out));
    scene.verify(!refused, m_db);
}

// A disk that fills up half-way: exit 1 with the reason, the old report whole, nothing else left.
void tst_ErpHost::batchOnAFullDisk()
{
    targettest::SmallDisk disk(QStringLiteral("report.pdf"));
    std::function<void()> inChild;
    if (disk.useSizeLimit) {
        // No tmpfs here: a file-size limit one byte short of the whole report, which the database's
        // own files (its 32 KB -shm, a few WAL frames) stay under.
        QTemporaryDir scratch;
        const QString whole = scratch.filePath(QStringLiteral("whole.pdf"));
        QCOMPARE(run(batch(whole)).exitCode, 0);
        const rlim_t bytes = rlim_t(QFileInfo(whole).size() - 1);
        QVERIFY2(bytes > 32 * 1024, "the listing is too small to tell the report from the database's files");
        inChild = [bytes] { targettest::SmallDisk::limitFileSize(bytes); };
    }
    const Run result = run(batch(disk.path()), {}, inChild);

    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("Não foi possível gravar o arquivo ") + disk.path()),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(disk.useSizeLimit ? QStringLiteral("o arquivo passa do tamanho permitido")
                                                   : QStringLiteral("não há espaço no disco")),
             qPrintable(result.err));
    disk.verify();
}

QTEST_GUILESS_MAIN(tst_ErpHost)
#include "tst_erphost.moc"
