#pragma once

#include "framework/ExportCells.h"

#include <QStringList>

namespace db {
class Query;
}

/// The rows a spreadsheet export writes: a title per column, then rows read once, from the first to
/// the last. A query is one such source (QueryRows); a report that prints more than one statement
/// gives its own, so the workbook holds what the report shows.
class ExportRows
{
public:
    virtual ~ExportRows() = default;

    /// The header row.
    virtual QStringList titles() = 0;
    /// Goes to the first row; eof() at once when there is none.
    virtual void first() = 0;
    virtual bool eof() = 0;
    virtual void next() = 0;
    /// The cell of the current row in `column` (0-based, below titles().size()).
    virtual ExportCell cell(int column) = 0;
};

/// A query's rows as the writer export takes them: the fields' display names as titles, every cell
/// typed by its field's data type (writerCell).
class QueryRows final : public ExportRows
{
public:
    explicit QueryRows(db::Query &query) : m_query(query) {}

    QStringList titles() override;
    void first() override;
    bool eof() override;
    void next() override;
    ExportCell cell(int column) override;

private:
    db::Query &m_query;
};
