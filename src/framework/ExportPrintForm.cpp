// The export methods of the print form base: thin entries under the system's names over the export
// operations (ExportActions) and the export dialog (U_RelatorioExportar).

#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_RelatorioExportar.h"

void TF_Print_Form5::exportar_relatorio(db::Query *Q_Registro, engine::Report *ppRelatorio,
                                        int NumeroTotalColunas)
{
    // The query form passes no rows; the dialog reads the query and the column count.
    showExportDialog(Q_Registro, nullptr, ppRelatorio, NumeroTotalColunas);
}

void TF_Print_Form5::exportar_relatorio(ExportRows &rows, engine::Report *ppRelatorio)
{
    // The rows form passes no query and a column count of 0.
    showExportDialog(nullptr, &rows, ppRelatorio, 0);
}

void TF_Print_Form5::showExportDialog(db::Query *query, ExportRows *rows, engine::Report *report, int columns)
{
    // The dialog is created on the heap, and the application takes ownership of it when one
    // exists.
    auto *dialog = new TF_RelatorioExportar();
    if (Application *application = Application::instance())
        application->own(dialog);
    struct Release
    {
        TF_RelatorioExportar *window;
        // Release runs when the scope ends, whether execModal returns or throws.
        ~Release() { window->Release(); }
    } release{dialog};
    // The dialog's fields are set before it runs modally, because it reads them while it is open.
    dialog->Q_Registro = query;
    dialog->Rows = rows;
    dialog->ppRelatorio = report;
    dialog->NumeroTotalColunas = columns;
    Application::execModal(dialog);
}

void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    // Both workbook overloads hand their source and path to the form's exporter unchanged.
    m_exporter.exportWorkbook(Q_Registro, caminho);
}

void TF_Print_Form5::exportar_excel2(ExportRows &rows, const QString &caminho)
{
    m_exporter.exportWorkbook(rows, caminho);
}

void TF_Print_Form5::exportar_pdf(engine::Report &ppRelatorio, const QString &caminho)
{
    m_exporter.exportPdf(ppRelatorio, caminho, this);
}

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    // The column count is passed on as is; writeProgramWorkbook reads 0 or less as all fields.
    m_exporter.exportProgramWorkbook(Q_Registro, caminho, NumeroTotalColunas);
}
