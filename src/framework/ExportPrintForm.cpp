// The export methods of the print form base: thin entries under the system's names over the export
// operations (ExportActions) and the export dialog (U_RelatorioExportar).

#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_RelatorioExportar.h"

void TF_Print_Form5::exportar_relatorio(db::Query *Q_Registro, engine::Report *ppRelatorio,
                                        int NumeroTotalColunas)
{
    auto *dialog = new TF_RelatorioExportar();
    if (Application *application = Application::instance())
        application->own(dialog);
    struct Release
    {
        TF_RelatorioExportar *window;
        ~Release() { window->Release(); }
    } release{dialog};
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    Application::execModal(dialog);
}

void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    m_exporter.exportWorkbook(Q_Registro, caminho);
}

void TF_Print_Form5::exportar_pdf(engine::Report &ppRelatorio, const QString &caminho)
{
    m_exporter.exportPdf(ppRelatorio, caminho, this);
}

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    m_exporter.exportProgramWorkbook(Q_Registro, caminho, NumeroTotalColunas);
}
