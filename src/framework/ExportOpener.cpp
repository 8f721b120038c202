#include "framework/ExportOpener.h"

#include <QFileInfo>
#include <QProcess>

namespace {

ProgramLauncher &installedLauncher()
{
    static ProgramLauncher launcher;
    return launcher;
}

bool startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace

QList<SpreadsheetProgram> spreadsheetPrograms(const QString &fileName)
{
    // Absolute, so neither program reads a name starting with "-" as an option.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    return {
        {QStringLiteral("xdg-open"), {path}},
        {QStringLiteral("libreoffice"), {QStringLiteral("--calc"), path}},
    };
}

bool openSpreadsheet(const QString &fileName, const ProgramLauncher &launcher)
{
    const ProgramLauncher &start = launcher ? launcher : installedLauncher();
    for (const SpreadsheetProgram &candidate : spreadsheetPrograms(fileName)) {
        if (start ? start(candidate.program, candidate.arguments)
                  : startDetached(candidate.program, candidate.arguments))
            return true;
    }
    return false;
}

void setProgramLauncher(ProgramLauncher launcher)
{
    installedLauncher() = std::move(launcher);
}
