#pragma once

// Shared by the tests of the program's file writers: the places a report or an export may be asked
// to go that must not be destroyed (the open database, its -wal, a FIFO, a device node, a folder, a
// read-only folder, a link planted at the old partial name), what a folder holds, and a small full
// disk.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace targettest {

inline const QByteArray oldReport = "the previous report, kept until a new one is whole";

inline QByteArray contents(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

/// What a folder holds, hidden names included: "name kind", sorted; kind is file, dir, fifo, chr,
/// link or other. A file whose content begins a PDF is "pdf", a zip (a workbook) "xlsx".
inline QStringList listing(const QString &folder)
{
    QStringList out;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st;
        QString kind = QStringLiteral("other");
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
            if (S_ISREG(st.st_mode))
                kind = contents(path).startsWith("%PDF")        ? QStringLiteral("pdf")
                       : contents(path).startsWith("PK\x03\x04") ? QStringLiteral("xlsx")
                                                                   : QStringLiteral("file");
            else if (S_ISDIR(st.st_mode))
                kind = QStringLiteral("dir");
            else if (S_ISFIFO(st.st_mode))
                kind = QStringLiteral("fifo");
            else if (S_ISCHR(st.st_mode))
                kind = QStringLiteral("chr");
            else if (S_ISLNK(st.st_mode))
                kind = QStringLiteral("link");
        }
        out << name + QLatin1Char(' ') + kind;
    }
    return out;
}

/// Where an output may be asked to go. The database rows name the test's open database.
enum class Target { Database, DatabaseWal, Fifo, Device, LinkAtPartialName, ReadOnlyFolder, Directory, RegularFile };

struct TargetRow
{
    const char *name;
    Target target;
    bool refused;
};

/// The table's rows: what is at the path, and whether a writer must refuse it.
inline QList<TargetRow> targetRows()
{
    return {{"the open database", Target::Database, true},
            {"the database's -wal", Target::DatabaseWal, true},
            {"a FIFO", Target::Fifo, true},
            {"a device node", Target::Device, true},
            {"a link planted at the partial name", Target::LinkAtPartialName, false},
            {"a read-only folder", Target::ReadOnlyFolder, true},
            {"a directory", Target::Directory, true},
            {"an old report (replaced)", Target::RegularFile, false}};
}

inline void addTargetRows()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("refused");
    for (const TargetRow &row : targetRows())
        QTest::newRow(row.name) << row.target << row.refused;
}

