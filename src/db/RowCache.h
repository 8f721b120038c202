#pragma once

#include "est11db_export.h"

#include "oralite/RowSource.h"

#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

namespace db {

/// The rows a query keeps so that it can go back to them: a contiguous range of row numbers, each
/// row packed in large blocks as a tag byte and the bytes of each value (no object per value), and
/// made into QVariants again only when a value is asked for. Rows are added at the end and dropped
/// from the front, so a report that reads forward keeps only the rows it may still revisit.
class EST11DB_EXPORT RowCache
{
public:
    /// Drops every row.
    void clear();
    /// Adds the row after the last one kept (the first added may have any number).
    void append(int row, const std::vector<QVariant> &values);
    /// The same for the row a driver's statement is on, kept as SQLite's cells: its values are made
    /// by the source when asked for, so the source must outlive the rows (until clear()).
    void appendCells(int row, const oralite::RowSource &source);
    /// Drops the rows before row.
    void dropBefore(int row);

    bool contains(int row) const { return row >= m_first && row < m_end; }
    int firstRow() const { return m_first; }
    int endRow() const { return m_end; }
    /// A value of a kept row (contains(row) must hold); invalid for NULL.
    QVariant value(int row, int column) const;
    /// The cells of the last row added by appendCells, pointing into the kept copy; valid while that
    /// row is kept and no other is added.
    const oralite::RowSource::Cell *lastCells() const { return m_cells.data(); }

private:
    struct Block
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
        int lastRow = -1;
    };
    char *reserve(size_t bytes);

    std::deque<Block> m_blocks;
    std::deque<const char *> m_rows; // where each kept row starts
    int m_first = 0;
    int m_end = 0;                     // m_first + m_rows.size(), asked for on every value read
    std::vector<unsigned char> m_tags; // of the row being packed
    std::vector<oralite::RowSource::Cell> m_cells; // of the row being packed from a source
    const oralite::RowSource *m_source = nullptr;
    std::vector<QVariant> m_others;   // values of types without a packed form (rare)
};

} // namespace db
