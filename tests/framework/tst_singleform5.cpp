// The single-record and consult bases: Esc through B_Sair, the Enter rule, the hooks, the locate
// button's exit check and the title-click sorting of a grid on a real query.

#include "DbTestSupport.h"
#include "FormTestSupport.h"

#include "db/Database.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/C_Consult_Form5.h"
#include "framework/Messages.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A consult window whose close button asks first, as some of the system's windows do.
class AskingForm : public TF_Consult_Form5
{
public:
    // Edit, other, grid and memo are created in that order, and Qt's default focus chain follows
    // the order of creation. enterRule relies on this when it expects Enter in edit to land on
    // other.
    AskingForm()
    {
        auto *layout = new QVBoxLayout(ClientArea);
        edit = new QLineEdit(ClientArea);
        other = new QLineEdit(ClientArea);
        grid = new QTableView(ClientArea);
        memo = new QPlainTextEdit(ClientArea);
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(grid);
        layout->addWidget(memo);
        // Logs "exit edit" when the edit's editing finishes, for example when focus leaves it.
        // locateRunsTheExitCheckFirst uses this entry to show that the edit was left before the
        // locate handler ran.
        connect(edit, &QLineEdit::editingFinished, this, [this] { log << QStringLiteral("exit edit"); });
    }
    // The base hook runs first and the entry is logged after it. hooksRunInOrder therefore sees
    // "create" once, before any "show".
    void FormCreate(QObject *Sender) override
    {
        TF_Consult_Form5::FormCreate(Sender);
        log << QStringLiteral("create");
    }
    void FormShow(QObject *Sender) override
    {
        TF_Consult_Form5::FormShow(Sender);
        log << QStringLiteral("show");
    }
    // Writes to destroyedLog and not to log, because log is destroyed together with the form. The
    // write happens only when a test has set the pointer.
    void FormDestroy(QObject *Sender) override
    {
        TF_Consult_Form5::FormDestroy(Sender);
        if (destroyedLog)
            *destroyedLog << QStringLiteral("destroy");
    }
    // The base close runs only when the intercepted question answers yes. Otherwise the form stays
    // open. Esc reaches this override too, which escGoesThroughTheCloseButton checks.
    void B_SairClick(QObject *Sender) override
    {
        if (Messages::question(QStringLiteral("Deseja sair?")))
            TF_Consult_Form5::B_SairClick(Sender);
    }
    // Logs after the base handler returns. Any focus-leaving step done by the base therefore shows
    // up in the log before "locate".
    void B_LocalizaClick(QObject *Sender) override
    {
        TF_Consult_Form5::B_LocalizaClick(Sender);
        log << QStringLiteral("locate");
    }

    QLineEdit *edit, *other;
    QTableView *grid;
    QPlainTextEdit *memo;
    QStringList log;
    // Points into a list owned by the test, which outlives the form. It stays null unless
    // hooksRunInOrder sets it.
    QStringList *destroyedLog = nullptr;
};

} // namespace

// Each slot gets a freshly shown AskingForm. Every message box is answered by an interceptor that
// records the question text and returns m_answer, so no test ever blocks on a dialog.
class tst_SingleForm5 : public QObject
{
    Q_OBJECT

private slots:
    // Creates the framework application once for the whole run, after the quiet message handler is
    // installed.
    void initTestCase()
    {
        formtest::installQuietHandler();
        Application::create();
    }

    // Resets the error log and the recorded questions for each test. The form is shown and made
    // active, because the key clicks below need an active window to deliver shortcuts and focus
    // changes.
    void init()
    {
        m_errors = {};
        m_errors.install();
        m_questions.clear();
        Messages::setInterceptor([this](const Messages::Box &box) {
            m_questions << box.text;
            return m_answer;
        });
        m_form = std::make_unique<AskingForm>();
        QVERIFY(formtest::showActive(m_form.get()));
    }

    // The form is destroyed before the interceptor is removed, so anything asked during
    // destruction is still answered. After hooksRunInOrder, m_form is already empty and reset does
    // nothing.
    void cleanup()
    {
        m_form.reset();
        Messages::setInterceptor({});
    }

