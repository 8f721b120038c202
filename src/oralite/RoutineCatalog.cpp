/*
 * Keeps one process-wide registry of the scalar functions, procedures and pipelined table
 * functions a driver exposes, plus the session tables each connection creates. Names are
 * normalised by trimming and upper-casing, so lookups ignore case and surrounding spaces. A name
 * belongs to one kind at a time: each add() drops the name from the other two maps before storing
 * it. Every registration, session tables included, bumps an atomic generation counter that readers
 * can poll without taking the mutex to notice a change.
 */
#include "Routines.h"

#include "Connection.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <map>

namespace oralite {

// Registrations happen at start-up and (rarely) while connections are open, so one mutex is enough.
// std::map keeps its nodes in place, so the pointers handed out stay valid; a re-registration under
// the same name assigns in place.
struct RoutineCatalog::Private
{
    // Mutable so that the const lookups can lock it.
    mutable QMutex mutex;
    std::map<QString, ScalarFunction> functions; // keyed by upper-case qualified name
    std::map<QString, Procedure> procedures;
    std::map<QString, TableFunction> tables;
    // A list rather than a map keeps the session tables in the order they were first registered;
    // the hash below answers name lookups.
    QList<QPair<QString, QString>> sessionTables; // (qualified name upper case, columns DDL)
    QHash<QString, QString> sessionTableNames;    // qualified name upper case -> "temp.NAME"
    // Written only while the mutex is held, but read by generation() without it.
    std::atomic<int> generation{0};
};

// The normalised form every map is keyed by: " a.b " becomes "A.B".
static QString key(const QString &qualifiedName)
{
    return qualifiedName.trimmed().toUpper();
}

RoutineCatalog::RoutineCatalog() : d(std::make_shared<Private>()) {}

// A function-local static, built on first use; C++ makes that initialisation thread-safe. The
// constructor is private, so this is the only catalog.
RoutineCatalog &RoutineCatalog::instance()
{
    static RoutineCatalog catalog;
    return catalog;
}

void RoutineCatalog::add(ScalarFunction function)
{
    QMutexLocker lock(&d->mutex);
    const QString k = key(function.name);
    // Erasing the name from the other two maps first means kind() cannot find it under two kinds.
    d->procedures.erase(k);
    d->tables.erase(k);
    d->functions[k] = std::move(function);
    ++d->generation;
}

void RoutineCatalog::add(Procedure procedure)
{
    QMutexLocker lock(&d->mutex);
    const QString k = key(procedure.name);
    d->functions.erase(k);
    d->tables.erase(k);
    d->procedures[k] = std::move(procedure);
    ++d->generation;
}

void RoutineCatalog::add(TableFunction function)
{
    // A pipelined function is the database's own code: what it reads is no session's business.
    if (function.rows) {
        // The guard is constructed around the call of rows only, so it covers exactly the time the
        // function computes its rows.
        function.rows = [rows = std::move(function.rows)](CallContext &call, const QVariantList &args) {
            Connection::Trusted trusted(call.connection);
            return rows(call, args);
        };
    }
    if (function.stream) {
        // A stream's source is called row by row after this wrapper has returned, so one guard
        // covers building the source and the inner lambda takes a fresh guard around each pull.
        // The captured connection pointer must stay valid as long as the source is used.
        function.stream = [stream = std::move(function.stream)](CallContext &call, const QVariantList &args) {
            Connection *connection = call.connection;
            Connection::Trusted trusted(connection);
            return std::function<bool(QVariantList &)>(
                [source = stream(call, args), connection](QVariantList &row) {
                    Connection::Trusted trusted(connection);
                    return source(row);
                });
        };
    }
    // The wrapping above touches only the argument, so it runs before the lock is taken.
    QMutexLocker lock(&d->mutex);
    const QString k = key(function.name);
    d->functions.erase(k);
    d->procedures.erase(k);
    d->tables[k] = std::move(function);
    ++d->generation;
}

RoutineCatalog::Kind RoutineCatalog::kind(const QString &qualifiedName) const
{
    QMutexLocker lock(&d->mutex);
    const QString k = key(qualifiedName);
    // Since add() keeps a name in one map only, at most one of these checks can succeed.
    if (d->functions.count(k))
        return Kind::Function;
    if (d->procedures.count(k))
        return Kind::Procedure;
    if (d->tables.count(k))
        return Kind::Table;
    return Kind::None;
}

const ScalarFunction *RoutineCatalog::function(const QString &qualifiedName) const
{
    QMutexLocker lock(&d->mutex);
    auto it = d->functions.find(key(qualifiedName));
    // Returns nullptr for an unknown name; the pointer refers to the map node itself.
    return it == d->functions.end() ? nullptr : &it->second;
}

const Procedure *RoutineCatalog::procedure(const QString &qualifiedName) const
{
    QMutexLocker lock(&d->mutex);
    auto it = d->procedures.find(key(qualifiedName));
    return it == d->procedures.end() ? nullptr : &it->second;
}

const TableFunction *RoutineCatalog::tableFunction(const QString &qualifiedName) const
{
    QMutexLocker lock(&d->mutex);
    auto it = d->tables.find(key(qualifiedName));
    return it == d->tables.end() ? nullptr : &it->second;
}

QString RoutineCatalog::flatName(const QString &qualifiedName)
{
    // Unlike key(), this lower-cases: " A.B " gives "a__b".
    return qualifiedName.trimmed().toLower().replace(QLatin1Char('.'), QLatin1String("__"));
}

void RoutineCatalog::addSessionTable(const QString &qualifiedName, const QString &columnsDdl)
{
    QMutexLocker lock(&d->mutex);
    const QString k = key(qualifiedName);
    // section(-1) keeps the last dot-separated part, so "A.B" gives "temp.B"; a name without a dot
    // is used whole.
    const QString tempName = QStringLiteral("temp.") + k.section(QLatin1Char('.'), -1);
    // Registering a name again replaces its DDL in place, keeping its position in the list, and
    // still bumps the generation.
    for (auto &entry : d->sessionTables) {
        if (entry.first == k) {
            entry.second = columnsDdl;
            d->sessionTableNames.insert(k, tempName);
            ++d->generation;
            return;
        }
    }
    d->sessionTables.append({k, columnsDdl});
    d->sessionTableNames.insert(k, tempName);
    ++d->generation;
}

QString RoutineCatalog::sessionTable(const QString &qualifiedName) const
{
    QMutexLocker lock(&d->mutex);
    // Gives an empty string for a name that is not a session table.
    return d->sessionTableNames.value(key(qualifiedName));
}

QList<QPair<QString, QString>> RoutineCatalog::sessionTables() const
{
    QMutexLocker lock(&d->mutex);
    // Returns a copy taken under the lock.
    return d->sessionTables;
}

QList<ScalarFunction> RoutineCatalog::functions() const
{
    QMutexLocker lock(&d->mutex);
    // Each list is a copy in key order (std::map sorts the upper-cased names), built under the
    // lock so a concurrent add() cannot change the map mid-walk.
    QList<std::decay_t<decltype(d->functions.begin()->second)>> all;
    for (const auto &entry : d->functions)
        all.append(entry.second);
    return all;
}

QList<Procedure> RoutineCatalog::procedures() const
{
    QMutexLocker lock(&d->mutex);
    QList<std::decay_t<decltype(d->procedures.begin()->second)>> all;
    for (const auto &entry : d->procedures)
        all.append(entry.second);
    return all;
}

QList<TableFunction> RoutineCatalog::tableFunctions() const
{
    QMutexLocker lock(&d->mutex);
    QList<std::decay_t<decltype(d->tables.begin()->second)>> all;
    for (const auto &entry : d->tables)
        all.append(entry.second);
    return all;
}

int RoutineCatalog::generation() const
{
    // Loaded without the mutex; a caller compares it with a value it saved earlier to tell whether
    // anything was registered since.
    return d->generation.load();
}

} // namespace oralite
