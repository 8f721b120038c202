/*
 * A report preview window: the constructor builds a tool bar (exit, print, a paging group around a
 * page box, a zoom list), the engine's viewer and a status line, and routes the handlers through
 * Application::guarded. Execute puts a new ReportDocument into the viewer and runs the window
 * modally, maximised. Pages are laid out only once the page box is entered after showing: that
 * starts the document and a zero-interval timer that lays out slices until generation ends, fails,
 * the window hides or is destroyed. The viewer's page changes write into the page box; Enter in it
 * or leaving it moves the viewer.
 */
#include "framework/U_Preview.h"

#include "controls/DesktopKeys.h"
#include "controls/NumEdit.h"
#include "engine/Devices.h"
#include "engine/Report.h"
#include "engine/ReportDocument.h"
#include "engine/Viewer.h"
#include "framework/Application.h"
#include "framework/FormParts.h"
#include "framework/Hourglass.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QGuiApplication>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

// Points to the window ShowModal opened last; as a QPointer it reads null once that window is
// deleted.
QPointer<TF_Preview> F_Preview;

namespace {

const QColor kNavy(0, 0, 128);

// Pages are laid out in slices of about this many milliseconds between the window's own events: keys,
// paging and Esc wait at most that long.
constexpr int kSliceMs = 40;

// The zoom list, in the order the window offers it.
const char *const kZoomEntries[] = {
    "Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"};

// The caption of a group panel, in navy through the label's palette.
QLabel *groupLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    label->setPalette(palette);
    return label;
}

// A sunken frame of fixed size holding one group of the tool bar.
QFrame *groupPanel(QWidget *parent, const QString &name, int widthPx, int heightPx)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedSize(widthPx, heightPx);
    return panel;
}

// A 25 x 25 icon-only button using the style's standard media icons; NoFocus keeps the focus in
// the page box when it is clicked.
QToolButton *pagingButton(QWidget *parent, const QString &name, const QString &hint,
                          QStyle::StandardPixmap glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFixedSize(25, 25);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(parent->style()->standardIcon(glyph));
    return button;
}

// A 65 x 50 bar button with a bold navy caption under the icon place; it never takes the focus.
QToolButton *barButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(65, 50);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, kNavy);
    button->setPalette(palette);
    return button;
}

