// The library's entry: load sequence, connection hand-over, DBSync, the clock gate of the report window
// and LibExit.

#include "HostTestSupport.h"

#include "db/DatabaseError.h"
#include "format/FormatSettings.h"
#include "framework/Application.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Localizer.h"
#include "framework/Messages.h"
#include "library/U_Library.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "oralite/Routines.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"
#include "session/U_VELDA.h"
#include "session/WorkstationClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

// Text of the warning shown when the clock gate refuses to open the report window.
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// One hand-over row in VELDA.VELDA_SESSION. A null QVariant value stands for a null column, and
// position is the n_value the rows are read in.
struct Row
{
    QString name;
    QVariant value;
    double position;
};

} // namespace

// Lets QList<Row> be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Row>)

class tst_Library : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Slots run in declaration order. Every slot before libExitTwice relies on the singletons
    // loaded in initTestCase, and singletonsCreatedAndFreedInOrder is the one that loads them
    // again.
    void loadSequenceCreatesTheSingletons();
    void handOver_data();
    void handOver();
    void dbSyncReplacesParametersAndLanguage_data();
    void dbSyncReplacesParametersAndLanguage();
    void secondDbSyncClosesOpenDatasets();
    void dbSyncRefusesHandleOfAnotherSession();
    void dbSyncInstallsErrorDialog();
    void sessionSetUpWhenConnectingByItself_data();
    void sessionSetUpWhenConnectingByItself();
    void failedSetUpStaysFailed_data();
    void failedSetUpStaysFailed();
    void readOnlyDatabaseIsRead();
    void clockGate_data();
    void clockGate();
    void modelessSkipsTheClockGate();
    void serverTimeFailureReachesTheCaller();
    void libExitTwice(); // frees the singletons
    void singletonsCreatedAndFreedInOrder(); // loads again, and frees again

private:
    QList<QWidget *> reportWindows() const;
    // Owns the ERP database fixture and the host's connection that DBSync adopts.
    std::unique_ptr<ErpFixture> m_erp;
    QList<Messages::Box> m_boxes;
    // Last server time the database returned through the wrapped clock routine. clockGate pins the
    // workstation clock against it.
    QDateTime m_lastServerTime;
    // Counts the server clock reads, so modelessSkipsTheClockGate can prove a read happened.
    int m_serverClockReads = 0;
};

// Loads the library once for all the slots. Every message box is recorded and answered Ok, so
// nothing waits on a user.
void tst_Library::initTestCase()
{
    est11::loadLibrary();
    m_erp = std::make_unique<ErpFixture>();
    Messages::setInterceptor([this](const Messages::Box &box) {
        m_boxes.append(box);
        return Messages::Answer::Ok;
    });
    // Watch the stand-in's server clock, so the workstation clock can be pinned against its reading.
    oralite::RoutineCatalog &catalog = oralite::RoutineCatalog::instance();
    // The previous clock routine is kept and called from the wrapper, so the server time itself is
    // unchanged and only observed.
    auto serverClock = catalog.clock;
    catalog.clock = [this, serverClock](oralite::CallContext &context) {
        m_lastServerTime = serverClock(context);
        ++m_serverClockReads;
        return m_lastServerTime;
    };
}

// Deletes every hand-over row, so each test starts with an empty session table.
void tst_Library::init()
{
    m_boxes.clear();
    m_erp->exec(QStringLiteral("delete VELDA.VELDA_SESSION"));
}

// Restores the real workstation clock and a zero server offset, so a pinned clock or offset from a
// clock test does not reach the next slot.
void tst_Library::cleanup()
{
    est11::workstationClock() = [] { return QDateTime::currentDateTime(); };
    erp::setClockOffsetSeconds(m_erp->path(), 0);
}

// Collects every top-level report window, hidden or visible, owned by the application or not.
QList<QWidget *> tst_Library::reportWindows() const
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<TF_RDivergenciaRecepcaoFisicaPeso *>(widget))
            windows.append(widget);
    return windows;
}

