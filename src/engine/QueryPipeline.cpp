#include "engine/QueryPipeline.h"

#include "db/Query.h"

namespace engine {

QueryPipeline::QueryPipeline(db::Query &query) : m_query(query)
{
    // Reopened with another statement, the fields may differ: cached indices must be looked up again.
    m_opened = QObject::connect(&query, &db::Query::opened, &query, [this] { ++m_version; });
}

QueryPipeline::~QueryPipeline()
{
    QObject::disconnect(m_opened);
}

bool QueryPipeline::isActive() const
{
    return m_query.isActive();
}

QStringList QueryPipeline::fieldNames() const
{
    return m_query.isActive() ? m_query.fieldNames() : QStringList();
}

void QueryPipeline::first()
{
    if (!m_query.isActive())
        return;
    passEnded(); // a new pass over rows an earlier one released
    m_query.first();
}

void QueryPipeline::passEnded()
{
    if (m_query.isActive() && m_query.firstKeptRow() > 0) {
        m_query.close();
        m_query.open();
    }
}

void QueryPipeline::next()
{
    if (m_query.isActive())
        m_query.next();
}

bool QueryPipeline::eof() const
{
    return !m_query.isActive() || m_query.eof();
}

bool QueryPipeline::isEmpty() const
{
    return !m_query.isActive() || m_query.isEmpty();
}

QVariant QueryPipeline::value(int fieldIndex) const
{
    const int row = m_query.currentRow();
    if (row < 0 || fieldIndex < 0 || fieldIndex >= m_query.fieldCount() || !m_query.isActive())
        return {};
    // The current row through its field: the row just read is taken from its cells at hand.
    return m_query.field(fieldIndex).value();
}

DataPipeline::Bookmark QueryPipeline::bookmark() const
{
    const int row = qMax(0, m_query.currentRow());
    return m_query.eof() ? -(Bookmark(row) + 2) : Bookmark(row);
}

void QueryPipeline::releaseBefore(Bookmark bookmark)
{
    if (!m_query.isActive() || m_query.isEmpty())
        return;
    const qint64 row = bookmark < 0 ? -bookmark - 2 : bookmark;
    m_query.releaseRowsBefore(int(qMin<qint64>(row, m_query.currentRow())));
}

void QueryPipeline::gotoBookmark(Bookmark bookmark)
{
    if (!m_query.isActive() || m_query.isEmpty())
        return;
    const bool atEnd = bookmark < 0;
    const int row = int(atEnd ? -bookmark - 2 : bookmark);
    m_query.seek(row);
    if (atEnd)
        m_query.next(); // past the last row: eof, staying on it
}

} // namespace engine