/// A scratch folder holding one kind of target, and what must be true of it afterwards.
class TargetScene
{
public:
    /// Builds the scene; `skip` says why it cannot be built here (then nothing else is valid).
    TargetScene(Target target, const QString &databasePath, const QString &fileName = QStringLiteral("report.pdf"))
        : m_target(target)
    {
        m_folder = m_dir.path();
        m_path = m_dir.filePath(fileName);
        switch (target) {
        case Target::Database:
            m_path = databasePath;
            m_folder = QFileInfo(databasePath).absolutePath();
            break;
        case Target::DatabaseWal:
            m_path = databasePath + QStringLiteral("-wal");
            m_folder = QFileInfo(databasePath).absolutePath();
            break;
        case Target::Fifo:
            if (::mkfifo(QFile::encodeName(m_path).constData(), 0644) != 0)
                skip = QStringLiteral("mkfifo failed");
            break;
        case Target::Device:
            // The null device's numbers: a write that reached it would go nowhere, and a rename over
            // it would leave a regular file.
            if (::mknod(QFile::encodeName(m_path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                skip = QStringLiteral("making a device node needs root (CAP_MKNOD)");
            break;
        case Target::LinkAtPartialName:
            writeFile(m_dir.filePath(QStringLiteral("victim")), "not to be overwritten");
            QFile::link(m_dir.filePath(QStringLiteral("victim")), m_path + QStringLiteral(".part"));
            break;
        case Target::ReadOnlyFolder:
            makeReadOnlyFolder(fileName);
            break;
        case Target::Directory:
            QDir().mkpath(m_path);
            writeFile(m_path + QStringLiteral("/inside"), "kept");
            break;
        case Target::RegularFile:
            writeFile(m_path, oldReport);
            break;
        }
        m_before = listing(m_folder);
        m_databaseBefore = databasePath.isEmpty() ? QByteArray() : contents(databasePath).left(16);
    }

    ~TargetScene()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        if (m_chmodded)
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return m_path; }
    QString skip;

    /// Checks what is left on disk: nothing destroyed, no partial file, and the new report where
    /// the writer was allowed to write.
    void verify(bool written, const QString &databasePath, const QString &writtenKind = QStringLiteral("pdf")) const
    {
        QStringList expected = m_before;
        if (written) {
            const QString name = QFileInfo(m_path).fileName();
            expected.removeAll(name + QStringLiteral(" file"));
            expected << name + QLatin1Char(' ') + writtenKind;
            expected.sort();
        }
        QStringList after = listing(m_folder);
        if (m_target == Target::Database || m_target == Target::DatabaseWal) {
            // SQLite's own side files come and go with the connections; none may hold a report.
            for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                const QString name = QFileInfo(databasePath).fileName() + suffix;
                QVERIFY2(!after.contains(name + QStringLiteral(" pdf")), qPrintable(after.join(u',')));
                after.removeAll(name + QStringLiteral(" file"));
                expected.removeAll(name + QStringLiteral(" file"));
            }
            QCOMPARE(contents(databasePath).left(16), m_databaseBefore);
            QVERIFY(m_databaseBefore.startsWith("SQLite format 3"));
        }
        QCOMPARE(after, expected);
        switch (m_target) {
        case Target::LinkAtPartialName:
            QCOMPARE(contents(QFileInfo(m_path).absolutePath() + QStringLiteral("/victim")),
                     QByteArray("not to be overwritten"));
            break;
        case Target::ReadOnlyFolder:
        case Target::RegularFile:
            if (!written)
                QCOMPARE(contents(m_path), oldReport);
            break;
        case Target::Directory:
            QCOMPARE(contents(m_path + QStringLiteral("/inside")), QByteArray("kept"));
            break;
        default:
            break;
        }
    }

private:
    void makeReadOnlyFolder(const QString &fileName)
    {
        m_folder = m_dir.filePath(QStringLiteral("ro"));
        m_path = m_folder + QLatin1Char('/') + fileName;
        QDir().mkpath(m_folder);
        if (::geteuid() != 0) {
            writeFile(m_path, oldReport);
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
            m_chmodded = true;
            return;
        }
        // Root writes through any permission bits: only a read-only mount is read-only to it.
        const QByteArray where = QFile::encodeName(m_folder);
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0) {
            skip = QStringLiteral("running as root without the right to mount a read-only folder");
            return;
        }
        m_mounted = true;
        writeFile(m_path, oldReport);
        if (::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            skip = QStringLiteral("cannot remount the scratch folder read-only");
    }

    Target m_target;
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_path;
    QStringList m_before;
    QByteArray m_databaseBefore;
    bool m_mounted = false;
    bool m_chmodded = false;
};

/// A folder on a tiny disk (a 16 KB tmpfs) holding an old report, for disk-full tests. Where no
/// tmpfs can be mounted, `useSizeLimit` is set: the writer must then run under a file-size limit
/// (limitFileSize) in a folder of the ordinary disk.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &fileName)
    {
        m_folder = m_dir.filePath(QStringLiteral("small"));
        QDir().mkpath(m_folder);
        if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=16k") == 0)
            m_mounted = true;
        else
            useSizeLimit = true;
        m_path = m_folder + QLatin1Char('/') + fileName;
        writeFile(m_path, oldReport);
        m_before = listing(m_folder);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    /// Limits the files this process writes to `bytes` (a write past it fails with EFBIG instead of
    /// killing the process); for a child process, or around an in-process write (then restore it).
    static void limitFileSize(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    static void liftFileSizeLimit()
    {
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    /// Fills the disk but `leftBytes`, so that a file larger than that cannot be written.
    void fill(qint64 leftBytes)
    {
        if (!m_mounted)
            return;
        const QString filler = m_folder + QStringLiteral("/filler");
        QFile f(filler);
        if (!f.open(QIODevice::WriteOnly))
            return;
        const QByteArray page(4096, 'x');
        while (freeBytes() > leftBytes && f.write(page) == page.size() && f.flush()) {
        }
        f.close();
        m_before = listing(m_folder);
    }

    QString path() const { return m_path; }
    bool useSizeLimit = false;

    /// The old report is whole and alone: no partial file beside it.
    void verify() const
    {
        QCOMPARE(listing(m_folder), m_before);
        QCOMPARE(contents(m_path), oldReport);
    }

private:
    qint64 freeBytes() const
    {
        struct statvfs fs;
        if (::statvfs(QFile::encodeName(m_folder).constData(), &fs) != 0)
            return 0;
        return qint64(fs.f_bavail) * qint64(fs.f_frsize);
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_path;
    QStringList m_before;
    bool m_mounted = false;
};

} // namespace targettest

Q_DECLARE_METATYPE(targettest::Target)
