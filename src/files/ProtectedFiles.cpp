/*
 * Keeps a process-wide count of open database paths, keyed by absolute path and guarded by one
 * mutex, and tells whether a file is one of them or one of their SQLite side files. Each
 * protectDatabase raises a path's count and each releaseDatabase lowers it, dropping the entry at
 * zero, so a path stays registered until its last connection is released. isProtected matches
 * existing files by device and inode, and missing ones by name within the same folder.
 */
#include "files/ProtectedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sys/stat.h>

namespace files {

namespace {

QMutex mutex;

QHash<QString, int> &databases()
{
    static QHash<QString, int> open;
    return open;
}

struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;
};

// A failed stat gives exists false, and same() never matches such an id, so a missing file can
// only match by name.
FileId idOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, true};
}

bool same(const FileId &a, const FileId &b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

} // namespace

void protectDatabase(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&mutex);
    ++databases()[absolute];
}

void releaseDatabase(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&mutex);
    auto it = databases().find(absolute);
    if (it != databases().end() && --it.value() <= 0)
        databases().erase(it);
}

bool isProtected(const QString &fileName)
{
    const QFileInfo target(fileName);
    const FileId file = idOf(target.absoluteFilePath());
    const FileId folder = idOf(target.absolutePath());
    QMutexLocker lock(&mutex);
    for (auto it = databases().cbegin(); it != databases().cend(); ++it) {
        const QFileInfo database(it.key());
        const FileId databaseFolder = idOf(database.absolutePath());
        // A side file that is not there now may be made at any moment: its name is enough.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString name = database.fileName() + QLatin1String(suffix);
            if (same(file, idOf(database.absolutePath() + QLatin1Char('/') + name)))
                return true;
            if (same(folder, databaseFolder) && target.fileName() == name)
                return true;
        }
    }
    return false;
}

} // namespace files
