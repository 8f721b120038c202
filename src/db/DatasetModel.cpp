/*
 * Presents an active query as a flat table model, following either a query set directly or
 * whatever query a DataSource points at. Row and column counts are cached and change only through
 * reset, on open, close or destruction of the query, and through syncRows as the query fetches, so
 * views see only rows already read. fetchMore and setCurrentRow drive the query from the view,
 * catching database errors and passing them to report, which calls one handler shared by all
 * models.
 */
#include "db/DatasetModel.h"

#include "db/DataSource.h"
#include "db/DatabaseError.h"
#include "db/Logging.h"
#include "db/Query.h"

namespace db {

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

DatasetModel::DatasetModel(Query *query, QObject *parent) : QAbstractTableModel(parent)
{
    setQuery(query);
}

void DatasetModel::setQuery(Query *query)
{
    if (m_query == query)
        return;
    // Only the old query's connections are dropped; the source connection stays.
    for (const QMetaObject::Connection &connection : std::as_const(m_queryConnections))
        disconnect(connection);
    m_queryConnections.clear();
    m_query = query;
    if (query) {
        m_queryConnections << connect(query, &Query::opened, this, &DatasetModel::reset)
                           << connect(query, &Query::closed, this, &DatasetModel::reset)
                           << connect(query, &Query::rowsFetched, this, &DatasetModel::syncRows)
                           << connect(query, &Query::currentRowChanged, this,
                                      [this](int row) {
                                          syncRows();
                                          emit currentRowChanged(row);
                                      })
                           << connect(query, &QObject::destroyed, this, [this] {
                                  m_query = nullptr;
                                  reset();
                              });
    }
    // Runs even for nullptr, so a detached model shows no rows.
    reset();
}

void DatasetModel::setDataSource(DataSource *source)
{
    disconnect(m_sourceConnection);
    m_source = source;
    if (source) {
        // Later dataset switches on the source are followed through setQuery.
        m_sourceConnection = connect(source, &DataSource::dataSetChanged, this, &DatasetModel::setQuery);
        setQuery(source->dataSet());
    } else {
        setQuery(nullptr);
    }
}

void DatasetModel::reset()
{
    beginResetModel();
    const bool active = m_query && m_query->isActive();
    // A missing or inactive query gives an empty 0 by 0 table.
    m_rows = active ? m_query->fetchedRowCount() : 0;
    m_columns = active ? m_query->fieldCount() : 0;
    endResetModel();
}

void DatasetModel::syncRows()
{
    if (!m_query || !m_query->isActive())
        return;
    // Whoever listens to the insertion may make the query read more: the loop takes those rows in too.
    if (m_inserting)
        return;
    m_inserting = true;
    // E.g. 50 known rows and 100 fetched insert rows 50 to 99; if a listener makes the query read
    // up to 150, the next pass inserts 100 to 149.
    while (m_query && m_query->isActive() && m_query->fetchedRowCount() > m_rows) {
        const int fetched = m_query->fetchedRowCount();
        beginInsertRows(QModelIndex(), m_rows, fetched - 1);
        m_rows = fetched;
        endInsertRows();
    }
    m_inserting = false;
}

void DatasetModel::setCurrentRow(int row)
{
    // Moving to the row already current does nothing, so a selection echoing the query does not
    // seek again.
    if (!m_query || !m_query->isActive() || row == m_query->currentRow())
        return;
    // Reached from the view's selection changes: a failure must not unwind through Qt's event loop.
    try {
        m_query->seek(row);
    } catch (const DatabaseError &error) {
        report(error);
    }
}

int DatasetModel::currentRow() const
{
    return m_query ? m_query->currentRow() : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond m_rows have not been announced to views yet and read as empty.
    if (!m_query || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return QVariant();
    try {
        if (role == Qt::TextAlignmentRole) {
            const DataType type = m_query->field(index.column()).dataType();
            // Numbers align right and everything else left, both centred vertically.
            const bool number = type == DataType::Float || type == DataType::Integer;
            return QVariant::fromValue(
                Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        }
        const QVariant value = m_query->valueAt(index.row(), index.column());
        // Display text goes through displayTextOf; the edit role gets the raw value.
        return role == Qt::DisplayRole ? QVariant(displayTextOf(value)) : value;
    } catch (const DatabaseError &error) {
        qCWarning(lcDb) << "reading row" << index.row() << "failed:" << error.message();
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_query && section >= 0 &&
        section < m_columns)
        return m_query->field(section).displayName();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    // Refused during syncRows, so a view asking for more while rows are being inserted does not
    // start a nested read.
    return !parent.isValid() && !m_inserting && m_query && m_query->isActive() && !m_query->fetchEnded();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Called by views while they lay out or scroll: keep failures out of Qt's event loop.
    try {
        m_query->fetchMore(m_pageSize);
    } catch (const DatabaseError &error) {
        report(error);
    }
}

namespace {
DatasetModel::ErrorHandler &errorHandler()
{
    // One handler for every model in the process; while it is empty, errors are only logged.
    static DatasetModel::ErrorHandler handler;
    return handler;
}
} // namespace

void DatasetModel::setErrorHandler(ErrorHandler handler)
{
    errorHandler() = std::move(handler);
}

QString DatasetModel::fetchError() const
{
    return m_query ? m_query->fetchError() : QString();
}

void DatasetModel::report(const DatabaseError &error)
{
    // fetchFailed is emitted at once; only the handler is deferred.
    emit fetchFailed(error.message());
    // The view is in the middle of its layout: the handler (a modal dialog) runs once it is done.
    QMetaObject::invokeMethod(
        this,
        [message = error.message()] {
            const DatabaseError e(message);
            if (errorHandler())
                errorHandler()(e);
            else
                qCCritical(lcDb) << "reading rows failed:" << message;
        },
        Qt::QueuedConnection);
}

} // namespace db
