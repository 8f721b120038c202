#include "files/AtomicFile.h"

#include "files/ProtectedFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("files::AtomicFile", source);
}

QString reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return text(QT_TRANSLATE_NOOP("files::AtomicFile", "não há espaço no disco"));
    case EFBIG:
        return text(QT_TRANSLATE_NOOP("files::AtomicFile", "o arquivo passa do tamanho permitido"));
    case EACCES:
    case EPERM:
        return text(QT_TRANSLATE_NOOP("files::AtomicFile", "sem permissão para gravar na pasta"));
    case EROFS:
        return text(QT_TRANSLATE_NOOP("files::AtomicFile", "a pasta é somente leitura"));
    case ENOENT:
    case ENOTDIR:
        return text(QT_TRANSLATE_NOOP("files::AtomicFile", "a pasta não existe"));
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

[[noreturn]] void fail(const QString &fileName, const QString &reason)
{
    throw WriteError(text(QT_TRANSLATE_NOOP("files::AtomicFile", "Não foi possível gravar o arquivo %1: %2"))
                         .arg(fileName, reason)
                         .toStdString());
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

/// The absolute target with a link at its name followed; a dangling link is refused.
QString resolved(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString path = info.absoluteFilePath();
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        fail(path, text(QT_TRANSLATE_NOOP("files::AtomicFile", "não é um arquivo comum")));
    return canonical;
}

/// The checks of a resolved target; `st` gets what is there now (st_mode 0 when nothing).
void checkResolved(const QString &path, struct stat &st)
{
    if (::stat(encoded(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail(path, text(QT_TRANSLATE_NOOP("files::AtomicFile", "é uma pasta")));
        if (!S_ISREG(st.st_mode))
            fail(path, text(QT_TRANSLATE_NOOP("files::AtomicFile", "não é um arquivo comum")));
    } else if (errno != ENOENT) {
        fail(path, reasonOf(errno));
    } else {
        st = {};
    }
    if (isProtected(path))
        fail(path, text(QT_TRANSLATE_NOOP("files::AtomicFile", "é o banco de dados aberto ou um arquivo dele")));
    if (::access(encoded(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK) != 0)
        fail(path, reasonOf(errno));
}

/// Writes to a file descriptor through a buffer, keeping the first error instead of going on.
class DescriptorDevice final : public QIODevice
{
public:
    explicit DescriptorDevice(int fd) : m_fd(fd) { open(QIODevice::WriteOnly); }

    bool isSequential() const override { return true; }

    /// Writes out what the buffer holds; false with error() set when the system refused it.
    bool drain()
    {
        const char *data = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0 && m_error == 0) {
            const ssize_t n = ::write(m_fd, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : ENOSPC;
                break;
            }
            data += n;
            left -= n;
        }
        m_buffer.clear();
        return m_error == 0;
    }

    int error() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        m_buffer.append(data, qsizetype(size));
        if (m_buffer.size() >= BufferBytes && !drain())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype BufferBytes = 64 * 1024;
    int m_fd;
    int m_error = 0;
    QByteArray m_buffer;
};

QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36);
}

} // namespace

QString writeErrorText(const QString &fileName, int systemError)
{
    try {
        fail(fileName, reasonOf(systemError));
    } catch (const WriteError &e) {
        return QString::fromUtf8(e.what());
    }
}

void checkTarget(const QString &fileName)
{
    struct stat st;
    checkResolved(resolved(fileName), st);
}

struct AtomicFile::Private
{
    QString target;      // absolute, links followed
    QByteArray baseName; // the target's name in its folder
    int folder = -1;     // the target's folder, so a renamed path cannot redirect the files
    int fd = -1;
    bool unnamed = false;      // an O_TMPFILE file: no name until commit
    QByteArray temporaryName;  // its name in the folder, once it has one
    dev_t device = 0;
    ino_t inode = 0;
    std::unique_ptr<DescriptorDevice> writer;
    bool committed = false;

    ~Private()
    {
        if (fd >= 0)
            ::close(fd);
        if (!committed && !temporaryName.isEmpty() && isOurs())
            ::unlinkat(folder, temporaryName.constData(), 0);
        if (folder >= 0)
            ::close(folder);
    }

