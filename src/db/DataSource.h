#pragma once

#include "est11db_export.h"

#include <QObject>
#include <QPointer>

namespace db {

class Query;

/// What data-aware controls bind to: a link to a dataset that can be switched.
class EST11DB_EXPORT DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QObject *parent = nullptr, Query *dataSet = nullptr);

    Query *dataSet() const { return m_dataSet; }
    void setDataSet(Query *dataSet);

signals:
    void dataSetChanged(db::Query *dataSet);

private:
    QPointer<Query> m_dataSet;
};

} // namespace db
