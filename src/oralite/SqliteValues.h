#pragma once

#include "OracleFormat.h"

#include <QString>
#include <QVariant>

struct sqlite3_value;
struct sqlite3_context;
struct sqlite3_stmt;

namespace oralite {

/// A SQL value as routines see it: NUMBER as double, DATE (canonical text) as QDateTime,
/// VARCHAR2 as QString, BLOB as QByteArray, NULL (and '') as an invalid QVariant.
QVariant routineArgument(sqlite3_value *value);
/// Sets a function's result from a routine's value ('' and null QVariants give NULL).
void setResult(sqlite3_context *context, const QVariant &value);
/// Binds a Qt value to a statement parameter the way Qt's Oracle driver would send it.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value);

/// The text Oracle makes of a value where it converts implicitly: numbers without trailing
/// zeros; with convertDates, canonical date text in the session's date format.
QString implicitText(sqlite3_value *value, const NlsSettings &nls, bool convertDates);

/// The longest text or blob a value may be: a small multiple of the longest statement taken (its
/// UTF-8 text, and what translating it makes), so that no statement makes values without bound.
constexpr int maxValueBytes = 16 << 20;
/// SQLite's memory in the process, all sessions together: what one statement can take is bounded,
/// and is far above what the library's statements need (a long report's sort spills to a file).
constexpr long long maxHeapBytes = 256ll << 20;

/// Oracle's message for a SQLite error; messages that already are Oracle's pass unchanged.
/// sql is the statement that failed (used to tell the kinds of syntax error apart).
QString oracleMessage(const QString &sqliteMessage, const QString &sql);
/// The ORA number of a message ("ORA-00942: ..." -> 942), 0 when there is none.
int oracleCode(const QString &message);

} // namespace oralite
