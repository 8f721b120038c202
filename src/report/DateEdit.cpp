/*
 * Keeps m_date in step with the masked text. setDate writes the text and emits dateChanged only
 * when the date really differs. commitText runs on editingFinished and on focus out and parses the
 * text back. Both can run for one edit, but the second finds the same date and emits nothing.
 */
#include "report/DateEdit.h"

#include "controls/Beep.h"

#include <QFocusEvent>

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::editingFinished, this, &DateEdit::commitText);
}

void DateEdit::setDate(const QDate &date)
{
    // An invalid date is stored as null, so m_date is only ever a real date or null.
    const QDate value = date.isValid() ? date : QDate();
    setText(value.isNull() ? QString() : value.toString(kFormat));
    if (value != m_date) {
        m_date = value;
        emit dateChanged(m_date);
    }
}

QString DateEdit::dateText() const
{
    return m_date.isNull() ? QString() : m_date.toString(kFormat);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    commitText();
    QLineEdit::focusOutEvent(event);
}

void DateEdit::commitText()
{
    // text() drops the mask's blanks: an emptied edit reads "//".
    const QString typed = text();
    if (QString(typed).remove(QLatin1Char('/')).trimmed().isEmpty()) {
        setDate(QDate());
        return;
    }
    const QDate parsed = QDate::fromString(typed, kFormat);
    if (!parsed.isValid()) {
        controls::Beep();
        // Rewrites the text from the last date without emitting, because the date is unchanged.
        setDate(m_date);
        return;
    }
    setDate(parsed);
}
