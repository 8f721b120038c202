// The file writer on its own, with both kinds of temporary file: what a commit, an abandoned write,
// a full disk, a temporary name swapped for a link and a killed writer leave on disk.

#include "OutputTargets.h"

#include "files/AtomicFile.h"
#include "files/ProtectedFiles.h"

#include <QIODevice>

#include <sys/wait.h>

using files::AtomicFile;
using targettest::contents;
using targettest::listing;

// Drives files::AtomicFile through a commit, an abandoned write, a full disk, a swapped temporary
// name and a SIGKILL, and checks the protected-database rules. Most tests take their rows from
// temporaries(), so each runs once with an Unnamed and once with a Named temporary. The metatype
// declaration lets that enum sit in a QTest data column. Each test works in a fresh QTemporaryDir
// and judges the result by what listing() shows afterwards. A failed write is expected to surface
// as files::WriteError.
Q_DECLARE_METATYPE(AtomicFile::Temporary)

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // Feeds the same two rows to each of the three tests below it; the link and kill tests set up
    // their own rows.
    void commitReplacesTheFileKeepingItsMode_data() { temporaries(); }
    void commitReplacesTheFileKeepingItsMode();
    void abandonedWriteLeavesNothing_data() { temporaries(); }
    void abandonedWriteLeavesNothing();
    void fullDiskKeepsTheOldFile_data() { temporaries(); }
    void fullDiskKeepsTheOldFile();
    void writerByNameIsCheckedAtCommit();
    void killedWriter_data();
    void killedWriter();
    void protectedDatabaseIsRefusedByAnyName();

private:
    static void temporaries()
    {
        QTest::addColumn<AtomicFile::Temporary>("temporary");
        QTest::newRow("unnamed") << AtomicFile::Temporary::Unnamed;
        QTest::newRow("named") << AtomicFile::Temporary::Named;
    }
};

void tst_AtomicFile::commitReplacesTheFileKeepingItsMode()
{
    QFETCH(AtomicFile::Temporary, temporary);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(targettest::writeFile(target, "old"));
    // The mode is set to something other than the usual default, so the later mode check passes
    // only if the commit carries the old file's permissions over.
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    {
        AtomicFile file(target, temporary);
        QCOMPARE(file.device().write("new content"), qint64(11));
        QCOMPARE(contents(target), QByteArray("old")); // untouched until the commit
        file.commit();
    }
    // This runs after the scope has closed, so the AtomicFile has been destroyed and any temporary
    // it held is gone.
    QCOMPARE(contents(target), QByteArray("new content"));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0640);
    // Only the report remains: neither kind of temporary may linger beside it after a commit.
    QCOMPARE(listing(dir.path()), QStringList{QStringLiteral("report.pdf file")});
}

void tst_AtomicFile::abandonedWriteLeavesNothing()
{
    QFETCH(AtomicFile::Temporary, temporary);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    {
        AtomicFile file(target, temporary);
        // 200 KB is written and never committed, so leaving the scope must discard it; as no
        // report existed before, the folder must end empty.
        file.device().write(QByteArray(200 * 1024, 'x'));
    }
    QCOMPARE(listing(dir.path()), QStringList());
}

void tst_AtomicFile::fullDiskKeepsTheOldFile()
{
    QFETCH(AtomicFile::Temporary, temporary);
    targettest::SmallDisk disk(QStringLiteral("report.pdf"));
    // Without a mountable tmpfs, an 8 KB file-size limit plays the part of the full disk; the 64
    // KB write exceeds either.
    if (disk.useSizeLimit)
        targettest::SmallDisk::limitFileSize(8 * 1024);
    QString error;
    try {
        AtomicFile file(disk.path(), temporary);
        file.device().write(QByteArray(64 * 1024, 'x'));
        file.commit();
    } catch (const files::WriteError &e) {
        error = QString::fromUtf8(e.what());
    }
    // The limit is lifted before any check, since a failing QVERIFY returns at once and would
    // leave the whole test process limited.
    if (disk.useSizeLimit)
        targettest::SmallDisk::liftFileSizeLimit();
    // The message must name the target path after its fixed prefix; whatever follows the colon is
    // not checked.
    QVERIFY2(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + disk.path() +
                              QStringLiteral(": ")),
             qPrintable(error));
    disk.verify();
}

