// The error dialog: the dialog itself, both paths of Translate driven by real failures of the ERP
// stand-in, and the clipboard text.

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/LockWait.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "framework/Application.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Messages.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"
#include "oralite/LockWait.h"
#include "oralite/OraError.h"
#include "oralite/Routines.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QFile>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <sqlite3.h>

namespace {

// The text the stand-in's message table gives for ORA-00942.
const QString kTabelaInexistente = QStringLiteral(
    "Tabela ou visão inexistente, ou sem permissão de acesso. Verifique se o sistema está atualizado ou "
    "contate o suporte.");

// Runs a statement on the library's connection and returns the error it fails with.
db::DatabaseError falhaDe(const QString &sql)
{
    // Opens the statement on the library's connection "Data_Base" and returns the DatabaseError it
    // throws. A statement that succeeds ends the whole run through qFatal, so no slot goes on
    // without its error.
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(sql);
    try {
        query.open();
    } catch (const db::DatabaseError &e) {
        return e;
    }
    qFatal("the statement did not fail: %s", qPrintable(sql));
}

// First column of the first row, as an integer; meant for count(*) statements, which always return
// one row.
int contar(const QString &sql)
{
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(sql);
    query.open();
    return query.field(0).asInteger();
}

// Watches for the next window shown modally while it lives: calls `inspect` with it, then closes it,
// so a failed check never leaves the test waiting on a modal loop. It polls, because the code under
// test may process pending events before its window is up.
class QuandoModal
{
public:
    // Polls every 5 ms from the moment it is constructed; its destructor stops the timer, so the
    // watching ends with its scope.
    explicit QuandoModal(std::function<void(QWidget *)> inspect = {}) : m_inspect(std::move(inspect))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { verificar(); });
        m_timer.start(5);
    }
    /// The modal window seen, nullptr when none was shown.
    QWidget *visto() const { return m_visto; }

private:
    // Acts only on the first modal widget it sees: later ticks return early, and the timer is
    // stopped once one is found. The inspector runs before the close, so it sees the window as it
    // was shown; it may close the window itself, hence the visibility check.
    void verificar()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_visto)
            return;
        m_visto = modal;
        m_timer.stop();
        if (m_inspect)
            m_inspect(modal);
        if (modal->isVisible())
            modal->close();
    }

    std::function<void(QWidget *)> m_inspect;
    QTimer m_timer;
    // Stays set once a window is seen, so visto() reports it after the modal loop has returned.
    QWidget *m_visto = nullptr;
};

} // namespace

// The slots share one generated database, the library's F_Erro dialog and the message interceptor.
// init clears the captured boxes, the recorded procedure calls and the clipboard before each slot.
class tst_Erro : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void dialogLayout();
    void contextMenuOfTheTextBox();
    void ordinaryErrorShowsTheDatabaseTranslation_data();
    void ordinaryErrorShowsTheDatabaseTranslation();
    void twoErrorsInARowReplaceTextAndTechnicalMessage();
    void clipboardHoldsBothMessages();
    void emptyTranslationShowsAnEmptyBox();
    void enterAndOkClose_data();
    void enterAndOkClose();
    void accountingErrorListsTheInconsistencies();
    void accountingErrorWithoutRowsShowsNothing();
    void accountingWindowFailingStillResets();
    void translationFailureShowsAMessageInTheActiveLanguage_data();
    void translationFailureShowsAMessageInTheActiveLanguage();
    void lockedDatabaseWaitsOncePerActionUnderTheHourglass();

private:
    void provocarErroContabil();
    QTemporaryDir m_dir;
    db::Handle m_handle = nullptr;
    erp::DemoInfo m_demo;
    QList<Messages::Box> m_boxes;
    QStringList m_chamadas; // accounting procedures as the stand-in ran them
};

