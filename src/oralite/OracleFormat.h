#pragma once

#include "est11db_export.h"

#include "format/DayCount.h"

#include <QDateTime>
#include <QString>

namespace oralite {

/// A DATE as the database holds it: a date and a time of day, in no time zone (one definition for
/// every layer).
using format::naiveDateTime;

/// How DATE values live inside SQLite: canonical text "YYYY-MM-DD HH:MM:SS" (never date-only text,
/// which would compare below the same day at midnight).
EST11DB_EXPORT bool isCanonicalDate(const char *text, int length);
EST11DB_EXPORT bool isCanonicalDate(const QString &text);
/// Parses canonical text, or date-only "YYYY-MM-DD" as midnight; an invalid QDateTime otherwise.
EST11DB_EXPORT QDateTime parseStoredDate(const char *text, int length);
EST11DB_EXPORT QDateTime parseStoredDate(const QString &text);
EST11DB_EXPORT QString canonicalDate(const QDateTime &value);

/// A number as Oracle prints it without a format: no exponent, no trailing zeros, ".5" for 0.5.
EST11DB_EXPORT QString oracleNumberText(double value);

/// NLS settings a session can change; SessionState::values may hold "NLS_NUMERIC_CHARACTERS"
/// (decimal then group character) and "NLS_DATE_LANGUAGE".
struct EST11DB_EXPORT NlsSettings
{
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    bool portuguese = false; // month and day names
};

/// TO_CHAR(number, format) with Oracle's number format models (FM, 9, 0, D, G, '.', ',', S, MI).
/// Throws OraError(1481) for a model it does not know.
EST11DB_EXPORT QString formatNumber(double value, const QString &format, const NlsSettings &nls);
/// TO_CHAR(date, format) with Oracle's date format models. Throws OraError(1821) for an unknown element.
EST11DB_EXPORT QString formatDate(const QDateTime &value, const QString &format, const NlsSettings &nls);
/// TO_DATE(text, format). Throws Oracle's conversion errors (ORA-01861, ORA-01843, ...).
EST11DB_EXPORT QDateTime parseDate(const QString &text, const QString &format, const NlsSettings &nls,
                                   const QDateTime &now);
/// TO_NUMBER(text); throws OraError(1722, "invalid number").
EST11DB_EXPORT double parseNumber(const QString &text);
/// TO_NUMBER(text, format) with the number format models of formatNumber (and X for hexadecimal).
/// Throws OraError(1722) for text the model does not describe, OraError(1481) for an unknown model.
EST11DB_EXPORT double parseNumber(const QString &text, const QString &format, const NlsSettings &nls);

} // namespace oralite
