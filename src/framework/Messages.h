#pragma once

#include <QString>

#include <functional>

class QWidget;

/// The library's message boxes. Titles and button texts follow the active language; every box goes
/// through one place so tests can intercept it, read the exact text and answer it.
class Messages
{
public:
    enum class Kind { Warning, Error, Information, Confirmation };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    /// What a box shows, as an interceptor sees it. title is already in the active language.
    struct Box
    {
        Kind kind;
        Buttons buttons;
        QString title;
        QString text;
    };
    using Interceptor = std::function<Answer(const Box &)>;

    /// A warning with an OK button. An empty title gives the active language's warning title.
    static void warning(const QString &text, const QString &title = {});
    static void error(const QString &text, const QString &title = {});
    static void information(const QString &text, const QString &title = {});
    /// A Yes/No question; true when the answer is Yes.
    static bool question(const QString &text, const QString &title = {});

    static Answer show(Kind kind, Buttons buttons, const QString &text, const QString &title = {});

    /// Default title of a kind, in the active language.
    static QString defaultTitle(Kind kind);

    /// Replaces the boxes by a function (tests). An empty function restores the real boxes.
    static void setInterceptor(Interceptor interceptor);

private:
    static Interceptor &interceptor();
};
