#pragma once

#include "Routines.h"

struct sqlite3;

namespace oralite {

class Connection;

/// Declares a pipelined function as an eponymous-only virtual table under its flat name, with one
/// hidden column per argument, so "FROM flat_name(a, b)" works as SQLite's table-valued function.
int registerTableFunction(sqlite3 *db, Connection *connection, const TableFunction &function);

} // namespace oralite
