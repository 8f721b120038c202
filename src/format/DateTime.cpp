/*
 * Writes dates and times through Delphi-style patterns and reads them back, using the separators
 * and patterns in FormatSettings. DateTimeWriter walks a pattern once, taking each run of one
 * letter as a single token. DateToStr and DateTimeToStr call it at depth 1, so the composite
 * tokens ddddd, t and c are expanded only at the top level. readDate splits on the date separator
 * and assigns the parts in the day, month and year order of shortDateFormat. readTime strips an
 * AM/PM suffix and the milliseconds before splitting on the time separator.
 */
#include "format/DateTime.h"

#include <QLocale>

#include <cmath>

namespace format {

namespace {

// Counts how many characters from i repeat s[i], ignoring case: "ddMM" gives 2 at index 0 and 2 at
// index 2, and the result is at least 1.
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

    // depth is 0 only for the outermost call, and nested calls get 1 or more. That turns off
    // ddddd, t and c, so a shortDateFormat or longTimeFormat holding them cannot recurse without
    // end.
    QString write(QStringView format, int depth = 0)
    {
        QString out;
        // Decided from the whole pattern, not from what precedes h: any am/pm, a/p or ampm
        // anywhere makes every hour 12-hour.
        m_twelveHour = hasAmPm(format);
        bool lastWasHour = false;
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format.at(i);
            const QChar lower = c.toLower();
            const qsizetype n = runLength(format, i);
            bool hour = false;
            // Quoted text is copied without its quotes; an unclosed quote runs to the end, and i =
            // end + 1 steps over the closing quote.
            if (c == u'"' || c == u'\'') {
                const qsizetype close = format.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? format.size() : close;
                out += format.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            if (lower == u'd') {
                // Five or more d's give the short date only at the top level; nested, they fall
                // through to a two-digit day.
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
                // After an hour token, m and mm are minutes, so "hh:mm" shows 14:05; mmm after an
                // hour is still a month name.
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
                // yy keeps the last two digits (2026 gives "26"); three or more y's give at least
                // four digits (987 gives "0987").
                out += n <= 2 ? number(m_date.year() % 100, 2)
                              : QString::number(m_date.year()).rightJustified(4, u'0');
                i += n;
            } else if (lower == u'h') {
                int h = m_time.hour();
                if (m_twelveHour) {
                    // On the 12-hour clock, hour 0 becomes 12, 13 becomes 1 and 12 stays 12.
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
                // t writes "hh:nn" and tt writes the long time format. The nested write resets
                // m_twelveHour from its own format, so the outer value is set again afterwards.
                out += write(n >= 2 ? QStringView(m_fs.longTimeFormat) : QStringView(u"hh:nn"), depth + 1);
                m_twelveHour = hasAmPm(format);
                i += n;
            } else if (lower == u'c' && depth == 0) {
                out += DateTimeToStr(naiveDateTime(m_date, m_time), m_fs);
                i += 1;
            } else if (startsWithNoCase(format, i, u"am/pm")) {
                // The marker keeps the case the pattern uses: "AM/PM" writes AM or PM, and "am/pm"
                // writes am or pm. i + 3 is the start of the text after the slash.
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
    // Width is 1 or 2: three or more letters pad like two, and values with more digits are never
    // cut.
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
    // Depth 1 keeps a ddddd or c inside shortDateFormat from calling DateToStr again.
    return DateTimeWriter(naiveDateTime(date, QTime(0, 0)), fs).write(fs.shortDateFormat, 1);
}

QString DateTimeToStr(const QDateTime &dateTime, const FormatSettings &fs)
{
    if (!dateTime.isValid())
        return {};
    QString out = DateToStr(dateTime.date(), fs);
    // Only exact midnight drops the time: 00:00:00.500 is not equal to QTime(0, 0), so it is
    // written with its time.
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

} // namespace format

namespace format {

namespace {

// The order of day, month and year in a Delphi date pattern, as 'd', 'm', 'y'.
QString dateOrder(const QString &pattern)
{
    // Keeps the first d, m and y in pattern order, so "yyyy-mm-dd" gives "ymd"; when any of the
    // three is missing, the order is "dmy".
    QString order;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        if ((lower == u'd' || lower == u'm' || lower == u'y') && !order.contains(lower))
            order += lower;
    }
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

bool readNumber(QStringView part, int maxDigits, int &out)
{
    // Accepts only ASCII digits, with no sign, and at most maxDigits of them, so "2026" fails
    // where two digits are allowed.
    if (part.isEmpty() || part.size() > maxDigits)
        return false;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return false;
    }
    out = part.toInt();
    return true;
}

bool readDate(QStringView text, QDate &out, const FormatSettings &fs)
{
    const QList<QStringView> parts = text.split(fs.dateSeparator);
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    QString order = dateOrder(fs.shortDateFormat);
    const int currentYear = QDate::currentDate().year();
    int day = 0;
    int month = 0;
    int year = currentYear;
    if (parts.size() == 2)
        order.remove(u'y');
    for (int i = 0; i < parts.size(); ++i) {
        const QChar which = order.at(i);
        int value = 0;
        if (!readNumber(parts.at(i).trimmed(), which == u'y' ? 4 : 2, value))
            return false;
        if (which == u'd') {
            day = value;
        } else if (which == u'm') {
            month = value;
        } else {
            year = value;
            // With current year 2026 the threshold is 1976 and the century added is 1900. So "80"
            // gives 1980, and "30" gives 1930, which becomes 2030 because it is below 1976.
            // One-digit years take the same path.
            if (parts.at(i).trimmed().size() <= 2) {
                // Two-digit years: the century that puts the year within 50 years of today.
                const int threshold = currentYear - 50;
                year += threshold - threshold % 100;
                if (year < threshold)
                    year += 100;
            }
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    out = date;
    return true;
}

bool readTime(QStringView text, QTime &out, const FormatSettings &fs)
{
    text = text.trimmed();
    int pm = -1;
    if (text.endsWith(u"AM", Qt::CaseInsensitive) || text.endsWith(u"PM", Qt::CaseInsensitive)) {
        pm = text.endsWith(u"PM", Qt::CaseInsensitive) ? 1 : 0;
        text = text.chopped(2).trimmed();
    }
    QStringView clock = text;
    int msec = 0;
    // Milliseconds follow the decimal separator, or a '.' when that separator is absent, with at
    // most three digits after it.
    const qsizetype dot = text.indexOf(fs.decimalSeparator);
    const qsizetype point = dot >= 0 ? dot : text.indexOf(u'.');
    if (point >= 0) {
        if (!readNumber(text.mid(point + 1), 3, msec))
            return false;
        clock = text.left(point);
    }
    const QList<QStringView> parts = clock.split(fs.timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!readNumber(parts.at(0), 2, hour) || !readNumber(parts.at(1), 2, minute) ||
        (parts.size() == 3 && !readNumber(parts.at(2), 2, second)))
        return false;
    if (pm >= 0) {
        // With a marker the hour must be 1 to 12: 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return false;
    out = time;
    return true;
}

} // namespace

bool TryStrToDate(const QString &text, QDate &out, const FormatSettings &fs)
{
    return readDate(QStringView(text).trimmed(), out, fs);
}

bool TryStrToDateTime(const QString &text, QDateTime &out, const FormatSettings &fs)
{
    const QStringView t = QStringView(text).trimmed();
    const qsizetype blank = t.indexOf(u' ');
    QDate date;
    QTime time(0, 0);
    if (blank < 0) {
        if (readDate(t, date, fs)) {
            out = naiveDateTime(date, time);
            return true;
        }
        if (!readTime(t, time, fs))
            return false;
        out = naiveDateTime(delphiEpoch(), time);
        return true;
    }
    // The first blank separates date from time; everything after it goes to readTime, any AM/PM
    // included.
    if (!readDate(t.left(blank), date, fs) || !readTime(t.mid(blank + 1), time, fs))
        return false;
    out = naiveDateTime(date, time);
    return true;
}

} // namespace format