void tst_Library::loadSequenceCreatesTheSingletons()
{
    QVERIFY(est11::libraryLoaded());
    QVERIFY(Application::instance());
    QVERIFY(!Application::instance()->ownsQApplication()); // the test's QApplication is used
    const QList<QWidget *> dialogs = {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                      F_PesquisaGlobal5Report, F_Erro};
    for (QWidget *dialog : dialogs) {
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
    }
    QVERIFY(DataModule_Library);
    // The data module hangs under the framework application object, and the alias registry
    // resolves Data_Base to its Database1.
    QCOMPARE(DataModule_Library->parent(), Application::instance());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    QCOMPARE(db::Database::byAlias(QStringLiteral("Data_Base")), DataModule_Library->Database1);
    QVERIFY(DataModule_Library->Database1->params().contains(QStringLiteral("DEFAULT COMPANY=1")));
    QVERIFY(!DataModule_Library->cxLocalizer->active()); // no translation file beside the test
    QCOMPARE(format::FormatSettings::current().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

// The text is NAME=VALUE lines ended by \r\n, in n_value order, with the *BDE* prefix removed.
// Every prefixed row read is deleted afterwards; any other row is left in place.
void tst_Library::handOver_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("rowsLeft");

    // n_value 1 is read before n_value 2, so LANGUAGE comes before USER NAME.
    QTest::newRow("read in n_value order")
        << QList<Row>{{"*BDE*USER NAME", "DEMO", 2}, {"*BDE*LANGUAGE", "2", 1}}
        << QStringLiteral("LANGUAGE=2\r\nUSER NAME=DEMO\r\n") << 0;
    // "*BDE*SERVER*BDE* NAME" loses both occurrences of the prefix, giving "SERVER NAME".
    QTest::newRow("prefix removed wherever it occurs")
        << QList<Row>{{"*BDE*SERVER*BDE* NAME", "erp", 1}} << QStringLiteral("SERVER NAME=erp\r\n") << 0;
    QTest::newRow("null value gives NAME=")
        << QList<Row>{{"*BDE*PASSWORD", QVariant(), 1}} << QStringLiteral("PASSWORD=\r\n") << 0;
    QTest::newRow("no rows give an empty text") << QList<Row>{} << QString() << 0;
    // "OTHER*BDE*" does not start with the prefix and "*bde*LOWER" differs in case. Only "*BDE*A"
    // is read and deleted, which leaves 2 rows.
    QTest::newRow("other names neither read nor deleted")
        << QList<Row>{{"OTHER*BDE*", "keep", 1}, {"*bde*LOWER", "keep", 2}, {"*BDE*A", "1", 3}}
        << QStringLiteral("A=1\r\n") << 2;
}

// The host's handle is adopted first, so LerParametrosSessao reads and deletes the rows written
// through that connection.
void tst_Library::handOver()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QString, expected);
    QFETCH(int, rowsLeft);
    DataModule_Library->Database1->adopt(m_erp->handle());
    for (const Row &row : rows)
        m_erp->handOver(row.name, row.value, row.position);

    QCOMPARE(LerParametrosSessao(), expected);
    QCOMPARE(m_erp->value(QStringLiteral("select count(*) from VELDA.VELDA_SESSION")).toInt(), rowsLeft);
    QCOMPARE(m_erp->value(QStringLiteral("select count(*) from VELDA.VELDA_SESSION where NAME like '*BDE*%'"))
                 .toInt(),
             0);
}

void tst_Library::dbSyncReplacesParametersAndLanguage_data()
{
    QTest::addColumn<QVariant>("language");
    QTest::addColumn<int>("expectedLanguage");
    QTest::addColumn<QString>("warningTitle");
    QTest::newRow("LANGUAGE missing: Portuguese") << QVariant() << 1 << QStringLiteral("Warning");
    QTest::newRow("LANGUAGE 2: Spanish")
        << QVariant(QStringLiteral("2")) << 2 << QStringLiteral("Advertencia");
    QTest::newRow("LANGUAGE 3: English") << QVariant(QStringLiteral("3")) << 3 << QStringLiteral("Warning");
    QTest::newRow("LANGUAGE not a number: Portuguese")
        << QVariant(QStringLiteral("dois")) << 1 << QStringLiteral("Warning");
}

