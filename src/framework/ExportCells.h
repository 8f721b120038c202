#pragma once

#include "format/FormatSettings.h"

#include <QDateTime>
#include <QString>

namespace db {
class Field;
}

/// What one spreadsheet cell receives from a field of the current row. The two spreadsheet exports
/// type their cells differently: the writer export by the field's data type, the program export by
/// what the field's text reads as. Both decisions live here, apart from the file writing.
struct ExportCell
{
    enum class Kind {
        Empty,    ///< nothing is written
        Number,   ///< `number`
        DateTime, ///< `dateTime`; an invalid one is the zero day (30/12/1899), as a null date reads
        Text,     ///< `text`
    };
    Kind kind = Kind::Empty;
    double number = 0;
    QDateTime dateTime;
    QString text;
};

/// The writer export's cell: float and 32-bit integer fields as numbers (the integer rounded), date
/// fields as date-times, anything else as its display text. A null number is 0 and a null date the
/// zero day, as the platform's conversions give. Throws db::DatabaseError when a value does not
/// convert to its field's type.
ExportCell writerCell(const db::Field &field);

/// The program export's cell: a text that reads as a number under `fs` gives that number (a number
/// field keeps its exact value), else a text that reads as a date under `fs` (optionally followed by
/// a time) gives that date-time, else the text; an empty text writes nothing.
ExportCell programCell(const db::Field &field,
                       const format::FormatSettings &fs = format::FormatSettings::current());

/// Excel's width of a column nobody has widened, in characters.
inline constexpr double defaultColumnWidth = 8.43;

/// A column widened to fit a text: `width` when the text fits, else the text's length plus `margin`.
/// The program export grows a column to the header's length + 3 and to a value's length + 10.
double grownColumnWidth(double width, const QString &text, int margin);

/// The width in characters that a date column needs for dates shown in `numberFormat` ("dd/mm/yyyy",
/// "dd/mm/yyyy hh:mm:ss"): the text is as long as its format code (every day, month, year, hour,
/// minute and second letter stands for one digit), plus room for the cell's margins and for a
/// reader's font whose slashes and colons run wider than the default font's.
double dateColumnWidth(QLatin1String numberFormat);

/// The two file formats of the export dialog.
enum class ExportFormat { Spreadsheet, Pdf };

/// The file written for a path in a format: a path ending in the format's extension (".xlsx", ".pdf",
/// any case) is kept; one ending in the other format's extension has it replaced; any other path gets
/// the format's extension appended.
QString exportFileName(const QString &path, ExportFormat format);

/// exportFileName for a PDF file.
inline QString pdfFileName(const QString &path)
{
    return exportFileName(path, ExportFormat::Pdf);
}
