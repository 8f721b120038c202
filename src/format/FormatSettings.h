#pragma once

#include "est11format_export.h"

#include <QChar>
#include <QString>

class QLocale;

namespace format {

/// The library's one set of number and date conventions, like the platform's global format settings.
/// Everything that turns numbers or dates into text (the numeric edit, the report engine, the export)
/// reads it, so a single change here changes them all.
struct EST11FORMAT_EXPORT FormatSettings
{
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    /// Delphi-style date pattern: d, dd, m, mm, yy, yyyy, "/" standing for dateSeparator.
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    /// Delphi-style time pattern used by DateTimeToStr.
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');

    /// The library-wide settings. Built on first use from QLocale() (the user's locale unless the
    /// application pinned a default); callers may assign to it, as the load sequence does for the
    /// short date format and tests do to pin pt_BR.
    static FormatSettings &current();

    /// Separators taken from the locale (pt_BR: decimal comma, thousands full stop); the short
    /// date format is always "dd/mm/yyyy", the library's own choice.
    static FormatSettings fromLocale(const QLocale &locale);
};

} // namespace format
