// The print form base driven as a user drives a report window: the guarded report actions, the
// accelerators, the Enter rule, the language of its texts and of the message boxes, and the guard
// around the numeric edit's handlers.

#include "FormTestSupport.h"

#include "controls/Beep.h"
#include "controls/NumEdit.h"
#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/EAbort.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Messages.h"
#include "framework/SiLang.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A report window as the EST11 one is built: parameter controls below the toolbar, both report
// buttons bound to its B_VisualizaClick, print told from preview by the sender.
class ReportForm : public TF_Print_Form5
{
public:
    // The parameter controls are created in the order edit1, number, edit2, table, memo, and Qt's
    // default tab order follows construction order; the Enter rule walks that chain, so enterRule
    // expects Enter to go from edit1 to number and from number to edit2.
    ReportForm()
    {
        auto *grid = new QGridLayout(ClientArea);
        edit1 = new QLineEdit(ClientArea);
        number = new TNumEdit(ClientArea);
        edit2 = new QLineEdit(ClientArea);
        table = new QTableView(ClientArea);
        memo = new QPlainTextEdit(ClientArea);
        // These object names let escapeIsNoneOfItsKeys find a control with findChild; edit2 has no
        // name because that test only types into it through the member.
        edit1->setObjectName(QStringLiteral("edit1"));
        number->setObjectName(QStringLiteral("number"));
        table->setObjectName(QStringLiteral("table"));
        memo->setObjectName(QStringLiteral("memo"));
        grid->addWidget(edit1, 0, 0);
        grid->addWidget(number, 0, 1);
        grid->addWidget(edit2, 0, 2);
        grid->addWidget(table, 1, 0, 1, 2);
        grid->addWidget(memo, 1, 2);
        // Two rows and three columns: enterRule puts the current cell at row 1, column 1 or 2, and
        // expects Enter to go to column 2 or wrap back to column 0, staying on row 1.
        model.setRowCount(2);
        model.setColumnCount(3);
        table->setModel(&model);
        // The "exit edit1" entry lets focusedEditExitRunsBeforeTheAction check that the edit's
        // exit is logged before the report entry.
        connect(edit1, &QLineEdit::editingFinished, this, [this] { log << QStringLiteral("exit edit1"); });
        // Print goes through the same override as preview, and the override tells the two apart by
        // comparing Sender with B_Imprime.
        B_ImprimeOnClick = [this](QObject *Sender) { B_VisualizaClick(Sender); };
        // The base binds nothing to these two: observers, so that a click on them shows in the log.
        connect(B_Exportar, &QToolButton::clicked, this, [this] { log << QStringLiteral("export"); });
        connect(B_Envia, &QToolButton::clicked, this, [this] { log << QStringLiteral("send"); });
    }

    // The base handler runs first, so whatever it does for a report click happens before the
    // "print" or "preview" entry is logged; then the test's action runs, and that action may
    // throw, abort or click again.
    void B_VisualizaClick(QObject *Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        log << (Sender == B_Imprime ? QStringLiteral("print") : QStringLiteral("preview"));
        // The action is empty unless a test sets it; tests use it to click again while the handler
        // runs, to throw, or to abort.
        if (action)
            action();
    }

    QLineEdit *edit1, *edit2;
    TNumEdit *number;
    QTableView *table;
    QPlainTextEdit *memo;
    // The model belongs to the form and is handed to table by pointer; its row and column counts
    // are the only shape the grid cases need.
    QStandardItemModel model;

    // Logs "exit" before the base closes the window, so the Alt+S accelerator row can see that its
    // click reached this handler.
    void B_SairClick(QObject *Sender) override
    {
        log << QStringLiteral("exit");
        TF_Print_Form5::B_SairClick(Sender);
    }

    // Every observed effect goes into this ordered record: "exit edit1", "print" or "preview",
    // "export", "send" and "exit". Tests compare the whole list, so an extra or repeated entry
    // fails them.
    QStringList log;
    // Run at the end of each report click, after the log entry, which means that entry is already
    // in the log when the action throws.
    std::function<void()> action;
};

} // namespace

