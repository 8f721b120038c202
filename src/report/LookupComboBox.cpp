/*
 * Fills a non-editable combo from every row of the data source's query and keeps each row's key in
 * m_keys at the same index as its entry, so an entry's index is also its row number. Choosing an
 * entry, by the user or through setKeyValue, seeks the query to that row. reload must run after
 * the query opens and before setKeyValue.
 */
#include "report/LookupComboBox.h"

#include "db/DataSource.h"
#include "db/Query.h"

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &LookupComboBox::choose);
}

db::Query *LookupComboBox::query() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void LookupComboBox::reload()
{
    // The blocker keeps clear, addItem and setCurrentIndex from emitting signals while the entries
    // are rebuilt.
    const QSignalBlocker blocker(this);
    clear();
    m_keys.clear();
    db::Query *q = query();
    if (!q || !q->isActive())
        return;
    // Fetches 256 rows at a time until all rows are in or a fetch brings none, so fetchedRowCount
    // covers the whole result.
    while (!q->allRowsFetched() && q->fetchMore(256) > 0) {
    }
    const int keyColumn = q->fieldByName(m_keyField).index();
    const int listColumn = q->fieldByName(m_listField).index();
    for (int row = 0; row < q->fetchedRowCount(); ++row) {
        m_keys << q->valueAt(row, keyColumn);
        addItem(q->valueAt(row, listColumn).toString());
    }
    setCurrentIndex(-1);
}

void LookupComboBox::setKeyValue(const QVariant &value)
{
    for (int i = 0; i < m_keys.size(); ++i) {
        // Keys compare as numbers, so an integer key 3 matches a value of 3.0; an invalid key or
        // value never matches.
        if (m_keys.at(i).isValid() && value.isValid() && m_keys.at(i).toDouble() == value.toDouble()) {
            setCurrentIndex(i);
            choose(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

QVariant LookupComboBox::keyValue() const
{
    const int index = currentIndex();
    return index >= 0 && index < m_keys.size() ? m_keys.at(index) : QVariant();
}

void LookupComboBox::choose(int index)
{
    if (db::Query *q = query(); q && q->isActive() && index >= 0)
        q->seek(index);
}
