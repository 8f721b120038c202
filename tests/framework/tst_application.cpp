// The application object's guard, modal showing, the message helper and the hourglass.

#include "db/DatabaseError.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_Application : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void guardWithoutHandlerShowsPlainErrorBox_data();
    void guardWithoutHandlerShowsPlainErrorBox();
    void guardHandsErrorsToInstalledHandler();
    void failingHandlerFallsBackToPlainBox();
    void guardedWrapsConnections();
    void execModalWaitsForAPlainWidget();
    void ownedWindowsGoWithTheApplicationObject();
    void messageTitlesFollowTheLanguage_data();
    void messageTitlesFollowTheLanguage();
    void realBoxShowsTranslatedButtons();
    void hourglassRestoredOnEveryPath();

private:
    // Every box the interceptor received since the last init, in the order shown.
    QList<Messages::Box> m_boxes;
    // The answer the interceptor gives to every box; a test may change it between calls.
    Messages::Answer m_answer = Messages::Answer::Ok;
};

// QTEST_MAIN has already built the QApplication, so the application object made here must not own
// it.
void tst_Application::initTestCase()
{
    Application::create();
    QVERIFY(!Application::instance()->ownsQApplication());
}

// Runs before each test: the exception handler is removed, so the plain error-box path is the
// default, and boxes are recorded and answered instead of shown.
void tst_Application::init()
{
    m_boxes.clear();
    Application::instance()->setOnException({});
    Messages::setInterceptor([this](const Messages::Box &box) {
        m_boxes.append(box);
        return m_answer;
    });
}

void tst_Application::guardWithoutHandlerShowsPlainErrorBox_data()
{
    // Kind 0 aborts silently, 1 throws a database error, 2 a standard exception, 3 a value that is
    // not a std::exception.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected"); // empty: no box
    QTest::newRow("silent abort shows nothing") << 0 << QString();
    QTest::newRow("database error shows the server's text")
        << 1 << QStringLiteral("ORA-01017: invalid username/password; logon denied");
    QTest::newRow("other error shows its text") << 2 << QStringLiteral("Divisão por zero");
    QTest::newRow("non-standard exception") << 3 << QStringLiteral("Unknown error");
}

void tst_Application::guardWithoutHandlerShowsPlainErrorBox()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    bool after = false;
    // Every branch leaves the body by an exception, so `after` must stay false; the guard must
    // stop each one, whatever its type.
    Application::guard(this, [&] {
        switch (kind) {
        case 0:
            Abort();
        case 1:
            throw db::DatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        case 2:
            throw std::runtime_error("Divisão por zero");
        default:
            throw 42;
        }
        after = true;
    });
    QVERIFY(!after);
    if (expected.isEmpty()) {
        QVERIFY(m_boxes.isEmpty());
    } else {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().kind, Messages::Kind::Error);
        QCOMPARE(m_boxes.first().text, expected);
    }
}

void tst_Application::guardHandsErrorsToInstalledHandler()
{
    QObject *seenSender = nullptr;
    QString seenText;
    // With a handler installed, the error goes to it with the guard's sender, and no box is shown.
    Application::instance()->setOnException([&](QObject *sender, const std::exception &e) {
        seenSender = sender;
        seenText = exceptionMessage(e);
    });
    Application::guard(
        this, [] { throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist")); });
    QCOMPARE(seenSender, this);
    QCOMPARE(seenText, QStringLiteral("ORA-00942: table or view does not exist"));
    QVERIFY(m_boxes.isEmpty());

    seenText.clear();
    // A silent abort does not reach the handler either.
    Application::guard(this, [] { Abort(); });
    QVERIFY(seenText.isEmpty());
}

void tst_Application::failingHandlerFallsBackToPlainBox()
{
    // The handler's own exception takes the place of the first: one plain box, carrying the
    // handler's text rather than "first".
    Application::instance()->setOnException(
        [](QObject *, const std::exception &) { throw std::runtime_error("handler failed"); });
    Application::guard(this, [] { throw std::runtime_error("first"); });
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("handler failed"));
}

void tst_Application::guardedWrapsConnections()
{
    QPushButton button;
    int clicks = 0;
    // The wrapped lambda keeps clicked's bool parameter; the guard around it turns the throw into
    // one error box.
    connect(&button, &QPushButton::clicked, this, Application::guarded(&button, [&](bool) {
        ++clicks;
        throw std::runtime_error("from a click");
    }));
    button.click(); // nothing escapes into Qt's event handling
    QCOMPARE(clicks, 1);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("from a click"));
}

