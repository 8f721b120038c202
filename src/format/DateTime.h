#pragma once

#include "format/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace format {

/// The date in fs.shortDateFormat ("dd/mm/yyyy" gives 16/12/2026).
QString DateToStr(const QDate &date, const FormatSettings &fs = FormatSettings::current());

/// The date, followed by a blank and the time in fs.longTimeFormat only when the time is not
/// midnight, as the platform's DateTimeToStr does.
QString DateTimeToStr(const QDateTime &dateTime, const FormatSettings &fs = FormatSettings::current());

/// Delphi date-time format: d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz,
/// am/pm, ampm, c (short date + time when not midnight), ddddd (short date), t / tt (time),
/// "/" the date separator, ":" the time separator, quoted text literal. "m" right after an h is minutes.
/// An empty format behaves like "c".
QString FormatDateTime(const QString &delphiFormat, const QDateTime &dateTime,
                       const FormatSettings &fs = FormatSettings::current());

/// Day count since 30 December 1899; the fraction is the time of day. An invalid date gives 0.
double toDelphiDateTime(const QDateTime &dateTime);

/// The inverse of toDelphiDateTime (local time, millisecond resolution).
QDateTime fromDelphiDateTime(double days);

} // namespace format
