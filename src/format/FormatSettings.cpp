/*
 * Fills the shared settings from a locale once, on first use, taking only the first character of
 * each separator.
 */
#include "format/FormatSettings.h"

#include <QLocale>

namespace format {

FormatSettings &FormatSettings::current()
{
    static FormatSettings settings = fromLocale(QLocale());
    return settings;
}

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings fs;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // An empty locale string keeps the '.' or ',' default.
    if (!decimal.isEmpty())
        fs.decimalSeparator = decimal.at(0);
    if (!group.isEmpty())
        fs.thousandSeparator = group.at(0);
    return fs;
}

} // namespace format
