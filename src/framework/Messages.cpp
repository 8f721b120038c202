/*
 * Every box passes through showBox: it resolves the title and the button captions in the
 * "Messages" context, then either hands the Box to the interceptor or shows a QMessageBox over the
 * active window. warning, error, information and question go through show(), which picks the OK or
 * Yes/No set; ask() takes any list of buttons. The result is the Answer of the clicked button, or
 * of the escape button when the box is closed without a click.
 */
#include "framework/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The platform's dialog texts; the Portuguese catalogue keeps the platform's English words.
QString dialogText(const char *source)
{
    // Looked up at each call, so a language switch affects the next box shown.
    return QCoreApplication::translate("Messages", source);
}

// Maps each answer to a QMessageBox role, which decides where the style places the button. The
// final return is reached only for a value outside the enum.
QMessageBox::ButtonRole roleOf(Messages::Answer button)
{
    switch (button) {
    case Messages::Answer::Ok:
    case Messages::Answer::Yes:
    case Messages::Answer::YesToAll:
    case Messages::Answer::All:
        return QMessageBox::AcceptRole;
    case Messages::Answer::No:
    case Messages::Answer::NoToAll:
        return QMessageBox::NoRole;
    case Messages::Answer::Cancel:
    case Messages::Answer::Abort:
        return QMessageBox::RejectRole;
    case Messages::Answer::Retry:
    case Messages::Answer::Ignore:
        return QMessageBox::ActionRole;
    case Messages::Answer::Help:
        return QMessageBox::HelpRole;
    }
    return QMessageBox::ActionRole;
}

} // namespace

Messages::Interceptor &Messages::interceptor()
{
    // A function-local static; while it holds an empty function the real dialog is shown.
    static Interceptor current;
    return current;
}

void Messages::setInterceptor(Interceptor interceptor)
{
    Messages::interceptor() = std::move(interceptor);
}

QString Messages::defaultTitle(Kind kind)
{
    switch (kind) {
    case Kind::Warning:
        // QT_TRANSLATE_NOOP only marks the text for the catalogue tools; dialogText does the
        // lookup.
        return dialogText(QT_TRANSLATE_NOOP("Messages", "Warning"));
    case Kind::Error:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "Error"));
    case Kind::Information:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "Information"));
    case Kind::Confirmation:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "Confirm"));
    }
    return {};
}

QString Messages::buttonText(Answer button)
{
    switch (button) {
    case Answer::Ok:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "OK"));
    case Answer::Yes:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "&Yes"));
    case Answer::No:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "&No"));
    case Answer::Cancel:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "Cancel"));
    case Answer::Abort:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "&Abort"));
    case Answer::Retry:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "&Retry"));
    case Answer::Ignore:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "&Ignore"));
    case Answer::All:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "&All"));
    case Answer::NoToAll:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "N&o to All"));
    case Answer::YesToAll:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "Yes to &All"));
    case Answer::Help:
        return dialogText(QT_TRANSLATE_NOOP("Messages", "&Help"));
    }
    return {};
}

Messages::Answer Messages::show(Kind kind, Buttons buttons, const QString &text, const QString &title)
{
    // Ok and Custom both fall through to the single-OK box.
    if (buttons == Buttons::YesNo)
        return showBox(kind, Buttons::YesNo, {Answer::Yes, Answer::No}, text, title);
    return showBox(kind, Buttons::Ok, {Answer::Ok}, text, title);
}

Messages::Answer Messages::ask(Kind kind, const QList<Answer> &buttons, const QString &text,
                               const QString &title)
{
    // An empty list gives the plain OK box, so the dialog always has a button to default to and to
    // escape to.
    if (buttons.isEmpty())
        return showBox(kind, Buttons::Ok, {Answer::Ok}, text, title);
    return showBox(kind, Buttons::Custom, buttons, text, title);
}

Messages::Answer Messages::showBox(Kind kind, Buttons set, const QList<Answer> &buttons, const QString &text,
                                   const QString &title)
{
    // buttonTexts starts empty and is filled in the order of buttons, index for index.
    Box box{kind, set, title.isEmpty() ? defaultTitle(kind) : title, text, buttons, {}};
    for (Answer button : buttons)
        box.buttonTexts << buttonText(button);
    // The interceptor's answer is returned as is and no dialog is built.
    if (interceptor())
        return interceptor()(box);

    QMessageBox dialog(QApplication::activeWindow());
    dialog.setWindowTitle(box.title);
    dialog.setText(box.text);
    switch (kind) {
    case Kind::Warning:
        dialog.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        dialog.setIcon(QMessageBox::Critical);
        break;
    case Kind::Information:
        dialog.setIcon(QMessageBox::Information);
        break;
    case Kind::Confirmation:
        dialog.setIcon(QMessageBox::Question);
        break;
    }
    QList<QPushButton *> pushButtons;
    for (int i = 0; i < buttons.size(); ++i)
        pushButtons << dialog.addButton(box.buttonTexts.at(i), roleOf(buttons.at(i)));
    // The first button given is the default, the one Enter presses.
    dialog.setDefaultButton(pushButtons.first());
    // Closing the box is the answer that declines: Cancel, else No, else the last button.
    qsizetype escape = buttons.indexOf(Answer::Cancel);
    if (escape < 0)
        escape = buttons.indexOf(Answer::No);
    if (escape < 0)
        escape = buttons.size() - 1;
    dialog.setEscapeButton(pushButtons.at(escape));
    dialog.exec();
    // clickedButton() gives no matching button when the box is closed by Esc or the close box, so
    // indexOf returns -1 and the escape answer is returned.
    const qsizetype clicked = pushButtons.indexOf(static_cast<QPushButton *>(dialog.clickedButton()));
    return buttons.at(clicked >= 0 ? clicked : escape);
}

void Messages::warning(const QString &text, const QString &title)
{
    show(Kind::Warning, Buttons::Ok, text, title);
}

void Messages::error(const QString &text, const QString &title)
{
    show(Kind::Error, Buttons::Ok, text, title);
}

void Messages::information(const QString &text, const QString &title)
{
    show(Kind::Information, Buttons::Ok, text, title);
}

bool Messages::question(const QString &text, const QString &title)
{
    // Closing the question box answers No, so it returns false.
    return show(Kind::Confirmation, Buttons::YesNo, text, title) == Answer::Yes;
}
