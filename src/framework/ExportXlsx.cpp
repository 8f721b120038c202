#include "framework/ExportXlsx.h"

#include "db/Query.h"
#include "files/AtomicFile.h"
#include "format/CNumericLocale.h"
#include "format/DayCount.h"
#include "framework/ExportCells.h"
#include "framework/ExportRows.h"

#include <QFile>

#include <cerrno>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The date cells' number formats.
constexpr char kDateFormat[] = "dd/mm/yyyy";
constexpr char kDateTimeFormat[] = "dd/mm/yyyy hh:mm:ss";

/// One workbook being written. Freed without writing anything when the export fails half-way: the
/// writer fills a temporary file that takes the target's place only when it is whole.
/// libxlsxwriter writes numbers (cells, margins, widths) with the C library's printf, so every call
/// into it runs under a C numeric locale: a Brazilian session's decimal comma would make "35,94".
class Workbook
{
public:
    explicit Workbook(const QString &fileName) : m_fileName(fileName)
    {
        try {
            m_file = std::make_unique<files::AtomicFile>(fileName);
        } catch (const files::WriteError &e) {
            throw ExportError(e.what());
        }
        // Constant memory: each row goes to a temporary file as soon as the next one starts.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray name = QFile::encodeName(m_file->temporaryPath());
        m_book = workbook_new_opt(name.constData(), &options);
        if (!m_book)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        m_dateFormat = numberFormat(kDateFormat);
        m_dateTimeFormat = numberFormat(kDateTimeFormat);
    }
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_worksheet *addSheet(const char *utf8Name)
    {
        lxw_worksheet *sheet = workbook_add_worksheet(m_book, utf8Name);
        if (!sheet)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return sheet;
    }

    void write(lxw_worksheet *sheet, int row, int column, const ExportCell &cell)
    {
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(column);
        switch (cell.kind) {
        case ExportCell::Kind::Empty:
            return;
        case ExportCell::Kind::Number:
            check(worksheet_write_number(sheet, r, c, cell.number, nullptr));
            return;
        case ExportCell::Kind::DateTime: {
            const bool withTime = cell.dateTime.isValid() && cell.dateTime.time() != QTime(0, 0);
            check(worksheet_write_number(sheet, r, c, excelSerial(cell.dateTime),
                                         withTime ? m_dateTimeFormat : m_dateFormat));
            // Spreadsheet programs show "#######" for a date wider than its column.
            widen(sheet, column, withTime ? m_dateTimeWidth : m_dateWidth);
            return;
        }
        case ExportCell::Kind::Text:
            writeText(sheet, row, column, cell.text);
            return;
        }
    }

    void writeText(lxw_worksheet *sheet, int row, int column, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr));
    }

    /// Makes the column at least `width` characters wide; widths are written when the file is.
    void widen(lxw_worksheet *sheet, int column, double width)
    {
        double &current = m_widths[{sheet, column}];
        current = std::max(current, width);
    }

    /// Writes the file.
    void close()
    {
        for (const auto &[where, width] : m_widths)
            check(worksheet_set_column(where.first, lxw_col_t(where.second), lxw_col_t(where.second), width,
                                       nullptr));
        lxw_workbook *book = m_book;
        m_book = nullptr;
        errno = 0;
        const lxw_error error = workbook_close(book);
        // The writer names a failed write of the file by its zip library's code; the system's
        // reason (a full disk) says more.
        if (error != LXW_NO_ERROR && errno != 0 &&
            (error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_ZIP_CLOSE ||
             error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE))
            throw ExportError(files::writeErrorText(m_fileName, errno).toStdString());
        check(error);
        try {
            m_file->commit();
        } catch (const files::WriteError &e) {
            throw ExportError(e.what());
        }
    }

    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            fail(error);
    }

private:
    lxw_format *numberFormat(const char *code)
    {
        lxw_format *format = workbook_add_format(m_book);
        if (!format)
            fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
        format_set_num_format(format, code);
        return format;
    }

    [[noreturn]] void fail(lxw_error error) const
    {
        throw ExportError(
            QStringLiteral("%1: %2").arg(m_fileName, QString::fromUtf8(lxw_strerror(error))).toStdString());
    }

    // First member: it outlives every call into the writer, the destructor's free included.
    format::CNumericLocale m_cNumbers;
    QString m_fileName;
    std::unique_ptr<files::AtomicFile> m_file;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    const double m_dateWidth = dateColumnWidth(QLatin1String(kDateFormat));
    const double m_dateTimeWidth = dateColumnWidth(QLatin1String(kDateTimeFormat));
    std::map<std::pair<lxw_worksheet *, int>, double> m_widths; // columns given a width, by sheet
};

} // namespace

double excelSerial(const QDateTime &dateTime)
{
    const double days = format::toDelphiDateTime(dateTime);
    // Serial 60 is Excel's 29/02/1900; the days before it are one lower than the platform's.
    return days >= 1 && days < 61 ? days - 1 : days;
}

void writeWorkbook(ExportRows &rows, const QString &fileName, int emptySheetsAfter)
{
    Workbook book(fileName);
    lxw_worksheet *sheet = book.addSheet("Relatório");
    for (int i = 0; i < emptySheetsAfter; ++i)
        book.addSheet(nullptr);

    const QStringList titles = rows.titles();
    const int columns = int(titles.size());
    for (int c = 0; c < columns; ++c)
        book.writeText(sheet, 0, c, titles.at(c));

    int row = 1;
    for (rows.first(); !rows.eof(); rows.next(), ++row) {
        for (int c = 0; c < columns; ++c)
            book.write(sheet, row, c, rows.cell(c));
    }
    book.close();
}

void writeQueryWorkbook(db::Query &query, const QString &fileName, int emptySheetsAfter)
{
    QueryRows rows(query);
    writeWorkbook(rows, fileName, emptySheetsAfter);
}

void writeProgramWorkbook(db::Query &query, const QString &fileName, int columnCount)
{
    Workbook book(fileName);
    lxw_worksheet *sheet = book.addSheet(nullptr);

    const int columns =
        columnCount <= 0 || columnCount > query.fieldCount() ? query.fieldCount() : columnCount;
    std::vector<double> widths(size_t(columns), defaultColumnWidth);
    const format::FormatSettings &fs = format::FormatSettings::current();

    int row = 1;
    for (query.first(); !query.eof(); query.next(), ++row) {
        // The header comes with the first row: a query without rows leaves the sheet empty. Rows
        // stream to the file in order, so the whole header row goes first.
        for (int c = 0; row == 1 && c < columns; ++c) {
            const QString name = query.field(c).displayName();
            widths[size_t(c)] = grownColumnWidth(widths[size_t(c)], name, 3);
            book.writeText(sheet, 0, c, name);
        }
        for (int c = 0; c < columns; ++c) {
            const db::Field &field = query.field(c);
            double &width = widths[size_t(c)];
            if (!field.isNull())
                width = grownColumnWidth(width, field.asString(), 10);
            book.write(sheet, row, c, programCell(field, fs));
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (widths[size_t(c)] != defaultColumnWidth)
            book.widen(sheet, c, widths[size_t(c)]);
    }
    book.close();
}
