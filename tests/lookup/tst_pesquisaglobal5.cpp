/*
 * Drives the TF_PesquisaGlobal5 lookup dialog from end to end: each test registers steps with
 * whenModal and then calls Open, which shows the dialog modally and returns the accepted value, or
 * an invalid QVariant when nothing is accepted. The steps run while the dialog is showing, record
 * widget and query state into captured locals, and close the dialog with Enter, Escape or a double
 * click; the assertions run after Open returns. init builds a fresh LookupFixture and dialog for
 * every test, and the fixture's boxes list holds the messages the dialog showed. Covered here: the
 * search box and its case radios, how the statement lines change on search and on a title click,
 * the pgSingle style, state carried into a second call, database errors and language-dependent
 * texts.
 */
#include "LookupTestSupport.h"

#include "db/DatabaseError.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "framework/LanguageDispatcher.h"
#include "lookup/LookupStatement.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// Five rows with ID, NOME and CIDADE; in the Open calls below, 1 names ID as the result field and
// 2 names NOME as the default search column, counting from 1.
const QString People = QStringLiteral("SELECT ID, NOME, CIDADE FROM VELDA.PESSOA ORDER BY ID");

// Clicks 4 pixels inside the section's left edge at half the header height;
// sectionViewportPosition allows for horizontal scrolling, so the click lands on that column's
// title.
void clickTitle(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
}

// Counts the lines that begin with "WHERE", used to check that repeated searches do not pile up
// conditions.
int conditionLines(const QStringList &lines)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const QString &line) { return line.startsWith("WHERE"); }));
}

} // namespace

class TestPesquisaGlobal5 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The fixture is made before the dialog, and cleanup destroys them in the opposite order,
        // so the dialog never outlives what the fixture set up.
        m_fixture = std::make_unique<LookupFixture>();
        m_dialog = std::make_unique<TF_PesquisaGlobal5>();
    }
    void cleanup()
    {
        m_dialog.reset();
        m_fixture.reset();
    }

    void enterInSearchBox_data();
    void enterInSearchBox();
    void twoSearchesLeaveOneConditionLine();
    void searchFindingNothingKeepsTheColumnsApart();
    void rowIdCountedButHidden_data();
    void rowIdCountedButHidden();
    void orderFieldReplacedByTitleClick();
    void singleStyle_data();
    void singleStyle();
    void secondCallKeepsTextButStartsWithAllRows();
    void databaseErrors();
    void numberColumnWithTextIsInvalidNumber_data();
    void numberColumnWithTextIsInvalidNumber();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();

private:
    std::unique_ptr<LookupFixture> m_fixture;
    std::unique_ptr<TF_PesquisaGlobal5> m_dialog;
};

void TestPesquisaGlobal5::enterInSearchBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("op"); // DefaultOperator
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("closedBySearch");
    QTest::addColumn<int>("rowsFound");
    QTest::addColumn<QVariant>("result"); // after a further Enter in the grid when still open

    // A search that finds exactly one row accepts it from the search box and closes the dialog, so
    // Open returns that row's ID without a further key.
    QTest::newRow("one row accepts at once")
        << "silva" << 3 << "RadioMaiuscula" << true << 1 << QVariant(1.0);
    QTest::newRow("upper case with full Unicode rules")
        << "joão" << 1 << "RadioMaiuscula" << true << 1 << QVariant(1.0);
    // The typed quote is doubled in the literal, so the name is matched with its apostrophe and no
    // SQL error occurs.
    QTest::newRow("single quote found literally")
        << "d'ávila" << 3 << "RadioMaiuscula" << true << 1 << QVariant(3.0);
    QTest::newRow("lower case") << "PEDRO" << 1 << "RadioMinuscula" << true << 1 << QVariant(5.0);
    // The same text that Lower mode matched finds nothing when compared as typed, so the dialog
    // stays open with no rows and OK returns an invalid value.
    QTest::newRow("identical respects case") << "PEDRO" << 1 << "RadioIdentico" << false << 0 << QVariant();
    QTest::newRow("several rows: first current, OK returns it")
        << "maria" << 3 << "RadioMaiuscula" << false << 2 << QVariant(2.0);
    QTest::newRow("no row: OK returns Null") << "nobody" << 3 << "RadioMaiuscula" << false << 0 << QVariant();
    // An empty search becomes LIKE '%%', which keeps all five rows with a non-null name, and Enter
    // in the grid returns the first.
    QTest::newRow("empty text matches every non-null")
        << "" << 3 << "RadioMaiuscula" << false << 5 << QVariant(1.0);
}

