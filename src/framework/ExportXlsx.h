#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace db {
class Query;
}

/// A spreadsheet file could not be written; what() names the file and the writer's reason.
class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The writer export of a query: the first worksheet, "Relatório", holds a header row of the fields'
/// display names and then one row per query row, each cell typed by its field's data type
/// (writerCell); `emptySheetsAfter` empty worksheets follow it. Reads the query from its first row and
/// leaves it at the end. Rows stream to the file, so memory stays flat however long the query is.
/// Throws ExportError, or db::DatabaseError when a row cannot be read.
void writeQueryWorkbook(db::Query &query, const QString &fileName, int emptySheetsAfter = 0);

/// The program export of a query: one worksheet holding the first `columnCount` fields (all of them
/// when 0 or less, or more than the query has); the header row is written with the first data row,
/// so a query without rows gives an empty worksheet. Cells are typed by what their text reads as
/// (programCell) and columns grow to fit the header and the values. Throws as writeQueryWorkbook.
void writeProgramWorkbook(db::Query &query, const QString &fileName, int columnCount = 0);

/// Excel's serial number of a date-time: the platform's day count, except in the first two months of
/// 1900, where Excel counts a 29 February that never was. An invalid date-time is 0.
double excelSerial(const QDateTime &dateTime);
