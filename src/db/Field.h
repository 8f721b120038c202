#pragma once

#include "est11db_export.h"

#include "db/DataType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Query;

/// Display text of a value as the library shows it: dates "dd/mm/yyyy" plus " hh:mm:ss" when the time is
/// not midnight, numbers in the general format with the locale's decimal separator, NULL as "".
EST11DB_EXPORT QString displayTextOf(const QVariant &value);

/// A column of an open Query; its values are those of the query's current row.
class EST11DB_EXPORT Field
{
public:
    using DataType = db::DataType;

    Field(Query *query, int index, const QString &name, DataType type);

    QString fieldName() const { return m_name; }
    /// The column title shown by grids: the display label when set, else the field name.
    QString displayName() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    DataType dataType() const { return m_dataType; }
    int index() const { return m_index; }

    /// The current row's value; an invalid QVariant for NULL.
    QVariant value() const;
    bool isNull() const { return !value().isValid(); }

    /// NULL reads as 0 / invalid date / empty text / empty bytes. A value that cannot be converted
    /// throws DatabaseError ("'abc' is not a valid floating point value").
    double asFloat() const;
    int asInteger() const; // rounded, 32-bit
    QDateTime asDateTime() const;
    QString asString() const; // numbers and dates as in displayText()
    QByteArray asBlob() const;
    QString displayText() const { return displayTextOf(value()); }

private:
    Query *m_query;
    int m_index;
    QString m_name;
    QString m_displayLabel;
    DataType m_dataType;
};

} // namespace db
