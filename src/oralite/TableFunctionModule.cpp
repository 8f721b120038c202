#include "TableFunctionModule.h"

#include "Connection.h"
#include "OraError.h"
#include "SqliteValues.h"

#include <sqlite3.h>

#include <exception>
#include <functional>

namespace oralite {

namespace {

// The last rows of a reusable function, and what they were computed from.
struct LastCall
{
    bool valid = false;
    QVariantList args;
    QString user;
    QStringList roles;
    QVariant company;
    const TableFunction *function = nullptr;
    unsigned int dataVersion = 0;
    sqlite3_int64 changes = 0;
    QList<QVariantList> rows;
};

struct ModuleData
{
    Connection *connection;
    TableFunction function;
    sqlite3_module module;
    LastCall last;
};

// Changes by any connection (committed) and by this one (also uncommitted).
void databaseState(sqlite3 *db, unsigned int &dataVersion, sqlite3_int64 &changes)
{
    dataVersion = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion);
    changes = sqlite3_total_changes64(db);
}

struct Table
{
    sqlite3_vtab base;
    ModuleData *data;
};

struct Cursor
{
    sqlite3_vtab_cursor base;
    // A piped function's rows come one at a time from its source; the others' are all in rows.
    std::function<bool(QVariantList &)> source;
    QVariantList current;
    bool sourceEnded = true;
    QList<QVariantList> rows;
    QVariantList args;
    bool filtered = false; // rows hold the function's result for args
    qsizetype position = 0;
};

const char *declaredType(ColumnType type)
{
    switch (type) {
    case ColumnType::Number:
        return "NUMBER";
    case ColumnType::Date:
        return "DATE";
    case ColumnType::Blob:
        return "BLOB";
    case ColumnType::Text:
        break;
    }
    return "VARCHAR2";
}

int xConnect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **vtab, char **)
{
    auto *data = static_cast<ModuleData *>(aux);
    QStringList columns;
    for (const Column &column : data->function.columns)
        columns << QStringLiteral("\"%1\" %2").arg(column.name, QLatin1String(declaredType(column.type)));
    for (int i = 0; i < data->function.argCount; ++i)
        columns << QStringLiteral("\"ORALITE_ARG%1\" HIDDEN").arg(i + 1);
    const QString ddl = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QLatin1String(", ")));
    const int rc = sqlite3_declare_vtab(db, ddl.toUtf8().constData());
    if (rc != SQLITE_OK)
        return rc;
    auto *table = new Table{};
    table->data = data;
    *vtab = &table->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab *vtab)
{
    delete reinterpret_cast<Table *>(vtab);
    return SQLITE_OK;
}

// Every argument must come as "hidden column = value"; the plan that supplies them all wins.
int xBestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    const ModuleData *data = reinterpret_cast<Table *>(vtab)->data;
    const int firstArg = int(data->function.columns.size());
    const int argCount = data->function.argCount;
    int found = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &constraint = info->aConstraint[i];
        const int arg = constraint.iColumn - firstArg;
        if (arg < 0 || arg >= argCount)
            continue;
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ || (found & (1 << arg)))
            continue;
        info->aConstraintUsage[i].argvIndex = arg + 1;
        info->aConstraintUsage[i].omit = 1;
        found |= 1 << arg;
    }
    if (found != (1 << argCount) - 1)
        return SQLITE_CONSTRAINT;
    info->idxNum = argCount;
    info->estimatedCost = 100;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab *, sqlite3_vtab_cursor **cursor)
{
    auto *c = new Cursor{};
    *cursor = &c->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *cursor)
{
    delete reinterpret_cast<Cursor *>(cursor);
    return SQLITE_OK;
}

void setError(Table *table, const QString &error)
{
    sqlite3_free(table->base.zErrMsg);
    table->base.zErrMsg = sqlite3_mprintf("%s", error.toUtf8().constData());
}

QString internalError(const std::exception &e)
{
    return QStringLiteral("ORA-00600: internal error code, arguments: [%1]").arg(QString::fromUtf8(e.what()));
}

// The next row of a piped function: its failure is the statement's, at the row where it happens.
int pull(Cursor *cursor, Table *table)
{
    try {
        cursor->sourceEnded = !cursor->source(cursor->current);
        return SQLITE_OK;
    } catch (const OraError &e) {
        setError(table, e.message());
    } catch (const std::exception &e) {
        setError(table, internalError(e));
    }
    cursor->sourceEnded = true;
    return SQLITE_ERROR;
}

