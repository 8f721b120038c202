#pragma once

#include "est11db_export.h"

#include <QString>

#include <stdexcept>

namespace oralite {

/// An error in Oracle's form: OraError(942, "table or view does not exist") reads
/// "ORA-00942: table or view does not exist". Routines throw it; the driver reports its text unchanged.
class EST11DB_EXPORT OraError : public std::runtime_error
{
public:
    OraError(int code, const QString &text);

    int code() const { return m_code; }
    /// The whole message, "ORA-%05d: text".
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

} // namespace oralite
