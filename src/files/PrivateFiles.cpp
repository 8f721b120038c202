/*
 * Creates folders and files that only their owner may access, using POSIX calls so that the mode
 * is set when each one is made. makePrivateFolder walks the absolute path from the root down, and
 * createPrivateFile makes an empty file exclusively, refusing a link at the name.
 */
#include "files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool makePrivateFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Made from the top down, so each new folder is made inside one that is already there.
    qsizetype from = 1;
    while (from <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), from);
        if (end < 0)
            end = path.size();
        const QByteArray part = QFile::encodeName(path.left(end));
        // An existing entry is accepted here even if it is not a folder. The stat below rejects
        // that for the last part.
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        from = end + 1;
    }
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool createPrivateFile(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    // A failed close reports false, but the file has already been made.
    return ::close(fd) == 0;
}

} // namespace files
