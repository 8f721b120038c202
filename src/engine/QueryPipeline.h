#pragma once

#include "engine/DataPipeline.h"

#include <QMetaObject>

namespace db {
class Query;
}

namespace engine {

/// A report pipeline over a db::Query: the report reads the query's rows as they are fetched.
/// Events may close and reopen the query (with other parameters) between prints of a subreport;
/// a closed query reads as no rows.
class QueryPipeline : public DataPipeline
{
public:
    explicit QueryPipeline(db::Query &query);
    ~QueryPipeline() override;
    QueryPipeline(const QueryPipeline &) = delete;
    QueryPipeline &operator=(const QueryPipeline &) = delete;

    db::Query &query() const { return m_query; }

    bool isActive() const override;
    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    bool isEmpty() const override;
    using DataPipeline::value;
    QVariant value(int fieldIndex) const override;
    Bookmark bookmark() const override;
    void gotoBookmark(Bookmark bookmark) override;
    /// Lets the query drop the rows before the bookmark's; first() after that runs the statement again.
    void releaseBefore(Bookmark bookmark) override;
    /// After a pass that released rows, the statement runs again: the query is on its first row.
    void passEnded() override;
    int structureVersion() const override { return m_version; }

private:
    db::Query &m_query;
    int m_version = 0;
    QMetaObject::Connection m_opened;
};

} // namespace engine
