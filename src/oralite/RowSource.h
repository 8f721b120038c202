#pragma once

#include "est11db_export.h"

#include <QVariant>

class QSqlResult;

namespace oralite {

/// The rows of a forward-only result of this driver, read without going through QSqlQuery: the
/// statement's own row a cell at a time, and its cells as SQLite holds them, so that a caller can keep
/// a row as bytes and make its values later, exactly as the result would have made them.
class EST11DB_EXPORT RowSource
{
public:
    /// A cell as SQLite holds it: every number is a double; text and blob bytes point into the
    /// statement's row and stay valid only until the statement moves on.
    struct Cell
    {
        enum Type : int { Number = 2, Text = 3, Blob = 4, Null = 5 }; // SQLite's own codes
        int type = Null;
        double number = 0;
        const char *bytes = nullptr;
        int length = 0;
    };

    /// Moves to the next row as QSqlQuery::next() does, leaving the result where next() would.
    virtual bool nextRow() = 0;
    int columnCount() const { return m_columnCount; }
    /// A value of the row the statement is on, as QSqlQuery::value() gives it (NULL invalid).
    virtual QVariant rowValue(int column) const = 0;
    /// The cells of the row the statement is on, columnCount() of them.
    virtual void rowCells(Cell *cells) const = 0;
    /// The value a cell of a column makes: what rowValue() gave while the statement was on it.
    virtual QVariant valueOf(const Cell &cell, int column) const = 0;

protected:
    ~RowSource() = default;
    int m_columnCount = 0;
};

/// The row source behind a QSqlQuery's result (QSqlQuery::result()) when it is this driver's, else
/// null. Reading through it moves the query itself, so only the query's owner may use it.
EST11DB_EXPORT RowSource *rowSource(const QSqlResult *result);

} // namespace oralite
