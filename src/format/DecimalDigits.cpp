/*
 * Turns a double into DecimalDigits through the scientific text of std::to_chars, trimming leading
 * and trailing zeros from the run. It rounds on that text: roundKeeping keeps a count of
 * significant digits, rounds half up on the next one and carries through nines. integerPart and
 * fractionPart cut the run around the exponent and fill with zeros where needed.
 */
#include "format/DecimalDigits.h"

#include <algorithm>
#include <charconv>

namespace format {

DecimalDigits DecimalDigits::of(double absValue, int precision)
{
    char buffer[64];
    // precision - 1 digits after the point give precision significant digits in all.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::scientific,
                                      std::max(0, precision - 1));
    return fromScientific(buffer, result.ptr);
}

DecimalDigits DecimalDigits::shortest(double absValue)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::scientific);
    return fromScientific(buffer, result.ptr);
}

// Reads the "d.ddde+XX" form.
DecimalDigits DecimalDigits::fromScientific(const char *begin, const char *end)
{
    DecimalDigits d;
    const char *e = std::find(begin, end, 'e');
    for (const char *c = begin; c != e; ++c) {
        if (*c >= '0' && *c <= '9')
            d.digits += *c;
    }
    int exponent = 0;
    if (e != end) {
        const char *start = e + 1;
        if (start != end && *start == '+')
            ++start;
        std::from_chars(start, end, exponent);
    }
    // d.ddd x 10^X equals 0.dddd x 10^(X+1), so "1.2e+03" becomes digits "12" with exponent 4.
    d.exponent = exponent + 1;
    const std::size_t lead = d.digits.find_first_not_of('0');
    // Zero prints as "0e+00", and all-zero digits become the empty run with exponent 0.
    if (lead == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        return d;
    }
    d.digits.erase(0, lead);
    d.exponent -= int(lead);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

void DecimalDigits::roundKeeping(int keep)
{
    if (isZero() || keep >= int(digits.size()))
        return;
    // A negative keep means the first digit lies below the place after the last one kept, so the
    // value rounds to zero.
    if (keep < 0) {
        *this = {};
        return;
    }
    // Carry example: "995" keeping 2 sees '5' and turns "99" into "00", then into "100" with the
    // exponent one higher. Trailing zeros are then dropped, leaving "1".
    const bool up = digits[std::size_t(keep)] >= '5';
    digits.resize(std::size_t(keep));
    if (up) {
        int k = int(digits.size()) - 1;
        while (k >= 0 && digits[std::size_t(k)] == '9') {
            digits[std::size_t(k)] = '0';
            --k;
        }
        if (k < 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[std::size_t(k)];
        }
    }
    const std::size_t last = digits.find_last_not_of('0');
    digits.erase(last == std::string::npos ? 0 : last + 1);
    if (digits.empty())
        exponent = 0;
}

std::string DecimalDigits::integerPart() const
{
    if (isZero() || exponent <= 0)
        return {};
    // Digits "12" with exponent 4 give "1200".
    std::string integer = digits.substr(0, std::size_t(exponent));
    integer.resize(std::size_t(exponent), '0');
    return integer;
}

std::string DecimalDigits::fractionPart(int count) const
{
    if (isZero() || count <= 0)
        return {};
    // Digits "5" with exponent -2 (0.005) give "005"; the result is cut to count and not padded.
    std::string fraction =
        exponent < 0
            ? std::string(std::size_t(-exponent), '0') + digits
            : (std::size_t(exponent) < digits.size() ? digits.substr(std::size_t(exponent)) : std::string());
    if (fraction.size() > std::size_t(count))
        fraction.resize(std::size_t(count));
    return fraction;
}

} // namespace format