void tst_Erro::initTestCase()
{
    oralite::registerDriver();
    erp::registerRoutines();
    est11::loadLibrary();
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("erp.db"));
    erp::DemoSize size;
    // Six receipts and four companies; the slots need the demo to flag one receipt for the
    // accounting error, checked just below.
    size.receipts = 6;
    size.companies = 4;
    m_demo = erp::createDatabase(path, size);
    QVERIFY(m_demo.accountingErrorReceipt > 0);
    m_handle = db::Session::defaultSession().open(QStringLiteral("QORALITE"), path, erp::demoUser(),
                                                  erp::demoPassword());
    erp::enableRole(db::Session::defaultSession().connection(m_handle)); // as the ERP host does
    // DBSync is given the host's handle before any slot runs the library's queries on "Data_Base".
    DBSync(nullptr, m_handle, nullptr);

    Messages::setInterceptor([this](const Messages::Box &box) {
        m_boxes.append(box);
        return Messages::Answer::Ok;
    });

    // Watch the accounting procedures without changing what they do.
    oralite::RoutineCatalog &catalog = oralite::RoutineCatalog::instance();
    // Each accounting procedure is copied from the catalogue, its call wrapped to record its short
    // lower-case name and then run the saved call, and the copy is added back under the same name.
    // m_chamadas thus shows which of them ran, and in what order.
    for (const QString &name :
         {QStringLiteral("VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
          QStringLiteral("VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA")}) {
        oralite::Procedure watched = *catalog.procedure(name);
        const auto original = watched.call;
        const QString shortName = name.section(QLatin1Char('.'), -1).toLower();
        watched.call = [this, original, shortName](oralite::CallContext &context, const QVariantList &args) {
            m_chamadas.append(shortName);
            original(context, args);
        };
        catalog.add(watched);
    }
}

void tst_Erro::init()
{
    m_boxes.clear();
    m_chamadas.clear();
    // Cleared so the clipboard checks see only what the current slot copied.
    QApplication::clipboard()->clear();
}

// The flagged demo receipt fails the divergence function with the accounting error.
void tst_Erro::provocarErroContabil()
{
    // For the flagged receipt the function fails with a message containing CTB_ONLINE in capitals.
    // Thrown inside Application::guard, it takes the accounting path instead of the plain error
    // dialog.
    const db::DatabaseError erro =
        falhaDe(QStringLiteral("select * from table(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO("
                               "1, %1, null, null, 0, 0))")
                    .arg(m_demo.accountingErrorReceipt));
    QVERIFY2(erro.message().contains(QStringLiteral("CTB_ONLINE")), qPrintable(erro.message()));
    QObject sender;
    Application::guard(&sender, [&erro] { throw erro; });
}

