/*
 * Maps a Qt value type to the dataset type that holds it, giving the caller's fallback for any
 * other type.
 */
#include "db/DataType.h"

namespace db {

DataType dataTypeOf(QMetaType type, DataType fallback)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    // 64-bit integers count as Float, since Integer values travel as int.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return DataType::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return DataType::Integer;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return DataType::DateTime;
    case QMetaType::QByteArray:
        return DataType::Blob;
    case QMetaType::QString:
        return DataType::String;
    default:
        return fallback;
    }
}

} // namespace db
