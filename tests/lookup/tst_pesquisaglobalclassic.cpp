/*
 * Tests the two lookup dialogs, TF_PesquisaGlobal and TF_PesquisaGlobal2, by driving them through
 * their modal loop. Each test loads SQL into the dialog's query and registers a whenModal callback
 * that runs while the dialog is visible, pressing keys, clicking titles and capturing state. It
 * then calls Open and checks the returned value against what was captured. A fresh LookupFixture
 * exists for each test function, and its boxes list shows which message boxes appeared. The cases
 * cover plain browsing, bound LIKE patterns per match mode, sorting by title clicks, recovery from
 * a failed sort, and the dialog with two combo boxes.
 */
#include "LookupTestSupport.h"

#include "db/DatasetModel.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

// Carries the :WordSearch placeholder, so tests that turn WordSearch on can check that typed text
// reaches the statement only as a bound value.
const QString Searched = QStringLiteral(
    "SELECT ID, NOME, CIDADE FROM VELDA.PESSOA\nWHERE UPPER(NOME) LIKE :WordSearch\nORDER BY ID");

// Clicks 4 pixels right of the section's left edge, at half the header's height;
// sectionViewportPosition gives that edge in viewport coordinates, so the click lands on the title
// of the given column.
void clickTitle(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
}

// Reads column 0 of the first rows rows through valueAt; callers pass the grid model's rowCount,
// so the list is the IDs in the order the grid shows them.
QList<qlonglong> ids(db::Query *query, int rows)
{
    QList<qlonglong> list;
    for (int row = 0; row < rows; ++row)
        list << query->valueAt(row, 0).toLongLong();
    return list;
}

} // namespace

class TestPesquisaGlobalClassic : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function, so no fixture state, such as
    // collected message boxes, leaks between tests.
    void init() { m_fixture = std::make_unique<LookupFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void withoutWordSearch();
    void boundPattern_data();
    void boundPattern();
    void sortTogglesAndKeepsTheSearch();
    void failedSortRecovers();
    void twoListsDialog();

private:
    std::unique_ptr<LookupFixture> m_fixture;
};