void tst_Erro::dialogLayout()
{
    QVERIFY(F_Erro);
    QCOMPARE(F_Erro->windowTitle(), QStringLiteral("Mensagem"));
    QVERIFY(F_Erro->windowFlags() & Qt::FramelessWindowHint);
    // Fixed layout: the background picture fills the whole 479x208 form, and the text box and the
    // OK button sit over it at set places.
    QCOMPARE(F_Erro->size(), QSize(479, 208));
    QCOMPARE(F_Erro->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(F_Erro->Memo1->geometry(), QRect(159, 71, 305, 90));
    QVERIFY(F_Erro->Memo1->isReadOnly());
    QCOMPARE(F_Erro->Memo1->frameShape(), QFrame::NoFrame);
    QCOMPARE(F_Erro->Memo1->palette().color(QPalette::Text), QColor(0, 0, 128));
    QCOMPARE(F_Erro->SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    QCOMPARE(F_Erro->SpeedButton1->text(), QStringLiteral("&OK"));
    QVERIFY(F_Erro->SpeedButton1->font().bold());
    QCOMPARE(F_Erro->SpeedButton1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(F_Erro->SpeedButton1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(F_Erro->Image1->geometry(), QRect(0, 0, 479, 208));
    QCOMPARE(F_Erro->Image2->geometry(), QRect(164, 14, 53, 57));
    // The pictures ship with the library.
    QCOMPARE(F_Erro->Image1->pixmap().size(), QSize(479, 208));
    QCOMPARE(F_Erro->Image2->pixmap().size(), QSize(53, 57));
    QCOMPARE(F_Erro->Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
    QCOMPARE(F_Erro->Fechar1->text(), QStringLiteral("Fechar"));
    // Both Enter and Return close the dialog; only the first shortcut's text, "Enter", is what
    // shortcut() reports.
    QCOMPARE(F_Erro->Fechar1->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)}));
    QCOMPARE(F_Erro->Fechar1->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Enter"));
    QCOMPARE(F_Erro->PopupMenu1->actions(),
             (QList<QAction *>{F_Erro->Copiarinformaestcnicas1, F_Erro->Fechar1}));
    // Only the text box takes the focus.
    for (QWidget *child : F_Erro->findChildren<QWidget *>())
        if (child != F_Erro->Memo1 && child->parentWidget() == F_Erro)
            QCOMPARE(child->focusPolicy() == Qt::NoFocus || !child->isVisibleTo(F_Erro), true);
}

void tst_Erro::contextMenuOfTheTextBox()
{
    // A right click in the text box opens the dialog's menu at the pointer.
    F_Erro->show();
    QVERIFY(QTest::qWaitForWindowExposed(F_Erro));
    QWidget *area = F_Erro->Memo1->viewport();
    // A mouse-reason context menu event at (10, 10) of the text box's viewport, with the matching
    // global position, as a right click produces.
    QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(10, 10), area->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(area, &clique);
    // QTRY_VERIFY because the menu may pop up only after pending events are processed.
    QTRY_VERIFY(F_Erro->PopupMenu1->isVisible());
    F_Erro->PopupMenu1->close();
    F_Erro->hide();
}

void tst_Erro::ordinaryErrorShowsTheDatabaseTranslation_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // empty: the raw text itself

    QTest::newRow("missing table: the message table's text")
        << QStringLiteral("select * from VELDA.TABELA_QUE_NAO_EXISTE") << kTabelaInexistente;
    // These arguments make the function raise an ORA-20 application error; the expected text is
    // then taken from the error itself.
    QTest::newRow("application error: its own text")
        << QStringLiteral("select * from table(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO("
                          "1, 0, null, null, 9, 0))")
        << QString();
    // The lower-case "ctb_online" in the statement and in the table name does not trigger the
    // accounting path: the failure is an ordinary missing table.
    QTest::newRow("ctb_online in small letters is ordinary")
        << QStringLiteral("select 'ctb_online' from VELDA.ctb_online_nao_existe") << kTabelaInexistente;
}

void tst_Erro::ordinaryErrorShowsTheDatabaseTranslation()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const db::DatabaseError erro = falhaDe(sql);
    if (expected.isEmpty()) {
        // ORA-20002: the application's text without the code.
        QVERIFY(erro.message().startsWith(QStringLiteral("ORA-20")));
        // Expected text is what follows the first ": ", trimmed; e.g. "ORA-20002: texto" gives
        // "texto".
        expected = erro.message().section(QStringLiteral(": "), 1).trimmed();
    }

    QString shown;
    bool dialogWasModal = false;
    QWidget *focused = nullptr;
    // Records the shown text, the modality and the focused widget while the dialog is up; a
    // screenshot is saved only when EST11_SCREENSHOTS names a folder.
    QuandoModal modal([&](QWidget *) {
        shown = F_Erro->Memo1->toPlainText();
        dialogWasModal = F_Erro->isModal() && F_Erro->isVisible();
        focused = F_Erro->focusWidget();
        const QString pasta = qEnvironmentVariable("EST11_SCREENSHOTS");
        if (!pasta.isEmpty() && QDir().mkpath(pasta))
            F_Erro->grab().save(pasta + QStringLiteral("/erro_dialogo.png"));
    });
    QObject sender;
    Application::guard(&sender, [&erro] { throw erro; });

    QCOMPARE(modal.visto(), F_Erro);
    QCOMPARE(focused, F_Erro->Memo1);
    QVERIFY(dialogWasModal);
    QCOMPARE(shown, expected);
    // The technical message keeps the raw text, code included.
    QCOMPARE(F_Erro->sMensagemTecnica, erro.message());
    QVERIFY(!F_Erro->isVisible());
    QVERIFY(m_boxes.isEmpty());
    // An ordinary error must not run either accounting procedure.
    QVERIFY(m_chamadas.isEmpty()); // no accounting statement ran
}

void tst_Erro::twoErrorsInARowReplaceTextAndTechnicalMessage()
{
    const db::DatabaseError primeiro = falhaDe(QStringLiteral("select * from VELDA.NAO_EXISTE"));
    const std::runtime_error segundo("falha sem código do servidor");
    QObject sender;
    {
        // Scoped so this watcher stops before the next one starts, since each watcher reacts to
        // one window only.
        QuandoModal modal;
        Application::guard(&sender, [&] { throw primeiro; });
    }
    QCOMPARE(F_Erro->Memo1->toPlainText(), kTabelaInexistente);

    QString shown;
    QuandoModal modal([&](QWidget *) { shown = F_Erro->Memo1->toPlainText(); });
    // A plain exception with no ORA code: both the shown text and the technical message are its
    // text unchanged.
    Application::guard(&sender, [&] { throw segundo; });
    // A text without an ORA code comes back from the database unchanged.
    QCOMPARE(shown, QStringLiteral("falha sem código do servidor"));
    QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("falha sem código do servidor"));
}