// The active language is set to 3 beforehand. A missing or non-numeric LANGUAGE must then fall
// back to 1 instead of keeping the previous language.
void tst_Library::dbSyncReplacesParametersAndLanguage()
{
    QFETCH(QVariant, language);
    QFETCH(int, expectedLanguage);
    QFETCH(QString, warningTitle);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(3);

    m_erp->handOver(QStringLiteral("*BDE*USER NAME"), erp::demoUser(), 1);
    if (language.isValid())
        m_erp->handOver(QStringLiteral("*BDE*LANGUAGE"), language, 2);
    DBSync(nullptr, m_erp->handle(), nullptr);

    // Params follow the rows' n_value order: USER NAME at 1, LANGUAGE at 2.
    QStringList expectedParams{QStringLiteral("USER NAME=") + erp::demoUser()};
    if (language.isValid())
        expectedParams.append(QStringLiteral("LANGUAGE=") + language.toString());
    db::Database *database = DataModule_Library->Database1;
    QCOMPARE(database->params(), expectedParams); // the stored defaults are gone
    QCOMPARE(database->handle(), m_erp->handle());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), expectedLanguage);
    QCOMPARE(Messages::defaultTitle(Messages::Kind::Warning), warningTitle);
    // Adopting is no connecting: the host's session keeps the company it had (none).
    QCOMPARE(EmpresaAtual().toInt(), 0);
}

// Opening a query on the adopted connection and calling DBSync again closes that query. The module
// ends up holding the same host handle.
void tst_Library::secondDbSyncClosesOpenDatasets()
{
    DBSync(nullptr, m_erp->handle(), nullptr);
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("select CODIGO_EMPRESA from VELDA_FIS.EMPRESA"));
    query.open();
    QVERIFY(query.isActive());

    DBSync(nullptr, m_erp->handle(), nullptr);
    QVERIFY(!query.isActive());
    QCOMPARE(DataModule_Library->Database1->handle(), m_erp->handle());
}

// A handle from another db::Session is refused with a DatabaseError before any hand-over row is
// read. The module keeps its previous handle and the LANGUAGE row stays in place.
void tst_Library::dbSyncRefusesHandleOfAnotherSession()
{
    db::Session other;
    db::Handle foreign =
        other.open(QStringLiteral("QORALITE"), m_erp->path(), erp::demoUser(), erp::demoPassword());
    m_erp->handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);

    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, DBSync(nullptr, foreign, nullptr));
    QVERIFY(DataModule_Library->Database1->handle() != foreign);
    // The rows of the refused call are still there, unread.
    QCOMPARE(m_erp->value(QStringLiteral("select count(*) from VELDA.VELDA_SESSION")).toInt(), 1);
}