void TestPesquisaGlobal5::enterInSearchBox()
{
    QFETCH(QString, typed);
    QFETCH(int, op);
    QFETCH(QString, radio);
    QFETCH(bool, closedBySearch);
    QFETCH(int, rowsFound);
    QFETCH(QVariant, result);

    bool closed = false;
    int rows = -1;
    int recNo = -1;
    QWidget *focus = nullptr;
    whenModal([&](QDialog *) {
        QCOMPARE(m_dialog->ComboBox1->currentText(), QStringLiteral("NOME"));
        m_dialog->findChild<QRadioButton *>(radio)->setChecked(true);
        m_dialog->Word_Search->clear();
        m_dialog->Word_Search->insert(typed); // keyClicks takes Latin-1 only
        press(m_dialog->Word_Search, Qt::Key_Return);
        // State is read right after the search's Enter, before the grid's Enter, so it reflects
        // the search alone.
        closed = !m_dialog->isVisible();
        rows = m_dialog->gridModel()->rowCount();
        recNo = m_dialog->Query->recNo();
        focus = QApplication::focusWidget();
        if (!closed)
            press(m_dialog->DBGrid1, Qt::Key_Return);
    });
    const QVariant value = m_dialog->Open(People, 1, 2, op, pgWordSearch, QString());

    QCOMPARE(closed, closedBySearch);
    QCOMPARE(value, result);
    if (!closedBySearch) {
        QCOMPARE(rows, rowsFound);
        // recNo counts from 1: the first row is current after any search that found rows, and it
        // is 0 when none were found.
        QCOMPARE(recNo, rowsFound > 0 ? 1 : 0);
        // Several rows keep the focus in the search box; otherwise it moves to the grid.
        QCOMPARE(focus, rowsFound >= 2 ? static_cast<QWidget *>(m_dialog->Word_Search) : m_dialog->DBGrid1);
    }
    // Whichever way the dialog closed, its query is no longer active once Open returns.
    QVERIFY(!m_dialog->Query->isActive());
}

void TestPesquisaGlobal5::searchFindingNothingKeepsTheColumnsApart()
{
    // Compares the visible column widths before and after a search that finds no rows; each width
    // must not shrink and must be at least the default section size or wider than its title's size
    // hint.
    QList<int> withRows, withoutRows, titleWidths;
    whenModal([&](QDialog *) {
        QHeaderView *titles = m_dialog->DBGrid1->horizontalHeader();
        // Only visible sections are listed, so the two lists line up column by column.
        const auto widths = [titles] {
            QList<int> sizes;
            for (int column = 0; column < titles->count(); ++column)
                if (!titles->isSectionHidden(column))
                    sizes << titles->sectionSize(column);
            return sizes;
        };
        withRows = widths();
        m_dialog->Word_Search->setText(QStringLiteral("nobody"));
        press(m_dialog->Word_Search, Qt::Key_Return);
        QCOMPARE(m_dialog->gridModel()->rowCount(), 0);
        withoutRows = widths();
        for (int column = 0; column < titles->count(); ++column)
            if (!titles->isSectionHidden(column))
                titleWidths << titles->sectionSizeHint(column);
        press(m_dialog->DBGrid1, Qt::Key_Escape);
    });
    m_dialog->Open(People, 1, 2, 3, pgWordSearch, QString());
    QVERIFY(!withRows.isEmpty());
    QCOMPARE(withoutRows.size(), withRows.size());
    for (int i = 0; i < withoutRows.size(); ++i) {
        // never squeezed to the title alone, nor narrower than the rows made it
        QVERIFY2(withoutRows.at(i) >= withRows.at(i), qPrintable(QString::number(i)));
        QVERIFY2(withoutRows.at(i) >= m_dialog->DBGrid1->horizontalHeader()->defaultSectionSize() ||
                     withoutRows.at(i) > titleWidths.at(i),
                 qPrintable(QString::number(i)));
    }
}

