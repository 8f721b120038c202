#pragma once

#include "est11db_export.h"

#include <QString>
#include <QStringList>

class QSqlDriver;
struct sqlite3;

namespace oralite {

class SessionState;

/// Registers the embedded Oracle-dialect driver with Qt SQL under the name "QORALITE". Idempotent.
EST11DB_EXPORT void registerDriver();

/// A new driver, already open, on the connection behind nativeHandle (QSqlDriver::handle() of a
/// QORALITE driver). It shares that session and never closes it. Give it to
/// QSqlDatabase::addDatabase(QSqlDriver *, name), which then owns it. For a handle that is not a live
/// connection the driver comes back closed, with ORA-03114 as its last error.
EST11DB_EXPORT QSqlDriver *createAdoptingDriver(void *nativeHandle);

/// Whether driver is this driver, which gives every NULL as an invalid QVariant (never a typed null).
EST11DB_EXPORT bool isOraliteDriver(const QSqlDriver *driver);

/// The SQLite connection and the session state behind a native handle (null when not live), for the
/// ERP stand-in's bulk work and for tests.
EST11DB_EXPORT sqlite3 *sqliteHandle(void *nativeHandle);
EST11DB_EXPORT SessionState *sessionState(void *nativeHandle);

/// The files a database consists of: the one file (empty for ":memory:"). SQLite's -wal and -shm
/// files lie beside it while it is open.
EST11DB_EXPORT QStringList databaseFiles(const QString &databaseName);
/// The schema files of the former layout, one per ERP schema beside the main file
/// ("erp.db" -> "erp-velda.db", "erp-velda_fis.db", ...), whether they exist or not.
EST11DB_EXPORT QStringList formerLayoutFiles(const QString &databaseName);
/// Whether databaseName is a database of the former layout (schemas in files of their own).
EST11DB_EXPORT bool isFormerLayout(const QString &databaseName);

/// SQLite text with every name written SCHEMA.NAME of an ERP schema turned into the name the table
/// has in the database file ("SCHEMA.NAME", quoted). For the stand-in's own SQLite statements and
/// for tests; string literals, quoted names and comments are left as they are.
EST11DB_EXPORT QString physicalSql(const QString &sqliteSql);

/// Connect options (QSqlDatabase::setConnectOptions) of the stand-in's administrative connections:
/// "ORALITE_ADMIN" (no logon, no privilege checks) and "ORALITE_CREATE" (as admin, making the file).
/// Only code in the process can set them; statements cannot.

} // namespace oralite
