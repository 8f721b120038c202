#pragma once

// The applications a Linux desktop has registered for a file type, read from the freedesktop.org
// files every desktop writes (mimeapps.list and the .desktop entries of the applications folders),
// so a file can be handed to a program that really opens it, without any desktop's own tools.

#include <QString>
#include <QStringList>

namespace desktop {

/// Desktop entry ids (e.g. "libreoffice-calc.desktop") that open mimeType, the user's choice first:
/// the defaults of the mimeapps.list files (the current desktop's own lists before the general ones,
/// the user's folders before the system's), their added associations, then every entry of the
/// applications folders that lists the type. Removed associations are left out, and so are entries
/// that are hidden, whose TryExec program is missing, or that need a terminal (nothing shows one).
QStringList applicationsFor(const QString &mimeType);

/// The command line (program first) of a desktop entry opening the file filePath: its Exec with the
/// field codes expanded (%f %F the path, %u %U its file URL, %c the name, %k the entry's file; the
/// file's path is appended when Exec names no file). Empty when the entry cannot be found or read.
QStringList commandFor(const QString &desktopId, const QString &filePath);

/// Splits an Exec value into its arguments by the Desktop Entry rules (double quotes, inside which a
/// backslash escapes a quote, a backtick, a dollar or itself), after the value's own escapes. Empty
/// when the quoting is broken.
QStringList splitExec(const QString &exec);

} // namespace desktop
