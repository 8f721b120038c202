#pragma once

#include "est11files_export.h"

#include <QString>

namespace files {

/// The databases open in this process. No file writer of the program may replace one of them or a
/// file SQLite keeps beside it (-wal, -shm, -journal), whatever name the target is given.
///
/// A database is counted once per connection: protectDatabase and releaseDatabase come in pairs.
EST11FILES_EXPORT void protectDatabase(const QString &path);
EST11FILES_EXPORT void releaseDatabase(const QString &path);

/// True when `fileName` is an open database or one of its side files: the same file (device and
/// inode, through links of any kind) when it exists, else the same name in the same folder.
EST11FILES_EXPORT bool isProtected(const QString &fileName);

} // namespace files