    // Compares the consult toolbar against its defined texts, visibilities and the Esc shortcut.
    // It also checks that a plain single form uses its own close tooltip and a placeholder title.
    void consultToolbarAsDefined()
    {
        QCOMPARE(m_form->B_Sair->text(), QStringLiteral("&Sair"));
        QCOMPARE(m_form->B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
        QCOMPARE(m_form->B_Localiza->text(), QStringLiteral("&Localizar"));
        QVERIFY(m_form->b_detalhe->isVisible());
        QVERIFY(m_form->b_imprime->isVisible());
        QVERIFY(!m_form->b_grafico->isVisible());
        QCOMPARE(m_form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
        // A bare single form that is never shown: only its defaults are compared.
        TF_Single_Form5 single;
        QCOMPARE(single.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
        QCOMPARE(single.windowTitle(), QStringLiteral("<Inserir um Título>"));
    }

    void escGoesThroughTheCloseButton_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered yes: closes") << true;
        QTest::newRow("answered no: stays") << false;
    }

    // Whichever way the question is answered, Esc asks exactly once. A yes answer hides the form
    // and a no answer leaves it visible.
    void escGoesThroughTheCloseButton()
    {
        QFETCH(bool, yes);
        m_answer = yes ? Messages::Answer::Yes : Messages::Answer::No;
        m_form->edit->setFocus();
        // Esc is sent to a child control, not to the form, so the Sair1 shortcut must work from
        // inside the client area.
        QTest::keyClick(m_form->edit, Qt::Key_Escape);
        QCOMPARE(m_questions, QStringList{"Deseja sair?"});
        QCOMPARE(m_form->isVisible(), !yes);
    }

    void enterRule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("edit to the next edit") << "edit"
                                               << "other";
        QTest::newRow("grid keeps the focus") << "grid"
                                              << "grid";
        QTest::newRow("memo keeps the focus") << "memo"
                                              << "memo";
    }

    // The grid's current cell starts at column 1 of a 1x2 model. Enter on the grid keeps the focus
    // and moves the current cell to column 0. Enter on the memo keeps the focus and types a
    // newline. Enter on the edit moves the focus on without typing anything.
    void enterRule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QStandardItemModel model(1, 2);
        m_form->grid->setModel(&model);
        m_form->grid->setCurrentIndex(model.index(0, 1));
        // Maps the data-row names to the form's controls. Any name not listed falls through to the
        // memo.
        auto control = [this](const QString &name) -> QWidget * {
            return name == "edit"    ? static_cast<QWidget *>(m_form->edit)
                   : name == "other" ? static_cast<QWidget *>(m_form->other)
                   : name == "grid"  ? static_cast<QWidget *>(m_form->grid)
                                     : static_cast<QWidget *>(m_form->memo);
        };
        control(from)->setFocus();
        QTest::keyClick(control(from), Qt::Key_Return);
        QVERIFY(control(to)->hasFocus());
        if (from == "grid")
            QCOMPARE(m_form->grid->currentIndex().column(), 0);
        // Only the memo receives Return as text, giving "\n". The edit rows leave the memo empty.
        QCOMPARE(m_form->memo->toPlainText(), from == "memo" ? QStringLiteral("\n") : QString());
        // The model is a local of this slot, so the grid must drop it before the model goes out of
        // scope.
        m_form->grid->setModel(nullptr);
    }

    // Hiding and showing again runs FormShow a second time but never FormCreate again.
    void hooksRunInOrder()
    {
        QCOMPARE(m_form->log, QStringList({"create", "show"}));
        m_form->hide();
        m_form->show();
        QCOMPARE(m_form->log, QStringList({"create", "show", "show"}));
        QStringList destroyed;
        m_form->destroyedLog = &destroyed;
        // release() takes the form away from the unique_ptr. Release() only schedules the
        // deletion, so "destroy" appears after the posted DeferredDelete events are delivered on
        // the next line.
        m_form.release()->Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(destroyed, QStringList{"destroy"});
    }

    // Typing "12" puts the edit in the middle of an edit. The click must end that edit before the
    // locate handler logs, so the expected order is "exit edit" then "locate".
    void locateRunsTheExitCheckFirst()
    {
        m_form->edit->setFocus();
        QTest::keyClicks(m_form->edit, "12");
        // Drops the "create" and "show" entries, so only what the click caused is compared.
        m_form->log.clear();
        m_form->B_Localiza->click();
        QCOMPARE(m_form->log, QStringList({"exit edit", "locate"}));
    }

