/*
 * Holds a guarded link to a query and emits dataSetChanged only when setDataSet switches to a
 * different one.
 */
#include "db/DataSource.h"

#include "db/Query.h"

namespace db {

DataSource::DataSource(QObject *parent, Query *dataSet) : QObject(parent), m_dataSet(dataSet) {}

void DataSource::setDataSet(Query *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetChanged(dataSet);
}

} // namespace db
