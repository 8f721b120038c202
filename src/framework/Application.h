#pragma once

#include "framework/EAbort.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>

class QApplication;
class QWidget;

/// The text of an error as the user would read it: a database error's server text unchanged,
/// otherwise what().
QString exceptionMessage(const std::exception &e);

/// The library's application object. It uses the host's QApplication when there is one and creates
/// its own otherwise; it owns the library's windows (they are destroyed with it) and holds the
/// exception handler that every event handler of the library reports to.
///
/// Qt does not carry exceptions through its event loop, so every handler a user action reaches runs
/// through guard(): the silent abort (EAbort) is swallowed, any other exception goes to the installed
/// handler (the error dialog after DBSync), or to a plain error box while none is installed.
class Application : public QObject
{
    Q_OBJECT

public:
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &e)>;

    /// The application object, or null before the load sequence and after the unload.
    static Application *instance();
    /// Creates the application object (and a QApplication when the process has none). Idempotent.
    static Application *create();
    /// Destroys the windows it owns, then the object, then the QApplication if it created one.
    static void destroy();

    /// True when the process had no QApplication and the library created its own.
    bool ownsQApplication() const { return m_ownApp != nullptr; }

    /// The hidden main window, created on the first call and the same afterwards.
    QWidget *mainWindow();
    bool hasMainWindow() const { return !m_mainWindow.isNull(); }

    /// Takes ownership of a top-level window: it is destroyed with the application object unless it
    /// was destroyed earlier.
    void own(QWidget *window);

    /// Shows a window modally and waits until it is hidden (closed): QDialog::exec() for a dialog, a
    /// nested event loop for any other window. The window's result is not returned.
    static void execModal(QWidget *window);

    void setOnException(ExceptionHandler handler) { m_onException = std::move(handler); }
    bool hasOnException() const { return bool(m_onException); }

    /// Hands an error that escaped an event handler to the installed handler, or shows it in a plain
    /// error box. Never throws: a failure of the handler itself is shown in the plain box.
    static void handleException(QObject *sender, const std::exception &e) noexcept;

    /// Runs an event handler under the guard.
    template <class F> static void guard(QObject *sender, F &&handler) noexcept
    {
        try {
            handler();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            handleException(sender, e);
        } catch (...) {
            handleException(sender, std::runtime_error("Unknown error"));
        }
    }

    /// A guarded copy of a handler, for connect(): guarded(this, [this] { B_SairClick(this); }).
    template <class F> static auto guarded(QObject *sender, F handler)
    {
        return [sender, handler = std::move(handler)](auto &&...args) -> void {
            guard(sender, [&] { invoke(handler, std::forward<decltype(args)>(args)...); });
        };
    }

private:
    // A handler may ignore the signal's arguments (a click's checked state).
    template <class F, class... Args> static void invoke(const F &handler, Args &&...args)
    {
        if constexpr (std::is_invocable_v<const F &, Args...>)
            handler(std::forward<Args>(args)...);
        else
            handler();
    }

private:
    Application() = default;
    ~Application() override;

    QApplication *m_ownApp = nullptr;
    QPointer<QWidget> m_mainWindow;
    QList<QPointer<QWidget>> m_owned;
    ExceptionHandler m_onException;
};
