/*
 * Reads one column of a query's current row and turns that value into the type the caller asks
 * for, plus a display text shared by fields and grids. A Field keeps only its query and column
 * index, and every accessor calls value(), which asks Query::currentValue afresh each time, so a
 * field always follows the query's row. Each accessor sorts the value by its metatype into
 * numbers, dates, byte arrays and the rest, whose text is parsed; text that cannot be parsed
 * throws DatabaseError.
 */
#include "db/Field.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "format/DateTime.h"
#include "format/DayCount.h"
#include "format/FormatFloat.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace db {

namespace {

// Only integral and floating metatypes count here; Bool, Char and strings holding digits are not
// numbers and take the callers' text paths.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate;
}

// The platform's general float format: up to 15 significant digits, no thousands separator,
// exponent as "E20" / "E-5".
QDateTime parseDateTime(const QString &text)
{
    // Date and time are read apart: a local QDateTime would refuse a time that a daylight-saving
    // change skips, which is still a valid DATE.
    const QString trimmed = text.trimmed();
    // A space, else a 'T', separates date from time; with neither, the whole text is a date at
    // midnight.
    qsizetype split = trimmed.indexOf(QLatin1Char(' '));
    if (split < 0)
        split = trimmed.indexOf(QLatin1Char('T'));
    const QString datePart = split < 0 ? trimmed : trimmed.left(split);
    const QString timePart = split < 0 ? QString() : trimmed.mid(split + 1);
    // Each date format is tried in turn, and the time must then match HH:mm:ss or HH:mm, so
    // seconds are optional but fractions or a zone make the result invalid.
    for (const char *dateFormat : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate date = QDate::fromString(datePart, QLatin1String(dateFormat));
        if (!date.isValid())
            continue;
        if (split < 0)
            return format::naiveDateTime(date, QTime(0, 0));
        for (const char *timeFormat : {"HH:mm:ss", "HH:mm"}) {
            const QTime time = QTime::fromString(timePart, QLatin1String(timeFormat));
            if (time.isValid())
                return format::naiveDateTime(date, time);
        }
    }
    return QDateTime();
}

double parseFloat(const QString &text, bool *ok)
{
    const QString trimmed = text.trimmed();
    // The session's decimal separator first, as the platform's conversion takes it, but never its group
    // separator: a Brazilian session would read the database's "1.234" as 1234.
    QLocale session;
    session.setNumberOptions(session.numberOptions() | QLocale::RejectGroupSeparator);
    double value = session.toDouble(trimmed, ok);
    if (!*ok)
        value = trimmed.toDouble(ok);
    return value;
}

} // namespace

// A QDate is shown as that date at midnight, so it formats like a QDateTime; byte arrays never
// show their bytes.
QString displayTextOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isDate(value))
        return format::DateTimeToStr(value.metaType().id() == QMetaType::QDate ? format::naiveDateTime(value.toDate(), QTime(0, 0))
                                                                                : value.toDateTime());
    if (isNumber(value))
        return format::FloatToStr(value.toDouble());
    if (value.metaType().id() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB)");
    return value.toString();
}

Field::Field(Query *query, int index, const QString &name, DataType type)
    : m_query(query), m_index(index), m_name(name), m_dataType(type)
{
}

QVariant Field::value() const
{
    return m_query->currentValue(m_index);
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    if (isNumber(v))
        return v.toDouble();
    if (isDate(v))
        return format::toDelphiDateTime(v.toDateTime());
    bool ok = false;
    const double result = parseFloat(v.toString(), &ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return result;
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    double number = 0;
    if (isNumber(v)) {
        number = v.toDouble();
    } else if (isDate(v)) {
        // Floored before rounding, so a time after noon stays on its own day instead of rounding
        // up to the next.
        number = std::floor(format::toDelphiDateTime(v.toDateTime()));
    } else {
        bool ok = false;
        // Text must be a whole number: "12" reads, but "12.0" or "1e3" throws, unlike a numeric
        // 12.6, which rounds to 13.
        number = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    }
    // Round half to even, as the platform's Round does.
    const double rounded = std::nearbyint(number);
    // A value such as 3e9 rounds fine but does not fit 32 bits, so it throws with its display
    // text.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        throw DatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(displayTextOf(v)));
    return int(rounded);
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return format::naiveDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (isNumber(v))
        return format::fromDelphiDateTime(v.toDouble());
    const QDateTime result = parseDateTime(v.toString());
    if (!result.isValid())
        throw DatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
    return result;
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    // Byte arrays are decoded as UTF-8 here, whereas displayText shows only a placeholder for
    // them.
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return displayTextOf(v);
}

QByteArray Field::asBlob() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QByteArray();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    // Any other value becomes the UTF-8 bytes of its asString text, so a number gives the bytes of
    // its display text.
    return asString().toUtf8();
}

} // namespace db
