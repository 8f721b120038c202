/*
 * Writes doubles through Delphi-style number patterns and in general and fixed forms, and reads
 * them back, using the separators of FormatSettings. FormatFloat picks a section of the pattern by
 * the sign of the value and scans it into a SectionScan. It then rounds the value's DecimalDigits
 * to what the section shows, splits them into a Placed and renders by walking the section again. A
 * value that rounds to zero moves to the zero section. An empty pattern, or an integer part over
 * 18 digits, falls back to FloatToStr. TryStrToFloat rewrites the text into C form and lets
 * QLocale::c() convert it.
 */
#include "format/FormatFloat.h"

#include "format/DecimalDigits.h"

#include <QLocale>

#include <cmath>

namespace format {

namespace {

// Significant digits of a double that mean something; beyond them the binary noise shows.
constexpr int kGeneralPrecision = 15;

// A section whose integer part would need more digits than this falls back to the general format.
constexpr int kMaxFixedIntegerDigits = 18;

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

struct Sections
{
    QStringView at[3];
    int count = 0;
};

void appendAscii(QString &out, const std::string &ascii)
{
    for (const char c : ascii)
        out += QLatin1Char(c);
}

void padLeft(std::string &s, int width)
{
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), '0');
}

void padRight(std::string &s, int width)
{
    if (int(s.size()) < width)
        s.resize(std::size_t(width), '0');
}

// Splits a format at the ";" that lie outside quotes; at most three sections count.
Sections splitSections(QStringView format)
{
    Sections sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            // A third ";" ends the split: in "a;b;c;d" the sections are "a", "b" and "c", and "d"
            // is never read.
            sections.at[sections.count++] = format.mid(start, i - start);
            start = i + 1;
            if (sections.count == 3)
                return sections;
        }
    }
    // The text after the last ";" is the final section and may be empty, as in "0.00;".
    sections.at[sections.count++] = format.mid(start);
    return sections;
}

// What one section asks for, gathered before any digit is placed.
struct SectionScan
{
    int digitCount = 0;     // "0" and "#" places before the exponent
    int decimalIndex = -1;  // places before the first "."
    int firstZero = -1;     // index among the places of the first "0"
    int lastZero = 0;       // one past the index of the last "0"
    bool thousands = false; // a "," somewhere in the section
    bool scientific = false;

    int minIntegerDigits() const
    {
        return firstZero >= 0 && firstZero < decimalIndex ? decimalIndex - firstZero : 0;
    }
    int maxDecimals() const { return digitCount - decimalIndex; }
    int minDecimals() const { return lastZero > decimalIndex ? lastZero - decimalIndex : 0; }
};

bool isExponentAt(QStringView s, qsizetype i)
{
    return (s.at(i) == u'E' || s.at(i) == u'e') && i + 1 < s.size() &&
           (s.at(i + 1) == u'+' || s.at(i + 1) == u'-');
}

// For "#,##0.00", four places precede the point, giving decimalIndex 4, digitCount 6, firstZero 3
// and lastZero 6. That means at least one integer digit and exactly two decimals.
SectionScan scanSection(QStringView s)
{
    SectionScan scan;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype close = s.indexOf(c, i + 1);
            // Quoted text holds no places; i lands on the closing quote and the loop steps past
            // it.
            i = close < 0 ? s.size() : close;
        } else if (c == u'#') {
            ++scan.digitCount;
        } else if (c == u'0') {
            if (scan.firstZero < 0)
                scan.firstZero = scan.digitCount;
            ++scan.digitCount;
            scan.lastZero = scan.digitCount;
        } else if (c == u'.') {
            if (scan.decimalIndex < 0)
                scan.decimalIndex = scan.digitCount;
        } else if (c == u',') {
            scan.thousands = true;
        } else if (isExponentAt(s, i)) {
            scan.scientific = true;
            // Places after the exponent marker are exponent digits and are not counted here.
            break;
        }
    }
    // With no point, every place is an integer place.
    if (scan.decimalIndex < 0)
        scan.decimalIndex = scan.digitCount;
    return scan;
}

// The digits to place: the integer part as a plain digit run, the decimals already trimmed to
// what the section shows, and the exponent for scientific sections.
struct Placed
{
    std::string integerDigits;
    std::string decimalDigits;
    int exponent = 0;
};

Placed placeFixed(const DecimalDigits &d, const SectionScan &scan)
{
    Placed p;
    if (!d.isZero()) {
        p.integerDigits = d.integerPart();
        p.decimalDigits = d.fractionPart(scan.maxDecimals());
    }
    // A zero value still shows the forced places: "0.00" gives integer "0" and, after padding,
    // decimals "00".
    padLeft(p.integerDigits, scan.minIntegerDigits());
    padRight(p.decimalDigits, scan.maxDecimals());
    std::size_t keep = p.decimalDigits.size();
    // Trailing zeros are dropped down to the count of "0" places: 1.5 with "0.##" pads to "50" and
    // keeps "5".
    while (int(keep) > scan.minDecimals() && p.decimalDigits[keep - 1] == '0')
        --keep;
    p.decimalDigits.resize(keep);
    return p;
}