// After DBSync the application has a main window and an exception handler. An error escaping a
// guarded handler is reported exactly once, either as the modal F_Erro closed by the watcher or as
// one intercepted box. Abort reports nothing.
void tst_Library::dbSyncInstallsErrorDialog()
{
    DBSync(nullptr, m_erp->handle(), nullptr);
    QVERIFY(Application::instance()->hasMainWindow());
    QVERIFY(Application::instance()->hasOnException());

    // An error escaping a handler reaches the error dialog (shown modally, or through the message
    // helper); the silent abort does not.
    int dialogShown = 0;
    QTimer watcher;
    // Polls every 10 ms, because a modal dialog runs its own event loop and this slot cannot
    // return to close it.
    connect(&watcher, &QTimer::timeout, this, [&dialogShown] {
        if (F_Erro && QApplication::activeModalWidget() == F_Erro) {
            ++dialogShown;
            F_Erro->close();
        }
    });
    watcher.start(10);
    QObject sender;
    Application::guard(&sender, [] { Abort(); });
    // Gives the watcher a chance to run before checking that Abort left no dialog or box.
    QCoreApplication::processEvents();
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(dialogShown, 0);
    Application::guard(
        &sender, [] { throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist")); });
    if (dialogShown == 0) {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().text, QStringLiteral("ORA-00942: table or view does not exist"));
    } else {
        QCOMPARE(dialogShown, 1);
        QVERIFY(m_boxes.isEmpty());
    }
}

void tst_Library::sessionSetUpWhenConnectingByItself_data()
{
    QTest::addColumn<QString>("defaultCompany");
    QTest::addColumn<int>("expectedCompany");
    QTest::newRow("DEFAULT COMPANY 7") << QStringLiteral("7") << 7;
    QTest::newRow("DEFAULT COMPANY missing") << QString() << 1;
    QTest::newRow("DEFAULT COMPANY not a number") << QStringLiteral("sete") << 1;
}

// Connects without a host handle. The NLS set-up must run exactly once, after the role is enabled.
// The company comes from DEFAULT COMPANY, or 1 when it is missing or not a number.
void tst_Library::sessionSetUpWhenConnectingByItself()
{
    QFETCH(QString, defaultCompany);
    QFETCH(int, expectedCompany);

    // Count the NLS set-up through the stand-in's own procedure.
    oralite::RoutineCatalog &catalog = oralite::RoutineCatalog::instance();
    const oralite::Procedure original = *catalog.procedure(QStringLiteral("VELDA.SET_NLS_PARAMETERS"));
    int nlsCalls = 0;
    bool roleBeforeNls = false;
    oralite::Procedure counting = original;
    // Counts the calls and records whether the role was already enabled, then runs the original
    // procedure so the session is set up as usual.
    counting.call = [&nlsCalls, &roleBeforeNls, original](oralite::CallContext &context,
                                                          const QVariantList &args) {
        ++nlsCalls;
        roleBeforeNls = context.session.enabledRoles.contains(erp::roleName());
        original.call(context, args);
    };
    catalog.add(counting);

    db::Database *database = DataModule_Library->Database1;
    // Closing the database and giving it logon params makes the next query connect by itself
    // instead of using an adopted handle.
    database->close();
    QStringList params = m_erp->logonParams();
    if (!defaultCompany.isNull())
        params.append(QStringLiteral("DEFAULT COMPANY=") + defaultCompany);
    database->setParams(params);
    DataModule_Library->setRolePassword(erp::rolePassword());

    const int company = EmpresaAtual().toInt(); // the first query connects by itself
    // The original procedure goes back before any QCOMPARE can return early. The counting copy
    // holds references to this slot's locals.
    catalog.add(original);

    QCOMPARE(company, expectedCompany);
    QVERIFY(database->connected());
    QVERIFY(!database->adopted());
    QCOMPARE(nlsCalls, 1);
    QVERIFY(roleBeforeNls); // the role is enabled before the NLS set-up
    const oralite::SessionState *state = oralite::sessionState(database->handle());
    QVERIFY(state);
    QVERIFY(state->enabledRoles.contains(erp::roleName()));

    // A later query finds the connection open and does not repeat the set-up.
    EmpresaAtual();
    QCOMPARE(nlsCalls, 1);
    database->close();
}

void tst_Library::failedSetUpStaysFailed_data()
{
    QTest::addColumn<QString>("rolePassword");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no role password") << QString() << 1
                                      << QStringLiteral("ORA-01979: A senha do papel VELDA_USER não está "
                                                        "configurada (EST11_ROLE_PASSWORD).");
    QTest::newRow("no role password, Spanish session")
        << QString() << 2
        << QStringLiteral("ORA-01979: La contraseña del rol VELDA_USER no está configurada (EST11_ROLE_PASSWORD).");
    QTest::newRow("small letters, English session")
        << QStringLiteral("velda2026") << 3
        << QStringLiteral("ORA-01979: The password of the role VELDA_USER (EST11_ROLE_PASSWORD) must be made "
                          "of capital letters and digits only.");
    QTest::newRow("small letters")
        << QStringLiteral("velda2026") << 1
        << QStringLiteral("ORA-01979: A senha do papel VELDA_USER (EST11_ROLE_PASSWORD) deve ter apenas "
                          "letras maiúsculas e dígitos.");
    QTest::newRow("wrong password: the server refuses it")
        << QStringLiteral("WRONG2026") << 1
        << QStringLiteral("ORA-01979: missing or invalid password for role 'VELDA_USER'");
}

// For each row, the set-up fails the same way on both calls, with the expected message in the
// active language. The database is closed again after each failure and no report window is shown.
// Errors reach the caller as exceptions, never as boxes.
void tst_Library::failedSetUpStaysFailed()
{
    QFETCH(QString, rolePassword);
    QFETCH(int, language);
    QFETCH(QString, expected);
    db::Database *database = DataModule_Library->Database1;
    database->close();
    database->setParams(m_erp->logonParams());
    DataModule_Library->setRolePassword(rolePassword);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);

    // The first call fails in the set-up; so does the second, instead of finding a half set-up session.
    for (int call = 1; call <= 2; ++call) {
        QString message;
        try {
            Ex_F_RDivergenciaRecepcaoFisicaPeso(nullptr, 1);
        } catch (const db::DatabaseError &e) {
            message = e.message();
        }
        QCOMPARE(message, expected);
        // The message must never contain the role password. The empty password is exempt, since
        // every string contains it.
        QVERIFY(!message.contains(rolePassword) || rolePassword.isEmpty());
        QVERIFY(!database->connected()); // closed again: the next query connects afresh
        for (QWidget *window : reportWindows())
            QVERIFY(!window->isVisible());
    }
    QVERIFY(m_boxes.isEmpty());

    // Deletes the windows left by the failed calls, then restores language 1, the role password
    // and the host's handle for the slots that follow.
    qDeleteAll(reportWindows());
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
    DataModule_Library->setRolePassword(erp::rolePassword());
    DBSync(nullptr, m_erp->handle(), nullptr);
}

