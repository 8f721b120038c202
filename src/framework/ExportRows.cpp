/*
 * Adapts a db::Query to ExportRows: the titles are the fields' display names, the moves go
 * straight to the query, and each cell is typed by writerCell.
 */
#include "framework/ExportRows.h"

#include "db/Query.h"

QStringList QueryRows::titles()
{
    QStringList names;
    for (int c = 0; c < m_query.fieldCount(); ++c)
        names << m_query.field(c).displayName();
    return names;
}

void QueryRows::first()
{
    m_query.first();
}

bool QueryRows::eof()
{
    return m_query.eof();
}

void QueryRows::next()
{
    m_query.next();
}

ExportCell QueryRows::cell(int column)
{
    return writerCell(m_query.field(column));
}
