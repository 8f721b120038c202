#include "controls/NumEdit.h"

#include "controls/Beep.h"
#include "controls/EventGuard.h"
#include "controls/NumEditRules.h"
#include "format/FormatFloat.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionFrame>

using controls::KeyAction;
using controls::NumEditState;

namespace {

// QLineEdit's own space around its text, in pixels; the unfocused drawing uses the same so the
// number does not move when the focus leaves.
constexpr int kHorizontalMarginPx = 2;

// The character a key press types, like the platform's character message: control codes for
// Backspace, Enter, Escape and Ctrl+letter, the printable text otherwise; null for keys that type
// nothing (arrows, Delete, function keys).
QChar typedChar(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::AltModifier)
        return {};
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QChar(controls::keys::Backspace);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(controls::keys::Enter);
    case Qt::Key_Escape:
        return QChar(controls::keys::Escape);
    default:
        break;
    }
    if (mods & Qt::ControlModifier) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QChar(char16_t(event->key() - Qt::Key_A + 1));
        return {};
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return {};
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

double TNumEdit::Value() const
{
    return controls::NumEditValue(text());
}

void TNumEdit::setValue(double value)
{
    writeText(controls::NumEditText(value, m_decimals));
}

void TNumEdit::writeText(const QString &text)
{
    setText(text);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 18);
    setValue(Value());
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == Alignment())
        return;
    QLineEdit::setAlignment(alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

QString TNumEdit::formattedText() const
{
    return format::FloatToStrFixed(Value(), m_decimals, m_showSeparator);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    // The handlers are user code: a failure ends the key, as any error ends the event it came with.
    if (OnKeyDown) {
        int key = event->key();
        if (!controls::runGuarded(this, [&] { OnKeyDown(this, key, event->modifiers()); }))
            key = 0;
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QChar key = typedChar(event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (OnKeyPress) {
        if (!controls::runGuarded(this, [&] { OnKeyPress(this, key); }))
            key = QChar();
        if (key.isNull()) {
            event->accept();
            return;
        }
    }
    if (isReadOnly()) {
        // Nothing to edit: copying and moving still work, and the sign is not toggled.
        QLineEdit::keyPressEvent(event);
        return;
    }

    NumEditState state{text(), cursorPosition(), 0};
    if (hasSelectedText()) {
        state.selStart = selectionStart();
        state.selLength = int(selectedText().size());
    }
    const controls::KeyDecision decision = controls::NumEditKey(state, key, m_decimals);
    if (decision.action == KeyAction::Refuse) {
        controls::Beep();
        // Enter and Escape still reach the window (default button, closing); they are only not typed.
        if (key == QChar(controls::keys::Enter) || key == QChar(controls::keys::Escape))
            event->ignore();
        else
            event->accept();
        return;
    }
    event->accept();
    if (decision.state != state) {
        if (decision.state.text != state.text)
            setText(decision.state.text);
        if (decision.state.selLength > 0)
            setSelection(decision.state.selStart, decision.state.selLength);
        else
            setCursorPosition(decision.state.selStart);
    }
    if (decision.action == KeyAction::Type)
        typeKey(decision.key, event);
}

void TNumEdit::typeKey(QChar key, QKeyEvent *event)
{
    switch (key.unicode()) {
    case controls::keys::Backspace:
        if (event->key() == Qt::Key_Backspace)
            QLineEdit::keyPressEvent(event);
        else
            backspace();
        return;
    case controls::keys::Copy:
        copy();
        return;
    case controls::keys::Paste:
        paste();
        return;
    case controls::keys::Cut:
        cut();
        return;
    default:
        break;
    }
    QString after = text();
    if (hasSelectedText())
        after.replace(selectionStart(), selectedText().size(), key);
    else
        after.insert(cursorPosition(), key);
    // The field does not scroll: typing stops when it is full.
    if (!fits(after)) {
        controls::Beep();
        return;
    }
    insert(QString(key));
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::MouseFocusReason)
        m_clickFocused = true;
    if (m_entered) {
        // The window became active again, or the focus came back after a failed range check.
        QLineEdit::focusInEvent(event);
        return;
    }
    m_entered = true;
    setText(controls::NumEditText(Value(), m_decimals));
    QLineEdit::focusInEvent(event);
    controls::runGuarded(this, [this] { emit OnEnter(this); });
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const bool windowOnly =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (!m_entered || windowOnly) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    const bool ranged = m_maxValue != 0 || m_minValue != 0;
    const double value = Value();
    if (ranged && (value > m_maxValue || value < m_minValue)) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
            controls::runGuarded(this, [this] { emit OnOutOfRange(this); });
        else
            controls::Beep();
        selectAll();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    m_entered = false;
    m_clickFocused = false;
    update();
    QLineEdit::focusOutEvent(event);
    controls::runGuarded(this, [this] { emit OnExit(this); });
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // Qt focuses the control before the press arrives; a press that brought the focus selects all.
    const bool selectAfter = m_clickFocused && event->button() == Qt::LeftButton;
    m_clickFocused = false;
    QLineEdit::mousePressEvent(event);
    if (selectAfter)
        selectAll();
}

QRect TNumEdit::textRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return r.marginsRemoved(textMargins());
}

bool TNumEdit::fits(const QString &text) const
{
    const int available = textRect().width() - 2 * kHorizontalMarginPx;
    return fontMetrics().horizontalAdvance(text) + 1 <= available;
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);

    const QRect r = textRect();
    const QFontMetrics fm = fontMetrics();
    const QString shown = formattedText();
    const int textWidthPx = fm.horizontalAdvance(shown);
    const int lineLeftPx = r.x() + kHorizontalMarginPx;
    const int lineWidthPx = r.width() - 2 * kHorizontalMarginPx;
    // Same positions as the edit's own text, which keeps one pixel for the caret.
    int x = lineLeftPx;
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), Alignment());
    if (alignment & Qt::AlignRight)
        x = lineLeftPx + lineWidthPx - textWidthPx - 2;
    else if (alignment & Qt::AlignHCenter)
        x = lineLeftPx - (textWidthPx + 1 - lineWidthPx) / 2;
    const int topPx = r.y() + (r.height() - fm.height() + 1) / 2;

    p.setClipRect(r);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(QPoint(x, topPx + fm.ascent()), shown);
}