Placed placeScientific(const DecimalDigits &d, const SectionScan &scan)
{
    Placed p;
    if (!d.isZero()) {
        const std::size_t integerPlaces = std::size_t(scan.decimalIndex);
        // The first decimalIndex digits form the mantissa's integer part, and the exponent moves
        // to match. 1234.5 with "0.00E+00" rounds to "123" with exponent 4, giving "1", "23" and
        // exponent 3.
        p.integerDigits = d.digits.substr(0, integerPlaces);
        padRight(p.integerDigits, scan.decimalIndex);
        p.decimalDigits = integerPlaces < d.digits.size() ? d.digits.substr(integerPlaces) : std::string();
        p.exponent = d.exponent - scan.decimalIndex;
    }
    padLeft(p.integerDigits, scan.minIntegerDigits());
    padRight(p.decimalDigits, scan.minDecimals());
    // Keeps at least one digit for a zero value under a section of only "#" places.
    if (p.integerDigits.empty() && p.decimalDigits.empty())
        p.integerDigits.push_back('0');
    return p;
}

// Walks the section once more, copying literals and putting the digits in the places. Excess
// integer digits go to the first place; the decimal separator goes where the first "." stands.
QString render(QStringView s, const SectionScan &scan, const Placed &p, const FormatSettings &fs)
{
    QString out;
    out.reserve(s.size() + qsizetype(p.integerDigits.size() * 4 / 3 + p.decimalDigits.size()) + 8);
    const int integerPlaces = scan.decimalIndex;
    const qsizetype length = p.integerDigits.size();
    int place = 0; // index of the next "0"/"#" place
    bool pointSeen = false;
    bool integerWritten = false;

    // Groups from the units: a separator follows each digit whose weight minus one is a positive
    // multiple of 3, so "1234567" becomes "1,234,567".
    auto putInteger = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            out += QLatin1Char(p.integerDigits[std::size_t(k)]);
            const qsizetype weight = length - k; // 1 = units
            if (scan.thousands && weight > 1 && (weight - 1) % 3 == 0)
                out += fs.thousandSeparator;
        }
    };
    auto putAllInteger = [&] {
        if (!integerWritten)
            putInteger(0, length);
        integerWritten = true;
    };

    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype close = s.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? s.size() : close;
            out += s.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            if (place < integerPlaces) {
                // This place holds the digit of weight (integerPlaces - place); the first place
                // also takes every digit above it.
                const qsizetype weight = integerPlaces - place;
                // The first place also takes every digit above its weight: "0" with 1234 writes
                // all four digits. With "##0" and 5, the first two places write nothing and the
                // units place writes "5".
                if (place == 0)
                    putInteger(0, qMax<qsizetype>(0, length - weight + 1));
                else if (weight <= length)
                    putInteger(length - weight, length - weight + 1);
                // Once the units place is done, putAllInteger writes nothing more.
                if (weight == 1)
                    integerWritten = true;
            } else {
                // A section with no integer places, such as ".00", still gets its integer digits
                // before the first decimal.
                putAllInteger();
                const int decimal = place - integerPlaces;
                // Places beyond the trimmed decimals write nothing, so a "#" past the last shown
                // decimal leaves no digit.
                if (decimal < int(p.decimalDigits.size()))
                    out += QLatin1Char(p.decimalDigits[std::size_t(decimal)]);
            }
            ++place;
        } else if (c == u'.') {
            if (!pointSeen) {
                pointSeen = true;
                putAllInteger();
                // No separator is written when no decimals are left: 2 with "0.##" gives "2".
                if (!p.decimalDigits.empty())
                    out += fs.decimalSeparator;
            }
        } else if (c == u',') {
            // Only switches grouping on.
        } else if (scan.scientific && isExponentAt(s, i)) {
            putAllInteger();
            out += c;
            const bool plus = s.at(i + 1) == u'+';
            i += 1;
            int minDigits = 0;
            // Up to four "0"s after E+ or E- set the minimum exponent width. A '-' is written for
            // any negative exponent whatever sign the pattern uses, and a '+' only under E+.
            while (i + 1 < s.size() && s.at(i + 1) == u'0' && minDigits < 4) {
                ++minDigits;
                ++i;
            }
            if (p.exponent < 0)
                out += u'-';
            else if (plus)
                out += u'+';
            out += QString::number(std::abs(p.exponent)).rightJustified(minDigits, u'0');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString &format, double value, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const Sections sections = splitSections(format);
    // A missing or empty section falls back to the first one.
    auto sectionFor = [&](int index) {
        if (index < sections.count && !sections.at[index].isEmpty())
            return index;
        return 0;
    };

    // Section 0 is for positive values, 1 for negative and 2 for zero.
    int index = sectionFor(value > 0 ? 0 : value < 0 ? 1 : 2);
    for (;;) {
        const QStringView section = sections.at[index];
        // Only the first section can be empty here, which happens only for an empty pattern.
        if (section.isEmpty())
            return FloatToStr(value, fs);
        const SectionScan scan = scanSection(section);
        DecimalDigits d = DecimalDigits::of(std::abs(value), kGeneralPrecision);
        // A scientific section shows as many significant digits as it has places, at least one.
        if (scan.scientific)
            d.roundToSignificant(qMax(1, scan.digitCount));
        else
            d.roundToDecimals(scan.maxDecimals());
        // A value that rounds to zero is shown by the zero section, without a sign.
        if (d.isZero() && value != 0) {
            const int zeroIndex = sectionFor(2);
            // Setting value to 0 drops the minus sign below. When the zero section is the current
            // one, as with a single section, the loop simply goes on with it.
            value = 0;
            if (zeroIndex != index) {
                index = zeroIndex;
                continue;
            }
        }
        if (!scan.scientific && d.integerDigitCount() > kMaxFixedIntegerDigits)
            return FloatToStr(value, fs);
        const Placed placed = scan.scientific ? placeScientific(d, scan) : placeFixed(d, scan);
        QString out = render(section, scan, placed, fs);
        // The minus is added only under the first section, because a negative section writes its
        // own sign: "0.00;(0.00)" shows -1.5 as "(1.50)".
        if (value < 0 && index == 0)
            out.prepend(u'-');
        return out;
    }
}

