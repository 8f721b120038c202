#pragma once

#include "db/DataSource.h"
#include "db/Query.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

/// A drop-down list over the rows of a data source's query: each entry shows the list field of a row
/// and stands for its key field. Choosing an entry moves the query's current row to that row. Not bound
/// to a data field: the chosen key is the combo's own value.
class LookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    void setListSource(db::DataSource *source) { m_source = source; }
    void setKeyField(const QString &name) { m_keyField = name; }
    void setListField(const QString &name) { m_listField = name; }

    /// Reads the entries again from the (open) query; nothing is chosen afterwards.
    void reload();
    /// Chooses the row whose key equals value and moves the query there; no such row leaves the combo
    /// empty and the query where it is.
    void setKeyValue(const QVariant &value);
    /// The chosen row's key; invalid when nothing is chosen.
    QVariant keyValue() const;

private:
    db::Query *query() const;
    void choose(int index);

    QPointer<db::DataSource> m_source;
    QString m_keyField;
    QString m_listField;
    QList<QVariant> m_keys;
};
