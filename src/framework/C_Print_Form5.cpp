/*
 * Builds the report parameter dialog, with its toolbar strip above a client area, and routes the
 * preview and print buttons through one guarded path. Each click goes through Application::guarded
 * to VisualizaClickProtegido or ImprimeClickProtegido. These make sure FormCreate has run, take
 * the focus off the focused control, refuse a click made while an action is still running, and
 * then call the handler FormCreate copied from the button bindings. FormCreate runs at most once,
 * kept so by m_created, on the first non-spontaneous show, the first guarded action or an explicit
 * RunFormCreate call, whichever comes first. A language change re-runs retranslateUi, and Esc is
 * swallowed.
 */
#include "framework/C_Print_Form5.h"

#include "controls/DesktopKeys.h"
#include "framework/Application.h"
#include "framework/EAbort.h"
#include "framework/SiLang.h"
#include "framework/U_Preview.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    // With CustomizeWindowHint, only the listed hints are shown: title, system menu and close
    // button, with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    framework::applyFormFont(this);
    controls::followDesktopKeys(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip = framework::buildToolBarStrip(this);
    Panel_ToolBar = m_strip.panel;
    Panel_TopToolBar = m_strip.topStrip;
    ToolBar1 = m_strip.toolBar;
    Bevel_Panel = m_strip.bevel;
    B_Visualiza = framework::addSpeedButton(m_strip, QStringLiteral("B_Visualiza"), {}, {});
    B_Imprime = framework::addSpeedButton(m_strip, QStringLiteral("B_Imprime"), {}, {});
    B_Exportar = framework::addSpeedButton(m_strip, QStringLiteral("B_Exportar"), {}, {});
    B_Envia = framework::addSpeedButton(m_strip, QStringLiteral("B_Envia"), {}, {});
    B_Sair = framework::addSpeedButton(m_strip, QStringLiteral("B_Sair"), {}, {});
    ToolButton1 = framework::addDivider(m_strip, QStringLiteral("ToolButton1"), 8);
    // The export and send buttons keep their place in the strip but stay hidden until an
    // inheriting window shows them.
    B_Exportar->hide();
    B_Envia->hide();
    layout->addWidget(Panel_ToolBar);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(ClientArea, 1);
    // A fixed size also blocks resizing, so an inheriting window that needs more room must set its
    // own fixed size.
    setFixedSize(481, 199);

    PrintDialog1 = std::make_unique<TPrintDialog>(this);
    PrintDialog1->Options |= QAbstractPrintDialog::PrintPageRange;
    siLang_F_Print_Form5 = new TsiLang(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));

    // The default bindings call the virtual hooks. A derived constructor may replace them, because
    // FormCreate copies them only after construction.
    B_VisualizaOnClick = [this](QObject *Sender) { B_VisualizaClick(Sender); };
    B_ImprimeOnClick = [this](QObject *Sender) { B_ImprimeClick(Sender); };
    // Running the action through Application::guarded keeps its exceptions, EAbort included, from
    // leaving the Qt slot.
    connect(B_Visualiza, &QToolButton::clicked, this,
            Application::guarded(this, [this] { VisualizaClickProtegido(B_Visualiza); }));
    connect(B_Imprime, &QToolButton::clicked, this,
            Application::guarded(this, [this] { ImprimeClickProtegido(B_Imprime); }));
    connect(B_Sair, &QToolButton::clicked, this, Application::guarded(this, [this] { B_SairClick(B_Sair); }));

    // KeyPreview passes each typed character to FormKeyPress before the focused control gets it.
    m_keyPreview =
        std::make_unique<framework::KeyPreview>(this, [this](QChar &key) { FormKeyPress(this, key); });
    retranslateUi();
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::retranslateUi()
{
    setWindowTitle(tr("Relatorio"));
    B_Visualiza->setText(tr("&Visualiza"));
    B_Visualiza->setToolTip(tr("Exibir o relatório em vídeo"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    // Shown by report windows that offer the export: its letter must not be English Exit's.
    B_Exportar->setText(tr("E&xportar"));
    B_Exportar->setToolTip(tr("Exportar"));
    B_Envia->setText(tr("&Envia"));
    B_Envia->setToolTip(tr("Enviar E-mail"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
}

void TF_Print_Form5::FormCreate(QObject *)
{
    QApplication::processEvents();
    // The bindings are copied here, so a change to B_VisualizaOnClick or B_ImprimeOnClick after
    // FormCreate has no effect on the guarded actions.
    EventoVisualizaFilho = B_VisualizaOnClick;
    EventoImprimeFilho = B_ImprimeOnClick;
    m_botaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key)
{
    framework::applyEnterRule(this, Key);
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    PrintDialog1->Execute();
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

void TF_Print_Form5::Preview(QObject *, engine::Report &Report)
{
    TF_Preview::ShowModal(nullptr, Report);
}

void TF_Print_Form5::VisualizaClickProtegido(QObject *Sender)
{
    runGuardedAction(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ImprimeClickProtegido(QObject *Sender)
{
    runGuardedAction(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::runGuardedAction(const TNotifyEvent &handler, QObject *Sender)
{
    // A window never shown would otherwise still have empty EventoVisualizaFilho and
    // EventoImprimeFilho, and the action would silently do nothing.
    RunFormCreate();
    // The focused control's exit handler (its own checks and messages) runs before the action.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // A reentrant click, for example from a nested event loop during a preview, throws before the
    // flag is set and before BusyReset exists. The running action therefore keeps its busy flag.
    if (m_botaoClicado)
        Abort();
    m_botaoClicado = true;
    // The destructor clears the flag both on a normal return and when the handler throws, so the
    // buttons work again after a failed action.
    struct BusyReset
    {
        bool &flag;
        ~BusyReset() { flag = false; }
    } reset{m_botaoClicado};
    if (handler)
        handler(Sender);
}

void TF_Print_Form5::RunFormCreate()
{
    if (m_created)
        return;
    // The flag is set before the call, so a FormCreate that triggers a show or a guarded action
    // does not run itself again, and one that throws is not retried.
    m_created = true;
    Application::guard(this, [this] { FormCreate(this); });
}

void TF_Print_Form5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the application asks for run FormShow. Shows that come from the window system are
    // passed on to QDialog but ignored here.
    if (event->spontaneous())
        return;
    RunFormCreate();
    Application::guard(this, [this] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // Accepting the Cancel key here keeps QDialog::keyPressEvent from rejecting the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
