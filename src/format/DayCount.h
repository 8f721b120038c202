#pragma once

// Header-only so the database layer, which links no formatting code, counts days the same way.

#include <QDateTime>

#include <cmath>

namespace format {

/// A date and time of day in no time zone, as the database holds DATE values. Qt::UTC does no zone
/// arithmetic: every wall-clock time exists (no daylight-saving gaps) and reads back unchanged.
inline QDateTime naiveDateTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

/// The same date and time of day as wallClock, whatever its time zone, made naive.
inline QDateTime naiveDateTime(const QDateTime &wallClock)
{
    return wallClock.isValid() ? naiveDateTime(wallClock.date(), wallClock.time()) : QDateTime();
}

/// Day zero of the platform's date-time numbers: 30 December 1899.
inline QDate delphiEpoch()
{
    return QDate(1899, 12, 30);
}

/// Day count since 30 December 1899; the fraction is the time of day. An invalid date gives 0.
inline double toDelphiDateTime(const QDateTime &dateTime)
{
    constexpr double msecsPerDay = 86400000.0;
    if (!dateTime.isValid())
        return 0;
    const double days = double(delphiEpoch().daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / msecsPerDay;
    // Before the epoch the day count is negative but the time of day still counts forward.
    return days < 0 ? days - fraction : days + fraction;
}

/// The inverse of toDelphiDateTime (naive, millisecond resolution); not a number gives an
/// invalid date-time.
inline QDateTime fromDelphiDateTime(double days)
{
    constexpr qint64 msecsPerDay = 86400000;
    if (!std::isfinite(days))
        return {};
    double whole = std::trunc(days);
    qint64 msecs = std::llround(std::abs(days - whole) * double(msecsPerDay));
    if (msecs >= msecsPerDay) {
        msecs -= msecsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    return naiveDateTime(delphiEpoch().addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

} // namespace format
