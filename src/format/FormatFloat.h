#pragma once

#include "est11format_export.h"

#include "format/FormatSettings.h"

#include <QString>

namespace format {

/// Formats a number with a Delphi format string: "0" and "#" digit places, "," before the decimal
/// point switches on thousands grouping, "." marks the decimal point, "E+"/"E-" scientific notation,
/// up to three ";" sections (positive, negative, zero), quoted text and any other character copied
/// literally. Rounds half away from zero. An empty format (or section) gives the general format.
/// The output uses fs's separators.
EST11FORMAT_EXPORT QString FormatFloat(const QString &format, double value,
                                       const FormatSettings &fs = FormatSettings::current());

/// General format with 15 significant digits: no trailing zeros, no grouping, scientific notation
/// for very large or very small magnitudes (like the platform's FloatToStr).
EST11FORMAT_EXPORT QString FloatToStr(double value, const FormatSettings &fs = FormatSettings::current());

/// Fixed notation with exactly `decimals` decimals (rounded half away from zero at a precision of
/// 20 significant digits), a leading "-" for negatives, thousands separators when `thousands`.
EST11FORMAT_EXPORT QString FloatToStrFixed(double value, int decimals, bool thousands,
                                           const FormatSettings &fs = FormatSettings::current());

/// Reads a number written with fs's decimal separator (no thousands separators), an optional sign
/// and an optional exponent; surrounding blanks are allowed. Returns false, leaving out unchanged,
/// when the text is not a number.
EST11FORMAT_EXPORT bool TryStrToFloat(const QString &text, double &out,
                                      const FormatSettings &fs = FormatSettings::current());

} // namespace format
