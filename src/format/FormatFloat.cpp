#include "format/FormatFloat.h"

namespace format {

QString FormatFloat(const QString &, double value, const FormatSettings &fs)
{
    return FloatToStr(value, fs);
}

QString FloatToStr(double value, const FormatSettings &fs)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), fs.decimalSeparator);
}

QString FloatToStrFixed(double value, int decimals, bool, const FormatSettings &fs)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), fs.decimalSeparator);
}

bool TryStrToFloat(const QString &text, double &out, const FormatSettings &fs)
{
    bool ok = false;
    const double v = QString(text).replace(fs.decimalSeparator, QLatin1Char('.')).trimmed().toDouble(&ok);
    if (ok)
        out = v;
    return ok;
}

} // namespace format
