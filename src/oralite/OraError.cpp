/*
 * Builds Oracle-style messages with the code zero-padded to five digits, so 54 gives "ORA-00054:
 * text".
 */
#include "OraError.h"

namespace oralite {

static QString oraMessage(int code, const QString &text)
{
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

OraError::OraError(int code, const QString &text)
    : std::runtime_error(oraMessage(code, text).toStdString()), m_code(code), m_message(oraMessage(code, text))
{
}

} // namespace oralite