// Two searches, the second with a different text and column, must leave exactly one condition line
// between the markers, the one built for the later search.
void TestPesquisaGlobal5::twoSearchesLeaveOneConditionLine()
{
    QStringList lines;
    int rows = -1;
    whenModal([&](QDialog *) {
        QTest::keyClicks(m_dialog->Word_Search, QStringLiteral("maria"));
        // F3 pressed in the grid runs the search too, using the text typed in the search box.
        press(m_dialog->DBGrid1, Qt::Key_F3);
        m_dialog->Word_Search->setText(QStringLiteral("recife"));
        m_dialog->ComboBox1->setCurrentText(QStringLiteral("CIDADE"));
        press(m_dialog->DBGrid1, Qt::Key_F3);
        lines = m_dialog->Query->sql();
        rows = m_dialog->gridModel()->rowCount();
        press(m_dialog->DBGrid1, Qt::Key_Escape);
    });
    QCOMPARE(m_dialog->Open(People, 1, 2, 3, pgWordSearch, QString()), QVariant());
    QCOMPARE(conditionLines(lines), 1);
    QCOMPARE(lines.count(lookup::WhereMarker), 1);
    QCOMPARE(lines.count(lookup::OrderByMarker), 1);
    QCOMPARE(lines.at(lines.indexOf(lookup::WhereMarker) + 1),
             QStringLiteral("WHERE Upper(\"CIDADE\") LIKE '%RECIFE%' "));
    QCOMPARE(rows, 2);
}

void TestPesquisaGlobal5::rowIdCountedButHidden_data()
{
    QTest::addColumn<int>("defaultField");
    QTest::addColumn<QString>("searchColumn");
    // The statement's first column is ROWID, and the default search field counts it: 3 is NOME, 2
    // is ID, and 1, the ROWID itself, leaves the combo with no current text.
    QTest::newRow("after the ROWID") << 3 << "NOME";
    QTest::newRow("the ROWID itself: none") << 1 << "";
    QTest::newRow("right after it") << 2 << "ID";
}

void TestPesquisaGlobal5::rowIdCountedButHidden()
{
    QFETCH(int, defaultField);
    QFETCH(QString, searchColumn);
    QStringList listed;
    bool hiddenAfterSearch = false;
    whenModal([&](QDialog *) {
        QCOMPARE(m_dialog->ComboBox1->currentText(), searchColumn);
        // The combo lists only ID and NOME, so the ROWID is counted in field numbers but never
        // offered for search.
        for (int i = 0; i < m_dialog->ComboBox1->count(); ++i)
            listed << m_dialog->ComboBox1->itemText(i);
        QVERIFY(m_dialog->DBGrid1->isColumnHidden(0));
        QVERIFY(!m_dialog->DBGrid1->isColumnHidden(1));
        m_dialog->ComboBox1->setCurrentText(QStringLiteral("NOME"));
        m_dialog->Word_Search->setText(QStringLiteral("maria"));
        press(m_dialog->Word_Search, Qt::Key_F3);
        // The ROWID column stays hidden after the search rebuilds the grid.
        hiddenAfterSearch = m_dialog->DBGrid1->isColumnHidden(0);
        // Down from the first of the two matching rows and Enter picks the second; ResultField 1
        // is the ROWID column, 100 + ID, so 104.0 is the row with ID 4.
        press(m_dialog->DBGrid1, Qt::Key_Down);
        press(m_dialog->DBGrid1, Qt::Key_Return);
    });
    const QVariant value =
        m_dialog->Open(QStringLiteral("SELECT 100 + ID AS \"ROWID\", ID, NOME FROM VELDA.PESSOA ORDER BY ID"),
                       1, defaultField, 3, pgWordSearch, QString());
    QCOMPARE(listed, (QStringList{"ID", "NOME"}));
    QVERIFY(hiddenAfterSearch);
    QCOMPARE(value, QVariant(104.0)); // ResultField 1 is the ROWID column: ANA MARIA's
}

