#pragma once

#include "est11db_export.h"

#include "db/Query.h"

#include <QAbstractTableModel>
#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace db {

class DataSource;
class DatabaseError;
class Query;

/// A read-only table model over a Query for grids: rows appear as the view scrolls (fetchMore), headers
/// are the fields' display names, and the grid's current row and the query's current row stay the same:
/// setCurrentRow() moves the query, and currentRowChanged() follows the query.
class EST11DB_EXPORT DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DatasetModel(QObject *parent = nullptr);
    explicit DatasetModel(Query *query, QObject *parent = nullptr);

    Query *query() const { return m_query; }
    void setQuery(Query *query);
    /// Follows the data source's dataset as it changes.
    void setDataSource(DataSource *source);

    /// Rows read per fetchMore.
    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : 1; }

    /// Makes a row current in the query (fetching up to it); -1 when the query is closed or empty.
    void setCurrentRow(int row);
    int currentRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

    /// Where errors go that a view's calls (fetchMore, moving the current row) cannot throw to
    /// anyone: the application installs its error handler here. Called from the event loop, after
    /// the view's call returned. Without one, the error is logged as critical.
    using ErrorHandler = std::function<void(const DatabaseError &error)>;
    static void setErrorHandler(ErrorHandler handler);
    /// The error that ended the rows of the query shown; empty when none.
    QString fetchError() const;

signals:
    /// The query's current row changed (0-based; -1 when it closed).
    void currentRowChanged(int row);
    /// Fetching the query's rows failed: the rows shown are not all of them.
    void fetchFailed(const QString &message);

private:
    void reset();
    void syncRows();
    void report(const DatabaseError &error);

    QPointer<Query> m_query;
    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_queryConnections;
    QMetaObject::Connection m_sourceConnection;
    int m_rows = 0;
    int m_columns = 0;
    int m_pageSize = 256;
    bool m_inserting = false;
};

} // namespace db