// The page number typed, as the platform converts it: the value written as text, then read as an
// integer. A value that is no integer of the platform's range is a conversion error.
int pageNumberOf(double value)
{
    // Example: 3.0 gives 3; 2.5 and 3e10 throw std::runtime_error carrying the value written with
    // up to 15 significant digits.
    if (std::floor(value) != value || value < -2147483648.0 || value > 2147483647.0)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value")
                                     .arg(QString::number(value, 'g', 15))
                                     .toStdString());
    return int(value);
}

} // namespace

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    // A top-level window with minimise and maximise buttons, so Execute can maximise it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    framework::applyFormFont(this);
    controls::followDesktopKeys(this);
    resize(979, 692);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // --- tool bar; the page box comes first among the controls that take the focus
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 2, 0, 2);
    bar->setSpacing(0);
    B_Sair = barButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"));
    B_Imprime = barButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"));
    ToolButton7 = new QWidget(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedWidth(8);
    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // The fixed-width holder of both groups; the stretch added after them keeps the groups at its
    // left.
    Panel4->setFixedSize(543, 50);
    auto *groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(4);

    Panel2 = groupPanel(Panel4, QStringLiteral("Panel2"), 155, 49);
    auto *paging = new QVBoxLayout(Panel2);
    paging->setContentsMargins(3, 1, 3, 1);
    paging->setSpacing(0);
    Label2 = groupLabel(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    paging->addWidget(Label2);
    auto *pagingRow = new QHBoxLayout;
    pagingRow->setSpacing(0);
    SpeedButton3 = pagingButton(Panel2, QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"),
                                QStyle::SP_MediaSkipBackward);
    SpeedButton4 = pagingButton(Panel2, QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                                QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->setAlignment(Qt::AlignHCenter);
    QFont boxFont = NumEdit1->font();
    boxFont.setBold(true);
    // Bold 10-point so the page number stands out in the small box.
    boxFont.setPointSize(10); // height -13 at 96 dpi
    NumEdit1->setFont(boxFont);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    // Starts at page 1 with no decimals, so the value typed is normally a whole page number.
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    SpeedButton5 = pagingButton(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                                QStyle::SP_MediaSeekForward);
    SpeedButton6 = pagingButton(Panel2, QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                                QStyle::SP_MediaSkipForward);
    // The order added here is the order shown: first, prior, the page box, next, last.
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton3), static_cast<QWidget *>(SpeedButton4),
                       static_cast<QWidget *>(NumEdit1), static_cast<QWidget *>(SpeedButton5),
                       static_cast<QWidget *>(SpeedButton6)})
        pagingRow->addWidget(w);
    pagingRow->addStretch(1);
    paging->addLayout(pagingRow);

    Panel3 = groupPanel(Panel4, QStringLiteral("Panel3"), 138, 49);
    auto *zoom = new QVBoxLayout(Panel3);
    zoom->setContentsMargins(3, 1, 3, 1);
    zoom->setSpacing(0);
    Label3 = groupLabel(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    zoom->addWidget(Label3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setFixedWidth(124);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // Added in list order, so the text of item i is kZoomEntries[i].
    for (const char *entry : kZoomEntries)
        AdrockComboBox1->addItem(QString::fromUtf8(entry));
    zoom->addWidget(AdrockComboBox1);
    zoom->addStretch(1);

    groups->addWidget(Panel2);
    groups->addWidget(Panel3);
    groups->addStretch(1);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(ToolButton7);
    bar->addWidget(Panel4);
    bar->addStretch(1);
    layout->addWidget(ToolBar1);
    auto *barEdge = new QFrame(this);
    barEdge->setFrameShape(QFrame::HLine);
    barEdge->setFrameShadow(QFrame::Sunken);
    layout->addWidget(barEdge);

    // --- viewer
    ppViewer1 = new engine::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    // Page width matches entry 0 of the zoom list, which FormShow selects.
    ppViewer1->setZoomSetting(engine::ZoomSetting::PageWidth);
    // Errors the viewer reports go to the application's exception handler, with the viewer's
    // sender.
    ppViewer1->setErrorHandler(
        [](QObject *sender, const std::exception &e) { Application::handleException(sender, e); });
    layout->addWidget(ppViewer1, 1);

    // --- status bar
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto *status = new QHBoxLayout(Panel1);
    status->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    status->addWidget(L_Status, 1);
    layout->addWidget(Panel1);

    // --- context menu; added to the window as well, so its shortcuts work anywhere in it
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action goes into the menu and also onto the window with a window-wide shortcut context,
    // so its shortcut works while the menu is closed; eventFilter checks the window's actions()
    // for exactly these shortcuts.
    auto item = [this](const QString &name, const QString &caption, const QKeySequence &shortcut) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    Imprime1 =
        item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                        QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The engine's preview aids, when the report enables them.
    QAction *search = item(QStringLiteral("Localizar1"), QStringLiteral("Localizar texto ..."),
                           QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction *outline =
        item(QStringLiteral("Indice1"), QStringLiteral("Índice"), QKeySequence(Qt::CTRL | Qt::Key_L));
    QAction *thumbnails =
        item(QStringLiteral("Miniaturas1"), QStringLiteral("Miniaturas"), QKeySequence(Qt::CTRL | Qt::Key_M));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    // Esc reaches Sair1, which clicks B_Sair and closes the window.
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    // --- bindings
    connect(B_Sair, &QToolButton::clicked, this, Application::guarded(this, [this] { B_SairClick(B_Sair); }));
    connect(B_Imprime, &QToolButton::clicked, this,
            Application::guarded(this, [this] { B_ImprimeClick(B_Imprime); }));
    connect(SpeedButton3, &QToolButton::clicked, this,
            Application::guarded(this, [this] { SpeedButton3Click(SpeedButton3); }));
    connect(SpeedButton4, &QToolButton::clicked, this,
            Application::guarded(this, [this] { SpeedButton4Click(SpeedButton4); }));
    connect(SpeedButton5, &QToolButton::clicked, this,
            Application::guarded(this, [this] { SpeedButton5Click(SpeedButton5); }));
    connect(SpeedButton6, &QToolButton::clicked, this,
            Application::guarded(this, [this] { SpeedButton6Click(SpeedButton6); }));
    connect(Imprime1, &QAction::triggered, this,
            Application::guarded(this, [this] { Imprime1Click(Imprime1); }));
    connect(Irparapgina1, &QAction::triggered, this,
            Application::guarded(this, [this] { Irparapgina1Click(Irparapgina1); }));
    connect(Zoom1, &QAction::triggered, this, Application::guarded(this, [this] { Zoom1Click(Zoom1); }));
    connect(Sair1, &QAction::triggered, this, Application::guarded(this, [this] { Sair1Click(Sair1); }));
    // The three aids only take the focus when the report shows them; otherwise the shortcut does
    // nothing.
    connect(search, &QAction::triggered, this, [this] {
        if (ppViewer1->searchEdit()->isVisible())
            ppViewer1->searchEdit()->setFocus(Qt::ShortcutFocusReason);
    });
    connect(outline, &QAction::triggered, this, [this] {
        if (ppViewer1->outlineView()->isVisible())
            ppViewer1->outlineView()->setFocus(Qt::ShortcutFocusReason);
    });
    connect(thumbnails, &QAction::triggered, this, [this] {
        if (ppViewer1->thumbnailView()->isVisible())
            ppViewer1->thumbnailView()->setFocus(Qt::ShortcutFocusReason);
    });
    // activated fires on a choice made by the user, not on FormShow's setCurrentIndex.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            Application::guarded(this, [this] { AdrockComboBox1Change(AdrockComboBox1); }));
    connect(ppViewer1, &engine::ReportViewer::pageChanged, this,
            Application::guarded(this, [this] { ppViewer1PageChange(ppViewer1); }));
    connect(ppViewer1, &engine::ReportViewer::statusChanged, this,
            Application::guarded(this, [this] { ppViewer1StatusChange(ppViewer1); }));
    connect(NumEdit1, &TNumEdit::OnExit, this,
            Application::guarded(this, [this] { NumEdit1Exit(NumEdit1); }));
    NumEdit1->OnKeyDown = [this](TNumEdit *Sender, int &Key, Qt::KeyboardModifiers Shift) {
        NumEdit1KeyDown(Sender, Key, Shift);
    };
    // The page box's own entry (not a mere return of the window's activation) generates the pages;
    // menu shortcuts win over the edit's own keys (Ctrl+Z is not its undo here).
    NumEdit1->installEventFilter(this);

    // An interval of 0 runs a slice on each pass of the event loop, so the window's events are
    // handled between slices.
    m_generation = new QTimer(this);
    m_generation->setInterval(0);
    connect(m_generation, &QTimer::timeout, this, Application::guarded(this, [this] { generateSlice(); }));
}

TF_Preview::~TF_Preview()
{
    // Stopped first so no slice runs while the window is torn down, and a generation still running
    // is cancelled.
    stopGenerating();
    // The viewer must not outlive the document it shows.
    ppViewer1->setDocument(nullptr);
}

void TF_Preview::Execute(engine::Report &Report)
{
    // The viewer lets go of the old document before the assignment below destroys it.
    ppViewer1->setDocument(nullptr);
    // Built from the report passed in; nothing is laid out until the page box is entered.
    m_document = std::make_unique<engine::ReportDocument>(Report);
    ppViewer1->setDocument(m_document.get());
    // The whole available screen also where no window manager maximises windows.
    if (QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The maximised state is set after the geometry, so the window fills the available area either
    // way.
    setWindowState(windowState() | Qt::WindowMaximized);
    Application::execModal(this);
}

void TF_Preview::ShowModal(QWidget *owner, engine::Report &Report)
{
    auto *preview = new TF_Preview(owner);
    // Without an owner the window is handed to Application::own.
    if (!owner && Application::instance())
        Application::instance()->own(preview);
    F_Preview = preview;
    // Release's destructor runs on every path out of this function, an exception from Execute
    // included, so the window is scheduled for deletion once control gets back to the event loop;
    // F_Preview then reads null.
    struct Release
    {
        TF_Preview *window;
        ~Release() { window->deleteLater(); }
    } release{preview};
    preview->Execute(Report);
}

void TF_Preview::FormShow(QObject *)
{
    // Resets the per-showing state, so the first entry of the page box starts the document again.
    m_executed = false;
    m_boxEntered = false;
    {
        // The blocker keeps the combo's signals quiet while its selection is reset.
        const QSignalBlocker quiet(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);
    }
    // OtherFocusReason counts as a real entry in eventFilter, so this focus runs NumEdit1Enter and
    // the pages start coming.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::NumEdit1Enter(QObject *)
{
    // Runs once per showing: later entries return at once, and so does a window with no document.
    if (m_executed || !m_document)
        return;
    {
        Hourglass hourglass;
        m_document->start();
    }
    m_executed = true;
    // The hourglass covers only start(); the busy cursor then stays on the window while the timer
    // lays out pages.
    setCursor(Qt::BusyCursor);
    m_generation->start();
}

bool TF_Preview::Generating() const
{
    return m_document && m_document->isGenerating();
}

void TF_Preview::generateSlice()
{
    // A timeout arriving while a slice is still running is ignored, so only one slice runs at a
    // time.
    if (m_inSlice)
        return;
    if (!Generating()) {
        stopGenerating();
        return;
    }
    m_inSlice = true;
    bool more = false;
    try {
        // The first page alone, so it shows at once; then slices.
        more = m_document->generateFor(m_document->pageCount() == 0 ? 0 : kSliceMs);
    } catch (...) {
        m_inSlice = false;
        m_executed = false; // the next entry of the page box tries again
        stopGenerating();
        // The state is cleared first; the error is then passed on to the guard around the timer's
        // slot.
        throw;
    }
    m_inSlice = false;
    // When the document reports no more work, the timer and the cursor are released.
    if (!more)
        stopGenerating();
}

void TF_Preview::stopGenerating()
{
    // Can be called again and again: the timer and cursor are simply reset, and cancel() runs only
    // while the document is still generating.
    m_generation->stop();
    unsetCursor();
    if (m_document && m_document->isGenerating())
        m_document->cancel();
}

void TF_Preview::NumEdit1Exit(QObject *)
{
    gotoTypedPage();
}

void TF_Preview::gotoTypedPage()
{
    // A fractional or out-of-range value throws in pageNumberOf before the viewer moves.
    ppViewer1->gotoPage(pageNumberOf(NumEdit1->Value()));
}

void TF_Preview::NumEdit1KeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    // Covers both the main Enter key and the keypad's.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        gotoTypedPage();
        Key = 0; // handled: the edit would only beep at it
        return;
    }
    // The edit still gets the key (Home and End move its caret too).
    ppViewer1->handleKey(Key, Shift);
}

void TF_Preview::AdrockComboBox1Change(QObject *)
{
    // Compared by text. Example: "75%" ends with "%", is chopped to "75" and sets 75 percent.
    const QString entry = AdrockComboBox1->currentText();
    if (entry == QString::fromUtf8(kZoomEntries[0]))
        ppViewer1->setZoomSetting(engine::ZoomSetting::PageWidth);
    else if (entry == QString::fromUtf8(kZoomEntries[1]))
        ppViewer1->setZoomSetting(engine::ZoomSetting::WholePage);
    else if (entry == QString::fromUtf8(kZoomEntries[2]))
        ppViewer1->setZoomPercentage(100);
    else if (entry.endsWith(QLatin1Char('%')))
        ppViewer1->setZoomPercentage(entry.chopped(1).toInt());
    // OtherFocusReason counts as a new entry, so NumEdit1Enter runs again and returns at once once
    // the pages have been started.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(QObject *)
{
    // Keeps the page box showing the viewer's current page.
    NumEdit1->setValue(ppViewer1->currentPage());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    // Mirrors the viewer's status text in the status line.
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::B_SairClick(QObject *)
{
    close();
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    if (!m_document)
        return;
    // Printing while pages are still coming: the timer is stopped so no slice runs while
    // generate() lays out the rest in one go.
    if (Generating()) {
        // The whole report is printed: the pages still to come are laid out first.
        m_generation->stop();
        try {
            Hourglass hourglass;
            m_document->generate();
        } catch (...) {
            // On failure the next entry of the page box may start again, and the timer and cursor
            // are released before the error goes on.
            m_executed = false;
            stopGenerating();
            throw;
        }
        // The timer stays stopped since every page is now laid out.
        unsetCursor();
    }
    // The document's own settings decide whether the printer dialog is shown first.
    engine::printDocument(*m_document, this, m_document->settings().showPrintDialog);
}

void TF_Preview::SpeedButton3Click(QObject *)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->lastPage();
}

void TF_Preview::Imprime1Click(QObject *)
{
    // Clicking the button runs the same guarded handler as the tool bar does.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject *)
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject *)
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Sair1Click(QObject *)
{
    // Clicking the button closes the window through B_SairClick.
    B_Sair->click();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system (a restore from minimised); only the
    // application's own showing runs FormShow.
    if (!event->spontaneous())
        Application::guard(this, [this] { FormShow(this); });
}

void TF_Preview::hideEvent(QHideEvent *event)
{
    // Closed (Esc, Sair, the close box) while pages were still coming: nothing more is laid out. (A
    // minimised window goes on.)
    if (!event->spontaneous())
        stopGenerating();
    QDialog::hideEvent(event);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent *event)
{
    // Only the aids this report has: an item that would do nothing is not offered.
    const auto offer = [this](const QString &name, const QWidget *aid) {
        // The actions belong to PopupMenu1, a child of the window, so the recursive findChild
        // finds them by name.
        if (QAction *action = findChild<QAction *>(name))
            action->setVisible(aid->isVisible());
    };
    offer(QStringLiteral("Localizar1"), ppViewer1->searchEdit());
    offer(QStringLiteral("Indice1"), ppViewer1->outlineView());
    offer(QStringLiteral("Miniaturas1"), ppViewer1->thumbnailView());
    // Non-blocking; the menu opens at the point of the event.
    PopupMenu1->popup(event->globalPos());
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != NumEdit1)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus coming back when the window is reactivated or a popup closes keeps the flag, so it
        // is not a new entry; any other reason starts one.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_boxEntered = false;
        if (!m_boxEntered) {
            m_boxEntered = true;
            Application::guard(this, [this] { NumEdit1Enter(NumEdit1); });
        }
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Same rule on the way out: leaving for another window or a popup does not end the entry.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_boxEntered = false;
        break;
    }
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true withholds the override from the edit, so it cannot claim the key and the
        // window's shortcut fires; for example, Ctrl+Z opens the zoom list instead of undoing in
        // the box.
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : actions()) {
            if (action->shortcut() == pressed)
                return true; // not the edit's: the window's shortcut runs
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