void TestPesquisaGlobal5::orderFieldReplacedByTitleClick()
{
    QString firstByName;
    QStringList afterClick;
    whenModal([&](QDialog *) {
        // Read on the first row with the initial order, which comes from Open's last argument "
        // NOME ", trimmed and quoted.
        firstByName = m_dialog->Query->fieldByName(QStringLiteral("NOME")).asString();
        QCOMPARE(m_dialog->Query->sql().constLast(), QStringLiteral("ORDER BY \"NOME\""));
        m_dialog->Word_Search->setText(QStringLiteral("a"));
        press(m_dialog->Word_Search, Qt::Key_F3); // every name has an A
        press(m_dialog->DBGrid1, Qt::Key_End);
        // Column 2 is CIDADE; the title click rewrites only the ORDER BY line and keeps the search
        // condition.
        clickTitle(m_dialog->DBGrid1, 2);
        afterClick = m_dialog->Query->sql();
        press(m_dialog->DBGrid1, Qt::Key_Return); // the grid is back on the first row
    });
    const QVariant value = m_dialog->Open(People, 1, 2, 3, pgWordSearch, QStringLiteral(" NOME "));
    QCOMPARE(firstByName, QStringLiteral("ANA MARIA"));
    QCOMPARE(afterClick.mid(afterClick.indexOf(lookup::WhereMarker)),
             (QStringList{lookup::WhereMarker, "WHERE Upper(\"NOME\") LIKE '%A%' ", lookup::OrderByMarker,
                          "ORDER BY \"CIDADE\""}));
    QCOMPARE(value, QVariant(2.0)); // NATAL comes first; a null city sorts last
}

void TestPesquisaGlobal5::singleStyle_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("result");
    // pgSingle style: the steps press F3, then Down to the second row, then the action, so the
    // accepted value is the ID of row 2.
    QTest::newRow("Enter accepts the current row") << People << "enter" << QVariant(2.0);
    QTest::newRow("double click accepts") << People << "double click" << QVariant(2.0);
    QTest::newRow("Esc cancels") << People << "escape" << QVariant();
    // The grid model fetches rows in batches, so only Ctrl+End's fetch of everything reaches the
    // last row, whose ID is 5555.
    QTest::newRow("Ctrl+End goes to the last row, not the last fetched")
        << manyPeople(false) << "ctrl end" << QVariant(5555.0);
    QTest::newRow("the current row shows the indicator's triangle") << People << "indicator" << QVariant(2.0);
}