QString FloatToStr(double value, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const DecimalDigits d = DecimalDigits::of(std::abs(value), kGeneralPrecision);
    if (d.isZero())
        return QStringLiteral("0");
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Fixed notation while it needs at most 15 integer digits and no more than four leading
    // zeros after the point; scientific otherwise ("1E20", "1,5E-7").
    if (d.exponent > kGeneralPrecision || d.exponent < -3) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1) {
            out += fs.decimalSeparator;
            appendAscii(out, d.digits.substr(1));
        }
        // exponent - 1 turns the 0.ddd form back into d.ddd. 1.5e20 has digits "15" and exponent
        // 21 and is written 1,5E20 under a comma separator. 0.00001 has exponent -4 and gives
        // 1E-5, while 0.0001, with exponent -3, stays fixed.
        const int exponent = d.exponent - 1;
        out += u'E';
        if (exponent < 0)
            out += u'-';
        out += QString::number(std::abs(exponent));
        return out;
    }
    const std::string integer = d.integerPart();
    // Asks for every digit past the point: 0.0012 has digits "12" and exponent -2, so it gets four
    // fraction digits, "0012".
    const std::string decimals = d.fractionPart(int(d.digits.size()) - d.exponent);
    appendAscii(out, integer.empty() ? std::string("0") : integer);
    if (!decimals.empty()) {
        out += fs.decimalSeparator;
        appendAscii(out, decimals);
    }
    return out;
}

QString FloatToStrFixed(double value, int decimals, bool thousands, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = qBound(0, decimals, 18);
    // The shortest digits that read back as the same double: no digit the value carries is lost
    // (the 20-digit precision of the original), yet typed decimals such as 2,675 stay exact.
    DecimalDigits d = DecimalDigits::shortest(std::abs(value));
    d.roundToDecimals(decimals);
    QString out;
    out.reserve(32);
    // The minus follows the rounded value: -0.004 with two decimals gives "0.00", with no sign.
    if (!d.isZero() && value < 0)
        out += u'-';
    const std::string integer = d.integerPart();
    if (integer.empty()) {
        out += u'0';
    } else {
        for (std::size_t k = 0; k < integer.size(); ++k) {
            out += QLatin1Char(integer[k]);
            const std::size_t weight = integer.size() - k;
            if (thousands && weight > 1 && (weight - 1) % 3 == 0)
                out += fs.thousandSeparator;
        }
    }
    if (decimals > 0) {
        std::string fraction = d.fractionPart(decimals);
        // Exactly decimals digits follow the separator: 1.5 with three decimals gets fraction
        // "500".
        padRight(fraction, decimals);
        out += fs.decimalSeparator;
        appendAscii(out, fraction);
    }
    return out;
}

bool TryStrToFloat(const QString &text, double &out, const FormatSettings &fs)
{
    const QString t = text.trimmed();
    QString plain;
    plain.reserve(t.size());
    qsizetype i = 0;
    // The rewritten text keeps the sign, maps the single decimal separator to '.' and takes an E
    // exponent. Nothing else is allowed, so a thousands separator makes the read fail.
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        plain += t.at(i++);
    int mantissaDigits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9') {
            plain += c;
            ++mantissaDigits;
        } else if (c == fs.decimalSeparator && !point) {
            plain += u'.';
            point = true;
        } else {
            break;
        }
    }
    // At least one mantissa digit is needed: with a comma separator ",5" reads as 0.5, while ","
    // or "E5" fail.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t.at(i) == u'E' || t.at(i) == u'e')) {
        plain += u'e';
        ++i;
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
            plain += t.at(i++);
        int exponentDigits = 0;
        for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i, ++exponentDigits)
            plain += t.at(i);
        // An E must be followed by at least one digit, after an optional sign.
        if (exponentDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    bool ok = false;
    // The text now uses '.', so it is converted in the C locale; out is changed only on success.
    const double v = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

} // namespace format
