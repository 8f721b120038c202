/*
 * Converts between stored DATE text, Qt date-times, doubles and the text that TO_CHAR, TO_DATE and
 * TO_NUMBER produce or accept. Stored dates are recognised by fixed-position shape checks before
 * any digit is read, and are written back with a fixed-width snprintf pattern. formatDate and
 * parseDate both drive walkDateFormat with their own visitor, so they split a model into the same
 * literals, punctuation and elements and raise ORA-01821 for the same bad models. Number models
 * are read separately by formatNumber and parseNumber, each taking its decimal and group
 * characters from NlsSettings. The TO_ conversions report failures by throwing OraError, while the
 * stored-date helpers return false or an invalid QDateTime.
 */
#include "OracleFormat.h"

#include "OraError.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>

namespace oralite {

namespace {

// Accepts only ASCII '0'..'9', so the shape checks allow nothing else in a digit position.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads n characters as a decimal number with no checks of its own: callers first prove each one
// is a digit with datePartShape or timePartShape, e.g. digits("2024", 4) is 2024.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// Checks the shape "YYYY-MM-DD" in bytes 0..9, so the caller must supply at least ten bytes.
// Ranges are not checked here: month 13 passes and QDate rejects it later.
bool datePartShape(const char *t)
{
    return isDigit(t[0]) && isDigit(t[1]) && isDigit(t[2]) && isDigit(t[3]) && t[4] == '-' && isDigit(t[5]) &&
           isDigit(t[6]) && t[7] == '-' && isDigit(t[8]) && isDigit(t[9]);
}

// Checks the shape " HH:MM:SS" starting at the blank after the date, which is bytes 10..18 of
// canonical text.
bool timePartShape(const char *t)
{
    return t[0] == ' ' && isDigit(t[1]) && isDigit(t[2]) && t[3] == ':' && isDigit(t[4]) && isDigit(t[5]) &&
           t[6] == ':' && isDigit(t[7]) && isDigit(t[8]);
}

// Names are upper case and indexed by month - 1, so callers pass 1..12. Non-ASCII letters are
// stored as UTF-8 and decoded by QString::fromUtf8.
const char *const monthsEn[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char *const monthsPt[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
// Indexed by dayOfWeek - 1 with Monday first, matching QDate::dayOfWeek.
const char *const daysEn[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
const char *const daysPt[] = {"SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA",
                              "SEXTA-FEIRA",   "SÁBADO",      "DOMINGO"};
// Portuguese abbreviations are listed explicitly. English ones are the first three letters of the
// full name.
const char *const daysShortPt[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SÁB", "DOM"};

QString monthName(int month, bool portuguese)
{
    return QString::fromUtf8((portuguese ? monthsPt : monthsEn)[month - 1]);
}

QString monthShort(int month, bool portuguese)
{
    // The abbreviation is the first three characters of the full name, e.g. "DECEMBER" -> "DEC"
    // and "SETEMBRO" -> "SET".
    return monthName(month, portuguese).left(3);
}

QString dayName(int dayOfWeek, bool portuguese)
{
    return QString::fromUtf8((portuguese ? daysPt : daysEn)[dayOfWeek - 1]);
}

QString dayShort(int dayOfWeek, bool portuguese)
{
    return portuguese ? QString::fromUtf8(daysShortPt[dayOfWeek - 1]) : dayName(dayOfWeek, false).left(3);
}

// Oracle spells names in the case of the element: "MON" -> "DEC", "Mon" -> "Dec", "mon" -> "dec".
QString applyCase(const QString &upperText, const QString &element)
{
    // Title case applies when the element starts with an upper-case letter followed by a
    // lower-case one. The text is lowered and then its first letter is raised, e.g.
    // "SEGUNDA-FEIRA" with "Day" gives "Segunda-feira".
    if (element.size() > 1 && element.at(0).isUpper() && element.at(1).isLower()) {
        QString t = upperText.toLower();
        if (!t.isEmpty())
            t[0] = t.at(0).toUpper();
        return t;
    }
    // An element of one character, or one whose second character is not a letter, is judged by its
    // first character alone, so "A.m." keeps the upper-case text.
    if (element.at(0).isLower())
        return upperText.toLower();
    return upperText;
}

// Date format elements, longest first so that "MONTH" wins over "MON" and "MM".
const char *const dateElements[] = {"YYYY", "RRRR", "YYY",  "YY", "RR", "Y", "MONTH", "MON",  "MM", "IW", "WW",
                                    "MI",   "DDD",  "DAY",  "DY", "DD", "D", "HH24",  "HH12", "HH",
                                    "SS",   "A.M.", "P.M.", "AM", "PM", "Q", "FM"};

// Returns the first entry of dateElements that matches at pos, ignoring case but spelled as the
// format writes it, so applyCase can read the case the user chose. It returns empty when nothing
// matches. Table order settles overlaps, e.g. "DDDY" matches "DDD" before "DD".
QString matchElement(const QString &format, int pos)
{
    for (const char *e : dateElements) {
        const QLatin1String element(e);
        if (format.mid(pos, element.size()).compare(element, Qt::CaseInsensitive) == 0)
            return format.mid(pos, element.size());
    }
    return {};
}

// These single characters pass through formatDate unchanged, and parseDate treats them as optional
// separators.
bool isFormatPunctuation(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char('.') ||
           c == QLatin1Char(';') || c == QLatin1Char(':') || c == QLatin1Char(' ');
}

enum class FormatPart { Literal, Punctuation, Element };

// Walks a date format model left to right, handing visit each part: a quoted literal (without its
// quotes), one punctuation character, or an element as written. An unterminated quote or an
// unknown element is ORA-01821 when the walk reaches it.
template <typename Visit> void walkDateFormat(const QString &format, Visit visit)
{
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // A literal runs to the next double quote. The quotes themselves are never passed to
        // visit.
        if (c == QLatin1Char('"')) {
            const int end = int(format.indexOf(QLatin1Char('"'), i + 1));
            if (end < 0)
                throw OraError(1821, QStringLiteral("date format not recognized"));
            visit(FormatPart::Literal, format.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (isFormatPunctuation(c)) {
            visit(FormatPart::Punctuation, QString(c));
            ++i;
        } else {
            const QString element = matchElement(format, i);
            if (element.isEmpty())
                throw OraError(1821, QStringLiteral("date format not recognized"));
            i += int(element.size());
            visit(FormatPart::Element, element);
        }
    }
}

// fill is the FM flag. With it the number is printed bare; without it, the number is left-padded
// with zeros to width, e.g. pad(7, 2, false) is "07" and pad(7, 2, true) is "7".
QString pad(int value, int width, bool fill)
{
    return fill ? QString::number(value) : QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

// Checks only the exact 19-character shape. Digit ranges are not checked, so "2024-13-45 99:99:99"
// passes.
bool isCanonicalDate(const char *text, int length)
{
    return length == 19 && datePartShape(text) && timePartShape(text + 10);
}

bool isCanonicalDate(const QString &text)
{
    // The length is tested first, so the Latin-1 copy, which holds one byte per QChar, is exactly
    // 19 bytes.
    if (text.size() != 19)
        return false;
    const QByteArray latin = text.toLatin1();
    return isCanonicalDate(latin.constData(), 19);
}

QDateTime parseStoredDate(const char *t, int length)
{
    int hour = 0, minute = 0, second = 0;
    // Full canonical text fills in the time. Ten-character date-only text keeps midnight. Any
    // other length or shape is invalid.
    if (length == 19 && datePartShape(t) && timePartShape(t + 10)) {
        hour = digits(t + 11, 2);
        minute = digits(t + 14, 2);
        second = digits(t + 17, 2);
    } else if (!(length == 10 && datePartShape(t))) {
        return {};
    }
    const QDate date(digits(t, 4), digits(t + 5, 2), digits(t + 8, 2));
    const QTime time(hour, minute, second);
    // QDate and QTime reject out-of-range fields such as "2023-02-29" or "12:60:00", which gives
    // an invalid result instead of a rolled-over date.
    if (!date.isValid() || !time.isValid())
        return {};
    return naiveDateTime(date, time);
}

QDateTime parseStoredDate(const QString &text)
{
    if (text.size() != 19 && text.size() != 10)
        return {};
    const QByteArray latin = text.toLatin1();
    return parseStoredDate(latin.constData(), int(latin.size()));
}

// The result is zero-padded to the canonical shape for years 0..9999, so stored values in that
// range sort as text in date order.
QString canonicalDate(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buffer);
}

QString oracleNumberText(double value)
{
    // NaN does not compare below zero, so NaN and +infinity print "~" and only -infinity prints
    // "-~".
    if (std::isnan(value) || std::isinf(value))
        return value < 0 ? QStringLiteral("-~") : QStringLiteral("~");
    // Whole values under 1e18 go through qint64 and print with no decimal point, e.g. 42.0 ->
    // "42".
    if (value == std::floor(value) && std::fabs(value) < 1e18)
        return QString::number(qint64(value));
    // Keep 15 significant digits, as a double holds, then drop the zeros the fixed notation added.
    const double magnitude = std::floor(std::log10(std::fabs(value)));
    // Using 14 minus the exponent as decimals keeps 15 significant digits. For 0.5 the exponent is
    // -1 and decimals is 15, giving "0.500000000000000", which is trimmed to "0.5" and then to
    // ".5". The bound keeps very small values from asking for more than 40 decimals.
    const int decimals = qBound(0, 14 - int(magnitude), 40);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // The leading zero is dropped: "0.25" -> ".25" and "-0.25" -> "-.25".
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

QString formatNumber(double value, const QString &formatText, const NlsSettings &nls)
{
    // The model is trimmed and upper-cased first, so "fm990d00" behaves as "FM990D00".
    QString format = formatText.trimmed().toUpper();
    bool fill = false;
    if (format.startsWith(QLatin1String("FM"))) {
        fill = true;
        format.remove(0, 2);
    }
    enum class Sign { Default, Leading, Trailing, TrailingMinus };
    Sign sign = Sign::Default;
    // A sign element is taken only from the ends of the model: a leading S, a trailing MI or a
    // trailing S, tested in that order, with at most one applying. FM is looked for both before
    // and after this, so "FMS999" and "SFM999" both set fill.
    if (format.startsWith(QLatin1Char('S'))) {
        sign = Sign::Leading;
        format.remove(0, 1);
    } else if (format.endsWith(QLatin1String("MI"))) {
        sign = Sign::TrailingMinus;
        format.chop(2);
    } else if (format.endsWith(QLatin1Char('S'))) {
        sign = Sign::Trailing;
        format.chop(1);
    }
    if (format.startsWith(QLatin1String("FM"))) {
        fill = true;
        format.remove(0, 2);
    }

    // Split the model into integer and fraction parts.
    QString integerModel, fractionModel;
    bool afterDecimal = false;
    // G and ',' are allowed only before the decimal character, and G is stored as ',' so later
    // steps test a single character. Any other character, a second decimal character, or a
    // separator after the decimal is ORA-01481.
    for (QChar c : format) {
        const char ch = c.toLatin1();
        if (ch == '9' || ch == '0' || ((ch == ',' || ch == 'G') && !afterDecimal)) {
            (afterDecimal ? fractionModel : integerModel) += QChar(ch == 'G' ? ',' : ch);
        } else if ((ch == '.' || ch == 'D') && !afterDecimal) {
            afterDecimal = true;
        } else {
            throw OraError(1481, QStringLiteral("invalid number format model"));
        }
    }
    const bool hasDecimal = afterDecimal;
    const int fractionDigits = int(fractionModel.size());
    // integerPositions counts digit places only, e.g. "9,999" has 4.
    int integerPositions = 0;
    for (QChar c : integerModel)
        if (c != QLatin1Char(','))
            ++integerPositions;

    const bool negative = value < 0;
    // The value is rounded to the model's fraction digits, and the sign is handled separately, so
    // these digits are always those of the magnitude.
    QString number = QString::number(std::fabs(value), 'f', fractionDigits);
    QString integerDigits = number.section(QLatin1Char('.'), 0, 0);
    const QString fractionDigitsText = number.section(QLatin1Char('.'), 1, 1);
    // -0.001 under "9.99" gives the digits "0.00", so roundsToZero later suppresses the minus
    // sign.
    const bool roundsToZero =
        integerDigits == QLatin1String("0") && fractionDigitsText.count(QLatin1Char('0')) == fractionDigits;
    // A lone zero integer part is dropped when fraction digits follow or when the model has no
    // integer places. So 0.5 under "9.99" prints "  .50", and only a '0' in the model brings the
    // zero back.
    if (integerDigits == QLatin1String("0") && (hasDecimal && fractionDigits > 0))
        integerDigits.clear();
    if (integerDigits == QLatin1String("0") && integerPositions == 0)
        integerDigits.clear();

    // width is the model's length plus one sign place. An integer part with more digits than the
    // model has places prints that many '#', e.g. 12345 under "999" gives "####".
    const int width = int(integerModel.size() + (hasDecimal ? 1 : 0) + fractionModel.size()) + 1;
    if (integerDigits.size() > integerPositions)
        return QString(width, QLatin1Char('#'));

    // Integer part, right to left: digits, then zeros from the leftmost '0' of the model, else blanks.
    const int firstZero = int(integerModel.indexOf(QLatin1Char('0')));
    QString integerText(integerModel.size(), QLatin1Char(' '));
    int digitIndex = int(integerDigits.size()) - 1;
    for (int i = int(integerModel.size()) - 1; i >= 0; --i) {
        if (integerModel.at(i) == QLatin1Char(','))
            continue;
        if (digitIndex >= 0)
            integerText[i] = integerDigits.at(digitIndex--);
        else if (firstZero >= 0 && i >= firstZero)
            integerText[i] = QLatin1Char('0');
    }
    // A group separator shows only when something is printed on its left.
    bool printedLeft = false;
    // With this rule, 1234 under "9,999" shows the group character, while 12 under the same model
    // shows a blank in its place.
    for (int i = 0; i < integerText.size(); ++i) {
        if (integerModel.at(i) == QLatin1Char(','))
            integerText[i] = printedLeft ? nls.group : QLatin1Char(' ');
        else if (integerText.at(i) != QLatin1Char(' '))
            printedLeft = true;
    }

    QString fractionText = fractionDigitsText;
    if (fill) {
        // FM drops trailing zeros that stand on '9' positions.
        while (!fractionText.isEmpty() && fractionText.endsWith(QLatin1Char('0')) &&
               fractionModel.at(fractionText.size() - 1) == QLatin1Char('9'))
            fractionText.chop(1);
    }
    // The decimal character always comes from NlsSettings, whether the model wrote 'D' or '.'.
    QString body = integerText;
    if (hasDecimal)
        body += nls.decimal + fractionText;

    // The default and S signs go just before the first printed character, so -12 under "9999"
    // gives "  -12": two blanks, then the sign place, then the digits.
    int leadingBlanks = 0;
    while (leadingBlanks < body.size() && body.at(leadingBlanks) == QLatin1Char(' '))
        ++leadingBlanks;
    const bool showMinus = negative && !roundsToZero;
    QString result;
    switch (sign) {
    case Sign::Default:
        result = body.left(leadingBlanks) + (showMinus ? QLatin1Char('-') : QLatin1Char(' ')) +
                 body.mid(leadingBlanks);
        break;
    case Sign::Leading:
        result = body.left(leadingBlanks) + (showMinus ? QLatin1Char('-') : QLatin1Char('+')) +
                 body.mid(leadingBlanks);
        break;
    case Sign::Trailing:
        result = body + (showMinus ? QLatin1Char('-') : QLatin1Char('+'));
        break;
    case Sign::TrailingMinus:
        result = body + (showMinus ? QLatin1Char('-') : QLatin1Char(' '));
        break;
    }
    // FM trims the blanks of unused places and of an unused sign position at both ends.
    if (fill)
        result = result.trimmed();
    return result;
}

QString formatDate(const QDateTime &value, const QString &format, const NlsSettings &nls)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // fill is held across elements and each FM toggles it, so "FMDD-FMMM" prints DD bare and pads
    // MM again.
    bool fill = false;
    walkDateFormat(format, [&](FormatPart part, const QString &element) {
        // Literals and punctuation are copied to the output unchanged.
        if (part != FormatPart::Element) {
            out += element;
            return;
        }
        const QString e = element.toUpper();
        // Numeric elements are padded to their width unless FM is on, while Y, D and Q are single
        // digits and never padded. D counts from Sunday: Qt's Monday 1..Sunday 7 becomes Sunday 1,
        // Monday 2 through % 7 + 1. WW counts seven-day blocks from 1 January, and IW is the ISO
        // week. HH and HH12 show hour 0 and hour 12 as 12, and hour 13 as 1.
        if (e == QLatin1String("FM"))
            fill = !fill;
        else if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR"))
            out += pad(d.year(), 4, fill);
        else if (e == QLatin1String("YYY"))
            out += pad(d.year() % 1000, 3, fill);
        else if (e == QLatin1String("YY") || e == QLatin1String("RR"))
            out += pad(d.year() % 100, 2, fill);
        else if (e == QLatin1String("Y"))
            out += QString::number(d.year() % 10);
        else if (e == QLatin1String("MM"))
            out += pad(d.month(), 2, fill);
        else if (e == QLatin1String("IW"))
            out += pad(d.weekNumber(), 2, fill);
        else if (e == QLatin1String("WW"))
            out += pad((d.dayOfYear() - 1) / 7 + 1, 2, fill);
        else if (e == QLatin1String("MONTH")) {
            // Without FM, the full month name is blank-padded to a fixed width before case is
            // applied, so month names line up in columns.
            QString name = monthName(d.month(), nls.portuguese);
            if (!fill)
                name = name.leftJustified(nls.portuguese ? 9 : 9, QLatin1Char(' '));
            out += applyCase(name, element);
        } else if (e == QLatin1String("MON"))
            out += applyCase(monthShort(d.month(), nls.portuguese), element);
        else if (e == QLatin1String("DD"))
            out += pad(d.day(), 2, fill);
        else if (e == QLatin1String("DDD"))
            out += pad(d.dayOfYear(), 3, fill);
        else if (e == QLatin1String("D"))
            out += QString::number(d.dayOfWeek() % 7 + 1); // Sunday is day 1
        else if (e == QLatin1String("DAY")) {
            // Without FM, Portuguese day names pad to 13 characters, the length of
            // "SEGUNDA-FEIRA", and English ones pad to 9, the length of "WEDNESDAY".
            QString name = dayName(d.dayOfWeek(), nls.portuguese);
            if (!fill)
                name = name.leftJustified(nls.portuguese ? 13 : 9, QLatin1Char(' '));
            out += applyCase(name, element);
        } else if (e == QLatin1String("DY"))
            out += applyCase(dayShort(d.dayOfWeek(), nls.portuguese), element);
        else if (e == QLatin1String("HH24"))
            out += pad(t.hour(), 2, fill);
        else if (e == QLatin1String("HH") || e == QLatin1String("HH12"))
            out += pad(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fill);
        else if (e == QLatin1String("MI"))
            out += pad(t.minute(), 2, fill);
        else if (e == QLatin1String("SS"))
            out += pad(t.second(), 2, fill);
        else if (e == QLatin1String("AM") || e == QLatin1String("PM"))
            out += applyCase(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), element);
        else if (e == QLatin1String("A.M.") || e == QLatin1String("P.M."))
            out += applyCase(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), element);
        else if (e == QLatin1String("Q"))
            out += QString::number((d.month() - 1) / 3 + 1);
    });
    return out;
}

QDateTime parseDate(const QString &text, const QString &format, const NlsSettings &nls, const QDateTime &now)
{
    // One mismatch error object is built here and thrown by copy wherever the text and the model
    // disagree.
    const OraError mismatch(1861, QStringLiteral("literal does not match format string"));
    // Fields the model leaves out default to the year and month of now, day 1 and midnight.
    int year = now.date().year(), month = now.date().month(), day = 1;
    int hour = 0, minute = 0, second = 0;
    bool pm = false, twelveHour = false;
    int p = 0;
    auto skipBlanks = [&] {
        while (p < text.size() && text.at(p) == QLatin1Char(' '))
            ++p;
    };
    // Reads up to maxDigits digits after any blanks and returns the value with its digit count. No
    // digit at all is ORA-01858 when text remains and ORA-01861 at the end of the text. Example:
    // "7/3" read with DD gives 7 and stops at '/'.
    auto readNumber = [&](int maxDigits) {
        skipBlanks();
        int start = p, v = 0;
        while (p < text.size() && p - start < maxDigits && text.at(p).isDigit())
            v = v * 10 + text.at(p++).digitValue();
        if (p == start && p < text.size())
            throw OraError(1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
        if (p == start)
            throw mismatch;
        return std::pair<int, int>(v, p - start);
    };
    walkDateFormat(format, [&](FormatPart part, const QString &element) {
        if (part == FormatPart::Literal) {
            // Quoted literals must appear in the text, compared without regard to case.
            if (text.mid(p, element.size()).compare(element, Qt::CaseInsensitive) != 0)
                throw mismatch;
            p += int(element.size());
            return;
        }
        if (part == FormatPart::Punctuation) {
            // Oracle accepts any punctuation where the model has one.
            if (p < text.size() && !text.at(p).isLetterOrNumber())
                ++p;
            return;
        }
        const QString e = element.toUpper();
        // FM changes nothing when parsing.
        if (e == QLatin1String("FM"))
            return;
        if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR")) {
            auto [v, n] = readNumber(4);
            // RRRR given one or two digits is read with the RR rule, so "49" -> 2049 and "50" ->
            // 1950. Given three or four digits, it is taken as written.
            year = n <= 2 && e == QLatin1String("RRRR") ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (e == QLatin1String("YY") || e == QLatin1String("RR")) {
            auto [v, n] = readNumber(2);
            Q_UNUSED(n);
            // YY keeps the century of now, so "24" read while now is in 2000-2099 gives 2024.
            year =
                e == QLatin1String("RR") ? (v < 50 ? 2000 + v : 1900 + v) : now.date().year() / 100 * 100 + v;
        } else if (e == QLatin1String("MM")) {
            month = readNumber(2).first;
            if (month < 1 || month > 12)
                throw OraError(1843, QStringLiteral("not a valid month"));
        } else if (e == QLatin1String("MON") || e == QLatin1String("MONTH")) {
            skipBlanks();
            int found = 0;
            // For each month, English is tried before Portuguese, and each as full name then
            // abbreviation. For example, "DEZEMBRO" matches month 12's Portuguese full name and
            // "dec" its English abbreviation.
            for (int m = 1; m <= 12 && !found; ++m) {
                for (bool pt : {false, true}) {
                    for (const QString &name : {monthName(m, pt), monthShort(m, pt)}) {
                        if (text.mid(p, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                            found = m;
                            p += int(name.size());
                            break;
                        }
                    }
                    if (found)
                        break;
                }
            }
            if (!found)
                throw OraError(1843, QStringLiteral("not a valid month"));
            month = found;
        } else if (e == QLatin1String("DD")) {
            // The day is not range-checked here. It is checked once the whole text is read and the
            // month and year are known.
            day = readNumber(2).first;
        } else if (e == QLatin1String("HH24")) {
            hour = readNumber(2).first;
            if (hour > 23)
                throw OraError(1850, QStringLiteral("hour must be between 0 and 23"));
        } else if (e == QLatin1String("HH") || e == QLatin1String("HH12")) {
            hour = readNumber(2).first;
            twelveHour = true;
            if (hour < 1 || hour > 12)
                throw OraError(1849, QStringLiteral("hour must be between 1 and 12"));
        } else if (e == QLatin1String("MI")) {
            minute = readNumber(2).first;
            if (minute > 59)
                throw OraError(1851, QStringLiteral("minutes must be between 0 and 59"));
        } else if (e == QLatin1String("SS")) {
            second = readNumber(2).first;
            if (second > 59)
                throw OraError(1852, QStringLiteral("seconds must be between 0 and 59"));
        } else if (e == QLatin1String("AM") || e == QLatin1String("PM") || e == QLatin1String("A.M.") ||
                   e == QLatin1String("P.M.")) {
            skipBlanks();
            // Only the first letter decides: 'P' in any case means PM. The position then moves by
            // the element's own length, so "A.M." consumes four characters whatever the text
            // holds.
            pm = text.mid(p, 1).compare(QLatin1String("P"), Qt::CaseInsensitive) == 0;
            p += int(element.size());
        } else {
            // Elements that formatDate prints but this parser has no rule for, such as DAY, DY,
            // DDD, IW, WW, Q, YYY and Y, are ORA-01821 for TO_DATE.
            throw OraError(1821, QStringLiteral("date format not recognized"));
        }
    });
    // Trailing blanks are allowed. Any other text left over is ORA-01830.
    skipBlanks();
    if (p < text.size())
        throw OraError(1830,
                       QStringLiteral("date format picture ends before converting entire input string"));
    // The 12-hour conversion maps 12 AM -> 0, 12 PM -> 12 and 3 PM -> 15. An AM/PM element without
    // HH or HH12 has no effect.
    if (twelveHour)
        hour = hour % 12 + (pm ? 12 : 0);
    const QDate date(year, month, 1);
    // Day 32 is ORA-01847, while 31 in April or 29 in February 2023 is ORA-01839.
    if (day < 1 || day > 31)
        throw OraError(1847, QStringLiteral("day of month must be between 1 and last day of month"));
    if (day > date.daysInMonth())
        throw OraError(1839, QStringLiteral("date not valid for month specified"));
    Q_UNUSED(nls);
    return naiveDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

double parseNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw OraError(1722, QStringLiteral("invalid number"));
    return v;
}

double parseNumber(const QString &text, const QString &format, const NlsSettings &nls)
{
    const OraError invalid(1722, QStringLiteral("invalid number"));
    // A leading FM is ignored when parsing.
    QString model = format.trimmed().toUpper();
    if (model.startsWith(QLatin1String("FM")))
        model.remove(0, 2);
    QString t = text.trimmed();
    // A model made only of X and 0 reads the text as hexadecimal: "ff" under "XX" is 255, while
    // "FFF" is longer than "XX" and gives ORA-01722.
    if (!model.isEmpty() && std::all_of(model.cbegin(), model.cend(), [](QChar c) { return c == u'X' || c == u'0'; })) {
        bool ok = false;
        const qulonglong v = t.toULongLong(&ok, 16);
        if (!ok || t.size() > model.size())
            throw invalid;
        return double(v);
    }
    // What the model allows: digits before and after its decimal character, signs, currency, groups.
    int intDigits = 0, fracDigits = 0;
    bool hasDecimal = false, groups = false, dollar = false, leadingSign = false, trailingSign = false,
         brackets = false, exponent = false;
    QChar decimal = nls.decimal;
    for (qsizetype i = 0; i < model.size(); ++i) {
        const QChar c = model.at(i);
        if (c == u'9' || c == u'0') {
            (hasDecimal ? fracDigits : intDigits)++;
        } else if (c == u'D' || c == u'.' || c == u'V') {
            if (hasDecimal)
                throw OraError(1481, QStringLiteral("invalid number format model"));
            hasDecimal = true;
            decimal = c == u'.' ? QLatin1Char('.') : nls.decimal;
        } else if (c == u'G' || c == u',') {
            groups = true;
        } else if (c == u'$' || c == u'L' || c == u'B') {
            dollar = dollar || c == u'$';
        } else if (c == u'S') {
            (i == 0 ? leadingSign : trailingSign) = true;
        } else if (model.mid(i, 2) == QLatin1String("MI") && i + 2 == model.size()) {
            trailingSign = true;
            ++i;
        } else if (model.mid(i, 2) == QLatin1String("PR") && i + 2 == model.size()) {
            brackets = true;
            ++i;
        } else if (model.mid(i, 4) == QLatin1String("EEEE")) {
            exponent = true;
            i += 3;
        } else {
            throw OraError(1481, QStringLiteral("invalid number format model"));
        }
    }
    // Sign forms are tried in order and the first match wins: "<n>" when the model has PR; a
    // trailing + or - when the model has a trailing S or MI; otherwise a leading '-' (always
    // accepted) or a leading '+' (only with a leading S).
    bool negative = false;
    if (brackets && t.startsWith(QLatin1Char('<')) && t.endsWith(QLatin1Char('>'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    } else if (!t.isEmpty() && (t.back() == u'-' || t.back() == u'+') && trailingSign) {
        negative = t.back() == u'-';
        t.chop(1);
    } else if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        if (t.front() == u'+' && !leadingSign)
            throw invalid;
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    // '$' is removed only when the model has '$'. L and B are accepted in the model but match
    // nothing in the text.
    if (dollar && t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    // With EEEE, the remaining text goes to the plain parser after the model's decimal character
    // is turned into '.', so digit counts are not checked.
    if (exponent) {
        const double v = parseNumber(QString(t).replace(decimal, QLatin1Char('.')));
        return negative ? -v : v;
    }
    QString plain;
    int ints = 0, fracs = 0;
    bool inFraction = false;
    // Only ASCII digits count. A group character is skipped anywhere before the decimal if the
    // model has groups, without checking where it stands.
    for (QChar c : std::as_const(t)) {
        if (c.isDigit() && c.unicode() < 0x80) {
            plain += c;
            (inFraction ? fracs : ints)++;
        } else if (c == decimal && hasDecimal && !inFraction) {
            plain += QLatin1Char('.');
            inFraction = true;
        } else if (groups && !inFraction && (c == nls.group || c == u',')) {
            continue;
        } else {
            throw invalid;
        }
    }
    // The digits must fit the model. "1,234.5" under "9G999D99" has 4 integer and 1 fraction
    // digit, within 4 and 2, and gives 1234.5. "12345" under "9999" is ORA-01722, and so is text
    // with no digits.
    if (ints + fracs == 0 || ints > intDigits || fracs > fracDigits)
        throw invalid;
    const double v = plain.toDouble();
    return negative ? -v : v;
}

} // namespace oralite
