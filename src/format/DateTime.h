#pragma once

#include "est11format_export.h"

#include "format/DayCount.h"
#include "format/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace format {

/// The date in fs.shortDateFormat ("dd/mm/yyyy" gives 16/12/2026).
EST11FORMAT_EXPORT QString DateToStr(const QDate &date, const FormatSettings &fs = FormatSettings::current());

/// The date, followed by a blank and the time in fs.longTimeFormat only when the time is not
/// midnight, as the platform's DateTimeToStr does.
EST11FORMAT_EXPORT QString DateTimeToStr(const QDateTime &dateTime,
                                         const FormatSettings &fs = FormatSettings::current());

/// Delphi date-time format: d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz,
/// am/pm, ampm, c (short date + time when not midnight), ddddd (short date), t / tt (time),
/// "/" the date separator, ":" the time separator, quoted text literal. "m" right after an h is minutes.
/// An empty format behaves like "c".
EST11FORMAT_EXPORT QString FormatDateTime(const QString &delphiFormat, const QDateTime &dateTime,
                                          const FormatSettings &fs = FormatSettings::current());

/// Reads a date written in the order of fs.shortDateFormat (day, month, year for "dd/mm/yyyy")
/// with fs.dateSeparator: one- or two-digit day and month; a two-digit year falls within 50 years
/// of the current one; a missing year is the current year. Returns false, leaving out unchanged,
/// when the text is not a valid date.
EST11FORMAT_EXPORT bool TryStrToDate(const QString &text, QDate &out,
                                     const FormatSettings &fs = FormatSettings::current());

/// A date as TryStrToDate reads it, optionally followed by a time "h:nn[:ss[.zzz]]" with an
/// optional "AM"/"PM"; a time alone gives that time on 30 December 1899, the zero day.
EST11FORMAT_EXPORT bool TryStrToDateTime(const QString &text, QDateTime &out,
                                         const FormatSettings &fs = FormatSettings::current());

} // namespace format