// No :WordSearch placeholder, so the search panel is expected hidden and Pesquisar1 disabled, and
// F3 must leave the SQL unchanged. Two Down presses from the first row reach the third row (ID 3),
// and Return accepts it. ResultField = 2 makes Open return that row's NOME. GetResults counts
// columns from 1: 1 is ID as a double, 3 is CIDADE, and 0 or 4 fall outside and give an invalid
// QVariant.
void TestPesquisaGlobalClassic::withoutWordSearch()
{
    TF_PesquisaGlobal dialog;
    dialog.Query->setSql(QStringLiteral("SELECT ID, NOME, CIDADE FROM VELDA.PESSOA ORDER BY ID"));
    dialog.ResultField = 2;
    int rows = -1;
    bool panelHidden = false;
    QStringList sqlBefore, sqlAfterF3;
    whenModal([&](QDialog *) {
        panelHidden = dialog.Panel1->isHidden();
        rows = dialog.DBGrid1->model()->rowCount();
        sqlBefore = dialog.Query->sql();
        press(dialog.DBGrid1, Qt::Key_F3);
        sqlAfterF3 = dialog.Query->sql();
        press(dialog.DBGrid1, Qt::Key_Down);
        press(dialog.DBGrid1, Qt::Key_Down);
        press(dialog.DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(dialog.GetResults(1), QVariant()); // before any accepted row
    QCOMPARE(dialog.Open(), QVariant(QStringLiteral("JOSÉ D'ÁVILA")));
    QVERIFY(panelHidden);
    QVERIFY(!dialog.Pesquisar1->isEnabled());
    QCOMPARE(rows, 5);
    QCOMPARE(sqlAfterF3, sqlBefore);
    QCOMPARE(dialog.GetResults(1), QVariant(3.0));
    QCOMPARE(dialog.GetResults(3), QVariant(QStringLiteral("RECIFE")));
    QCOMPARE(dialog.GetResults(4), QVariant());
    QCOMPARE(dialog.GetResults(0), QVariant());

    // Cancel keeps the last accepted row.
    whenModal([&](QDialog *) { press(dialog.DBGrid1, Qt::Key_Escape); });
    QCOMPARE(dialog.Open(), QVariant());
    QCOMPARE(dialog.GetResults(1), QVariant(3.0));
}

// Each row types a text, picks the radio button for a match mode and lists the IDs the grid must
// show after the search. The test expects Open to return the first of these IDs as a double.
void TestPesquisaGlobalClassic::boundPattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QList<qlonglong>>("found");
    QTest::newRow("contents") << "maria"
                              << "RadioButton1" << QList<qlonglong>{2, 4};
    QTest::newRow("starts with") << "maria"
                                 << "RadioButton2" << QList<qlonglong>{2};
    QTest::newRow("ends with") << "maria"
                               << "RadioButton3" << QList<qlonglong>{4};
    QTest::newRow("accents and a quote, bound") << "d'ávila"
                                                << "RadioButton1" << QList<qlonglong>{3};
    // A search that finds a single row must not close the dialog; boundPattern checks this through
    // the open flag it captures.
    QTest::newRow("one row stays in the dialog") << "silva"
                                                 << "RadioButton1" << QList<qlonglong>{1};
}

// The grid first shows all 5 rows. The typed text goes into Word_Search, and Return there runs the
// search. Focus must then be on the grid, and a second Return on the grid accepts its current row.
void TestPesquisaGlobalClassic::boundPattern()
{
    QFETCH(QString, typed);
    QFETCH(QString, radio);
    QFETCH(QList<qlonglong>, found);
    TF_PesquisaGlobal dialog;
    dialog.Query->setSql(Searched);
    dialog.WordSearch = true;
    int firstRows = -1;
    QList<qlonglong> shown;
    QWidget *focus = nullptr;
    bool open = false;
    whenModal([&](QDialog *) {
        firstRows = dialog.DBGrid1->model()->rowCount();
        dialog.findChild<QRadioButton *>(radio)->setChecked(true);
        dialog.Word_Search->insert(typed);
        press(dialog.Word_Search, Qt::Key_Return);
        open = dialog.isVisible();
        shown = ids(dialog.Query, dialog.DBGrid1->model()->rowCount());
        focus = QApplication::focusWidget();
        press(dialog.DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(dialog.Open(), QVariant(double(found.value(0))));
    QCOMPARE(firstRows, 5);
    QVERIFY(open);
    QCOMPARE(shown, found);
    QCOMPARE(focus, dialog.DBGrid1);
    QVERIFY(!dialog.Query->text().contains(typed)); // bound, never written into the statement
}

// Clicking the same title twice turns ASC into DESC. Clicking another title replaces the ORDER BY
// column and starts again at ASC. Each rewrite keeps the WHERE clause with :WordSearch, so the
// filtered rows stay the same four.
void TestPesquisaGlobalClassic::sortTogglesAndKeepsTheSearch()
{
    TF_PesquisaGlobal dialog;
    dialog.Query->setSql(Searched);
    dialog.WordSearch = true;
    QList<qlonglong> ascending, descending, byCity;
    QString sqlAsc, sqlDesc, sqlCity;
    whenModal([&](QDialog *) {
        dialog.Word_Search->setText(QStringLiteral("o"));
        press(dialog.Word_Search, Qt::Key_Return); // every name but ANA MARIA
        clickTitle(dialog.DBGrid1, 1);
        sqlAsc = dialog.Query->text();
        ascending = ids(dialog.Query, dialog.DBGrid1->model()->rowCount());
        clickTitle(dialog.DBGrid1, 1);
        sqlDesc = dialog.Query->text();
        descending = ids(dialog.Query, dialog.DBGrid1->model()->rowCount());
        clickTitle(dialog.DBGrid1, 2);
        sqlCity = dialog.Query->text();
        byCity = ids(dialog.Query, dialog.DBGrid1->model()->rowCount());
        press(dialog.DBGrid1, Qt::Key_Escape);
    });
    QCOMPARE(dialog.Open(), QVariant());
    QCOMPARE(ascending, (QList<qlonglong>{3, 1, 2, 5})); // binary order: "JOS" < "JOÃ", "pedro" last
    QCOMPARE(descending, (QList<qlonglong>{5, 2, 1, 3}));
    QVERIFY(sqlAsc.endsWith(" where UPPER(NOME) LIKE :WordSearch order by \"NOME\" ASC /* ORDER ASC */"));
    QVERIFY(sqlDesc.endsWith(" order by \"NOME\" DESC /* ORDER DESC */"));
    QVERIFY(sqlCity.endsWith(" where UPPER(NOME) LIKE :WordSearch order by \"CIDADE\" ASC /* ORDER ASC */"));
    QVERIFY(!sqlCity.contains("\"NOME\""));
    QCOMPARE(byCity.size(), 4);
    QCOMPARE(byCity.first(), 2); // NATAL
}

// When clicking a title rewrites the statement into one that cannot run, the dialog must keep the
// original SQL and its 3 rows. It must show exactly one message box, "Erro no filtro!". Return on
// the first row then gives ID 1.
void TestPesquisaGlobalClassic::failedSortRecovers()
{
    TF_PesquisaGlobal dialog;
    // The rewrite cuts the condition at the sub-select's ORDER BY: the new statement cannot run.
    const QString sql = QStringLiteral("SELECT ID, NOME FROM VELDA.PESSOA WHERE ID IN (SELECT ID FROM "
                                       "VELDA.PESSOA WHERE ATIVO = 1 ORDER BY ID)");
    dialog.Query->setSql(sql);
    QStringList after;
    int rows = -1;
    whenModal([&](QDialog *) {
        clickTitle(dialog.DBGrid1, 1);
        after = dialog.Query->sql();
        rows = dialog.DBGrid1->model()->rowCount();
        press(dialog.DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(dialog.Open(), QVariant(1.0));
    QCOMPARE(after, QStringList{sql});
    QCOMPARE(rows, 3);
    QCOMPARE(m_fixture->boxes.size(), 1);
    QCOMPARE(m_fixture->boxes.at(0).text, QStringLiteral("Erro no filtro!"));
}

// Here Open receives the SQL and its parameters itself. ComboBox1 must list every column,
// including ROWID, and column 0 of the grid stays visible. Choosing "Contendo" and typing silva
// writes the pattern into the statement as an uppercased literal, unlike the bound pattern of
// TF_PesquisaGlobal. The expected 1.0 is the ID of the one SILVA row, not its ROWID of 101.
void TestPesquisaGlobalClassic::twoListsDialog()
{
    TF_PesquisaGlobal2 dialog;
    QString op;
    QStringList listed;
    bool rowIdShown = false;
    bool open = false;
    int rows = -1;
    QWidget *focus = nullptr;
    QStringList lastLines;
    whenModal([&](QDialog *) {
        op = dialog.ComboBox2->currentText();
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            listed << dialog.ComboBox1->itemText(i);
        rowIdShown = !dialog.DBGrid1->isColumnHidden(0);
        dialog.ComboBox2->setCurrentText(QStringLiteral("Contendo"));
        dialog.Word_Search->setText(QStringLiteral("silva"));
        press(dialog.Word_Search, Qt::Key_Return);
        open = dialog.isVisible();
        rows = dialog.DBGrid1->model()->rowCount();
        focus = QApplication::focusWidget();
        clickTitle(dialog.DBGrid1, 2);
        // mid(3) drops the first three lines of sql(), leaving the marked WHERE and ORDER BY lines
        // that the search and the title click produced.
        lastLines = dialog.Query->sql().mid(3);
        press(dialog.DBGrid1, Qt::Key_Return);
    });
    const QVariant value =
        dialog.Open(QStringLiteral("SELECT 100 + ID AS \"ROWID\", ID, NOME FROM VELDA.PESSOA ORDER BY ID"), 2,
                    3, 3, pgWordSearch);
    QCOMPARE(op, QStringLiteral("Finalizado")); // "Contendo" comes first in this dialog
    QCOMPARE(listed, (QStringList{"ROWID", "ID", "NOME"}));
    QVERIFY(rowIdShown);
    QVERIFY(open); // one found row stays
    QCOMPARE(rows, 1);
    QCOMPARE(focus, dialog.DBGrid1);
    QCOMPARE(lastLines, (QStringList{"/* Clausula WHERE */", "WHERE Upper(\"NOME\") LIKE '%SILVA%' ",
                                     "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    QCOMPARE(value, QVariant(1.0));
}

// QTEST_MAIN creates a full QApplication, which the widget dialogs need.
QTEST_MAIN(TestPesquisaGlobalClassic)
#include "tst_pesquisaglobalclassic.moc"