int xFilter(sqlite3_vtab_cursor *cursorBase, int argCount, const char *, int, sqlite3_value **argv)
{
    auto *cursor = reinterpret_cast<Cursor *>(cursorBase);
    auto *table = reinterpret_cast<Table *>(cursorBase->pVtab);
    QVariantList args;
    for (int i = 0; i < argCount; ++i)
        args.append(routineArgument(argv[i]));
    cursor->position = 0;
    // The inner side of a join is filtered again for every outer row, with the same arguments: within
    // one statement the function's rows do not change, so they are computed once per argument list
    // (an outer join of 40,000 items otherwise ran the function 40,000 times).
    if (cursor->filtered && args == cursor->args)
        return SQLITE_OK;
    cursor->args = args;
    cursor->filtered = false;
    QString error;
    try {
        // The latest registration under the name supplies the rows; the columns stay as declared.
        const TableFunction *latest = RoutineCatalog::instance().tableFunction(table->data->function.name);
        const TableFunction &function = latest ? *latest : table->data->function;
        CallContext call = table->data->connection->context();
        if (function.stream && !function.reusable) {
            // Piped: nothing is kept, so a filter again (the inner side of a join) runs it again.
            cursor->rows.clear();
            cursor->source = function.stream(call, cursor->args);
            cursor->filtered = false;
            return pull(cursor, table);
        }
        cursor->source = nullptr;
        // A report re-opens the same statement once per group (the receipt's item adjustments once per
        // product): a reusable function's rows are computed again only when something they depend on
        // changed.
        LastCall &last = table->data->last;
        unsigned int dataVersion = 0;
        sqlite3_int64 changes = 0;
        if (function.reusable) {
            databaseState(call.db, dataVersion, changes);
            if (last.valid && last.function == &function && last.args == cursor->args &&
                last.dataVersion == dataVersion && last.changes == changes && last.user == call.session.user &&
                last.roles == call.session.enabledRoles && last.company == call.session.company) {
                cursor->rows = last.rows;
                cursor->filtered = true;
                return SQLITE_OK;
            }
        }
        last.valid = false;
        last.rows.clear();
        cursor->rows = function.rows(call, cursor->args);
        cursor->filtered = true;
        if (function.reusable) {
            // The function may have read or written through the connection: take the state after it.
            databaseState(call.db, last.dataVersion, last.changes);
            if (last.dataVersion == dataVersion && last.changes == changes) {
                last.args = cursor->args;
                last.user = call.session.user;
                last.roles = call.session.enabledRoles;
                last.company = call.session.company;
                last.function = &function;
                last.rows = cursor->rows;
                last.valid = true;
            }
        }
        return SQLITE_OK;
    } catch (const OraError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = internalError(e);
    }
    cursor->rows.clear();
    cursor->source = nullptr;
    cursor->sourceEnded = true;
    setError(table, error);
    return SQLITE_ERROR;
}

int xNext(sqlite3_vtab_cursor *cursorBase)
{
    auto *cursor = reinterpret_cast<Cursor *>(cursorBase);
    ++cursor->position;
    if (cursor->source)
        return pull(cursor, reinterpret_cast<Table *>(cursorBase->pVtab));
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor *cursorBase)
{
    auto *cursor = reinterpret_cast<Cursor *>(cursorBase);
    if (cursor->source)
        return cursor->sourceEnded;
    return cursor->position >= cursor->rows.size();
}

int xColumn(sqlite3_vtab_cursor *cursorBase, sqlite3_context *context, int column)
{
    auto *cursor = reinterpret_cast<Cursor *>(cursorBase);
    const auto *table = reinterpret_cast<Table *>(cursorBase->pVtab);
    const int columnCount = int(table->data->function.columns.size());
    if (column >= columnCount) {
        setResult(context, cursor->args.value(column - columnCount));
        return SQLITE_OK;
    }
    const QVariantList &row = cursor->source ? cursor->current : cursor->rows.at(cursor->position);
    setResult(context, row.value(column));
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    *rowid = reinterpret_cast<Cursor *>(cursor)->position + 1;
    return SQLITE_OK;
}

} // namespace

int registerTableFunction(sqlite3 *db, Connection *connection, const TableFunction &function)
{
    auto *data = new ModuleData{connection, function, {}};
    sqlite3_module &m = data->module;
    m.iVersion = 0;
    m.xCreate = nullptr; // eponymous-only: usable by name, never created
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    return sqlite3_create_module_v2(db, RoutineCatalog::flatName(function.name).toUtf8().constData(),
                                    &data->module, data,
                                    [](void *p) { delete static_cast<ModuleData *>(p); });
}

} // namespace oralite
