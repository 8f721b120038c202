#include "TableFunctionModule.h"

#include "Connection.h"
#include "OraError.h"
#include "SqliteValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace oralite {

namespace {

// The number a join compares a value as; none for NULL (it equals nothing). keyable is false for a
// value SQLite might still find equal to a number by converting it (a text, a date).
std::optional<double> joinKey(const QVariant &value, bool &keyable)
{
    keyable = true;
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool: {
        const double key = value.toDouble();
        if (std::isnan(key))
            return std::nullopt; // SQLite stores NaN as NULL
        return key;
    }
    case QMetaType::QString:
        if (value.toString().isEmpty())
            return std::nullopt; // '' is NULL
        break;
    default:
        break;
    }
    keyable = false;
    return std::nullopt;
}

// The rows of a column sorted by their key, row order kept among equal keys: a join on the column
// reads the matching rows in the order a scan would meet them.
struct KeyIndex
{
    bool usable = true; // false when a value is not a plain number: the rows are scanned instead
    std::vector<std::pair<double, qsizetype>> entries;
};

// A function's rows, shared by the statements that reuse them, with the indexes joins asked for.
struct ResultRows
{
    QList<QVariantList> rows;
    std::vector<std::unique_ptr<KeyIndex>> indexes; // per result column, built when first used

    const KeyIndex &index(int column)
    {
        if (indexes.size() <= size_t(column))
            indexes.resize(column + 1);
        std::unique_ptr<KeyIndex> &index = indexes[column];
        if (index)
            return *index;
        index = std::make_unique<KeyIndex>();
        index->entries.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size() && index->usable; ++i) {
            bool keyable = true;
            if (const std::optional<double> key = joinKey(rows.at(i).value(column), keyable))
                index->entries.emplace_back(*key, i);
            index->usable = keyable;
        }
        if (!index->usable)
            index->entries = {};
        std::sort(index->entries.begin(), index->entries.end()); // (key, row): row order within a key
        return *index;
    }
};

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
    std::shared_ptr<ResultRows> rows;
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
    std::shared_ptr<ResultRows> rows;
    QVariantList args;
    bool filtered = false; // rows hold the function's result for args
    // The rows read: all of them in order, or those of one key (entries [first, end) of an index).
    const KeyIndex *keyed = nullptr;
    qsizetype first = 0;
    qsizetype end = 0;
    qsizetype position = 0; // from first to end

    qsizetype row() const { return keyed ? keyed->entries[size_t(position)].second : position; }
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

// Every argument must come as "hidden column = value"; the plan that supplies them all wins. A join on a
// result column ("AP.ID = IP.ID") is answered from an index over the rows, so an outer join reads the
// rows of each outer row's key instead of every row for every outer row. SQLite still checks the
// condition on what comes back (omit stays 0): the index only narrows the rows.
int xBestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    const ModuleData *data = reinterpret_cast<Table *>(vtab)->data;
    const int firstArg = int(data->function.columns.size());
    const int argCount = data->function.argCount;
    int found = 0;
    int keyConstraint = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (constraint.iColumn >= 0 && constraint.iColumn < firstArg) {
            if (keyConstraint < 0)
                keyConstraint = i;
            continue;
        }
        const int arg = constraint.iColumn - firstArg;
        if (arg < 0 || arg >= argCount || (found & (1 << arg)))
            continue;
        info->aConstraintUsage[i].argvIndex = arg + 1;
        info->aConstraintUsage[i].omit = 1;
        found |= 1 << arg;
    }
    if (found != (1 << argCount) - 1)
        return SQLITE_CONSTRAINT;
    if (keyConstraint >= 0) {
        info->aConstraintUsage[keyConstraint].argvIndex = argCount + 1;
        info->idxNum = info->aConstraint[keyConstraint].iColumn + 1;
        info->estimatedCost = 10;
        info->estimatedRows = 1;
        return SQLITE_OK;
    }
    info->idxNum = 0;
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

