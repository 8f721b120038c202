/*
 * Finds which applications open a MIME type, and the command that opens a file with one, by
 * reading the freedesktop mimeapps.list files and .desktop entries directly. The folder lists come
 * from the XDG environment variables, falling back to the spec's defaults. readKeyFile parses both
 * kinds of file into groups of keys. usableEntry rejects entries that cannot be launched here, and
 * entryPath maps a desktop id to its file, including the dash-to-slash nested form.
 * applicationsFor orders its candidates first by mimeapps precedence and then by a scan of the
 * applications folders. commandFor splits Exec with splitExec and expands its field codes.
 */
#include "framework/DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace desktop {

namespace {

// Only an absolute value is taken. An unset, empty or relative variable gives the home folder plus
// the suffix, for example QDir::homePath() + "/.local/share".
QString homeOr(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

// A colon-separated list keeps only its absolute entries. For example "/opt/share:rel:" gives
// ["/opt/share"], and "rel" alone gives the whole fallback.
QStringList listOr(const char *variable, const QStringList &fallback)
{
    QStringList result;
    for (const QString &dir : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            result << dir;
    return result.isEmpty() ? fallback : result;
}

/// The applications folders, the user's first.
QStringList applicationDirs()
{
    // The user's data folder comes before the system ones, and each folder gets "/applications"
    // appended, for example "/usr/share/applications".
    QStringList dirs{homeOr("XDG_DATA_HOME", QStringLiteral("/.local/share"))};
    dirs << listOr("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (QString &dir : dirs)
        dir += QStringLiteral("/applications");
    return dirs;
}

/// The mimeapps.list files in the order they take precedence.
QStringList mimeappsFiles()
{
    // XDG_CURRENT_DESKTOP "A:B" yields the names "a" and "b", which are used as "a-mimeapps.list"
    // and "b-mimeapps.list".
    QStringList desktops;
    for (const QString &name :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << name.toLower();
    QStringList folders{homeOr("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
    folders << listOr("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    folders << applicationDirs();
    QStringList files;
    // In each folder, the desktop-specific files come before the general one, and the folders go
    // config home, config dirs, then applications dirs. With folder F and desktop "a", this gives
    // "F/a-mimeapps.list" and then "F/mimeapps.list".
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &name : std::as_const(desktops))
            files << folder + QLatin1Char('/') + name + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

using Group = QHash<QString, QString>;

/// The groups of a key file (mimeapps.list, a .desktop entry); localised keys are left out.
QHash<QString, Group> readKeyFile(const QString &path)
{
    // A file that cannot be opened gives an empty hash, so callers simply skip missing files.
    QHash<QString, Group> groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A repeated group header reopens the same group, and its keys merge into the earlier
        // ones.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no '=', with '=' in first place (an empty key), or before any group header
        // is ignored.
        if (equals <= 0 || group.isEmpty())
            continue;
        const QString key = line.left(equals).trimmed();
        // Localised keys such as "Name[xx]" are skipped, so only the unlocalised value is seen.
        if (key.contains(QLatin1Char('[')))
            continue;
        // A key repeated within a group keeps its last value, because insert replaces.
        groups[group].insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList listValue(const QString &value)
{
    // Empty items are dropped, so a trailing ';' is harmless and an empty value gives an empty
    // list.
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

/// The .desktop file of an id: "a-b.desktop" may live as a/b.desktop in an applications folder.
QString entryPath(const QString &desktopId)
{
    // Ids that contain a slash or lack the ".desktop" suffix are rejected before any folder is
    // searched.
    if (desktopId.contains(QLatin1Char('/')) || !desktopId.endsWith(QLatin1String(".desktop")))
        return {};
    for (const QString &dir : applicationDirs()) {
        const QString flat = dir + QLatin1Char('/') + desktopId;
        if (QFileInfo(flat).isFile())
            return flat;
        // Dashes turn into slashes one at a time, from the left, and stay turned. "a-b-c.desktop"
        // tries "a/b-c.desktop" and then "a/b/c.desktop". A dash at position 0 ends the search.
        QString nested = desktopId;
        for (qsizetype dash = nested.indexOf(QLatin1Char('-')); dash > 0;
             dash = nested.indexOf(QLatin1Char('-'), dash + 1)) {
            nested[dash] = QLatin1Char('/');
            if (QFileInfo(dir + QLatin1Char('/') + nested).isFile())
                return dir + QLatin1Char('/') + nested;
        }
    }
    return {};
}

/// The [Desktop Entry] group of an application that can be started here, else empty.
Group usableEntry(const QString &path)
{
    // A missing file or group gives an empty group, and its empty Type fails the check below.
    const Group entry = readKeyFile(path).value(QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        entry.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        entry.value(QStringLiteral("Terminal")) == QLatin1String("true") ||
        entry.value(QStringLiteral("Exec")).isEmpty())
        return {};
    const QString tryExec = entry.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty()) {
        // A relative TryExec is looked up on PATH, and the program found must be executable.
        const QString found =
            QDir::isAbsolutePath(tryExec) ? tryExec : QStandardPaths::findExecutable(tryExec);
        if (found.isEmpty() || !QFileInfo(found).isExecutable())
            return {};
    }
    return entry;
}

/// A value's own escapes (\s \n \t \r \\), which come before the Exec quoting rules.
QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end stays as it is. An unknown escape such as \" keeps its
        // backslash, so splitExec can still read it as a quoting escape.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += QLatin1Char('\\');
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

QStringList applicationsFor(const QString &mimeType)
{
    // removed grows file by file. A removal therefore filters the defaults and added associations
    // of its own file and of the files read after it, but not ids already taken from earlier
    // files.
    QStringList ids;
    QStringList removed;
    QStringList added;
    for (const QString &file : mimeappsFiles()) {
        const QHash<QString, Group> groups = readKeyFile(file);
        removed << listValue(groups.value(QStringLiteral("Removed Associations")).value(mimeType));
        for (const QString &id :
             listValue(groups.value(QStringLiteral("Default Applications")).value(mimeType)))
            if (!removed.contains(id))
                ids << id;
        for (const QString &id :
             listValue(groups.value(QStringLiteral("Added Associations")).value(mimeType)))
            if (!removed.contains(id))
                added << id;
    }
    // Added associations come after every file's defaults, whatever file they came from.
    ids << added;
    // Every entry that lists the type; the user's folders first, and an id found twice is the first one.
    QStringList seen;
    for (const QString &dir : applicationDirs()) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList here;
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the relative path with slashes turned into dashes, for example
            // "a/b.desktop" becomes "a-b.desktop".
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // seen spans all folders, so the user's entry hides a system entry with the same id
            // even when the user's entry lacks the type or is unusable.
            if (seen.contains(id))
                continue;
            seen << id;
            const Group entry = usableEntry(path);
            if (listValue(entry.value(QStringLiteral("MimeType"))).contains(mimeType) &&
                !removed.contains(id))
                here << id;
        }
        here.sort(); // the folder's listing order is the file system's
        ids << here;
    }
    QStringList result;
    // The first occurrence of each id keeps its place. Ids whose entry cannot be found or is
    // unusable, such as stale defaults, are dropped here.
    for (const QString &id : std::as_const(ids))
        if (!result.contains(id) && !usableEntry(entryPath(id)).isEmpty())
            result << id;
    return result;
}

// Spaces and tabs outside quotes separate the arguments. Quotes join with the text next to them,
// so a"b c"d gives the single argument "ab cd", and "" gives an empty argument. A backslash
// outside quotes is kept as a literal character.
QStringList splitExec(const QString &exec)
{
    const QString value = unescapeValue(exec);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < value.size() &&
                       QStringLiteral("\"`$\\").contains(value.at(i + 1))) {
                current += value.at(++i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unterminated quote makes the whole value unusable, which commandFor then treats like a
    // missing entry.
    if (quoted)
        return {};
    if (inArgument)
        arguments << current;
    return arguments;
}

QStringList commandFor(const QString &desktopId, const QString &filePath)
{
    const QString path = entryPath(desktopId);
    const Group entry = path.isEmpty() ? Group() : usableEntry(path);
    if (entry.isEmpty())
        return {};
    const QStringList exec = splitExec(entry.value(QStringLiteral("Exec")));
    QStringList command;
    bool fileGiven = false;
    // A code that stands alone replaces the whole argument. %F and %U get just the one path,
    // because only one file is ever given.
    for (const QString &argument : exec) {
        // A code standing alone may expand to nothing (%i without an icon) or to a list.
        if (argument == QLatin1String("%f") || argument == QLatin1String("%F")) {
            command << filePath;
            fileGiven = true;
            continue;
        }
        if (argument == QLatin1String("%u") || argument == QLatin1String("%U")) {
            command << QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);
            fileGiven = true;
            continue;
        }
        // A standalone %i adds either the two arguments "--icon" and the Icon value, or nothing.
        if (argument == QLatin1String("%i")) {
            const QString icon = entry.value(QStringLiteral("Icon"));
            if (!icon.isEmpty())
                command << QStringLiteral("--icon") << icon;
            continue;
        }
        // Codes embedded in a longer argument are expanded in place, so "--file=%f" becomes
        // "--file=" followed by the path, and a '%' at the very end is kept.
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument.at(i) != QLatin1Char('%') || i + 1 == argument.size()) {
                expanded += argument.at(i);
                continue;
            }
            switch (argument.at(++i).unicode()) {
            case '%':
                expanded += QLatin1Char('%');
                break;
            case 'c':
                expanded += entry.value(QStringLiteral("Name"));
                break;
            case 'k':
                expanded += path;
                break;
            case 'f':
            case 'F':
                expanded += filePath;
                fileGiven = true;
                break;
            case 'u':
            case 'U':
                expanded += QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);
                fileGiven = true;
                break;
            default:
                break; // deprecated and unknown codes are dropped
            }
        }
        // An argument whose codes expand to nothing, such as a lone "%d", still adds an empty
        // argument.
        command << expanded;
    }
    // An empty Exec or broken quoting leaves no program to run, which is reported the same way as
    // an unknown entry.
    if (command.isEmpty())
        return {};
    // When no code named the file, the path goes last, as an extra argument.
    if (!fileGiven)
        command << filePath;
    return command;
}

} // namespace desktop
