#include "framework/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The platform's dialog texts; the Portuguese catalogue keeps the platform's English words.
QString dialogText(const char *source)
{
    return QCoreApplication::translate("Messages", source);
}

} // namespace

Messages::Interceptor &Messages::interceptor()
{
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

Messages::Answer Messages::show(Kind kind, Buttons buttons, const QString &text, const QString &title)
{
    const Box box{kind, buttons, title.isEmpty() ? defaultTitle(kind) : title, text};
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
    QPushButton *yes = nullptr;
    if (buttons == Buttons::YesNo) {
        yes = dialog.addButton(dialogText(QT_TRANSLATE_NOOP("Messages", "&Yes")), QMessageBox::YesRole);
        QPushButton *no =
            dialog.addButton(dialogText(QT_TRANSLATE_NOOP("Messages", "&No")), QMessageBox::NoRole);
        dialog.setDefaultButton(yes);
        dialog.setEscapeButton(no);
    } else {
        QPushButton *ok =
            dialog.addButton(dialogText(QT_TRANSLATE_NOOP("Messages", "OK")), QMessageBox::AcceptRole);
        dialog.setDefaultButton(ok);
        dialog.setEscapeButton(ok);
    }
    dialog.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return dialog.clickedButton() == yes ? Answer::Yes : Answer::No;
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
    return show(Kind::Confirmation, Buttons::YesNo, text, title) == Answer::Yes;
}
