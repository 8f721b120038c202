#pragma once

#include "est11db_export.h"

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace erp {

/// SQLite text names ERP tables SCHEMA.TABLE; both helpers turn such names into the tables' names in
/// the one database file (oralite::physicalSql).

/// Runs SQLite text that returns no rows; throws OraError with SQLite's message on failure.
EST11DB_EXPORT void execSql(sqlite3 *db, const QString &sql);

/// A prepared SQLite statement, finalized when it goes out of scope. Binds by position (1-based).
class EST11DB_EXPORT Statement
{
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QVariant &value);
    Statement &bind(int index, double value);
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, const QString &value);
    Statement &bindNull(int index);

    /// Steps once; true while a row is there.
    bool step();
    /// Steps through to the end (DML), then resets for the next run.
    void run();
    void reset();

    QVariant value(int column) const;
    QString text(int column) const;
    double number(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_done = false;
};

/// True when the table exists in the schema given.
EST11DB_EXPORT bool tableExists(sqlite3 *db, const QString &schema, const QString &table);

/// Canonical date text, as the database keeps DATE values.
EST11DB_EXPORT QString dateText(const QDateTime &value);
EST11DB_EXPORT QDateTime dateFromText(const QString &text);

} // namespace erp