void tst_Application::execModalWaitsForAPlainWidget()
{
    QWidget window;
    bool wasModal = false;
    // The zero-delay timer fires inside execModal's event loop: it checks the window became the
    // active modal widget, then closes it so execModal returns.
    QTimer::singleShot(0, this, [&] {
        wasModal = QApplication::activeModalWidget() == &window;
        window.close();
    });
    Application::execModal(&window);
    QVERIFY(wasModal);
    QVERIFY(!window.isVisible());
    // The modality set for the wait is taken off again afterwards.
    QCOMPARE(window.windowModality(), Qt::NonModal);
}

void tst_Application::ownedWindowsGoWithTheApplicationObject()
{
    // A second application object over the same QApplication, destroyed at the end.
    QPointer<QWidget> owned = new QWidget;
    // Deleted before destroy, so the application object must cope with an owned window that is
    // already gone.
    QPointer<QWidget> deletedEarlier = new QWidget;
    Application::instance()->own(owned);
    Application::instance()->own(deletedEarlier);
    delete deletedEarlier.data();
    QWidget *main = Application::instance()->mainWindow();
    // mainWindow creates its window once and hands back the same one later; it is not shown.
    QCOMPARE(Application::instance()->mainWindow(), main); // same window on later calls
    QVERIFY(!main->isVisible());

    // Destroying the application object deletes the windows it owns but not the QApplication it
    // does not own.
    Application::destroy();
    QVERIFY(owned.isNull());
    QVERIFY(QCoreApplication::instance()); // the host's QApplication stays
    // Recreated so the tests after this one find an application object.
    Application::create();
}

void tst_Application::messageTitlesFollowTheLanguage_data()
{
    // Language codes 1, 2 and 3 stand for Portuguese, Spanish and English, as the row names give
    // them.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("information");
    QTest::addColumn<QString>("confirmation");
    QTest::newRow("Portuguese keeps the platform's words")
        << 1 << QStringLiteral("Warning") << QStringLiteral("Information") << QStringLiteral("Confirm");
    QTest::newRow("Spanish") << 2 << QStringLiteral("Advertencia") << QStringLiteral("Información")
                             << QStringLiteral("Confirmar");
    QTest::newRow("English") << 3 << QStringLiteral("Warning") << QStringLiteral("Information")
                             << QStringLiteral("Confirm");
}

void tst_Application::messageTitlesFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, warning);
    QFETCH(QString, information);
    QFETCH(QString, confirmation);
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);

    Messages::warning(QStringLiteral("ATENÇÃO!"));
    Messages::information(QStringLiteral("Pronto"), QStringLiteral(".:: Processo Concluído ::."));
    // The first question is answered No and returns false; the second is answered Yes and returns
    // true.
    m_answer = Messages::Answer::No;
    QVERIFY(!Messages::question(QStringLiteral("Continuar?")));
    m_answer = Messages::Answer::Yes;
    QVERIFY(Messages::question(QStringLiteral("Continuar?")));

    // Four boxes: the warning, the information, and the two questions.
    QCOMPARE(m_boxes.size(), 4);
    QCOMPARE(m_boxes.at(0).title, warning);
    QCOMPARE(m_boxes.at(0).text, QStringLiteral("ATENÇÃO!"));
    QCOMPARE(m_boxes.at(1).title, QStringLiteral(".:: Processo Concluído ::.")); // a caller's title stays
    // Box 1 carries the caller's title, so the information's default title is read through
    // defaultTitle.
    QCOMPARE(Messages::defaultTitle(Messages::Kind::Information), information);
    QCOMPARE(m_boxes.at(2).title, confirmation);
    QCOMPARE(m_boxes.at(2).buttons, Messages::Buttons::YesNo);
}

void tst_Application::realBoxShowsTranslatedButtons()
{
    // Without an interceptor a real QMessageBox is shown; the timer below finds it as the active
    // modal widget, reads it, and answers it.
    Messages::setInterceptor({});
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(LanguageDispatcher::Spanish);
    QStringList buttons;
    QString title;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        // Clicking the Spanish Yes button closes the box and makes question return true.
        for (QAbstractButton *button : box->buttons())
            if (button->text() == QStringLiteral("&Sí"))
                button->click();
    });
    QVERIFY(Messages::question(QStringLiteral("¿Seguir?")));
    QCOMPARE(title, QStringLiteral("Confirmar"));
    // Sorted so the comparison does not depend on the order in which the style lays out the
    // buttons.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Sí")}));
}

void tst_Application::hourglassRestoredOnEveryPath()
{
    // The hourglass is destroyed while the exception unwinds, so the override cursor is gone by
    // the time the catch ends.
    try {
        Hourglass hourglass;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("query failed");
    } catch (const std::exception &) {
    }
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(tst_Application)
#include "tst_application.moc"
