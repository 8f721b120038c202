/*
 * Implements ReportExporter. Each export wraps its writer (writeWorkbook, writeProgramWorkbook or
 * the report's own print) in an hourglass and reports the outcome through Messages. All texts are
 * translated under the TF_Print_Form5 context, so they share the print form's translation table.
 * exportWorkbook turns any std::exception into one error message. exportProgramWorkbook and
 * exportPdf instead check the target, ask before overwriting and let failures propagate.
 * openSpreadsheet hands the file to the free ::openSpreadsheet and warns when that returns false.
 */
#include "framework/ExportActions.h"

#include "engine/Report.h"
#include "files/AtomicFile.h"
#include "framework/ExportCells.h"
#include "framework/ExportOpener.h"
#include "framework/ExportRows.h"
#include "framework/ExportXlsx.h"
#include "framework/Hourglass.h"
#include "framework/Messages.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The context matches the one given to QT_TRANSLATE_NOOP at each call site, so the marked literals
// are both extracted and looked up under TF_Print_Form5.
QString text(const char *source)
{
    return QCoreApplication::translate("TF_Print_Form5", source);
}

QString successText()
{
    return text(QT_TRANSLATE_NOOP("TF_Print_Form5", "Relatório exportado com sucesso"));
}

} // namespace

bool ReportExporter::mayOverwrite(const QString &fileName)
{
    // A missing file needs no question. An existing one is overwritten only on Yes, and any other
    // answer counts as No.
    if (!QFileInfo::exists(fileName))
        return true;
    return Messages::show(
               Messages::Kind::Warning, Messages::Buttons::YesNo,
               text(QT_TRANSLATE_NOOP("TF_Print_Form5", "O Arquivo informado já existe. ")) +
                   QLatin1Char('\n') +
                   text(QT_TRANSLATE_NOOP("TF_Print_Form5", "Deseja sobrescrever o arquivo existente?"))) ==
           Messages::Answer::Yes;
}

void ReportExporter::exportWorkbook(db::Query &query, const QString &fileName)
{
    QueryRows rows(query);
    exportWorkbook(rows, fileName);
}

void ReportExporter::exportWorkbook(ExportRows &rows, const QString &fileName)
{
    try {
        // The writer's workbook gains a worksheet with every export, even one that fails.
        ++m_emptySheets;
        {
            Hourglass hourglass;
            // The inner scope ends the hourglass before the question is shown, so the cursor is
            // normal while the user answers.
            writeWorkbook(rows, fileName, m_emptySheets);
        }
        const bool show =
            Messages::show(Messages::Kind::Confirmation, Messages::Buttons::YesNo,
                           text(QT_TRANSLATE_NOOP("TF_Print_Form5", "Exportação concluída! ")) +
                               QLatin1Char('\n') +
                               text(QT_TRANSLATE_NOOP("TF_Print_Form5", "Deseja visualizar a planilha?")),
                           text(QT_TRANSLATE_NOOP("TF_Print_Form5", ".:: Processo Concluído ::."))) ==
            Messages::Answer::Yes;
        // Opening the file is inside the try as well, so a failure there also ends in the error
        // message below.
        if (show)
            openSpreadsheet(fileName);
    } catch (const std::exception &) {
        // Only std::exception is caught. The message names the office programs whatever the
        // failure was.
        Messages::information(
            text(QT_TRANSLATE_NOOP("TF_Print_Form5", "Erro ao Gerar Arquivo! Por favor verifique se esta "
                                                     "instalado o programa: Office ou OpenOffice.")));
    }
}

void ReportExporter::exportProgramWorkbook(db::Query &query, const QString &fileName, int columnCount)
{
    files::checkTarget(fileName); // refused before the question, not after it
    // On No, nothing is written and no message is shown.
    if (!mayOverwrite(fileName))
        return;
    {
        Hourglass hourglass;
        writeProgramWorkbook(query, fileName, columnCount);
    }
    Messages::information(successText());
}

void ReportExporter::exportPdf(engine::Report &report, const QString &fileName, QWidget *parent)
{
    const QString pdf = pdfFileName(fileName);
    // The check and the overwrite question apply to the derived .pdf path, not to the path that
    // was passed in.
    files::checkTarget(pdf);
    if (!mayOverwrite(pdf))
        return;
    engine::ReportSettings &settings = report.settings();
    settings.deviceType = engine::DeviceType::PdfFile;
    settings.textFileName = pdf;
    // The file is written without asking; the report's next print asks again, as it did before.
    struct PrintDialogBack
    {
        bool &flag;
        const bool before;
        ~PrintDialogBack() { flag = before; }
    } printDialogBack{settings.showPrintDialog, settings.showPrintDialog};
    // The guard is built before this line, so it has already captured the original setting. It
    // restores that setting when the function leaves, even if print throws.
    settings.showPrintDialog = false;
    {
        Hourglass hourglass;
        report.print(parent);
    }
    Messages::information(successText());
}

void ReportExporter::openSpreadsheet(const QString &fileName)
{
    {
        // Each program tried is waited for a moment, to know whether it showed the file.
        Hourglass hourglass;
        // The early return still destroys the hourglass. Otherwise the hourglass ends before the
        // warning is shown.
        if (::openSpreadsheet(fileName))
            return;
    }
    Messages::show(
        Messages::Kind::Warning, Messages::Buttons::Ok,
        text(QT_TRANSLATE_NOOP("TF_Print_Form5",
                               "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.")) +
            QLatin1Char('\n') +
            text(QT_TRANSLATE_NOOP("TF_Print_Form5", "Verifique se algum destes softwares estão instalado!")),
        text(QT_TRANSLATE_NOOP("TF_Print_Form5", ".:: Advertência ::.")));
}