// A database the workstation may only read (a read-only file in a read-only folder) serves the
// library's own session; a write gets Oracle's error for a read-only database.
void tst_Library::readOnlyDatabaseIsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readonly.db"));
    erp::DemoSize size;
    size.receipts = 1;
    erp::createDatabase(path, size);
    // The file is read-only. The folder allows only reading and listing, so nothing new can be
    // created beside the file while the library is connected.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions folder = readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(path, readable));
    QVERIFY(QFile::setPermissions(dir.path(), folder));

    db::Database *database = DataModule_Library->Database1;
    database->close();
    database->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + erp::demoUser(),
                         QStringLiteral("PASSWORD=") + erp::demoPassword()});
    DataModule_Library->setRolePassword(erp::rolePassword());
    QString name;
    QString readError;
    try {
        // Any read error is captured and checked only after the state is restored below.
        name = NomeEmpresa(1); // the first query connects by itself and sets the session up
    } catch (const db::DatabaseError &e) {
        readError = e.message();
    }
    const bool connected = database->connected();
    QString writeError;
    try {
        db::Query query(nullptr, QStringLiteral("Data_Base"));
        query.setSql(QStringLiteral("update VELDA_FIS.EMPRESA set RAZAO_SOCIAL = RAZAO_SOCIAL"));
        query.execSQL();
    } catch (const db::DatabaseError &e) {
        writeError = e.message();
    }
    // Listed before closing, hidden files included, to show the connection created no side file.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    database->close();
    // Write permission on the folder comes back before QTemporaryDir removes it, and DBSync
    // returns the module to the host's connection.
    QVERIFY(QFile::setPermissions(dir.path(), folder | QFileDevice::WriteOwner));
    DBSync(nullptr, m_erp->handle(), nullptr);

    QVERIFY2(readError.isEmpty(), qPrintable(readError));
    QVERIFY(connected);
    QVERIFY(!name.isEmpty());
    QCOMPARE(writeError, QStringLiteral("ORA-16000: database or pluggable database open for read-only access"));
    QCOMPARE(files, QStringList{QStringLiteral("readonly.db")});
}