void TestPesquisaGlobal5::singleStyle()
{
    QFETCH(QString, sql);
    QFETCH(QString, action);
    QFETCH(QVariant, result);
    bool panelHidden = false;
    bool searchHidden = false;
    QWidget *focus = nullptr;
    QStringList before;
    QStringList afterF3;
    bool closedByAction = false;
    whenModal([&](QDialog *dialog) {
        // Read before any key: in this style the search panel and B_Localiza are hidden and the
        // grid has focus.
        panelHidden = m_dialog->Panel1->isHidden();
        searchHidden = m_dialog->B_Localiza->isHidden();
        focus = QApplication::focusWidget();
        before = m_dialog->Query->sql();
        press(m_dialog->DBGrid1, Qt::Key_F3);
        afterF3 = m_dialog->Query->sql();
        press(m_dialog->DBGrid1, Qt::Key_Down);
        if (action == "enter") {
            press(m_dialog->DBGrid1, Qt::Key_Return);
        } else if (action == "double click") {
            QTableView *grid = m_dialog->DBGrid1;
            // Row 1 is the current row after Down; the single click precedes the double click as a
            // real mouse sequence would.
            const QRect cell = grid->visualRect(grid->model()->index(1, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (action == "escape") {
            press(m_dialog->DBGrid1, Qt::Key_Escape);
        } else if (action == "ctrl end") {
            QVERIFY(m_dialog->gridModel()->canFetchMore()); // more rows than the grid fetched at first
            press(m_dialog->DBGrid1, Qt::Key_End, Qt::ControlModifier);
            QVERIFY(!m_dialog->gridModel()->canFetchMore());
            QCOMPARE(m_dialog->DBGrid1->currentIndex().row(), m_dialog->gridModel()->rowCount() - 1);
            press(m_dialog->DBGrid1, Qt::Key_Return);
        } else if (action == "indicator") {
            // The short wait lets the grid paint before the indicator area is read; only row 1,
            // the current row, shows the triangle.
            QTest::qWait(20);
            QVERIFY(indicatorInk(m_dialog->DBGrid1, 1) > 4);
            QCOMPARE(indicatorInk(m_dialog->DBGrid1, 0), 0);
            QCOMPARE(indicatorInk(m_dialog->DBGrid1, 2), 0);
            press(m_dialog->DBGrid1, Qt::Key_Return);
        }
        closedByAction = !dialog->isVisible();
    });
    QCOMPARE(m_dialog->Open(sql, 1, 2, 3, pgSingle, QString()), result);
    QVERIFY(panelHidden);
    QVERIFY(searchHidden);
    QCOMPARE(focus, m_dialog->DBGrid1);
    // In pgSingle, F3 runs no search: the statement lines are unchanged.
    QCOMPARE(afterF3, before);
    QVERIFY(closedByAction);
}

void TestPesquisaGlobal5::secondCallKeepsTextButStartsWithAllRows()
{
    // First call: an Identical search for "maria", then Escape returns an invalid value.
    whenModal([&](QDialog *) {
        QTest::keyClicks(m_dialog->Word_Search, QStringLiteral("maria"));
        m_dialog->RadioIdentico->setChecked(true);
        press(m_dialog->Word_Search, Qt::Key_F3);
        press(m_dialog->Word_Search, Qt::Key_Escape);
    });
    QCOMPARE(m_dialog->Open(People, 1, 2, 3, pgWordSearch, QString()), QVariant());

    QString selected;
    int rows = -1;
    bool identical = false;
    // Second call: the typed text comes back selected and Identical stays checked, but the grid
    // shows all five rows again and the search button is enabled.
    whenModal([&](QDialog *) {
        selected = m_dialog->Word_Search->selectedText();
        identical = m_dialog->RadioIdentico->isChecked();
        rows = m_dialog->gridModel()->rowCount();
        QVERIFY(m_dialog->B_Localiza->isEnabled());
        press(m_dialog->Word_Search, Qt::Key_Escape);
    });
    QCOMPARE(m_dialog->Open(People, 1, 2, 3, pgWordSearch, QString()), QVariant());
    QCOMPARE(selected, QStringLiteral("maria"));
    QVERIFY(identical);
    QCOMPARE(rows, 5);
}

void TestPesquisaGlobal5::databaseErrors()
{
    // Opening: the error reaches the caller, and no dialog is shown.
    QVERIFY_THROWS_EXCEPTION(
        db::DatabaseError,
        m_dialog->Open(QStringLiteral("SELECT * FROM VELDA.NAO_EXISTE"), 1, 1, 1, pgWordSearch, QString()));
    // The exception leaves Open before the dialog is shown, so no steps are needed for this call.
    QVERIFY(!m_dialog->isVisible());

    // Searching: the error goes to the application's handler; the dialog stays, empty, and OK gives Null.
    int rows = -1;
    bool open = false;
    whenModal([&](QDialog *) {
        // With no search column chosen the search still goes to the database, which rejects it;
        // the test expects one message starting with "ORA-", no busy cursor left behind, an empty
        // grid and the dialog still open.
        m_dialog->ComboBox1->setCurrentIndex(-1);
        press(m_dialog->Word_Search, Qt::Key_F3);
        open = m_dialog->isVisible();
        rows = m_dialog->gridModel()->rowCount();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        press(m_dialog->DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(m_dialog->Open(People, 1, 2, 3, pgWordSearch, QString()), QVariant());
    QVERIFY(open);
    QCOMPARE(rows, 0);
    QCOMPARE(m_fixture->boxes.size(), 1);
    QVERIFY2(m_fixture->boxes.at(0).text.startsWith("ORA-"), qPrintable(m_fixture->boxes.at(0).text));
}

void TestPesquisaGlobal5::numberColumnWithTextIsInvalidNumber_data()
{
    // The row names show 4 as "=" and 5 as "<"; rowsFound -1 means an error message is expected
    // instead of rows.
    QTest::addColumn<int>("op"); // DefaultOperator
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rowsFound"); // -1: Oracle's ORA-01722 in the error dialog
    QTest::newRow("= a number") << 4 << "3" << 1;
    QTest::newRow("= text that is no number") << 4 << "abc" << -1;
    QTest::newRow("< text that is no number") << 5 << "abc" << -1;
    QTest::newRow("< a number") << 5 << "3" << 2;
}

// Identical search on the ID column (a NUMBER): Oracle converts the typed text to a number or refuses.
void TestPesquisaGlobal5::numberColumnWithTextIsInvalidNumber()
{
    QFETCH(int, op);
    QFETCH(QString, typed);
    QFETCH(int, rowsFound);
    int rows = -1;
    whenModal([&](QDialog *) {
        QCOMPARE(m_dialog->ComboBox1->currentText(), QStringLiteral("ID"));
        m_dialog->RadioIdentico->setChecked(true);
        m_dialog->Word_Search->clear();
        m_dialog->Word_Search->insert(typed);
        press(m_dialog->Word_Search, Qt::Key_Return);
        rows = m_dialog->gridModel()->rowCount();
        if (m_dialog->isVisible())
            press(m_dialog->DBGrid1, Qt::Key_Escape);
    });
    // Default field 1 is ID, a numeric column, searched in Identical mode.
    m_dialog->Open(People, 1, 1, op, pgWordSearch, QString());
    // When the typed text is a number the search succeeds with no message, and the row count is
    // compared.
    if (rowsFound >= 0) {
        QCOMPARE(m_fixture->boxes.size(), 0);
        QCOMPARE(rows, rowsFound);
        return;
    }
    // Text that is no number leaves the grid empty with exactly one error message.
    QCOMPARE(rows, 0);
    QCOMPARE(m_fixture->boxes.size(), 1);
    QVERIFY2(m_fixture->boxes.at(0).text.startsWith("ORA-01722: invalid number"),
             qPrintable(m_fixture->boxes.at(0).text));
}

void TestPesquisaGlobal5::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("enter"); // the key the menus show for OK and for the search
    // Only Spanish names the key "Intro"; the other languages show "Enter" for the OK and search
    // shortcuts.
    QTest::newRow("Spanish") << int(LanguageDispatcher::Spanish) << "&Cancelar"
                             << "&Mayúsculas" << "Intro";
    QTest::newRow("English") << int(LanguageDispatcher::English) << "&Cancel"
                             << "&Upper case" << "Enter";
    QTest::newRow("Portuguese") << int(LanguageDispatcher::Portuguese) << "&Cancela"
                                << "&Maiúsculas" << "Enter";
}

void TestPesquisaGlobal5::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, cancel);
    QFETCH(QString, upper);
    // The dialog exists before the host names the language, as the library's singleton does.
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    QTRY_COMPARE(m_dialog->B_Cancela->text(), cancel); // the change arrives as a posted event
    QCOMPARE(m_dialog->RadioMaiuscula->text(), upper);
    QFETCH(QString, enter);
    QCOMPARE(m_dialog->OK1->shortcut().toString(QKeySequence::NativeText), enter);
    QCOMPARE(m_dialog->Localizar1->shortcut().toString(QKeySequence::NativeText), enter);
    // Portuguese is set again so the next rows and tests start from it.
    dispatcher.setActiveLanguage(LanguageDispatcher::Portuguese);
}

QTEST_MAIN(TestPesquisaGlobal5)
#include "tst_pesquisaglobal5.moc"
