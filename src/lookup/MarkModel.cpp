/*
 * Keeps the marks the user changes in a hash layered over the mark column the statement returns,
 * so the database is never written. data() reports the check state from that hash, or from the
 * statement when a row was not edited. A model reset clears every edit. setMarks applies a batch
 * of changes and then emits a single change signal. While the active-flag filter is in use, rows
 * whose flag is not 1 are drawn red.
 */
#include "lookup/MarkModel.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QColor>

#include <algorithm>

MarkModel::MarkModel(QObject *parent) : db::DatasetModel(parent)
{
    // Every run of the statement starts with the marks the statement gives.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_marks.clear(); });
}

void MarkModel::setActiveColumn(int column, bool inUse)
{
    m_activeColumn = column;
    m_activeInUse = inUse;
}

bool MarkModel::isMarked(int row) const
{
    // A mark edited in the dialog wins over the statement's value for that row.
    const auto edited = m_marks.constFind(row);
    if (edited != m_marks.cend())
        return edited.value();
    if (m_markColumn < 0 || !query() || !query()->isActive())
        return false;
    // The value is compared as a number: 1 or "1" is marked, while 0, NULL or text that is not a
    // number is unmarked.
    return query()->valueAt(row, m_markColumn).toDouble() == 1.0;
}

void MarkModel::setMarked(int row, bool marked)
{
    if (m_markColumn < 0 || row < 0 || row >= rowCount())
        return;
    m_marks.insert(row, marked);
    const QModelIndex cell = index(row, m_markColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole, Qt::DisplayRole, Qt::EditRole});
}

void MarkModel::setMarks(const QList<int> &rows, const std::function<bool(bool marked)> &change)
{
    if (m_markColumn < 0)
        return;
    const int count = rowCount();
    // top starts past the end and bottom before the start, so the signal covers only valid rows:
    // for rows {5, 2, 9} it spans rows 2 to 9, and with none it is never sent.
    int top = count;
    int bottom = -1;
    for (int row : rows) {
        if (row < 0 || row >= count)
            continue;
        m_marks.insert(row, change(isMarked(row)));
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    if (bottom < 0)
        return;
    emit dataChanged(index(top, m_markColumn), index(bottom, m_markColumn),
                     {Qt::CheckStateRole, Qt::DisplayRole, Qt::EditRole});
}

QVariant MarkModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == m_markColumn) {
        switch (role) {
        case Qt::CheckStateRole:
            return isMarked(index.row()) ? Qt::Checked : Qt::Unchecked;
        case Qt::EditRole:
            return isMarked(index.row()) ? 1 : 0;
        case Qt::DisplayRole:
            // The cell shows only its check box, without the 0 or 1 as text.
            return {};
        default:
            break;
        }
    }
    if (role == Qt::ForegroundRole) {
        if (!m_activeInUse)
            return {};
        const QString flag = m_activeColumn >= 0
                                 ? db::DatasetModel::data(this->index(index.row(), m_activeColumn)).toString()
                                 : QString();
        // A row is drawn red whenever its flag is not exactly the text "1".
        return flag == QLatin1String("1") ? QVariant() : QVariant(QColor(Qt::red));
    }
    return db::DatasetModel::data(index, role);
}

bool MarkModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != m_markColumn || role != Qt::CheckStateRole)
        return false;
    // Any check state other than Checked, including PartiallyChecked, unmarks the row.
    setMarked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void MarkModel::toggle(int row)
{
    setMarked(row, !isMarked(row));
}

QVariant MarkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The check column has a blank title.
    if (orientation == Qt::Horizontal && section == m_markColumn && role == Qt::DisplayRole)
        return QString();
    return db::DatasetModel::headerData(section, orientation, role);
}
