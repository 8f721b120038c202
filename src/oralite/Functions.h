#pragma once

#include "Routines.h"

struct sqlite3;

namespace oralite {

class Connection;

/// Declares the Oracle built-ins the dialect needs on one connection: Unicode upper/lower,
/// case-sensitive like, substr, nvl, decode, to_char, to_date, to_number, trim, ora_concat,
/// ora_user, ora_sysdate. Returns a SQLite result code.
int registerBuiltinFunctions(sqlite3 *db, Connection *connection);
/// Whether name (any case) is one of those built-ins.
bool isBuiltinFunction(const QString &name);

/// Declares a catalogue routine under its flat name (procedures return NULL).
int registerScalarFunction(sqlite3 *db, Connection *connection, const ScalarFunction &function);
int registerProcedure(sqlite3 *db, Connection *connection, const Procedure &procedure);

} // namespace oralite
