#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

class ExportRows;

namespace db {
class Query;
}

/// A spreadsheet file could not be written; what() names the file and the writer's reason.
class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The writer export: the first worksheet, "Relatório", holds the titles as its header row and then one
/// row per row of `rows`; `emptySheetsAfter` empty worksheets follow it. Reads the rows from the first
/// and leaves them at the end. Rows stream to the file, so memory stays flat however many there are.
/// Date columns are as wide as their dates' text needs; no other width is set. Throws ExportError, or
/// what the rows throw (db::DatabaseError when a row cannot be read).
void writeWorkbook(ExportRows &rows, const QString &fileName, int emptySheetsAfter = 0);

/// writeWorkbook of a query's rows (QueryRows): the fields' display names, then cells typed by the
/// field's data type (writerCell).
void writeQueryWorkbook(db::Query &query, const QString &fileName, int emptySheetsAfter = 0);

/// The program export of a query: one worksheet holding the first `columnCount` fields (all of them
/// when 0 or less, or more than the query has); the header row is written with the first data row,
/// so a query without rows gives an empty worksheet. Cells are typed by what their text reads as
/// (programCell) and columns grow to fit the header and the values (date columns at least as their
/// dates' text needs). Throws as writeQueryWorkbook.
void writeProgramWorkbook(db::Query &query, const QString &fileName, int columnCount = 0);

/// Excel's serial number of a date-time: the platform's day count, except in the first two months of
/// 1900, where Excel counts a 29 February that never was. An invalid date-time is 0.
double excelSerial(const QDateTime &dateTime);
