#pragma once

#include <QString>

namespace format {

/// A non-negative number as its decimal digits: value = 0.d1d2d3... x 10^exponent. The digit run
/// has no leading or trailing zeros; an empty run is zero. Rounding works on these digits, half
/// away from zero, so what is rounded is the decimal number the user sees, not its binary neighbour.
struct DecimalDigits
{
    QString digits;
    int exponent = 0;

    /// The value rounded to `precision` significant digits.
    static DecimalDigits of(double absValue, int precision);
    /// The shortest digits that read back as the same double.
    static DecimalDigits shortest(double absValue);

    bool isZero() const { return digits.isEmpty(); }
    void roundToDecimals(int decimals) { roundKeeping(exponent + decimals); }
    void roundToSignificant(int count) { roundKeeping(count); }

    int integerDigitCount() const { return isZero() ? 0 : qMax(0, exponent); }
    /// The digits before the point ("" when the value is below 1).
    QString integerPart() const;
    /// At most `count` digits after the point, not padded.
    QString fractionPart(int count) const;

private:
    static DecimalDigits fromScientific(const QString &text);
    void roundKeeping(int keep);
};

} // namespace format