    // Each row gives a statement, a field and the expected rewrite. When a marker line exists, the
    // lines from it onwards are replaced by the marker and a new ORDER BY. Without one, the WHERE
    // marker, the ORDER BY marker and the ORDER BY line are appended.
    void sortStatement_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        const QString where = TF_Consult_Form5::MARCA_WHERE;
        const QString order = TF_Consult_Form5::MARCA_ORDER_BY;
        QTest::newRow("marker and old ordering replaced")
            << QStringList{"SELECT * FROM T", order, "ORDER BY \"NOME\""} << "CODIGO"
            << QStringList{"SELECT * FROM T", order, "ORDER BY \"CODIGO\""};
        QTest::newRow("no marker: WHERE marker, ORDER BY marker, ordering")
            << QStringList{"SELECT * FROM T", "WHERE A = 1"} << "CODIGO"
            << QStringList{"SELECT * FROM T", "WHERE A = 1", where, order, "ORDER BY \"CODIGO\""};
        QTest::newRow("marker on the first line counts as none")
            << QStringList{order + " SELECT * FROM T"} << "CODIGO"
            << QStringList{order + " SELECT * FROM T", where, order, "ORDER BY \"CODIGO\""};
        QTest::newRow("the last marker line counts, wherever it sits in the line")
            << QStringList{"SELECT 1", "x " + order, "ORDER BY 1", "  " + order + " y", "ORDER BY 2"} << "B"
            << QStringList{"SELECT 1", "x " + order, "ORDER BY 1", order, "ORDER BY \"B\""};
        // The field is wrapped in double quotes and an inner quote is doubled: A"B becomes "A""B".
        // The lines up to the marker are kept unchanged.
        QTest::newRow("a double quote in the name is doubled")
            << QStringList{"SELECT 1", where, order, "ORDER BY 1"} << "A\"B"
            << QStringList{"SELECT 1", where, order, "ORDER BY \"A\"\"B\""};
    }

    // ordenarPor works on the statement lines alone, with no form or database involved.
    void sortStatement()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        QCOMPARE(TF_Consult_Form5::ordenarPor(sql, field), expected);
    }

    void titleClickSortsTheQuery()
    {
        // GIVEN a consult grid over a real query without a marker
        DbFixture database;
        database.createNumbers(30);
        // Registers the fixture's connection under the Data_Base alias, so the query opened next
        // runs on the fixture's database.
        db::Database alias(QStringLiteral("Data_Base"));
        alias.adopt(database.handle);
        db::Query query;
        query.setSql(QStringList{"SELECT ID, NAME FROM VELDA.NUMS", "WHERE ID > 3"});
        query.open();
        db::DatasetModel model(&query);
        m_form->grid->setModel(&model);
        // Connects the grid's header clicks to the form's resorting of the query behind the model.
        m_form->bindTitleClicks(m_form->grid);

        // WHEN the user clicks the NAME title, then the ID title
        clickTitle(1);
        // Keeps the statement as it stood after the first click, for comparison once the second
        // click has rewritten it.
        const QStringList byName = query.sql();
        QVERIFY(query.isActive());
        // NAME sorts as text. With ID > 3 the rows run from "row 4" to "row 30", and "row 10"
        // comes first because '1' sorts before '4'.
        QCOMPARE(query.fieldByName("NAME").asString(), QStringLiteral("row 10")); // text order
        // The statement now has a marker, so this click replaces only the lines from the marker
        // onwards.
        clickTitle(0);

        // THEN the first click added three lines, the second replaced only the last two
        QCOMPARE(byName.mid(2), QStringList({TF_Consult_Form5::MARCA_WHERE, TF_Consult_Form5::MARCA_ORDER_BY,
                                             "ORDER BY \"NAME\""}));
        QCOMPARE(query.sql(), QStringList({"SELECT ID, NAME FROM VELDA.NUMS", "WHERE ID > 3",
                                           TF_Consult_Form5::MARCA_WHERE, TF_Consult_Form5::MARCA_ORDER_BY,
                                           "ORDER BY \"ID\""}));
        // ID order is numeric. The WHERE line survived both rewrites, so the first row is ID 4.
        QCOMPARE(query.fieldByName("ID").asFloat(), 4.0);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("row 4"));
        // The busy cursor shown while the query reopens must be restored after a successful sort.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(m_errors.messages.isEmpty());
        m_form->grid->setModel(nullptr);
    }

    // The statement has its own ORDER BY and no marker. The click appends a second ORDER BY after
    // it, and reopening fails. Exactly one error is reported and the cursor is still restored.
    void titleClickOnAQueryWithItsOwnOrderingReportsTheError()
    {
        DbFixture database;
        database.createNumbers(5);
        db::Database alias(QStringLiteral("Data_Base"));
        alias.adopt(database.handle);
        db::Query query;
        query.setSql(QStringList{"SELECT ID, NAME FROM VELDA.NUMS", "ORDER BY ID"});
        query.open();
        db::DatasetModel model(&query);
        m_form->grid->setModel(&model);
        m_form->bindTitleClicks(m_form->grid);
        clickTitle(1);
        QCOMPARE(m_errors.messages.size(), 1);
        QVERIFY(!QApplication::overrideCursor());
        m_form->grid->setModel(nullptr);
    }

private:
    // Clicks the middle of the section in the header viewport's coordinates.
    // sectionViewportPosition takes the header's scroll offset into account.
    void clickTitle(int section)
    {
        QHeaderView *header = m_form->grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<AskingForm> m_form;
    formtest::ErrorLog m_errors;
    QStringList m_questions;
    // Set by each escGoesThroughTheCloseButton row; Yes for every other test.
    Messages::Answer m_answer = Messages::Answer::Yes;
};

QTEST_MAIN(tst_SingleForm5)
#include "tst_singleform5.moc"
