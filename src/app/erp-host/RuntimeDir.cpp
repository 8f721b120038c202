#include "RuntimeDir.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's own real folder, made private if it was not; a link or another user's folder is refused,
// since whoever owns it could read what Qt puts there.
bool usable(const QByteArray &path)
{
    struct stat info;
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString provideRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return {};
    const QString base = QDir::tempPath();
    const QByteArray fixed = QFile::encodeName(base + QStringLiteral("/est11-runtime-%1").arg(geteuid()));
    QByteArray chosen;
    if ((mkdir(fixed.constData(), 0700) == 0 || errno == EEXIST) && usable(fixed)) {
        chosen = fixed;
    } else {
        QByteArray pattern = fixed + "-XXXXXX";
        if (mkdtemp(pattern.data())) // made with mode 0700
            chosen = pattern;
    }
    if (chosen.isEmpty())
        return {};
    qputenv("XDG_RUNTIME_DIR", chosen);
    return QFile::decodeName(chosen);
}