// The gate opens while the difference is at most 3 hours in either direction. 10800 seconds opens
// and 10801 refuses.
void tst_Library::clockGate_data()
{
    QTest::addColumn<int>("serverAheadSeconds");
    QTest::addColumn<bool>("opens");
    QTest::newRow("server exactly 3 hours ahead") << 3 * 3600 << true;
    QTest::newRow("server exactly 3 hours behind") << -3 * 3600 << true;
    QTest::newRow("server 3 hours and 1 second ahead") << 3 * 3600 + 1 << false;
    QTest::newRow("server 3 hours and 1 second behind") << -(3 * 3600 + 1) << false;
    QTest::newRow("same time") << 0 << true;
}

void tst_Library::clockGate()
{
    QFETCH(int, serverAheadSeconds);
    QFETCH(bool, opens);
    DBSync(nullptr, m_erp->handle(), nullptr);
    erp::setClockOffsetSeconds(m_erp->path(), serverAheadSeconds);
    // The workstation clock, pinned against the server's own reading (the server's clock is the
    // machine's plus the offset).
    est11::workstationClock() = [this, serverAheadSeconds] {
        return m_lastServerTime.addSecs(-serverAheadSeconds);
    };

    QString shownCaption;
    bool wasModal = false;
    // Polled: creating the window already runs the event loop once.
    QTimer closer;
    // Closes whichever modal window appears. It records the window's title and whether it was the
    // report window, as opposed to a message.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *window = QApplication::activeModalWidget()) {
            shownCaption = window->windowTitle();
            wasModal = qobject_cast<TF_RDivergenciaRecepcaoFisicaPeso *>(window) != nullptr;
            window->close();
        }
    });
    closer.start(10);
    // Mode 1 blocks until the modal report window or the warning is closed.
    Ex_F_RDivergenciaRecepcaoFisicaPeso(nullptr, 1);
    closer.stop();

    if (opens) {
        QVERIFY(wasModal);
        QCOMPARE(shownCaption, QStringLiteral("EST11 - Divergências da Recepção Física"));
        QVERIFY(m_boxes.isEmpty());
    } else {
        QVERIFY(!wasModal);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().kind, Messages::Kind::Warning);
        QCOMPARE(m_boxes.first().buttons, Messages::Buttons::Ok);
        QCOMPARE(m_boxes.first().text, kClockWarning);
    }
    // The report window is destroyed after the modal run and after the refusal alike.
    QVERIFY(reportWindows().isEmpty()); // destroyed in both cases
}

// Mode 0 opens the window modeless and skips the gate even with a 10-hour offset. The server time
// is still read.
void tst_Library::modelessSkipsTheClockGate()
{
    DBSync(nullptr, m_erp->handle(), nullptr);
    erp::setClockOffsetSeconds(m_erp->path(), 10 * 3600);
    const int readsBefore = m_serverClockReads;

    Ex_F_RDivergenciaRecepcaoFisicaPeso(nullptr, 0);

    QVERIFY(m_boxes.isEmpty());
    QVERIFY(m_serverClockReads > readsBefore); // the server time is still read
    const QList<QWidget *> windows = reportWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible());
    QVERIFY(!windows.first()->isModal());
    // Closing only hides it; it stays owned by the application object.
    windows.first()->close();
    QCOMPARE(reportWindows().size(), 1);
    delete windows.first();
}

