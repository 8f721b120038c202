#pragma once

#include <QString>
#include <QStringList>

class QSqlDriver;
struct sqlite3;

namespace oralite {

class SessionState;

/// Registers the embedded Oracle-dialect driver with Qt SQL under the name "QORALITE". Idempotent.
void registerDriver();

/// A new driver, already open, on the connection behind nativeHandle (QSqlDriver::handle() of a
/// QORALITE driver). It shares that session and never closes it. Give it to
/// QSqlDatabase::addDatabase(QSqlDriver *, name), which then owns it. For a handle that is not a live
/// connection the driver comes back closed, with ORA-03114 as its last error.
QSqlDriver *createAdoptingDriver(void *nativeHandle);

/// The SQLite connection and the session state behind a native handle (null when not live), for the
/// ERP stand-in's bulk work and for tests.
sqlite3 *sqliteHandle(void *nativeHandle);
SessionState *sessionState(void *nativeHandle);

/// The files a database consists of: the main file, then one per attached ERP schema
/// ("erp.db" -> "erp-velda.db", "erp-velda_fis.db", ...). Empty for ":memory:".
QStringList databaseFiles(const QString &databaseName);

} // namespace oralite