// The rows of one key of the join column (idxNum - 1), or all rows when the key cannot be looked up.
void selectRows(Cursor *cursor, int idxNum, sqlite3_value *keyValue)
{
    cursor->keyed = nullptr;
    cursor->first = 0;
    cursor->end = cursor->rows ? cursor->rows->rows.size() : 0;
    if (idxNum <= 0 || !keyValue || !cursor->rows)
        return;
    double key = 0;
    switch (sqlite3_value_type(keyValue)) {
    case SQLITE_NULL:
        cursor->end = 0; // NULL equals nothing
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        key = sqlite3_value_double(keyValue);
        break;
    default:
        return; // a text may still equal a number once SQLite converts it: every row, checked by SQLite
    }
    const KeyIndex &index = cursor->rows->index(idxNum - 1);
    if (!index.usable)
        return;
    const auto less = [](const std::pair<double, qsizetype> &entry, double k) { return entry.first < k; };
    const auto greater = [](double k, const std::pair<double, qsizetype> &entry) { return k < entry.first; };
    const auto begin = std::lower_bound(index.entries.begin(), index.entries.end(), key, less);
    const auto end = std::upper_bound(begin, index.entries.end(), key, greater);
    cursor->keyed = &index;
    cursor->first = begin - index.entries.begin();
    cursor->end = end - index.entries.begin();
}

int xFilter(sqlite3_vtab_cursor *cursorBase, int idxNum, const char *, int argc, sqlite3_value **argv)
{
    auto *cursor = reinterpret_cast<Cursor *>(cursorBase);
    auto *table = reinterpret_cast<Table *>(cursorBase->pVtab);
    const int argCount = std::min(argc, table->data->function.argCount);
    sqlite3_value *keyValue = argc > argCount ? argv[argCount] : nullptr;
    // The inner side of a join is filtered again for every outer row, with the same arguments: within
    // one statement the function's rows do not change, so they are computed once per argument list
    // (an outer join of 40,000 items otherwise ran the function 40,000 times). The arguments are
    // compared one by one, without a list made per outer row.
    const auto sameArguments = [&] {
        if (cursor->args.size() != argCount)
            return false;
        for (int i = 0; i < argCount; ++i) {
            if (routineArgument(argv[i]) != cursor->args.at(i))
                return false;
        }
        return true;
    };
    if (cursor->filtered && sameArguments()) {
        selectRows(cursor, idxNum, keyValue);
        cursor->position = cursor->first;
        return SQLITE_OK;
    }
    QVariantList args;
    args.reserve(argCount);
    for (int i = 0; i < argCount; ++i)
        args.append(routineArgument(argv[i]));
    cursor->args = args;
    cursor->filtered = false;
    cursor->keyed = nullptr;
    cursor->position = 0;
    QString error;
    try {
        // The latest registration under the name supplies the rows; the columns stay as declared.
        const TableFunction *latest = RoutineCatalog::instance().tableFunction(table->data->function.name);
        const TableFunction &function = latest ? *latest : table->data->function;
        CallContext call = table->data->connection->context();
        if (function.stream && !function.reusable) {
            // Piped: nothing is kept, so a filter again (the inner side of a join) runs it again, and
            // SQLite itself picks the rows of a join's key.
            cursor->rows.reset();
            cursor->source = function.stream(call, cursor->args);
            cursor->filtered = false;
            return pull(cursor, table);
        }
        cursor->source = nullptr;
        // A report re-opens the same statement once per group (the receipt's item adjustments once per
        // product): a reusable function's rows are computed again only when something they depend on
        // changed. The rows and their join indexes are shared with the statements that reuse them.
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
                selectRows(cursor, idxNum, keyValue);
                cursor->position = cursor->first;
                return SQLITE_OK;
            }
        }
        last.valid = false;
        last.rows.reset();
        cursor->rows = std::make_shared<ResultRows>();
        cursor->rows->rows = function.rows(call, cursor->args);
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
        selectRows(cursor, idxNum, keyValue);
        cursor->position = cursor->first;
        return SQLITE_OK;
    } catch (const OraError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = internalError(e);
    }
    cursor->rows.reset();
    cursor->end = 0;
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
    return cursor->position >= cursor->end;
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
    const QVariantList &row = cursor->source ? cursor->current : cursor->rows->rows.at(cursor->row());
    setResult(context, row.value(column));
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    const auto *c = reinterpret_cast<Cursor *>(cursor);
    *rowid = (c->source ? c->position : c->row()) + 1;
    return SQLITE_OK;
}

} // namespace

int registerTableFunction(sqlite3 *db, Connection *connection, const TableFunction &function)
{
    auto *data = new ModuleData{connection, function, {}, {}};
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
