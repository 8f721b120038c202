#pragma once

#include "est11files_export.h"

#include <QString>

namespace files {

// A database holds every user's password hash and every company's rows: only its owner may read it.
// SQLite gives the files it makes beside a database (-wal, -shm, -journal) the database's own
// permissions, so a database made private keeps them private too.

/// Makes `folder` and every missing folder above it with mode 0700; folders that exist keep their
/// mode. False when a folder could not be made (errno says why).
EST11FILES_EXPORT bool makePrivateFolder(const QString &folder);

/// Creates `fileName` empty with mode 0600, exclusively and never through a link (an empty file is
/// an empty SQLite database). False when it exists or cannot be made (errno says why).
EST11FILES_EXPORT bool createPrivateFile(const QString &fileName);

} // namespace files
