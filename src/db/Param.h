#pragma once

#include "est11db_export.h"

#include "db/DataType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

/// A named parameter of a Query (":NAME" in its text). Its declared type and value persist until
/// changed, also when the query's text changes and the name remains.
class EST11DB_EXPORT Param
{
public:
    using DataType = db::DataType;

    explicit Param(const QString &name) : m_name(name) {}

    /// The name as first written in the text, without the colon.
    QString name() const { return m_name; }

    DataType dataType() const { return m_dataType; }
    /// Declares the type; a value already set is converted to it.
    void setDataType(DataType type);

    void setAsFloat(double value);
    void setAsInteger(int value);
    void setAsDateTime(const QDateTime &value);
    void setAsDate(const QDate &value) { setAsDateTime(QDateTime(value, QTime(0, 0), Qt::UTC)); }
    void setAsString(const QString &value);
    void setAsBlob(const QByteArray &value);
    /// Keeps the declared type, makes the value NULL.
    void setNull() { m_value = QVariant(); }
    /// Sets a value of any type: converted to the declared type, or declaring the type from the value.
    void setValue(const QVariant &value);

    /// The value, an invalid QVariant for NULL.
    QVariant value() const { return m_value; }
    bool isNull() const { return !m_value.isValid(); }
    double asFloat() const { return m_value.toDouble(); }
    int asInteger() const { return m_value.toInt(); }
    QDateTime asDateTime() const { return m_value.toDateTime(); }
    QString asString() const { return m_value.toString(); }

    /// What the driver receives: the value, or a NULL of the declared type.
    QVariant boundValue() const;

private:
    QString m_name;
    DataType m_dataType = DataType::Unknown;
    QVariant m_value;
};

} // namespace db
