#pragma once

// Shared by the window tests of the framework: a quiet offscreen platform, a window shown and
// active before keys are typed, and the application object's error handler recorded.

#include "framework/Application.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace formtest {

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform warns about every shown window; the noise hides real messages.
inline void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        previousHandler()(type, context, message);
}

inline void installQuietHandler()
{
    previousHandler() = qInstallMessageHandler(quietOffscreen);
}

/// Shows a window and waits until it is active, so focus assertions mean something.
inline bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

/// Records what reaches the application's exception handler (the error dialog's place).
struct ErrorLog
{
    QStringList messages;
    void install()
    {
        Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { messages << exceptionMessage(e); });
    }
};

} // namespace formtest
