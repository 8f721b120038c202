#pragma once

#include "framework/ExportActions.h"
#include "framework/FormParts.h"
#include "framework/PrintDialog.h"

#include <QChar>
#include <QDialog>

#include <functional>
#include <memory>

class QKeyEvent;
class QToolButton;
class TsiLang;

namespace db {
class Query;
}
namespace engine {
class Report;
}

/// The base of every report parameter window: a fixed dialog with the white toolbar strip (preview,
/// print, export, send, close), Enter-key navigation, a translator following the library's language,
/// the printer dialog and the preview routine. An inheriting report window places its controls in
/// ClientArea and overrides the hooks.
///
/// Report actions. B_Visualiza and B_Imprime run guarded actions: the focused control loses the focus
/// first (its exit handler runs, and the action goes on), a click while an action is still running is
/// dropped silently, and the busy flag is reset however the action ends. The guarded actions call the
/// handlers the buttons were bound to when the window was created: by default the virtual
/// B_VisualizaClick and B_ImprimeClick. A window that binds B_Imprime to its B_VisualizaClick sets
/// B_ImprimeOnClick in its constructor and tells print from preview by Sender == B_Imprime.
///
/// Hooks are virtual, keep the system's names and run under the application's guard; an override
/// calls the base first. FormCreate runs once, after every constructor: at the first showing, at the
/// first guarded action of a window never shown, or when RunFormCreate() is called (a window that
/// needs its creation step at once calls it at the end of its constructor); FormShow runs each time
/// the window is shown; FormKeyPress sees every character typed in the window before the focused
/// control.
class TF_Print_Form5 : public QDialog
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // --- toolbar strip
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QWidget *Bevel_Panel = nullptr;
    QToolButton *B_Visualiza = nullptr; // "&Visualiza"
    QToolButton *B_Imprime = nullptr;   // "&Imprime"
    QToolButton *B_Exportar = nullptr;  // "E&xportar" ("&Export" in English), hidden, no handler in the base
    QToolButton *B_Envia = nullptr;     // "&Envia", hidden, no handler in the base
    QToolButton *B_Sair = nullptr;      // "&Sair"
    QWidget *ToolButton1 = nullptr;     // divider after B_Sair
    /// Everything below the toolbar strip: the inheriting window's controls go here.
    QWidget *ClientArea = nullptr;

    /// The printer dialog, page-range selection by page numbers enabled.
    std::unique_ptr<TPrintDialog> PrintDialog1;
    /// The window's translator, bound to the library's language dispatcher.
    TsiLang *siLang_F_Print_Form5 = nullptr;

    // --- hooks
    /// Lets the application process pending events, then installs the guarded actions: saves the
    /// buttons' bindings (B_VisualizaOnClick, B_ImprimeOnClick) as the handlers they call.
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    /// The Enter rule: an edit moves the focus on (the key is consumed, so a numeric edit does not
    /// beep), a grid selects its next column (wrapping to the first), a memo keeps its line break.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    /// Closes the window.
    virtual void B_SairClick(QObject *Sender);
    /// Shows PrintDialog1 (for an inheriting window's set-up button); the result is not used.
    virtual void B_ConfiguraClick(QObject *Sender);
    /// Closes the window (for an inheriting window's button).
    virtual void ToolButton6Click(QObject *Sender);

    /// Shows a report in a new preview window owned by the application and waits until it closes;
    /// the window is released also when showing fails. The report's device is left as it is.
    void Preview(QObject *Sender, engine::Report &Report);

    // --- export (ExportPrintForm.cpp)
    /// Shows the export dialog (TF_RelatorioExportar) for these objects, modally, and releases it.
    void exportar_relatorio(db::Query *Q_Registro, engine::Report *ppRelatorio, int NumeroTotalColunas = 0);
    /// The export dialog for a report whose rows are not one query's: `rows` go to the spreadsheet.
    void exportar_relatorio(ExportRows &rows, engine::Report *ppRelatorio);
    /// The query's rows to a spreadsheet through the writer (ReportExporter::exportWorkbook).
    void exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    void exportar_excel2(ExportRows &rows, const QString &caminho);
    /// The report to a PDF file (ReportExporter::exportPdf): a path ending in ".xlsx" has it replaced
    /// by ".pdf", any other ".pdf" appended unless it ends so.
    void exportar_pdf(engine::Report &ppRelatorio, const QString &caminho);
    /// The query's first columns as the spreadsheet program would write them
    /// (ReportExporter::exportProgramWorkbook).
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);

    // --- guarded actions (what the two report buttons run)
    void VisualizaClickProtegido(QObject *Sender);
    void ImprimeClickProtegido(QObject *Sender);
    /// True while a guarded action runs.
    bool BotaoClicado() const { return m_botaoClicado; }

    /// Runs FormCreate now unless it already ran.
    void RunFormCreate();

protected:
    /// The buttons' click bindings, as the window's definition sets them; FormCreate copies them.
    TNotifyEvent B_VisualizaOnClick;
    TNotifyEvent B_ImprimeOnClick;
    /// The handlers the guarded actions call (set by FormCreate).
    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;

    /// Sets the texts of the base's translation table in the active language; an inheriting window
    /// that overrides it calls the base first. Runs on every language change.
    virtual void retranslateUi();

    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    /// Esc is not one of this window's keys: a dialog would close on it, losing the parameters typed
    /// and skipping B_SairClick. B_Sair (Alt+S) closes the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runGuardedAction(const TNotifyEvent &handler, QObject *Sender);
    void showExportDialog(db::Query *query, ExportRows *rows, engine::Report *report, int columns);

    framework::ToolBarStrip m_strip;
    std::unique_ptr<framework::KeyPreview> m_keyPreview;
    bool m_botaoClicado = false;
    ReportExporter m_exporter; // the spreadsheet writer's state lives as long as the form
    bool m_created = false;
};
