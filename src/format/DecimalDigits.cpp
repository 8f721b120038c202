#include "format/DecimalDigits.h"

#include <QLocale>

namespace format {

DecimalDigits DecimalDigits::of(double absValue, int precision)
{
    return fromScientific(QString::number(absValue, 'e', qMax(0, precision - 1)));
}

DecimalDigits DecimalDigits::shortest(double absValue)
{
    return fromScientific(QString::number(absValue, 'e', QLocale::FloatingPointShortest));
}

// Reads Qt's "d.ddde+XX" form.
DecimalDigits DecimalDigits::fromScientific(const QString &text)
{
    DecimalDigits d;
    const qsizetype e = text.indexOf(u'e');
    const QString mantissa = e < 0 ? text : text.left(e);
    for (const QChar c : mantissa) {
        if (c.isDigit())
            d.digits += c;
    }
    d.exponent = (e < 0 ? 0 : text.mid(e + 1).toInt()) + 1;
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits.at(lead) == u'0')
        ++lead;
    d.digits.remove(0, lead);
    d.exponent -= int(lead);
    while (!d.digits.isEmpty() && d.digits.back() == u'0')
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.exponent = 0;
    return d;
}

void DecimalDigits::roundKeeping(int keep)
{
    if (isZero() || keep >= digits.size())
        return;
    if (keep < 0) {
        *this = {};
        return;
    }
    const bool up = digits.at(keep) >= u'5';
    digits.truncate(keep);
    if (up) {
        qsizetype k = digits.size() - 1;
        while (k >= 0 && digits.at(k) == u'9') {
            digits[k] = u'0';
            --k;
        }
        if (k < 0) {
            digits.prepend(u'1');
            ++exponent;
        } else {
            digits[k] = QChar(digits.at(k).unicode() + 1);
        }
    }
    while (!digits.isEmpty() && digits.back() == u'0')
        digits.chop(1);
    if (digits.isEmpty())
        exponent = 0;
}

QString DecimalDigits::integerPart() const
{
    if (isZero() || exponent <= 0)
        return {};
    return digits.left(exponent).leftJustified(exponent, u'0');
}

QString DecimalDigits::fractionPart(int count) const
{
    if (isZero() || count <= 0)
        return {};
    QString fraction = exponent < 0 ? QString(-exponent, u'0') + digits : digits.mid(qMax(0, exponent));
    fraction.truncate(count);
    return fraction;
}

} // namespace format