void tst_Erro::clipboardHoldsBothMessages()
{
    // An application error whose own text has two lines, followed by the error stack.
    const QString raw = QStringLiteral("ORA-20001: Primeira linha da mensagem\nSegunda linha da mensagem\n"
                                       "ORA-06512: at \"VELDA.PKG_TESTE\", line 10");
    QObject sender;
    QuandoModal modal([](QWidget *) {
        // The menu item, as the user picks it from the text box's context menu.
        F_Erro->Copiarinformaestcnicas1->trigger();
    });
    Application::guard(&sender, [&raw] { throw db::DatabaseError(raw); });

    // The shown text uses CRLF line ends; the code prefix and the ORA-06512 stack line are left
    // out.
    QCOMPARE(F_Erro->textoMemo(), QStringLiteral("Primeira linha da mensagem\r\nSegunda linha da mensagem"));
    // Clipboard layout: a header line, the shown text, a blank line, a second header and the raw
    // text, each line ended with CRLF.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("****** Mensagem Exibida ******\r\n"
                            "Primeira linha da mensagem\r\nSegunda linha da mensagem\r\n"
                            "\r\n"
                            "****** Mensagem Técnica ******\r\n") +
                 raw + QStringLiteral("\r\n"));
}

void tst_Erro::emptyTranslationShowsAnEmptyBox()
{
    // Nothing after the code: the dialog still opens, with an empty box, and the raw text can
    // still be copied.
    const QString raw = QStringLiteral("ORA-20001: ");
    QString shown = QStringLiteral("not read");
    QuandoModal modal([&](QWidget *) {
        shown = F_Erro->Memo1->toPlainText();
        F_Erro->Copiarinformaestcnicas1->trigger();
    });
    QObject sender;
    Application::guard(&sender, [&raw] { throw db::DatabaseError(raw); });
    QCOMPARE(modal.visto(), F_Erro);
    QCOMPARE(shown, QString());
    QVERIFY(QApplication::clipboard()->text().endsWith(QStringLiteral("****** Mensagem Técnica ******\r\n") +
                                                       raw + QStringLiteral("\r\n")));
}

void tst_Erro::enterAndOkClose_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter in the text box") << 0 << true;
    QTest::newRow("the OK button") << 1 << true;
    QTest::newRow("the menu item Fechar") << 2 << true;
    QTest::newRow("Alt+O, the OK button's letter") << 3 << true;
    QTest::newRow("Esc is none of its keys: it stays") << 4 << false;
}

