#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

/// The library's message boxes. Titles and button texts follow the active language; every box goes
/// through one place so tests can intercept it, read the exact text and answer it.
class Messages
{
public:
    enum class Kind { Warning, Error, Information, Confirmation };
    /// The usual sets; Custom for a box built with ask().
    enum class Buttons { Ok, YesNo, Custom };
    /// A button of the platform's dialogs, and the answer a box gives when it is clicked.
    enum class Answer { Ok, Yes, No, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help };

    /// What a box shows, as an interceptor sees it. title and buttonTexts are already in the active
    /// language; buttonList holds the buttons in the order shown.
    struct Box
    {
        Kind kind;
        Buttons buttons;
        QString title;
        QString text;
        QList<Answer> buttonList = {};
        QStringList buttonTexts = {};
    };
    using Interceptor = std::function<Answer(const Box &)>;

    /// A warning with an OK button. An empty title gives the active language's warning title.
    static void warning(const QString &text, const QString &title = {});
    static void error(const QString &text, const QString &title = {});
    static void information(const QString &text, const QString &title = {});
    /// A Yes/No question; true when the answer is Yes.
    static bool question(const QString &text, const QString &title = {});

    static Answer show(Kind kind, Buttons buttons, const QString &text, const QString &title = {});
    /// A box with any of the platform's buttons, in the order given (the first is the default).
    /// Returns the button clicked; closing the box answers Cancel, else No, else the last button.
    static Answer ask(Kind kind, const QList<Answer> &buttons, const QString &text,
                      const QString &title = {});

    /// The caption of a button in the active language ("&Sí" for Yes in Spanish).
    static QString buttonText(Answer button);

    /// Default title of a kind, in the active language.
    static QString defaultTitle(Kind kind);

    /// Replaces the boxes by a function (tests). An empty function restores the real boxes.
    static void setInterceptor(Interceptor interceptor);

private:
    static Interceptor &interceptor();
    static Answer showBox(Kind kind, Buttons set, const QList<Answer> &buttons, const QString &text,
                          const QString &title);
};
