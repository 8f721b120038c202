#include "framework/Application.h"

#include "controls/DesktopKeys.h"
#include "controls/EventGuard.h"
#include "db/DatabaseError.h"
#include "db/DatasetModel.h"
#include "db/LockWait.h"
#include "framework/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

Application *g_application = nullptr;

// Ends a nested loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget *window, QEventLoop *loop) : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

bool g_lockHourglass = false;

// A statement waits for another session's lock with the window frozen: the hourglass says why. It
// stays until the event loop runs again (the action ended, or its error box is up), which also
// begins the next user action for the one-wait rule.
void onLockWait(db::LockWaitEvent event)
{
    if (event != db::LockWaitEvent::Begins || g_lockHourglass || !g_application ||
        QThread::currentThread() != g_application->thread())
        return;
    g_lockHourglass = true;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QTimer::singleShot(0, g_application, [] {
        g_lockHourglass = false;
        QApplication::restoreOverrideCursor();
        db::newLockWaitAction();
    });
}

} // namespace

QString exceptionMessage(const std::exception &e)
{
    if (auto *database = dynamic_cast<const db::DatabaseError *>(&e))
        return database->message();
    return QString::fromUtf8(e.what());
}

Application *Application::instance()
{
    return g_application;
}

Application *Application::create()
{
    if (g_application)
        return g_application;
    QApplication *own = nullptr;
    if (!QCoreApplication::instance()) {
        // A host without Qt: the library runs its own application object on the host's thread.
        static int argc = 1;
        static char name[] = "est11";
        static char *argv[] = {name, nullptr};
        own = new QApplication(argc, argv);
    } else if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        throw std::runtime_error("libest11 needs a QApplication, not a console application object");
    }
    g_application = new Application();
    g_application->m_ownApp = own;
    // The controls' handlers report to the same place as every other event handler.
    controls::setEventGuard([](QObject *sender, const std::function<void()> &handler) {
        bool ended = false;
        guard(sender, [&] {
            handler();
            ended = true;
        });
        return ended;
    });
    // A grid that meets an error while fetching rows shows it like any handler's error.
    db::DatasetModel::setErrorHandler([](const db::DatabaseError &e) { handleException(nullptr, e); });
    db::setOneLockWaitPerAction(true);
    db::setLockWaitObserver(onLockWait);
    // The windows' font; Liberation Sans has its metrics.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    return g_application;
}

void Application::destroy()
{
    if (g_application) {
        controls::setEventGuard({});
        db::DatasetModel::setErrorHandler({});
        // The keyboard filter's code goes with the library; the host's application may live on.
        controls::endDesktopKeys();
        db::setLockWaitObserver({});
        db::setOneLockWaitPerAction(false);
        if (g_lockHourglass) {
            g_lockHourglass = false;
            QApplication::restoreOverrideCursor();
        }
    }
    delete g_application;
    g_application = nullptr;
}

Application::~Application()
{
    if (QCoreApplication::instance()) {
        for (const QPointer<QWidget> &window : std::as_const(m_owned))
            delete window.data();
        delete m_mainWindow.data();
    }
    delete m_ownApp;
}

QWidget *Application::mainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = new QWidget(nullptr, Qt::Window);
        m_mainWindow->setObjectName(QStringLiteral("Application_MainWindow"));
        m_mainWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return m_mainWindow;
}

void Application::own(QWidget *window)
{
    m_owned.removeAll(QPointer<QWidget>());
    m_owned.append(window);
}

void Application::handleException(QObject *sender, const std::exception &e) noexcept
{
    try {
        if (g_application && g_application->m_onException) {
            g_application->m_onException(sender, e);
            return;
        }
        Messages::error(exceptionMessage(e));
    } catch (const EAbort &) {
    } catch (const std::exception &inner) {
        try {
            Messages::error(exceptionMessage(inner));
        } catch (...) {
        }
    } catch (...) {
    }
}

void Application::execModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(window);
    const Qt::WindowModality previous = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        window->removeEventFilter(&watcher);
        window->setWindowModality(previous);
    }
}
