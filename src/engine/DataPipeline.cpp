/*
 * Gives every pipeline a case-insensitive field lookup and implements MemoryPipeline, which serves
 * rows from a vector or asks a generator for each cell. A row cursor and an eof flag move
 * together: first() rewinds, next() stops on the last row, and a bookmark packs both into one
 * number so a position is restored exactly. Each change of rows, fields or activity bumps the
 * version so cached field indices are looked up again.
 */
#include "engine/DataPipeline.h"

namespace engine {

int DataPipeline::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataPipeline::value(const QString &fieldName) const
{
    const int index = fieldIndex(fieldName);
    return index < 0 ? QVariant() : value(index);
}

MemoryPipeline::MemoryPipeline(QStringList fields, std::vector<Row> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

MemoryPipeline::MemoryPipeline(QStringList fields, qint64 rowCount, Generator generator)
    : m_fields(std::move(fields)), m_generatedCount(rowCount), m_generator(std::move(generator))
{
}

void MemoryPipeline::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    // A generator from the other constructor is dropped so rowCount() and value() read the vector;
    // the cursor waits at eof until first().
    m_generatedCount = -1;
    m_generator = nullptr;
    m_row = 0;
    m_eof = true;
    ++m_version;
}

void MemoryPipeline::setFields(QStringList fields)
{
    m_fields = std::move(fields);
    ++m_version;
}

void MemoryPipeline::setActive(bool active)
{
    m_active = active;
    m_eof = true;
    ++m_version;
}

qint64 MemoryPipeline::rowCount() const
{
    if (!m_active)
        return 0;
    return m_generator ? m_generatedCount : qint64(m_rows.size());
}

int MemoryPipeline::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MemoryPipeline::first()
{
    m_row = 0;
    m_eof = rowCount() == 0;
}

void MemoryPipeline::next()
{
    if (m_eof)
        return;
    if (m_row + 1 < rowCount())
        ++m_row;
    else
        m_eof = true;
}

QVariant MemoryPipeline::value(int fieldIndex) const
{
    if (rowCount() == 0 || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    if (m_generator)
        return m_generator(m_row, fieldIndex);
    // A row may be shorter than the field list; a missing cell reads as null.
    const Row &row = m_rows[size_t(m_row)];
    return size_t(fieldIndex) < row.size() ? row[size_t(fieldIndex)] : QVariant();
}

DataPipeline::Bookmark MemoryPipeline::bookmark() const
{
    // Eof is encoded by negating: row 3 at eof gives -5 and row 0 at eof gives -2, so no eof
    // position collides with a plain index (0 or more); gotoBookmark decodes -5 back to row 3.
    return m_eof ? -(m_row + 2) : m_row;
}

void MemoryPipeline::gotoBookmark(Bookmark bookmark)
{
    if (bookmark < 0) {
        m_row = -bookmark - 2;
        m_eof = true;
    } else {
        m_row = bookmark;
        // A plain bookmark on a pipeline emptied since it was taken lands at eof.
        m_eof = rowCount() == 0;
    }
}

} // namespace engine