void tst_Erro::enterAndOkClose()
{
    QFETCH(int, how);
    QFETCH(bool, closes);
    bool closedByIt = false;
    QuandoModal modal([&](QWidget *) {
        QVERIFY(QTest::qWaitForWindowActive(F_Erro));
        if (how == 0)
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
        else if (how == 1)
            QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
        else if (how == 2)
            F_Erro->Fechar1->trigger();
        else if (how == 3)
            QTest::keyClick(F_Erro->Memo1, Qt::Key_O, Qt::AltModifier);
        else
            QTest::keyClick(F_Erro->Memo1, Qt::Key_Escape);
        // an accelerator clicks its button after the pressed look has shown
        QTest::qWait(how == 3 || how == 4 ? 250 : 0);
        closedByIt = !F_Erro->isVisible();
    });
    QObject sender;
    Application::guard(&sender, [] { throw std::runtime_error("qualquer"); });
    QCOMPARE(modal.visto(), F_Erro);
    QCOMPARE(closedByIt, closes);
    if (closes)
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
}

void tst_Erro::accountingErrorListsTheInconsistencies()
{
    // Saved so the slot can show the accounting path leaves the technical message as it was.
    const QString tecnicaAntes = F_Erro->sMensagemTecnica;
    QStringList especies;
    int linhasNaTabela = -1;
    bool erroVisivel = true;
    bool cursorNaJanela = true;
    QPointer<QWidget> janela;
    QuandoModal modal([&](QWidget *modal) {
        janela = modal;
        erroVisivel = F_Erro->isVisible();
        cursorNaJanela = QApplication::overrideCursor() != nullptr;
        // Counted while the list is up: the recording procedure has already written its three
        // rows.
        linhasNaTabela =
            contar(QStringLiteral("select count(*) from VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
        auto *form = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(modal);
        if (!form)
            return;
        db::Query *q = form->Q_Inconsistencia;
        for (q->first(); !q->eof(); q->next())
            especies.append(q->fieldByName(QStringLiteral("ESPECIE")).asString());
        // Esc closes the list, as the user would.
        QTest::keyClick(modal, Qt::Key_Escape); // the user closes it
    });
    provocarErroContabil();

    QVERIFY(janela);
    QCOMPARE(janela->objectName(), QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    QVERIFY(!erroVisivel);
    QVERIFY(!cursorNaJanela); // the hourglass is gone while the user reads the list
    QCOMPARE(linhasNaTabela, 3);
    QCOMPARE(especies, (QStringList{QStringLiteral("ESTOQUE"), QStringLiteral("NF ENTRADA"),
                                    QStringLiteral("RECEPCAO")}));
    // Recording runs before clearing, so the rows exist while the list is shown and are gone
    // afterwards, as the count after it confirms.
    QCOMPARE(m_chamadas,
             (QStringList{QStringLiteral("grava_inconsistencia"), QStringLiteral("zera_inconsistencia")}));
    QCOMPARE(contar(QStringLiteral("select count(*) from VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
    QCOMPARE(F_Erro->sMensagemTecnica, tecnicaAntes); // the raw text is not kept
    QVERIFY(m_boxes.isEmpty());
    // Released: gone once the loop has handled what was pending for it.
    QTRY_VERIFY(janela.isNull());

    // The session's failed receipts were forgotten: recording again gives nothing.
    db::Query bloco(nullptr, QStringLiteral("Data_Base"));
    // Running the recording block again inserts nothing, since the session's failed receipts were
    // cleared.
    bloco.setSql(TF_Erro::blocoGravaInconsistencia());
    bloco.execSQL();
    QCOMPARE(contar(QStringLiteral("select count(*) from VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
}

void tst_Erro::accountingErrorWithoutRowsShowsNothing()
{
    // The accounting error's text with no failed receipt in the session: nothing to list.
    QuandoModal modal;
    QObject sender;
    // The accounting text with no failed receipt recorded in this session: both procedures still
    // run, but neither a window nor the error dialog appears.
    Application::guard(&sender, [] {
        throw db::DatabaseError(QStringLiteral("ORA-20150: CTB_ONLINE - integração contábil com pendências"));
    });
    // Lets any window that was still pending come up before checking that none was seen.
    QCoreApplication::processEvents();
    QCOMPARE(modal.visto(), nullptr);
    QCOMPARE(m_chamadas,
             (QStringList{QStringLiteral("grava_inconsistencia"), QStringLiteral("zera_inconsistencia")}));
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(!F_Erro->isVisible());
}

void tst_Erro::accountingWindowFailingStillResets()
{
    const db::DatabaseError erro =
        falhaDe(QStringLiteral("select * from table(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO("
                               "1, %1, null, null, 0, 0))")
                    .arg(m_demo.accountingErrorReceipt));
    // The session's company cannot be read while the window is being created.
    oralite::RoutineCatalog &catalog = oralite::RoutineCatalog::instance();
    const QString getEmpresa = QStringLiteral("VELDA.PKG_VELDA.GET_EMPRESA");
    // GET_EMPRESA is swapped for a function that fails, so the list window cannot be created.
    const oralite::ScalarFunction original = *catalog.function(getEmpresa);
    oralite::ScalarFunction failing = original;
    failing.call = [](oralite::CallContext &, const QVariantList &) -> QVariant {
        throw oralite::OraError(6508, QStringLiteral("PL/SQL: could not find program unit being called"));
    };
    catalog.add(failing);
    QuandoModal modal;
    QString falha;
    try {
        // Translate is called directly rather than through guard, so its exception reaches this
        // slot and its message can be checked.
        F_Erro->Translate(nullptr, erro);
    } catch (const std::exception &e) {
        falha = exceptionMessage(e);
    }
    // The saved function is restored before any check, so a failing check does not leave the
    // catalogue altered for later slots.
    catalog.add(original);
    QCoreApplication::processEvents();

    QVERIFY2(falha.startsWith(QStringLiteral("ORA-06508")), qPrintable(falha));
    // Even though creation failed, the hourglass is gone, clearing still ran after recording, and
    // no list window remains.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(modal.visto(), nullptr);
    QCOMPARE(m_chamadas,
             (QStringList{QStringLiteral("grava_inconsistencia"), QStringLiteral("zera_inconsistencia")}));
    QCOMPARE(contar(QStringLiteral("select count(*) from VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
}

void tst_Erro::translationFailureShowsAMessageInTheActiveLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("failure"); // what the error function fails with
    QTest::addColumn<QString>("starts");  // the dialog's text, in the active language
    const QString lock = QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    // The language argument runs 1 to 3: Portuguese, Spanish, English.
    QTest::newRow("Portuguese, database locked") << 1 << lock << QStringLiteral("Ocorreu um erro e o banco de dados");
    QTest::newRow("Spanish, database locked") << 2 << lock << QStringLiteral("Ocurrió un error y la base de datos");
    QTest::newRow("English, database locked") << 3 << lock << QStringLiteral("An error occurred and the database");
    QTest::newRow("English, package state discarded")
        << 3 << QStringLiteral("ORA-04068: existing state of packages has been discarded")
        << QStringLiteral("An error occurred and the database");
}

void tst_Erro::translationFailureShowsAMessageInTheActiveLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, failure);
    QFETCH(QString, starts);
    // GIVEN the error function itself failing, in a session of the language
    oralite::RoutineCatalog &catalog = oralite::RoutineCatalog::instance();
    const oralite::ScalarFunction original =
        *catalog.function(QStringLiteral("VELDA.PKG_ERRO.MENSAGEM_ERRO"));
    oralite::ScalarFunction failing = original;
    failing.call = [failure](oralite::CallContext &, const QVariantList &) -> QVariant {
        // Rebuilds the failure from its text: in "ORA-00054: resource ..." mid(4, 5) is "00054",
        // giving code 54, and mid(11) is the message after "ORA-00054: ".
        throw oralite::OraError(failure.mid(4, 5).toInt(), failure.mid(11));
    };
    catalog.add(failing);
    // Set after the catalogue change; the language is set back to 1 once the error has been
    // handled.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);

    // WHEN an error reaches the handler
    QString shown;
    QuandoModal modal([&](QWidget *) {
        shown = F_Erro->Memo1->toPlainText();
        F_Erro->Copiarinformaestcnicas1->trigger();
    });
    QObject sender;
    Application::guard(&sender, [] { throw std::runtime_error("erro original"); });
    catalog.add(original);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);

    // THEN the error dialog says so in that language, with no raw box, and both raw texts can be copied
    QCOMPARE(modal.visto(), F_Erro);
    QVERIFY2(shown.startsWith(starts), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("ORA-")));
    // the way to the technical text names the menu item as the clerk sees it
    QVERIFY2(shown.contains(QLatin1Char('"') + F_Erro->Copiarinformaestcnicas1->text() + QLatin1Char('"')),
             qPrintable(shown));
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    // The technical message holds the first error's text, a newline and the error function's own
    // failure.
    QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("erro original\n") + failure);
    QVERIFY(QApplication::clipboard()->text().contains(failure));
}

void tst_Erro::lockedDatabaseWaitsOncePerActionUnderTheHourglass()
{
    // GIVEN another program writing to the database, and a short wait for its lock
    sqlite3 *holder = nullptr;
    // A second, plain sqlite connection to the same file; BEGIN IMMEDIATE takes the write lock and
    // holds it until the scope guard closes this connection.
    QCOMPARE(sqlite3_open(QFile::encodeName(m_dir.filePath(QStringLiteral("erp.db"))).constData(), &holder),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const int timeoutMs = oralite::lockWaitTimeoutMs();
    // A 300 ms wait keeps the timed-out attempts short.
    oralite::setLockWaitTimeoutMs(300);
    QList<db::LockWaitEvent> waits;
    int waitsWithoutHourglass = 0;
    // Setting an empty observer returns the one that was there, which is then chained in first, so
    // it still runs on every event.
    db::LockWaitObserver library = db::setLockWaitObserver({});
    QVERIFY(library);
    db::setLockWaitObserver([&](db::LockWaitEvent event) {
        library(event);
        waits << event;
        const QCursor *cursor = QApplication::overrideCursor();
        if (!cursor || cursor->shape() != Qt::WaitCursor)
            ++waitsWithoutHourglass;
    });
    // Restores the observer and the timeout and releases the lock even when a check fails partway
    // through.
    const auto restore = qScopeGuard([&] {
        db::setLockWaitObserver(library);
        oralite::setLockWaitTimeoutMs(timeoutMs);
        sqlite3_close(holder);
    });

    // WHEN one user action runs into it with one statement, then another (as a failed write is
    // followed by its clean-up)
    QStringList failures;
    const auto action = [&failures] {
        QObject sender;
        Application::guard(&sender, [&failures] {
            // Two statements in one user action, each failing on the lock.
            for (int statement = 0; statement < 2; ++statement) {
                try {
                    db::Query clear(nullptr, QStringLiteral("Data_Base"));
                    clear.setSql(TF_Erro::blocoZeraInconsistencia());
                    clear.execSQL();
                } catch (const db::DatabaseError &e) {
                    // The first nine characters are the error code, "ORA-00054".
                    failures << e.message().left(9);
                }
            }
        });
        QCoreApplication::processEvents();
    };
    action();
    const QList<db::LockWaitEvent> firstAction = waits;

    // THEN both statements failed with the lock, the first after its wait under the hourglass, the
    // second at once
    QCOMPARE(failures, (QStringList{QStringLiteral("ORA-00054"), QStringLiteral("ORA-00054")}));
    // Only the first statement waits, Begins then TimedOut; the second one fails without a new
    // wait inside the same action.
    QCOMPARE(firstAction, (QList<db::LockWaitEvent>{db::LockWaitEvent::Begins, db::LockWaitEvent::TimedOut}));
    QCOMPARE(waitsWithoutHourglass, 0);
    QVERIFY(!QApplication::overrideCursor());

    // AND the next action waits again
    action();
    // The second action waits again: two more events, Begins and TimedOut, four in all.
    QCOMPARE(waits.size(), 4);
    QCOMPARE(waitsWithoutHourglass, 0);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(tst_Erro)
#include "tst_erro.moc"