// Each test function gets a new, shown and active ReportForm from init. Message boxes are recorded
// in m_boxes and answered Ok by an interceptor, errors reported through the guard go into
// m_errors, and beeps are counted in m_beeps.
class tst_PrintForm5 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        formtest::installQuietHandler();
        Application::create();
        // Beeps are counted rather than sounded, so enterRule can assert that the numeric edit
        // moves on without a beep.
        controls::setBeepHandler([this] { ++m_beeps; });
    }

    void init()
    {
        // The error log is reset and installed again for each test;
        // numericEditHandlersWithoutTheLibraryAreLoggedAndDropped also installs it again after it
        // recreates the application.
        m_errors = {};
        m_errors.install();
        m_boxes.clear();
        // Every box is recorded and answered Ok, so no modal loop blocks a test;
        // realBoxShowsAndAnswersAnyButton clears this hook to get a real QMessageBox.
        Messages::setInterceptor([this](const Messages::Box &box) {
            m_boxes << box;
            return Messages::Answer::Ok;
        });
        m_form = std::make_unique<ReportForm>();
        QVERIFY(formtest::showActive(m_form.get()));
        // The beep count is zeroed after the form is shown, so only beeps from the test body are
        // counted.
        m_beeps = 0;
    }

    void cleanup()
    {
        // The form is destroyed while the interceptor is still set, and only then is the
        // interceptor cleared.
        m_form.reset();
        Messages::setInterceptor({});
    }

    // Uses a bare TF_Print_Form5 rather than ReportForm, so every check reads the base's own
    // defaults: caption, size, texts, the two hidden buttons, the lowered flag, the page-range
    // option and the three language names.
    void baseWindowAsDefined()
    {
        TF_Print_Form5 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Relatorio"));
        QCOMPARE(form.size(), QSize(481, 199));
        QCOMPARE(form.B_Visualiza->text(), QStringLiteral("&Visualiza"));
        QCOMPARE(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
        QVERIFY(form.B_Exportar->isHidden());
        QVERIFY(form.B_Envia->isHidden());
        QVERIFY(!form.BotaoClicado());
        QVERIFY(form.PrintDialog1->Options & QAbstractPrintDialog::PrintPageRange);
        QCOMPARE(form.siLang_F_Print_Form5->LangNames(), QStringList({"Portuguese", "Spanish", "English"}));
    }

    // The flag raised by a report click must drop every click of either report button that arrives
    // before that click finishes.
    void secondClickWhileRunningIsDropped()
    {
        // GIVEN an action that, while it runs, gets another click of each report button
        int nested = 0;
        // The counter makes only the first run click again; if a nested click were not dropped, it
        // would reach B_VisualizaClick and add "preview" or "print" to the log.
        m_form->action = [&] {
            if (nested++ == 0) {
                QVERIFY(m_form->BotaoClicado());
                // These clicks come in while BotaoClicado is true, so the log holding only
                // "preview" shows that both were dropped before the override.
                m_form->B_Visualiza->click();
                m_form->B_Imprime->click();
            }
        };
        // WHEN the user clicks once
        m_form->B_Visualiza->click();
        // THEN only the first click ran, nothing was shown, and the flag is down again
        QCOMPARE(m_form->log, QStringList{"preview"});
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_errors.messages.isEmpty());
        QVERIFY(!m_form->BotaoClicado());
    }

    // One row leaves the action through a warning box and Abort(), the other through an exception
    // that reaches the error dialog.
    void actionEndingInAbortOrErrorLeavesTheButtonsWorking_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("validation message and silent abort") << true;
        QTest::newRow("error reaching the error dialog") << false;
    }

    void actionEndingInAbortOrErrorLeavesTheButtonsWorking()
    {
        QFETCH(bool, silent);
        // In the silent row nothing after Abort() is reported, because the test expects the single
        // warning box and no error entry.
        m_form->action = [&] {
            if (silent) {
                Messages::warning(QStringLiteral("ATENÇÃO! Por favor verifique."));
                Abort();
            }
            throw std::runtime_error("ORA-01403: no data found");
        };
        // Expected outcome of the click: the silent row gives 0 error entries and 1 box, the other
        // row gives 1 error entry and 0 boxes, and in both rows the flag is lowered again.
        m_form->B_Visualiza->click();
        QVERIFY(!m_form->BotaoClicado());
        QCOMPARE(m_errors.messages.size(), silent ? 0 : 1);
        QCOMPARE(m_boxes.size(), silent ? 1 : 0);

        // A second click with no action checks that the exception left the buttons working;
        // "preview" was logged before the action threw, so the log reads "preview" then "print".
        m_form->action = nullptr;
        m_form->B_Imprime->click();
        QCOMPARE(m_form->log, QStringList({"preview", "print"}));
    }

    void focusedEditExitRunsBeforeTheAction()
    {
        // QAbstractButton::click() does not take focus, so the exit of edit1 that is logged before
        // "preview", and the lost focus, both come from the form's handling of the report click.
        m_form->edit1->setFocus();
        QTest::keyClicks(m_form->edit1, "12");
        m_form->B_Visualiza->click();
        QCOMPARE(m_form->log, QStringList({"exit edit1", "preview"}));
        QVERIFY(!m_form->edit1->hasFocus());
    }

    // A hidden button must ignore its accelerator; once shown, the same key clicks it.
    void accelerators_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("showHidden"); // B_Exportar and B_Envia shown, as a report window may
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Alt+V previews") << int(Qt::Key_V) << false << QStringList{"preview"};
        QTest::newRow("Alt+I prints") << int(Qt::Key_I) << false << QStringList{"print"};
        QTest::newRow("Alt+X: export hidden") << int(Qt::Key_X) << false << QStringList{};
        QTest::newRow("Alt+E: send hidden") << int(Qt::Key_E) << false << QStringList{};
        QTest::newRow("Alt+X exports once shown") << int(Qt::Key_X) << true << QStringList{"export"};
        QTest::newRow("Alt+E sends once shown") << int(Qt::Key_E) << true << QStringList{"send"};
        QTest::newRow("Alt+S closes through B_SairClick") << int(Qt::Key_S) << false << QStringList{"exit"};
    }

    void accelerators()
    {
        QFETCH(int, key);
        QFETCH(bool, showHidden);
        QFETCH(QStringList, expected);
        if (showHidden) {
            m_form->B_Exportar->show();
            m_form->B_Envia->show();
        }
        // The focus is put in an ordinary edit, so the Alt key goes through the form and not to a
        // button that already has focus.
        m_form->edit2->setFocus();
        QTest::keyClick(m_form.get(), Qt::Key(key), Qt::AltModifier);
        // an accelerator clicks the button after its pressed look has shown
        QTest::qWait(250);
        QCOMPARE(m_form->log, expected);
        // Only the Alt+S row expects "exit", and it is also the only row where the window must be
        // hidden afterwards.
        QCOMPARE(m_form->isVisible(), !expected.contains(QStringLiteral("exit")));
    }

    // Esc must not close the dialog or run anything, whichever kind of control has the focus.
    void escapeIsNoneOfItsKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("in an edit") << "edit1";
        QTest::newRow("in the numeric edit") << "number";
        QTest::newRow("in a grid") << "table";
        QTest::newRow("in a memo") << "memo";
    }

    void escapeIsNoneOfItsKeys()
    {
        QFETCH(QString, from);
        // GIVEN a parameter typed and the focus in a control
        QTest::keyClicks(m_form->edit2, "57");
        auto *control = m_form->findChild<QWidget *>(from);
        QVERIFY(control);
        control->setFocus();
        QVERIFY(control->hasFocus());
        // Closing a QDialog with Esc goes through reject and emits finished, so a count of 0 shows
        // that the window was not closed.
        QSignalSpy finished(m_form.get(), &QDialog::finished);
        // WHEN the user presses Esc
        QTest::keyClick(control, Qt::Key_Escape);
        // The short wait lets any queued close or click run before the checks.
        QTest::qWait(50);
        // THEN the window stays, with what was typed, and nothing ran
        QVERIFY(m_form->isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_form->edit2->text(), QStringLiteral("57"));
        QVERIFY(m_form->log.isEmpty());
    }

    // A column of -1 marks a row that is not about the grid, and both the column and columnAfter
    // checks are then skipped.
    void enterRule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("column");    // grid: current column before Enter
        QTest::addColumn<QString>("focus"); // control focused after Enter
        QTest::addColumn<int>("columnAfter");
        QTest::newRow("edit moves to the next control") << "edit1" << -1 << "number" << -1;
        QTest::newRow("numeric edit moves on without a beep") << "number" << -1 << "edit2" << -1;
        // Worked case with three columns: current column 1 goes to column 2; current column 2, the
        // last, wraps to column 0; the row stays 1.
        QTest::newRow("grid: next column") << "table" << 1 << "table" << 2;
        QTest::newRow("grid: last column wraps to the first") << "table" << 2 << "table" << 0;
        QTest::newRow("memo keeps the line break") << "memo" << -1 << "memo" << -1;
    }

    void enterRule()
    {
        QFETCH(QString, from);
        QFETCH(int, column);
        QFETCH(QString, focus);
        QFETCH(int, columnAfter);
        // Maps a row's name to its widget; any name not listed falls through to memo.
        auto control = [this](const QString &name) -> QWidget * {
            if (name == "edit1")
                return m_form->edit1;
            if (name == "number")
                return m_form->number;
            if (name == "edit2")
                return m_form->edit2;
            if (name == "table")
                return m_form->table;
            return m_form->memo;
        };
        // Sets the current cell only for grid rows, always on row 1.
        if (column >= 0)
            m_form->table->setCurrentIndex(m_form->model.index(1, column));
        control(from)->setFocus();
        QVERIFY(control(from)->hasFocus());
        QTest::keyClick(control(from), Qt::Key_Return);
        // If the check fails, the message names the class of the widget that actually holds the
        // focus.
        QVERIFY2(control(focus)->hasFocus(),
                 qPrintable(QApplication::focusWidget()->metaObject()->className()));
        if (columnAfter >= 0) {
            QCOMPARE(m_form->table->currentIndex().column(), columnAfter);
            QCOMPARE(m_form->table->currentIndex().row(), 1);
        }
        // In the memo Enter is typed as text, so a memo that started empty holds exactly one line
        // break.
        if (from == "memo")
            QCOMPARE(m_form->memo->toPlainText(), QStringLiteral("\n"));
        // The numeric edit row needs this: Enter moves on without a beep, as in the other rows.
        QCOMPARE(m_beeps, 0);
    }

    // Languages are numbered 1 Portuguese, 2 Spanish, 3 English, the numbers the dispatcher's
    // setActiveLanguage takes.
    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // caption, then each button's caption and hint, export last
        QTest::newRow("Portuguese") << 1
                                    << QStringList{"Relatorio",
                                                   "&Visualiza",
                                                   "Exibir o relatório em vídeo",
                                                   "&Imprime",
                                                   "Imprimir o relatório",
                                                   "&Envia",
                                                   "Enviar E-mail",
                                                   "&Sair",
                                                   "Fechar a janela",
                                                   "E&xportar",
                                                   "Exportar"};
        QTest::newRow("Spanish") << 2 << QStringList{"Reporte",
                                                     "&Ver",
                                                     "Vea el informe en video",
                                                     "&Imprime",
                                                     "Imprimir el informe",
                                                     "&Envia",
                                                     "Enviar correo",
                                                     "&Salir",
                                                     "Cierre la ventana",
                                                     "E&xportar",
                                                     "Exportar"};
        QTest::newRow("English")
            << 3
            << QStringList{
                   "Report",      "&View", "View the report on video", "&Print", "Print the report", "&Send",
                   "Send E-mail", "E&xit", "Close the window", "&Export", "Export"};
    }

    // Sets the language through a local dispatcher and a separate translator bound to it, then
    // checks that the form's own texts change with it.
    void textsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        LanguageDispatcher dispatcher;
        TsiLang translator(nullptr);
        translator.setLangDispatcher(&dispatcher);
        dispatcher.setActiveLanguage(language);
        // The translator reads its active language from the dispatcher it was bound to.
        QCOMPARE(translator.ActiveLanguage(), language);
        TF_Print_Form5 *form = m_form.get();
        // QTRY_COMPARE polls while it processes events, because the form's texts may change only
        // after events are processed.
        QTRY_COMPARE(form->windowTitle(), texts[0]);
        const QList<QToolButton *> buttons{form->B_Visualiza, form->B_Imprime, form->B_Envia, form->B_Sair};
        // Button i has its caption at 1 + 2i and its hint at 2 + 2i; for example B_Sair, i = 3,
        // uses texts[7] and texts[8].
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), texts[1 + 2 * i]);
            QCOMPARE(buttons[i]->toolTip(), texts[2 + 2 * i]);
        }
        // the export button keeps its Portuguese words but in English, where Exit has its letter X
        QCOMPARE(form->B_Exportar->text(), texts[9]);
        QCOMPARE(form->B_Exportar->toolTip(), texts[10]);
        // The language goes back to Portuguese so the tests after this one see the base texts.
        dispatcher.setActiveLanguage(1);
        QTRY_COMPARE(form->windowTitle(), QStringLiteral("Relatorio"));
    }

    // The Portuguese row expects the platform's English words, because the titles and buttons are
    // translated only for Spanish and English.
    void dialogTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("titles");  // warning, error, information, confirmation
        QTest::addColumn<QStringList>("buttons"); // in the order of the Answer enum
        QTest::newRow("Portuguese keeps the platform's words")
            << 1 << QStringList{"Warning", "Error", "Information", "Confirm"}
            << QStringList{"OK",      "&Yes", "&No",        "Cancel",      "&Abort", "&Retry",
                           "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
        QTest::newRow("Spanish") << 2 << QStringList{"Advertencia", "Error", "Información", "Confirmar"}
                                 << QStringList{"OK",
                                                "&Sí",
                                                "&No",
                                                "Cancelar",
                                                "&Abortar",
                                                "&Reintente",
                                                "&Pasar por alto",
                                                "&Todo",
                                                "N&o a todo",
                                                "Sí &a todo",
                                                "&Ayudar"};
        QTest::newRow("English") << 3 << QStringList{"Warning", "Error", "Information", "Confirm"}
                                 << QStringList{"OK",         "&Yes",        "&No",     "Cancel",
                                                "&Abort",     "&Retry",      "&Ignore", "&All",
                                                "N&o to All", "Yes to &All", "&Help"};
    }

    // Reads the default box titles and the button texts of a box asking with every answer, in the
    // active language.
    void dialogTextsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, buttons);
        LanguageDispatcher dispatcher;
        dispatcher.setActiveLanguage(language);
        const QList<Messages::Kind> kinds{Messages::Kind::Warning, Messages::Kind::Error,
                                          Messages::Kind::Information, Messages::Kind::Confirmation};
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(Messages::defaultTitle(kinds[i]), titles[i]);
        QList<Messages::Answer> all;
        // Builds every Answer from 0 up to Help in enum order, which is the order of the buttons
        // column.
        for (int i = 0; i <= int(Messages::Answer::Help); ++i)
            all << Messages::Answer(i);
        // The interceptor records this box, with its title and button texts, and answers Ok
        // without showing it.
        Messages::ask(Messages::Kind::Confirmation, all, QStringLiteral("?"));
        QCOMPARE(m_boxes.last().buttonTexts, buttons);
        QCOMPARE(m_boxes.last().title, titles[3]);
        // Back to Portuguese for the tests that follow.
        dispatcher.setActiveLanguage(1);
    }

    void realBoxShowsAndAnswersAnyButton()
    {
        // GIVEN the real box in Spanish with Retry / Ignore / Cancel
        Messages::setInterceptor({});
        LanguageDispatcher dispatcher;
        dispatcher.setActiveLanguage(2);
        QStringList shown;
        QString title;
        // The zero timer fires inside the box's modal loop; it records the title and the button
        // texts and picks Ignore by its Spanish text.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            QPushButton *ignore = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                shown << button->text();
                if (button->text() == QStringLiteral("&Pasar por alto"))
                    ignore = static_cast<QPushButton *>(button);
            }
            QVERIFY(ignore);
            ignore->click();
        });
        const Messages::Answer answer =
            Messages::ask(Messages::Kind::Error,
                          {Messages::Answer::Retry, Messages::Answer::Ignore, Messages::Answer::Cancel},
                          QStringLiteral("Falhou"));
        // The language is reset before the checks, so a failed QCOMPARE does not leave Spanish
        // active for later tests.
        dispatcher.setActiveLanguage(1);
        QCOMPARE(answer, Messages::Answer::Ignore);
        QCOMPARE(title, QStringLiteral("Error"));
        // QDialogButtonBox orders buttons by platform convention, so the texts are sorted before
        // they are compared.
        shown.sort();
        QCOMPARE(shown, QStringList({"&Pasar por alto", "&Reintente", "Cancelar"}));
    }

    void configureShowsThePrinterDialog()
    {
        bool shown = false;
        // The timer fires inside the print dialog's modal loop and rejects it, so B_ConfiguraClick
        // can return.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog)
                dialog->reject();
        });
        m_form->B_ConfiguraClick(m_form->B_Sair);
        QVERIFY(shown);
        QVERIFY(m_form->isVisible());
        // After the printer dialog is cancelled the form is still open, and ToolButton6Click
        // closes it.
        m_form->ToolButton6Click(m_form->B_Sair);
        QVERIFY(!m_form->isVisible());
    }

    void numericEditHandlersRunUnderTheGuard()
    {
        // GIVEN handlers that fail as a lookup opened by F3 may fail
        m_form->number->OnKeyDown = [](TNumEdit *, int &key, Qt::KeyboardModifiers) {
            // Only F3 fails; any other key goes through this handler untouched.
            if (key == Qt::Key_F3)
                throw std::runtime_error("ORA-00942: table or view does not exist");
        };
        // The exit handler fails whenever the focus leaves the numeric edit.
        connect(m_form->number, &TNumEdit::OnExit, this, [] { throw std::runtime_error("exit failed"); });
        m_form->number->setFocus();
        // The guard reports the exception's message to the error log instead of letting it leave
        // the event handler.
        QTest::keyClick(m_form->number, Qt::Key_F3);
        QCOMPARE(m_errors.messages, QStringList{"ORA-00942: table or view does not exist"});
        // the key that failed typed nothing; the next keys work
        QTest::keyClicks(m_form->number, "7");
        // The 7 typed after the failed F3 is the whole value, so F3 added nothing to the text.
        QCOMPARE(m_form->number->Value(), 7.0);
        // Moving the focus fires OnExit; its failure becomes the second entry, and the focus still
        // reaches edit2.
        m_form->edit2->setFocus();
        QCOMPARE(m_errors.messages.size(), 2);
        QCOMPARE(m_errors.messages.last(), QStringLiteral("exit failed"));
        QVERIFY(m_form->edit2->hasFocus());
    }

    // Without the Application object the guard has nowhere to report, so it writes a Qt warning
    // and drops the key.
    void numericEditHandlersWithoutTheLibraryAreLoggedAndDropped()
    {
        // GIVEN a program without the library's application object
        Application::destroy();
        // A standalone TNumEdit, outside any form, so nothing but the guard itself stands between
        // the handler and the event loop.
        TNumEdit edit;
        edit.OnKeyDown = [](TNumEdit *, int &, Qt::KeyboardModifiers) {
            throw std::runtime_error("no lookup");
        };
        // ignoreMessage both silences the matching warning and makes the test fail if no such
        // warning appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unhandled error.*no lookup"));
        // WHEN the handler fails THEN the key is dropped and nothing escapes into the event loop
        QTest::keyClick(&edit, Qt::Key_5);
        // The dropped 5 leaves the value at 0.
        QCOMPARE(edit.Value(), 0.0);
        // The Application and the error log are restored for the tests that run after this one.
        Application::create();
        m_errors.install();
    }

private:
    // Replaced in init and destroyed in cleanup for each test function.
    std::unique_ptr<ReportForm> m_form;
    formtest::ErrorLog m_errors;
    QList<Messages::Box> m_boxes;
    // Incremented by the beep handler from initTestCase and zeroed in init after the form is
    // shown.
    int m_beeps = 0;
};

QTEST_MAIN(tst_PrintForm5)
#include "tst_printform5.moc"
