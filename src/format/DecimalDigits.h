#pragma once

#include <string>

namespace format {

/// A non-negative number as its decimal digits: value = 0.d1d2d3... x 10^exponent. The digit run
/// has no leading or trailing zeros; an empty run is zero. Rounding works on these digits, half
/// away from zero, so what is rounded is the decimal number the user sees, not its binary neighbour.
/// Plain std::string keeps these short runs off the heap.
struct DecimalDigits
{
    std::string digits;
    int exponent = 0;

    /// The value rounded to `precision` significant digits.
    static DecimalDigits of(double absValue, int precision);
    /// The shortest digits that read back as the same double.
    static DecimalDigits shortest(double absValue);

    bool isZero() const { return digits.empty(); }
    void roundToDecimals(int decimals) { roundKeeping(exponent + decimals); }
    void roundToSignificant(int count) { roundKeeping(count); }

    int integerDigitCount() const { return isZero() || exponent < 0 ? 0 : exponent; }
    /// The digits before the point ("" when the value is below 1).
    std::string integerPart() const;
    /// At most `count` digits after the point, not padded.
    std::string fractionPart(int count) const;

private:
    static DecimalDigits fromScientific(const char *begin, const char *end);
    void roundKeeping(int keep);
};

} // namespace format