// A server name that cannot be opened makes the server time read fail. The DatabaseError reaches
// the caller with no box, and the window already created is left hidden.
void tst_Library::serverTimeFailureReachesTheCaller()
{
    db::Database *database = DataModule_Library->Database1;
    database->close();
    database->setParams({QStringLiteral("SERVER NAME=/nonexistent/erp.db")});
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, Ex_F_RDivergenciaRecepcaoFisicaPeso(nullptr, 1));
    QVERIFY(m_boxes.isEmpty());
    // The window of the call is neither shown nor destroyed; the application object keeps it.
    const QList<QWidget *> windows = reportWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(!windows.first()->isVisible());
    delete windows.first();
    DBSync(nullptr, m_erp->handle(), nullptr);
}

// LibExit clears every singleton pointer and the Data_Base alias but leaves the host's connection
// open. A second LibExit is harmless, and DBSync afterwards throws std::logic_error.
void tst_Library::libExitTwice()
{
    LibExit();
    QVERIFY(!est11::libraryLoaded());
    QVERIFY(!F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5 && !F_PesquisaGlobal5Report);
    QVERIFY(!F_Erro && !DataModule_Library);
    QVERIFY(!db::Database::byAlias(QStringLiteral("Data_Base")));
    // The host's connection stays open.
    QCOMPARE(m_erp->value(QStringLiteral("select 1 from dual")).toInt(), 1);

    LibExit();
    QVERIFY(!F_Erro && !DataModule_Library);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, DBSync(nullptr, m_erp->handle(), nullptr));
}

// Qt's object hooks (the ones debugging tools use): every QObject reports its construction here.
extern quintptr qtHookData[];

namespace {
// Indices into Qt's hook array: its size, the Qt version it was built with and the hook called for
// each new QObject.
enum { HookDataSize = 1, HookQtVersion = 2, HookAddQObject = 3 };
// Non-null only while the library is loading in singletonsCreatedAndFreedInOrder. The hook records
// nothing at any other time.
QList<QObject *> *g_constructed = nullptr;
void recordConstruction(QObject *object)
{
    if (g_constructed)
        g_constructed->append(object);
}
} // namespace

void tst_Library::singletonsCreatedAndFreedInOrder()
{
    // The array must be long enough to hold the QObject hook and must match this build of Qt
    // before a slot is written.
    QVERIFY(qtHookData[HookDataSize] > HookAddQObject);
    QCOMPARE(qtHookData[HookQtVersion], quintptr(QT_VERSION));
    QList<QObject *> constructed;
    g_constructed = &constructed;
    const quintptr previousHook = qtHookData[HookAddQObject];
    // The recorder replaces the previous hook only around the load, and the previous value is
    // restored right after.
    qtHookData[HookAddQObject] = reinterpret_cast<quintptr>(&recordConstruction);
    est11::loadLibrary();
    qtHookData[HookAddQObject] = previousHook;
    g_constructed = nullptr;

    const QList<QObject *> singletons = {F_PesquisaGlobal,        F_PesquisaGlobal2, F_PesquisaGlobal5,
                                         F_PesquisaGlobal5Report, F_Erro,            DataModule_Library};
    QList<qsizetype> createdAt;
    for (QObject *singleton : singletons) {
        QVERIFY(singleton);
        // Position of each singleton among the QObjects constructed during the load, or -1 when it
        // was not constructed then.
        createdAt.append(constructed.indexOf(singleton));
        QVERIFY(createdAt.last() >= 0);
    }
    // A sorted list of positions means the singletons were created in the listed order.
    QVERIFY(std::is_sorted(createdAt.cbegin(), createdAt.cend()));

    QList<int> freed;
    for (int order = 0; order < singletons.size(); ++order)
        connect(singletons.at(order), &QObject::destroyed, this, [&freed, order] { freed.append(order); });
    LibExit();
    // LibExit must free them in the same order they were created, 0 to 5.
    QCOMPARE(freed, (QList<int>{0, 1, 2, 3, 4, 5}));
}

QTEST_MAIN(tst_Library)
#include "tst_library.moc"
