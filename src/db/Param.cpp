/*
 * Keeps a query parameter's declared type and value in step: the setAs* setters fix both at once,
 * while setValue and setDataType pass the value through converted() so it holds the declared type
 * or is NULL. NULL is stored as an invalid QVariant, and boundValue turns it into a typed NULL for
 * the driver.
 */
#include "db/Param.h"

#include "db/DatabaseError.h"
#include "format/DayCount.h"

namespace db {

namespace {

QMetaType metaTypeOf(DataType type)
{
    switch (type) {
    case DataType::String:
        return QMetaType::fromType<QString>();
    case DataType::Integer:
        return QMetaType::fromType<int>();
    case DataType::Float:
        return QMetaType::fromType<double>();
    case DataType::DateTime:
        return QMetaType::fromType<QDateTime>();
    case DataType::Blob:
        return QMetaType::fromType<QByteArray>();
    // Unknown maps to an invalid QMetaType, so an untyped NULL is bound without a type.
    case DataType::Unknown:
        break;
    }
    return QMetaType();
}

QVariant converted(const QString &name, const QVariant &value, DataType type)
{
    // Null and invalid input both become an invalid QVariant; with no declared type a value is
    // kept as given.
    if (!value.isValid() || value.isNull() || type == DataType::Unknown)
        return value.isNull() ? QVariant() : value;
    if (type == DataType::DateTime && value.metaType() == QMetaType::fromType<QDate>())
        return format::naiveDateTime(value.toDate(), QTime(0, 0));
    QVariant result = value;
    // A failed conversion throws with the parameter's name and the value's text.
    if (!result.convert(metaTypeOf(type)))
        throw DatabaseError(
            QStringLiteral("Parameter '%1': '%2' cannot be converted").arg(name, value.toString()));
    if (type == DataType::DateTime)
        return format::naiveDateTime(result.toDateTime());
    return result;
}

} // namespace

void Param::setDataType(DataType type)
{
    m_value = converted(m_name, m_value, type);
    m_dataType = type;
}

void Param::setAsFloat(double value)
{
    m_dataType = DataType::Float;
    m_value = value;
}

void Param::setAsInteger(int value)
{
    m_dataType = DataType::Integer;
    m_value = value;
}

void Param::setAsDateTime(const QDateTime &value)
{
    m_dataType = DataType::DateTime;
    // DATE has no time zone: the value's own date and time of day are what is bound.
    m_value = value.isValid() ? QVariant(format::naiveDateTime(value)) : QVariant();
}

void Param::setAsString(const QString &value)
{
    m_dataType = DataType::String;
    m_value = value;
}

void Param::setAsBlob(const QByteArray &value)
{
    m_dataType = DataType::Blob;
    m_value = value;
}

void Param::setValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        setNull();
        return;
    }
    // Only the first non-null value declares the type; later values are converted to it and throw
    // when they cannot be.
    if (m_dataType == DataType::Unknown)
        m_dataType = dataTypeOf(value.metaType(), DataType::String);
    m_value = converted(m_name, value, m_dataType);
}

QVariant Param::boundValue() const
{
    if (m_value.isValid())
        return m_value;
    return QVariant(metaTypeOf(m_dataType));
}

} // namespace db