    /// The temporary name still names the file this object made.
    bool isOurs() const
    {
        struct stat st;
        return ::fstatat(folder, temporaryName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(st.st_mode) && st.st_dev == device && st.st_ino == inode;
    }

    /// Creates a new hidden unique name for the file, exclusively, never through a link.
    void createNamed(mode_t mode)
    {
        const QString stem = QStringLiteral(".%1.").arg(QFile::decodeName(baseName).left(40));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = encoded(stem + randomSuffix() + QLatin1String(".tmp"));
            fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) {
                temporaryName = name;
                return;
            }
            if (errno != EEXIST)
                fail(target, reasonOf(errno));
        }
        fail(target, reasonOf(EEXIST));
    }

    /// Gives the unnamed file a hidden unique name in its folder.
    void linkUnnamed()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        const QString stem = QStringLiteral(".%1.").arg(QFile::decodeName(baseName).left(40));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = encoded(stem + randomSuffix() + QLatin1String(".tmp"));
            if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                temporaryName = name;
                return;
            }
            if (errno != EEXIST)
                fail(target, reasonOf(errno));
        }
        fail(target, reasonOf(EEXIST));
    }
};

AtomicFile::AtomicFile(const QString &fileName) : d(std::make_unique<Private>())
{
    d->target = resolved(fileName);
    struct stat existing;
    checkResolved(d->target, existing);
    const QFileInfo info(d->target);
    d->baseName = encoded(info.fileName());
    d->folder = ::open(encoded(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d->folder < 0)
        fail(d->target, reasonOf(errno));

    // A replaced file keeps its permissions; a new one gets the usual ones.
    const bool replacing = S_ISREG(existing.st_mode);
    const mode_t mode = replacing ? (existing.st_mode & 0777) : 0666;
    d->fd = ::openat(d->folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (d->fd >= 0) {
        d->unnamed = true;
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        d->createNamed(mode); // a file system without unnamed files
    } else {
        fail(d->target, reasonOf(errno));
    }
    struct stat made;
    if (::fstat(d->fd, &made) != 0)
        fail(d->target, reasonOf(errno));
    d->device = made.st_dev;
    d->inode = made.st_ino;
    if (replacing)
        ::fchmod(d->fd, existing.st_mode & 0777);
    d->writer = std::make_unique<DescriptorDevice>(d->fd);
}

AtomicFile::~AtomicFile() = default;

QString AtomicFile::fileName() const
{
    return d->target;
}

QIODevice &AtomicFile::device()
{
    return *d->writer;
}

QString AtomicFile::temporaryPath() const
{
    if (d->unnamed)
        return QStringLiteral("/proc/self/fd/%1").arg(d->fd);
    return QFileInfo(d->target).absolutePath() + QLatin1Char('/') + QFile::decodeName(d->temporaryName);
}

void AtomicFile::checkWrites()
{
    if (d->fd >= 0 && !d->writer->drain())
        fail(d->target, reasonOf(d->writer->error()));
}

void AtomicFile::commit()
{
    if (d->committed || d->fd < 0)
        fail(d->target, reasonOf(EBADF));
    checkWrites();
    if (::fsync(d->fd) != 0)
        fail(d->target, reasonOf(errno));
    if (d->unnamed)
        d->linkUnnamed();
    // A writer that opened the file by its name may have been led elsewhere meanwhile.
    if (!d->isOurs())
        fail(d->target, text(QT_TRANSLATE_NOOP("files::AtomicFile", "o arquivo temporário foi trocado")));
    const int fd = d->fd;
    d->fd = -1;
    if (::close(fd) != 0)
        fail(d->target, reasonOf(errno));
    struct stat existing;
    checkResolved(d->target, existing);
    if (::renameat(d->folder, d->temporaryName.constData(), d->folder, d->baseName.constData()) != 0)
        fail(d->target, reasonOf(errno));
    d->committed = true;
    // The new name lasts a crash only once the folder is synced too; the data is already whole.
    ::fsync(d->folder);
}

} // namespace files
