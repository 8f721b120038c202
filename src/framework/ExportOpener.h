#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// Runs an outside program to show a file; true when it did: the program exited with status 0, or
/// is still running (its window is open) when the wait ends.
using ProgramLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;

/// The type of the spreadsheets the export writes.
QString spreadsheetMimeType();

/// The programs tried, in order, to show an exported spreadsheet. When the desktop has an application
/// registered for spreadsheets: xdg-open (the desktop's own choice), then each registered application
/// directly, the user's default first. Then the office programs known to open them: LibreOffice Calc,
/// Gnumeric. Without a registered application xdg-open is not tried: it would hand the file to
/// whatever takes any file (a text browser) and report success.
struct SpreadsheetProgram
{
    QString program;
    QStringList arguments;
};
QList<SpreadsheetProgram> spreadsheetPrograms(const QString &fileName);

/// Tries the programs in order until one shows the file; false when none did. The launcher is the
/// process-wide one (setProgramLauncher) unless one is given.
bool openSpreadsheet(const QString &fileName, const ProgramLauncher &launcher = {});

/// The default launcher: starts the program and waits at most waitMs for its result, keeping the
/// windows painted meanwhile (user input waits). A program still running then is left running, on
/// its own: it is not a child that closing the library would end.
bool runAndWait(const QString &program, const QStringList &arguments, int waitMs = 3000);

/// Replaces the launcher that starts outside programs (tests put a stand-in here); an empty function
/// restores runAndWait.
void setProgramLauncher(ProgramLauncher launcher);
