#pragma once

namespace db {

/// Types of fields and parameters, as the platform's datasets declare them.
/// Values travel as QVariant: Float as double, Integer as int, DateTime as QDateTime,
/// String as QString, Blob as QByteArray; NULL as an invalid QVariant.
enum class DataType { Unknown, String, Integer, Float, DateTime, Blob };

} // namespace db
