#pragma once

#include "est11db_export.h"

#include <QMetaType>

namespace db {

/// Types of fields and parameters, as the platform's datasets declare them.
/// Values travel as QVariant: Float as double, Integer as int, DateTime as QDateTime,
/// String as QString, Blob as QByteArray; NULL as an invalid QVariant.
enum class DataType { Unknown, String, Integer, Float, DateTime, Blob };

/// The dataset type that holds values of the given Qt type; types with no dataset
/// counterpart give `fallback` (a QString is always String).
EST11DB_EXPORT DataType dataTypeOf(QMetaType type, DataType fallback);

} // namespace db
