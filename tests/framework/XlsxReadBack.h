#pragma once

// Reads a produced .xlsx back with openpyxl (Debian's python3-openpyxl), independently of the writer.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace xlsxtest {

/// One cell as openpyxl reads it: type "i" (a whole number), "n" (any other number), "d" (date-time),
/// "t" (a time of day: openpyxl reads the date-formatted serial 0 so), "s" (text); value as a number,
/// an ISO date-time text or the text.
struct Cell
{
    QString type;
    QVariant value;
};

struct Workbook
{
    QStringList sheetNames;
    QList<QList<Cell>> rows;              // of the first worksheet; missing cells have an empty type
    QMap<QString, double> columnWidths;   // of the first worksheet, by column letter, where set; the
                                          // file holds the width rounded up to whole pixels
    QMap<QString, QString> numberFormats; // "A2" -> number format, for the date cells
    bool ok = false;
    QString error;
};

inline Workbook read(const QString &fileName)
{
    static const char *script = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows, formats = [], {}
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        if v is None:
            cells.append(["", None])
        elif isinstance(v, datetime.datetime):
            cells.append(["d", v.isoformat()])
            formats[c.coordinate] = c.number_format
        elif isinstance(v, datetime.time):
            cells.append(["t", v.isoformat()])
        elif isinstance(v, int):
            cells.append(["i", v])
        elif isinstance(v, float):
            cells.append(["n", v])
        else:
            cells.append(["s", str(v)])
    rows.append(cells)
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
print(json.dumps({"sheets": wb.sheetnames, "rows": rows, "widths": widths, "formats": formats}))
)";
    Workbook book;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), fileName});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        book.error = QString::fromUtf8(python.readAllStandardError());
        return book;
    }
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue &name : o.value(QLatin1String("sheets")).toArray())
        book.sheetNames << name.toString();
    for (const QJsonValue &row : o.value(QLatin1String("rows")).toArray()) {
        QList<Cell> cells;
        for (const QJsonValue &cell : row.toArray()) {
            const QJsonArray pair = cell.toArray();
            cells.append({pair.at(0).toString(), pair.at(1).toVariant()});
        }
        book.rows.append(cells);
    }
    const QJsonObject widths = o.value(QLatin1String("widths")).toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        book.columnWidths.insert(it.key(), it.value().toDouble());
    const QJsonObject formats = o.value(QLatin1String("formats")).toObject();
    for (auto it = formats.begin(); it != formats.end(); ++it)
        book.numberFormats.insert(it.key(), it.value().toString());
    book.ok = true;
    return book;
}

/// The raw XML of one part of the file ("xl/worksheets/sheet1.xml"); empty when it cannot be read.
inline QString part(const QString &fileName, const QString &partName)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())"),
                  fileName, partName});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace xlsxtest
