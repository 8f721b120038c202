#pragma once

#include <QString>

class ExportRows;
class QWidget;

namespace db {
class Query;
}
namespace engine {
class Report;
}

/// The export operations of a report form, with what the user sees of them: the questions, the
/// messages and the hourglass. The print form base carries one and offers its operations under the
/// system's names (exportar_excel2, exportar_excel, exportar_pdf, AbrirPlanilha).
class ReportExporter
{
public:
    /// Writes the query's rows with the spreadsheet writer (writeQueryWorkbook), then asks whether to
    /// show the spreadsheet. The writer's workbook grows by one empty worksheet with every export of
    /// the same exporter, so the n-th file holds the data sheet and n empty sheets. Any failure,
    /// including one while opening the file, ends in the message "Erro ao Gerar Arquivo!..." and goes
    /// no further; an existing file is overwritten without asking.
    void exportWorkbook(db::Query &query, const QString &fileName);
    /// The same for rows that are not one query's (a report that prints several statements).
    void exportWorkbook(ExportRows &rows, const QString &fileName);

    /// Writes the query's first `columnCount` columns (all when 0) as the spreadsheet program would
    /// (writeProgramWorkbook), after asking before overwriting an existing file; reports success.
    /// Failures propagate to the caller.
    void exportProgramWorkbook(db::Query &query, const QString &fileName, int columnCount);

    /// Prints the report to a PDF file: `fileName`, followed by ".pdf" unless it already ends so.
    /// Asks before overwriting an existing file (nothing is done on No), reports success. The report
    /// keeps the PDF device afterwards; its print dialog setting is back as it was, so a later print
    /// asks for the printer again. Failures propagate to the caller.
    void exportPdf(engine::Report &report, const QString &fileName, QWidget *parent = nullptr);

    /// Shows a spreadsheet with the first program that opens it (spreadsheetPrograms: the desktop's
    /// registered application, then the known office programs), under the hourglass; warns in the
    /// active language when none did.
    void openSpreadsheet(const QString &fileName);

private:
    /// Asks before overwriting; true when the file does not exist or the user answered Yes.
    static bool mayOverwrite(const QString &fileName);

    int m_emptySheets = 0;
};
