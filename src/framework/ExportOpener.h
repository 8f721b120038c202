#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// Starts an outside program without waiting for it; true when it started.
using ProgramLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;

/// The programs tried, in order, to show an exported spreadsheet: the desktop's default application
/// for the file (through xdg-open), then LibreOffice Calc.
struct SpreadsheetProgram
{
    QString program;
    QStringList arguments;
};
QList<SpreadsheetProgram> spreadsheetPrograms(const QString &fileName);

/// Opens the file with the first program that starts; false when none did. The launcher is the
/// process-wide one (setProgramLauncher) unless one is given.
bool openSpreadsheet(const QString &fileName, const ProgramLauncher &launcher = {});

/// Replaces the launcher that starts outside programs (tests put a stand-in here); an empty function
/// restores QProcess::startDetached.
void setProgramLauncher(ProgramLauncher launcher);
