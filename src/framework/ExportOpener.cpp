#include "framework/ExportOpener.h"

#include "framework/DesktopApplications.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

ProgramLauncher &installedLauncher()
{
    static ProgramLauncher launcher;
    return launcher;
}

// Run by /bin/sh with the wait in seconds and the command: starts the command in the background and
// exits with its status, or with 0 when the wait ends first. The command then goes on alone, so the
// caller never has to keep (or kill) it. "Not found" is status 127 like any failure.
const char kWatch[] = "wait_s=$1; shift\n"
                      "trap 'exit 0' USR1\n"
                      "\"$@\" &\n"
                      "child=$!\n"
                      "(sleep \"$wait_s\"; kill -USR1 $$) &\n"
                      "timer=$!\n"
                      "wait $child\n"
                      "status=$?\n"
                      "kill $timer 2>/dev/null\n"
                      "exit $status\n";

} // namespace

QString spreadsheetMimeType()
{
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

QList<SpreadsheetProgram> spreadsheetPrograms(const QString &fileName)
{
    // Absolute, so no program reads a name starting with "-" as an option.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QList<SpreadsheetProgram> programs;
    const QStringList registered = desktop::applicationsFor(spreadsheetMimeType());
    if (!registered.isEmpty()) {
        programs.append({QStringLiteral("xdg-open"), {path}});
        for (const QString &id : registered) {
            QStringList command = desktop::commandFor(id, path);
            if (!command.isEmpty()) {
                const QString program = command.takeFirst();
                programs.append({program, command});
            }
        }
    }
    programs.append({QStringLiteral("libreoffice"), {QStringLiteral("--calc"), path}});
    programs.append({QStringLiteral("gnumeric"), {path}});
    return programs;
}

bool runAndWait(const QString &program, const QStringList &arguments, int waitMs)
{
    QProcess process;
    // Nothing is read from or written to the program; it must not hold pipes of ours open either.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The watcher ends by itself after the wait; this only guards against a shell that does not.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"), QString::fromLatin1(kWatch), QStringLiteral("sh"),
                              QString::number(qMax(0, waitMs) / 1000.0, 'f', 3), program} +
                      arguments);
    if (process.state() != QProcess::NotRunning) {
        guard.start(waitMs + 5000);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.error() == QProcess::UnknownError &&
           process.exitCode() == 0;
}

bool openSpreadsheet(const QString &fileName, const ProgramLauncher &launcher)
{
    const ProgramLauncher &start = launcher ? launcher : installedLauncher();
    for (const SpreadsheetProgram &candidate : spreadsheetPrograms(fileName)) {
        if (start ? start(candidate.program, candidate.arguments)
                  : runAndWait(candidate.program, candidate.arguments))
            return true;
    }
    return false;
}

void setProgramLauncher(ProgramLauncher launcher)
{
    installedLauncher() = std::move(launcher);
}
