#pragma once

#include "db/DatasetModel.h"

#include <QHash>
#include <QList>

#include <functional>

/// The multi-select dialog's rows: a dataset model whose mark column (SEL) is a check box kept in the
/// dialog's own copy (marks never reach the database), and whose text turns red for inactive rows
/// while the active-flag filter is in use.
class MarkModel : public db::DatasetModel
{
    Q_OBJECT

public:
    explicit MarkModel(QObject *parent = nullptr);

    /// The mark column (0 in multi-select mode); -1 when rows cannot be marked.
    void setMarkColumn(int column) { m_markColumn = column; }
    int markColumn() const { return m_markColumn; }
    /// The active-flag column (-1 when the result has none) and whether inactive rows are drawn red.
    void setActiveColumn(int column, bool inUse);

    /// The mark of a fetched row: the edited value, else the statement's (1 = marked).
    bool isMarked(int row) const;
    void setMarked(int row, bool marked);
    /// Gives each of rows the mark change(its mark) and then tells the views once: a sorting view moves
    /// rows only after every mark is set, so the rows to mark must be known before the first changes.
    void setMarks(const QList<int> &rows, const std::function<bool(bool marked)> &change);
    /// Clicking a check cell or Space on it: anywhere in the cell, not only on the box.
    void toggle(int row);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QHash<int, bool> m_marks; // rows whose mark was changed in the dialog
    int m_markColumn = -1;
    int m_activeColumn = -1;
    bool m_activeInUse = false;
};