// A writer that opens the temporary file by its name (the spreadsheet writer) must have written to
// the file this object made: a name swapped for a link to another file is caught at the commit.
void tst_AtomicFile::writerByNameIsCheckedAtCommit()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    QVERIFY(targettest::writeFile(victim, "someone else's"));
    QString error;
    try {
        AtomicFile file(target, AtomicFile::Temporary::Named);
        // The temporary is swapped for a symlink to another file between creation and commit. A
        // writer then opens that name in append mode, as a by-name writer would, and extends the
        // victim instead.
        const QString name = file.temporaryPath();
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::link(victim, name));
        QFile byName(name);
        QVERIFY(byName.open(QIODevice::WriteOnly | QIODevice::Append));
        byName.write(" and more");
        byName.close();
        file.commit();
    } catch (const files::WriteError &e) {
        error = QString::fromUtf8(e.what());
    }
    // The commit must notice the swap and throw, and the target must never appear.
    QVERIFY2(error.endsWith(QStringLiteral("o arquivo temporário foi trocado")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(target));
    // The planted link is not this object's to remove; nothing of its own is left.
    const QStringList left = listing(dir.path()).filter(QStringLiteral("report"));
    // Only the planted link matches: whatever the object made of its own is gone, and the link is
    // left alone.
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().endsWith(QStringLiteral(" link")), qPrintable(left.first()));
}

void tst_AtomicFile::killedWriter_data()
{
    QTest::addColumn<AtomicFile::Temporary>("temporary");
    QTest::addColumn<int>("leftBehind");
    QTest::newRow("unnamed: nothing left") << AtomicFile::Temporary::Unnamed << 0;
    QTest::newRow("named: its hidden file left") << AtomicFile::Temporary::Named << 1;
}

// kill -9 half-way through: the old file stays whole; an unnamed temporary file vanishes with the
// process.
void tst_AtomicFile::killedWriter()
{
    QFETCH(AtomicFile::Temporary, temporary);
    QFETCH(int, leftBehind);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(targettest::writeFile(target, targettest::oldReport));
    // The child builds the file and dies by SIGKILL, so no destructor or cleanup runs; _exit only
    // guards against raise returning.
    const pid_t child = ::fork();
    if (child == 0) {
        AtomicFile file(target, temporary);
        file.device().write(QByteArray(200 * 1024, 'x'));
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    QCOMPARE(contents(target), targettest::oldReport);
    // Expects the report plus, for a Named temporary, the one file the killed child could not
    // remove.
    QCOMPARE(listing(dir.path()).size(), 1 + leftBehind);
}

void tst_AtomicFile::protectedDatabaseIsRefusedByAnyName()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("erp.db"));
    QVERIFY(targettest::writeFile(database, "SQLite format 3"));
    // A symlink, a hard link and a symlink to the folder itself give three other names for the
    // same database file.
    QVERIFY(QFile::link(database, dir.filePath(QStringLiteral("alias.pdf"))));
    QVERIFY(::link(QFile::encodeName(database).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("hard.pdf"))).constData()) == 0);
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("same folder"))));
    files::protectDatabase(database);
    // Side files that are not there now are known by their folder and name.
    for (const QString &name :
         {QStringLiteral("erp.db"), QStringLiteral("erp.db-wal"), QStringLiteral("erp.db-journal"),
          QStringLiteral("alias.pdf"), QStringLiteral("hard.pdf"), QStringLiteral("same folder/erp.db-shm")})
        QVERIFY2(files::isProtected(dir.filePath(name)), qPrintable(name));
    // This name shares the database name as a prefix but is none of its side files, so it must not
    // count as protected.
    QVERIFY(!files::isProtected(dir.filePath(QStringLiteral("erp.db.pdf"))));
    files::releaseDatabase(database);
    QVERIFY(!files::isProtected(database));
}

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
