/*
 * Builds the parts the system's forms share: a white toolbar strip that speed buttons and dividers
 * join in order, the form font, and the Enter rule. KeyPreview watches every key press in the
 * application, acts once per key for its own form, and hands the typed character to a handler that
 * may change or clear it. A cleared key counts as consumed. applyEnterRule takes such a character
 * and turns Enter into a move of the focus or of a grid's current cell.
 */
#include "framework/FormParts.h"

#include "framework/Application.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace framework {

namespace {

// Toolbar geometry of the system's windows, in pixels.
constexpr int kStripHeightPx = 37;
constexpr int kTopStripHeightPx = 5;
constexpr int kToolBarHeightPx = 30;
constexpr int kBevelHeightPx = 3;

QWidget *whitePanel(QWidget *parent, const QString &name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    // Without auto-fill the palette's white Window colour would not be painted behind the panel.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

// The character a key press types, as the platform's character message gives it; null for keys
// that type nothing.
QChar typedChar(const QKeyEvent *event)
{
    // Return, Enter, Escape and Backspace map to their control characters whatever text the event
    // carries.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Escape:
        return QChar(u'\x1b');
    case Qt::Key_Backspace:
        return QChar(u'\b');
    default:
        break;
    }
    // Alt combinations type nothing here, so the handler never sees them.
    if (event->modifiers() & Qt::AltModifier)
        return {};
    const QString text = event->text();
    // Keys with no text or with more than one character give a null character.
    return text.size() == 1 ? text.at(0) : QChar();
}

} // namespace

ToolBarStrip buildToolBarStrip(QWidget *form)
{
    ToolBarStrip strip;
    strip.panel = whitePanel(form, QStringLiteral("Panel_ToolBar"));
    strip.panel->setFixedHeight(kStripHeightPx);
    auto *column = new QVBoxLayout(strip.panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    strip.topStrip = whitePanel(strip.panel, QStringLiteral("Panel_TopToolBar"));
    strip.topStrip->setFixedHeight(kTopStripHeightPx);
    column->addWidget(strip.topStrip);

    strip.toolBar = whitePanel(strip.panel, QStringLiteral("ToolBar1"));
    strip.toolBar->setFixedHeight(kToolBarHeightPx);
    strip.buttons = new QHBoxLayout(strip.toolBar);
    strip.buttons->setContentsMargins(0, 0, 0, 0);
    strip.buttons->setSpacing(0);
    // The trailing stretch keeps the items packed to the left; both add functions insert at
    // count() - 1, so each new item follows the previous ones.
    strip.buttons->addStretch(1);
    column->addWidget(strip.toolBar);
    // This stretch takes any spare height of the strip.
    column->addStretch(1);

    strip.bevel = new QFrame(strip.panel);
    strip.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    strip.bevel->setFrameShape(QFrame::HLine);
    strip.bevel->setFrameShadow(QFrame::Sunken);
    strip.bevel->setFixedHeight(kBevelHeightPx);
    column->addWidget(strip.bevel);
    return strip;
}

QToolButton *addSpeedButton(const ToolBarStrip &strip, const QString &name, const QString &caption,
                            const QString &hint, int widthPx, int heightPx)
{
    auto *button = new QToolButton(strip.toolBar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(widthPx, heightPx);
    // With no focus policy, clicking the button leaves the focus on the control being edited.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    // before the stretch that closes the row
    strip.buttons->insertWidget(strip.buttons->count() - 1, button);
    return button;
}

QWidget *addDivider(const ToolBarStrip &strip, const QString &name, int widthPx)
{
    auto *divider = new QWidget(strip.toolBar);
    divider->setObjectName(name);
    divider->setFixedWidth(widthPx);
    strip.buttons->insertWidget(strip.buttons->count() - 1, divider);
    return divider;
}

void applyFormFont(QWidget *form)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    form->setFont(font);
}

EnterAction enterActionFor(const QWidget *focused)
{
    if (qobject_cast<const QTableView *>(focused))
        return EnterAction::NextColumn;
    if (qobject_cast<const QPlainTextEdit *>(focused) || qobject_cast<const QTextEdit *>(focused))
        return EnterAction::PassOn;
    return EnterAction::NextControl;
}

void applyEnterRule(QWidget *form, QChar &key)
{
    // Only the carriage return is handled; any other character is left unchanged.
    if (key != QChar(u'\r'))
        return;
    QWidget *focused = QApplication::focusWidget();
    // When nothing has the focus, or the focus is in another window, the form's own last focus
    // widget is used instead.
    if (!focused || focused->window() != form)
        focused = form->focusWidget();
    switch (enterActionFor(focused)) {
    case EnterAction::NextControl: {
        // The key is cleared, so KeyPreview reports it as consumed.
        key = QChar();
        // The same move as Tab: the next control of the window's tab order that takes the focus.
        QWidget *from = focused ? focused : form;
        QWidget *next = from->nextInFocusChain();
        // The walk goes round the focus chain at most once, ending at the first control that takes
        // Tab focus or back at the start.
        while (next && next != from) {
            if (next->window() == form && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
                next->isVisibleTo(form) && next != form)
                break;
            next = next->nextInFocusChain();
        }
        if (next && next != from)
            next->setFocus(Qt::TabFocusReason);
        return;
    }
    case EnterAction::NextColumn: {
        // enterActionFor gives NextColumn only for a QTableView.
        auto *grid = static_cast<QTableView *>(focused);
        QAbstractItemModel *model = grid->model();
        if (!model || model->columnCount() == 0)
            return;
        const QModelIndex current = grid->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        // With 4 columns, column 1 moves to 2 and column 3 wraps to 0 on the same row; with no
        // current index the move goes to row 0, column 0.
        const int column =
            current.isValid() && current.column() < model->columnCount() - 1 ? current.column() + 1 : 0;
        // An empty model keeps its current index; the key is not cleared here, so the grid still
        // receives the Enter.
        if (row < model->rowCount())
            grid->setCurrentIndex(model->index(row, column));
        return;
    }
    // The key stays, so the text editor receives the Enter itself.
    case EnterAction::PassOn:
        return;
    }
}

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form), m_form(form), m_handler(std::move(handler))
{
    // The filter sits on the application so it sees key presses sent to any widget; the form is
    // its parent and deletes it.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    // At shutdown the application may already be gone when this runs.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_form || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Once per key: at the control the key is sent to (or the window itself when nothing has the
    // focus), not again while the key travels up to the parents.
    if (widget->window() != m_form)
        return false;
    QWidget *target = QApplication::focusWidget();
    // With a focus widget, only that widget's press counts; without one, only the form's own.
    if (target ? widget != target : widget != m_form.data())
        return false;
    QChar key = typedChar(static_cast<QKeyEvent *>(event));
    if (key.isNull())
        return false;
    bool consumed = true; // a handler that failed ends the key, as it ends any other event
    Application::guard(m_form, [&] {
        m_handler(key);
        consumed = key.isNull();
    });
    return consumed;
}

} // namespace framework
