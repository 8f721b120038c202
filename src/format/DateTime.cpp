#include "format/DateTime.h"

namespace format {

QString DateToStr(const QDate &date, const FormatSettings &fs)
{
    return FormatDateTime(fs.shortDateFormat, QDateTime(date, QTime(0, 0)), fs);
}

QString DateTimeToStr(const QDateTime &dateTime, const FormatSettings &fs)
{
    return FormatDateTime(QString(), dateTime, fs);
}

QString FormatDateTime(const QString &, const QDateTime &dateTime, const FormatSettings &)
{
    return dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

double toDelphiDateTime(const QDateTime &)
{
    return 0;
}

QDateTime fromDelphiDateTime(double)
{
    return {};
}

} // namespace format
