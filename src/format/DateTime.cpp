#include "format/DateTime.h"

#include <QLocale>

#include <cmath>

namespace format {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

QDate delphiEpoch()
{
    return QDate(1899, 12, 30);
}

qsizetype runLength(QStringView s, qsizetype i)
{
    const QChar c = s.at(i).toLower();
    qsizetype n = 1;
    while (i + n < s.size() && s.at(i + n).toLower() == c)
        ++n;
    return n;
}

bool startsWithNoCase(QStringView s, qsizetype i, QStringView what)
{
    return s.mid(i).startsWith(what, Qt::CaseInsensitive);
}

class DateTimeWriter
{
public:
    DateTimeWriter(const QDateTime &dateTime, const FormatSettings &fs)
        : m_date(dateTime.date()), m_time(dateTime.time().isValid() ? dateTime.time() : QTime(0, 0)), m_fs(fs)
    {
    }

    QString write(QStringView format, int depth = 0)
    {
        QString out;
        m_twelveHour = hasAmPm(format);
        bool lastWasHour = false;
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format.at(i);
            const QChar lower = c.toLower();
            const qsizetype n = runLength(format, i);
            bool hour = false;
            if (c == u'"' || c == u'\'') {
                const qsizetype close = format.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? format.size() : close;
                out += format.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            if (lower == u'd') {
                if (n >= 5 && depth == 0)
                    out += DateToStr(m_date, m_fs);
                else if (n == 4)
                    out += QLocale().dayName(m_date.dayOfWeek(), QLocale::LongFormat);
                else if (n == 3)
                    out += QLocale().dayName(m_date.dayOfWeek(), QLocale::ShortFormat);
                else
                    out += number(m_date.day(), n);
                i += n;
            } else if (lower == u'm') {
                if (lastWasHour && n <= 2) {
                    out += number(m_time.minute(), n);
                } else if (n >= 4) {
                    out += QLocale().monthName(m_date.month(), QLocale::LongFormat);
                } else if (n == 3) {
                    out += QLocale().monthName(m_date.month(), QLocale::ShortFormat);
                } else {
                    out += number(m_date.month(), n);
                }
                i += n;
            } else if (lower == u'y') {
                out += n <= 2 ? number(m_date.year() % 100, 2)
                              : QString::number(m_date.year()).rightJustified(4, u'0');
                i += n;
            } else if (lower == u'h') {
                int h = m_time.hour();
                if (m_twelveHour) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                out += number(h, n);
                hour = true;
                i += n;
            } else if (lower == u'n') {
                out += number(m_time.minute(), n);
                i += n;
            } else if (lower == u's') {
                out += number(m_time.second(), n);
                i += n;
            } else if (lower == u'z') {
                out += n >= 3 ? QString::number(m_time.msec()).rightJustified(3, u'0')
                              : QString::number(m_time.msec());
                i += n;
            } else if (lower == u't' && depth == 0) {
                out += write(n >= 2 ? QStringView(m_fs.longTimeFormat) : QStringView(u"hh:nn"), depth + 1);
                m_twelveHour = hasAmPm(format);
                i += n;
            } else if (lower == u'c' && depth == 0) {
                out += DateTimeToStr(QDateTime(m_date, m_time), m_fs);
                i += 1;
            } else if (startsWithNoCase(format, i, u"am/pm")) {
                out += m_time.hour() < 12 ? format.mid(i, 2) : format.mid(i + 3, 2);
                i += 5;
            } else if (startsWithNoCase(format, i, u"a/p")) {
                out += m_time.hour() < 12 ? format.mid(i, 1) : format.mid(i + 2, 1);
                i += 3;
            } else if (startsWithNoCase(format, i, u"ampm")) {
                out += m_time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                i += 4;
            } else if (c == u'/') {
                out += m_fs.dateSeparator;
                i += 1;
            } else if (c == u':') {
                out += m_fs.timeSeparator;
                i += 1;
            } else {
                out += c;
                i += 1;
            }
            // "m" right after an hour (literals between them allowed) means minutes.
            if (hour)
                lastWasHour = true;
            else if (lower.isLetter())
                lastWasHour = false;
        }
        return out;
    }

private:
    static QString number(int value, qsizetype width)
    {
        return QString::number(value).rightJustified(width >= 2 ? 2 : 1, u'0');
    }

    static bool hasAmPm(QStringView format)
    {
        return format.contains(u"am/pm", Qt::CaseInsensitive) ||
               format.contains(u"a/p", Qt::CaseInsensitive) || format.contains(u"ampm", Qt::CaseInsensitive);
    }

    QDate m_date;
    QTime m_time;
    const FormatSettings &m_fs;
    bool m_twelveHour = false;
};

} // namespace

QString DateToStr(const QDate &date, const FormatSettings &fs)
{
    if (!date.isValid())
        return {};
    return DateTimeWriter(QDateTime(date, QTime(0, 0)), fs).write(fs.shortDateFormat, 1);
}

QString DateTimeToStr(const QDateTime &dateTime, const FormatSettings &fs)
{
    if (!dateTime.isValid())
        return {};
    QString out = DateToStr(dateTime.date(), fs);
    if (dateTime.time() != QTime(0, 0))
        out += u' ' + DateTimeWriter(dateTime, fs).write(fs.longTimeFormat, 1);
    return out;
}

QString FormatDateTime(const QString &delphiFormat, const QDateTime &dateTime, const FormatSettings &fs)
{
    if (!dateTime.isValid())
        return {};
    if (delphiFormat.isEmpty())
        return DateTimeToStr(dateTime, fs);
    return DateTimeWriter(dateTime, fs).write(delphiFormat);
}

double toDelphiDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    const double days = double(delphiEpoch().daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    // Before the epoch the day count is negative but the time of day still counts forward.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDelphiDateTime(double days)
{
    if (!std::isfinite(days))
        return {};
    double whole = std::trunc(days);
    qint64 msecs = std::llround(std::abs(days - whole) * kMsecsPerDay);
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    return QDateTime(delphiEpoch().addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

} // namespace format
