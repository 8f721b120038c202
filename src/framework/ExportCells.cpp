/*
 * Turns a database field into one typed spreadsheet cell in two ways: writerCell by the field's
 * data type, programCell by how its text parses under the given format settings. It also supplies
 * the width arithmetic the program export uses for its columns and the extension rule for export
 * file names.
 */
#include "framework/ExportCells.h"

#include "db/Field.h"
#include "format/DateTime.h"
#include "format/FormatFloat.h"

ExportCell writerCell(const db::Field &field)
{
    ExportCell cell;
    switch (field.dataType()) {
    case db::DataType::Float:
        cell.kind = ExportCell::Kind::Number;
        cell.number = field.asFloat();
        break;
    case db::DataType::Integer:
        cell.kind = ExportCell::Kind::Number;
        // The integer is stored in the cell's double, the same field every Number cell uses.
        cell.number = field.asInteger();
        break;
    case db::DataType::DateTime:
        cell.kind = ExportCell::Kind::DateTime;
        cell.dateTime = field.asDateTime();
        break;
    default:
        cell.text = field.displayText();
        // A field whose display text is empty becomes Empty, so the writer leaves the cell blank
        // instead of writing an empty string.
        cell.kind = cell.text.isEmpty() ? ExportCell::Kind::Empty : ExportCell::Kind::Text;
        break;
    }
    return cell;
}

ExportCell programCell(const db::Field &field, const format::FormatSettings &fs)
{
    ExportCell cell;
    const QString text = field.asString();
    // An empty text returns the default cell, which is Empty.
    if (text.isEmpty())
        return cell;

    double number = 0;
    if (format::TryStrToFloat(text, number, fs)) {
        cell.kind = ExportCell::Kind::Number;
        const bool numeric =
            field.dataType() == db::DataType::Float || field.dataType() == db::DataType::Integer;
        // The parsed number only decides the kind. A Float or Integer field writes asFloat, so its
        // value does not depend on how its text was formatted.
        cell.number = numeric ? field.asFloat() : number;
        return cell;
    }

    // A date-time field's text carries its time of day when it has one; the date before it decides.
    QDate date;
    // This is the text up to the first space, or the whole text when there is no space.
    const QString datePart = text.section(QLatin1Char(' '), 0, 0);
    QDateTime dateTime;
    if (format::TryStrToDate(text, date, fs)) {
        dateTime = QDateTime(date, QTime(0, 0));
    } else if (datePart.size() < text.size() && format::TryStrToDate(datePart, date, fs)) {
        format::TryStrToDateTime(text, dateTime, fs);
    }
    if (dateTime.isValid()) {
        cell.kind = ExportCell::Kind::DateTime;
        cell.dateTime = dateTime;
        return cell;
    }

    cell.kind = ExportCell::Kind::Text;
    cell.text = text;
    return cell;
}

double grownColumnWidth(double width, const QString &text, int margin)
{
    const auto length = double(text.size());
    // For example, width 8.43 with "Customer name" (13 characters) and margin 3 gives 16, while
    // width 20 with the same text stays 20.
    return width < length ? length + margin : width;
}

double dateColumnWidth(QLatin1String numberFormat)
{
    // "dd/mm/yyyy" has 10 characters and gives 12.
    return double(numberFormat.size()) + 2;
}

QString exportFileName(const QString &path, ExportFormat format)
{
    const QLatin1String xlsx(".xlsx");
    const QLatin1String pdf(".pdf");
    const QLatin1String own = format == ExportFormat::Pdf ? pdf : xlsx;
    const QLatin1String other = format == ExportFormat::Pdf ? xlsx : pdf;
    // "report.PDF" exported as Pdf is kept unchanged.
    if (path.endsWith(own, Qt::CaseInsensitive))
        return path;
    // "report.pdf" exported as Spreadsheet becomes "report.xlsx".
    if (path.endsWith(other, Qt::CaseInsensitive))
        return path.chopped(other.size()) + own;
    // "report" gets the format's extension, giving "report.xlsx" or "report.pdf".
    return path + own;
}
