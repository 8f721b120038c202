/*
 * Adds the export dialog's own controls to the consult form and runs each save through a print
 * form kept in m_printForm. FormCreate creates that print form and gives it to the application.
 * FormDestroy releases it deferred, and the destructor deletes it if it is still alive. The
 * selected format (index 0 for the spreadsheet, any other index for PDF) decides the suffix the
 * save dialog proposes, the name fileName gives the path, and which export B_LocalizaClick calls.
 */
#include "framework/U_RelatorioExportar.h"

#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/EAbort.h"
#include "framework/ExportCells.h"
#include "framework/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <stdexcept>

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));

    // The inherited detail and print buttons are hidden; Salvar is the inherited B_Localiza, which
    // retranslateUi renames.
    b_detalhe->hide();
    b_imprime->hide();

    Label1 = new QLabel(ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(8, 20, 50, 21);
    cxComboFormaExportar = new QComboBox(ClientArea);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // Two empty items are added so that retranslateUi can name them by index; fileName,
    // b_arquivoClick and B_LocalizaClick all take index 0 as Excel and any other index as PDF.
    cxComboFormaExportar->addItems({QString(), QString()});
    cxComboFormaExportar->setGeometry(64, 20, 219, 21);
    Label1->setBuddy(cxComboFormaExportar);

    Label11 = new QLabel(ClientArea);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11->setGeometry(8, 56, 50, 21);
    caminho = new QLineEdit(ClientArea);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(64, 56, 331, 21);
    Label11->setBuddy(caminho);
    b_arquivo = new QToolButton(ClientArea);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setGeometry(399, 55, 20, 22);
    // The click runs under the application's guard, so an exception thrown while choosing the file
    // is handled there and does not escape the slot.
    connect(b_arquivo, &QToolButton::clicked, this,
            Application::guarded(this, [this] { b_arquivoClick(b_arquivo); }));

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    // Picking an existing file raises no prompt here.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

    setTabOrder(cxComboFormaExportar, caminho);
    resize(489, 168);
    // Called last because it sets text on every control created above.
    retranslateUi();
}

void TF_RelatorioExportar::retranslateUi()
{
    // The dialog follows the host's language, as the print form that opens it does.
    setWindowTitle(tr("Exportar"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    Sair1->setText(tr("&Sair"));
    // "&Sair" has S: Alt+S closes here as in every window, Alt+V saves.
    B_Localiza->setText(tr("Sal&var"));
    B_Localiza->setToolTip(tr("Salvar"));
    Label1->setText(tr("Formato"));
    cxComboFormaExportar->setItemText(0, tr("Excel"));
    cxComboFormaExportar->setItemText(1, tr("PDF"));
    Label11->setText(tr("Caminho"));
    SaveDialog1->setWindowTitle(tr("Salvar como"));
}

void TF_RelatorioExportar::changeEvent(QEvent *event)
{
    TF_Consult_Form5::changeEvent(event);
    // Other change events only reach the base class; a language change also sets the captions
    // again.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Also when the dialog is deleted without its release step.
    delete m_printForm.data();
}

void TF_RelatorioExportar::FormCreate(QObject *Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    // A new print form is made on each creation and is not a child of this dialog. This is why
    // FormDestroy and the destructor release it themselves.
    m_printForm = new TF_Print_Form5();
    if (Application *application = Application::instance())
        application->own(m_printForm);
}

void TF_RelatorioExportar::FormShow(QObject *Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // Each showing starts on Excel, whatever format was chosen the last time.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject *Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    // The deletion is deferred. If the destructor runs first, it deletes the form at that point.
    // The QPointer reads null once the form is gone, so it is never deleted twice.
    if (m_printForm)
        m_printForm->deleteLater();
}

QString TF_RelatorioExportar::fileName(const QString &path) const
{
    // Only index 0 counts as spreadsheet; any other index, including -1 with nothing selected, is
    // treated as PDF.
    return exportFileName(path, cxComboFormaExportar->currentIndex() == 0 ? ExportFormat::Spreadsheet
                                                                          : ExportFormat::Pdf);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    const bool pdf = cxComboFormaExportar->currentIndex() != 0;
    // The suffix is set again on every click because the format can change between clicks; the
    // constructor's xlsx is only the starting value.
    SaveDialog1->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    // A cancelled dialog or an empty selection leaves caminho unchanged.
    if (SaveDialog1->exec() == QDialog::Accepted && !SaveDialog1->selectedFiles().isEmpty())
        caminho->setText(fileName(SaveDialog1->selectedFiles().constFirst()));
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    // A path of only spaces counts as empty.
    if (caminho->text().trimmed().isEmpty()) {
        Messages::information(tr("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus(Qt::OtherFocusReason);
        // Abort stops the handler, so the export below is reached only with a path.
        Abort();
    }
    RunFormCreate();
    const QString target = fileName(caminho->text());
    if (cxComboFormaExportar->currentIndex() == 0) {
        // Rows wins over Q_Registro when both are set. With neither, a logic_error reaches the
        // caller's guard.
        if (Rows)
            m_printForm->exportar_excel2(*Rows, target);
        else if (Q_Registro)
            m_printForm->exportar_excel2(*Q_Registro, target);
        else
            throw std::logic_error("No rows to export");
    } else {
        // A PDF export needs ppRelatorio set before showing; without it nothing is written.
        if (!ppRelatorio)
            throw std::logic_error("No report to export");
        m_printForm->exportar_pdf(*ppRelatorio, target);
    }
}
