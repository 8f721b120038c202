#pragma once

#include "framework/C_Consult_Form5.h"

#include <QPointer>

class ExportRows;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;

namespace db {
class Query;
}
namespace engine {
class Report;
}

/// The export dialog: the user picks a format ("Excel" for the query's rows, "PDF" for the report)
/// and a path, and saves as often as wanted until closing it. TF_Print_Form5::exportar_relatorio
/// creates it, sets its public fields and shows it modally.
///
/// The exports run on a print form of its own that is never shown (F_Print_Form5), created with the
/// dialog and released with it; its spreadsheet writer keeps growing by one empty worksheet per
/// export while the dialog is open.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    // --- controls, in the order the window shows them
    QLabel *Label1 = nullptr;                  // "Formato"
    QComboBox *cxComboFormaExportar = nullptr; // "Excel", "PDF"
    QLabel *Label11 = nullptr;                 // "Caminho"
    QLineEdit *caminho = nullptr;              // the target path
    QToolButton *b_arquivo = nullptr;          // opens SaveDialog1
    /// The save dialog: default extension "xlsx", no overwrite prompt.
    QFileDialog *SaveDialog1 = nullptr;

    // --- what to export, set before showing
    db::Query *Q_Registro = nullptr;       // rows for "Excel"
    ExportRows *Rows = nullptr;            // rows for "Excel" in Q_Registro's place, where set
    engine::Report *ppRelatorio = nullptr; // report for "PDF"
    int NumeroTotalColunas = 0;            // kept for callers; the dialog does not use it

    /// The print form that runs the exports, alive from FormCreate to FormDestroy.
    TF_Print_Form5 *F_Print_Form5() const { return m_printForm; }

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    /// Puts the file chosen in SaveDialog1 into `caminho`, named for the selected format: the dialog
    /// proposes that format's extension, and the other format's is replaced (fileName).
    void b_arquivoClick(QObject *Sender);
    /// Salvar: an empty path is refused with a message (focus back in `caminho`); otherwise the rows
    /// go to the spreadsheet (Excel) or the report to the PDF file (PDF), named by fileName. The dialog
    /// stays open.
    void B_LocalizaClick(QObject *Sender) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    /// Captions, hints and the formats' names in the active language.
    void retranslateUi();
    /// The file written for `path` in the selected format: its extension kept, the other format's
    /// replaced, or the format's appended (exportFileName).
    QString fileName(const QString &path) const;

    QPointer<TF_Print_Form5> m_printForm;
};
