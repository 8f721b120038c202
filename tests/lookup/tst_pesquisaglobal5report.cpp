/*
 * Exercises TF_PesquisaGlobal5Report, which is set up through its parametrosPesquisa fields Sql,
 * ResultField and utilizaMultiplasSelecao rather than through Open arguments. Open returns
 * std::optional<QStringList>: no value on cancel, otherwise the result-field texts of the accepted
 * rows. As in the other dialog tests, steps registered with whenModal run while Open shows the
 * dialog. In multi-select mode a leading SEL column becomes the mark column, shown as checks in
 * grid column 0, with buttons to mark all, unmark all and invert; a statement containing ATIVO
 * gets an active and inactive filter strip. Open leaves parametrosPesquisa at its defaults, which
 * is checked after accepted, cancelled and failing calls.
 */
#include "LookupTestSupport.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/MarkModel.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

// SEL first, then the data columns; no active-flag column (the word is not in the statement).
const QString ThreeMarkable =
    QStringLiteral("SELECT 0 AS SEL, ID, NOME FROM VELDA.PESSOA WHERE ID <= 3 ORDER BY ID");

// Reads the ID of each grid row through the query by row number, so the list follows the query's
// current row order.
QList<qlonglong> shownIds(TF_PesquisaGlobal5Report *dialog)
{
    QList<qlonglong> ids;
    const int idColumn = dialog->Query->fieldByName(QStringLiteral("ID")).index();
    for (int row = 0; row < dialog->gridModel()->rowCount(); ++row)
        ids << dialog->Query->valueAt(row, idColumn).toLongLong();
    return ids;
}

// Clicks the centre of the row's cell in column 0, the mark column, which toggles that row's mark.
void clickCheck(QTableView *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Counts the model's columns that the grid does not hide, so hidden flag columns are left out.
int visibleColumns(QTableView *grid)
{
    int count = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        count += grid->isColumnHidden(column) ? 0 : 1;
    return count;
}

} // namespace

class TestPesquisaGlobal5Report : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<LookupFixture>();
        m_dialog = std::make_unique<TF_PesquisaGlobal5Report>();
    }
    void cleanup()
    {
        m_dialog.reset();
        m_fixture.reset();
    }

    void multiSelectResults_data();
    void multiSelectResults();
    void singleSelectReturnsTheCurrentRow();
    void oneFoundRowClosesAtOnce();
    void activeFilter();
    void activeWordOnlyInACondition();
    void secondCallShowsItsOwnColumns();
    void tooWideResultResetsTheParameters();

private:
    // Runs one multi-select Open on sql, with steps run while the dialog is showing; returns
    // Open's result unchanged.
    std::optional<QStringList> openMulti(const QString &sql, const std::function<void()> &steps);

    std::unique_ptr<LookupFixture> m_fixture;
    std::unique_ptr<TF_PesquisaGlobal5Report> m_dialog;
};

std::optional<QStringList> TestPesquisaGlobal5Report::openMulti(const QString &sql,
                                                                const std::function<void()> &steps)
{
    m_dialog->parametrosPesquisa.Sql = sql;
    m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // ResultField counts from 1, and SEL is column 0, so 1 is ID.
    m_dialog->parametrosPesquisa.ResultField = 1; // ID, the first data column
    whenModal([&](QDialog *) { steps(); });
    return m_dialog->Open();
}

void TestPesquisaGlobal5Report::multiSelectResults_data()
{
    QTest::addColumn<QString>("sql");
    // actions are comma-separated steps; keys are the expected IDs in result order, and the list
    // {"<null>"} makes the test expect no value at all.
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("two marked of three, in result order")
        << ThreeMarkable << "check 2,check 0,ok" << QStringList{"1", "3"};
    QTest::newRow("nothing marked") << ThreeMarkable << "ok" << QStringList{};
    // A double click on row 2 marks it and accepts, so it joins the row already checked.
    QTest::newRow("double click adds its row")
        << ThreeMarkable << "check 0,dblclick 2" << QStringList{"1", "3"};
    // DECODE marks only ID 2 from the statement itself; invert then marks 1 and 3.
    QTest::newRow("marks from the statement, inverted")
        << "SELECT DECODE(ID, 2, 1, 0) AS SEL, ID, NOME FROM VELDA.PESSOA WHERE ID <= 3 ORDER BY ID"
        << "invert,ok" << QStringList{"1", "3"};
    QTest::newRow("select all then unmark all") << ThreeMarkable << "all,none,ok" << QStringList{};
    // After marking all, the filter leaves only ID 1 shown, unmark all clears only that row, and
    // the hidden marks on 2 and 3 are still returned.
    QTest::newRow("marks hidden by the grid's filter are still returned")
        << ThreeMarkable << "all,filter JOÃO,none,unfilter,ok" << QStringList{"2", "3"};
    // The filter shows only ID 3, so mark all marks just that row.
    QTest::newRow("select all covers only the rows the filter shows")
        << ThreeMarkable << "filter JOS,all,unfilter,ok" << QStringList{"3"};
    QTest::newRow("cancel gives no list") << ThreeMarkable << "all,cancel" << QStringList{"<null>"};
    // Sorted by the mark column, the grid moves each row as its mark changes.
    const QString everyone = QStringLiteral("SELECT %1 AS SEL, ID, NOME FROM VELDA.PESSOA ORDER BY ID");
    QTest::newRow("select all sorted by the mark column")
        << everyone.arg(0) << "sort 0 asc,all,ok" << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("unmark all sorted by the mark column, descending")
        << everyone.arg(1) << "sort 0 desc,none,ok" << QStringList{};
    QTest::newRow("invert sorted by the mark column")
        << everyone.arg("DECODE(ID, 1, 1, 3, 1, 5, 1, 0)") << "sort 0 asc,invert,ok" << QStringList{"2", "4"};
    // Sorted by name with the filter, mark all marks IDs 2 and 4; sorted by the mark column,
    // invert then gives 1, 3 and 5.
    QTest::newRow("select all sorted by name, then invert sorted by the mark column")
        << everyone.arg(0) << "sort 2 desc,filter MARIA,all,unfilter,sort 0 desc,invert,ok"
        << QStringList{"1", "3", "5"};

    QTest::newRow("Ctrl+End goes to the last row, not the last fetched")
        << manyPeople(true) << "ctrl end,double click the current row" << QStringList{"5555"};
    // Column 1, the first data column, cannot be made narrower than 50 pixels, while other columns
    // can.
    QTest::newRow("the first data column keeps 50 pixels, fitted or dragged")
        << "SELECT 0 AS SEL, ID, NOME, CIDADE FROM VELDA.PESSOA WHERE ID <= 3 ORDER BY ID"
        << "narrow first column,ok" << QStringList{};
    // Down moves from row 0 to row 1, so the double click accepts ID 2.
    QTest::newRow("the current row shows the indicator's triangle")
        << ThreeMarkable << "down,indicator,double click the current row" << QStringList{"2"};
}

void TestPesquisaGlobal5Report::multiSelectResults()
{
    QFETCH(QString, sql);
    QFETCH(QString, actions);
    QFETCH(QStringList, keys);
    bool multiShown = false;
    QList<int> notifications;
    const auto result = openMulti(sql, [&] {
        // Recorded before any action: the multi-select strip and the mark column are both shown.
        multiShown = !m_dialog->pnlMultiplasSelecao->isHidden() && !m_dialog->cxGrid1->isColumnHidden(0);
        QTableView *grid = m_dialog->cxGrid1;
        for (const QString &action : actions.split(',')) {
            if (action.startsWith("check "))
                clickCheck(grid, action.mid(6).toInt());
            else if (action.startsWith("dblclick ")) {
                const QRect cell = grid->visualRect(grid->model()->index(action.mid(9).toInt(), 2));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            } else if (action == "all" || action == "none" || action == "invert") {
                // One pass, one notification, whatever the grid's sort.
                QSignalSpy changes(m_dialog->gridModel(), &QAbstractItemModel::dataChanged);
                (action == "all"    ? m_dialog->b_SelecionarTodos
                 : action == "none" ? m_dialog->b_DesmarcarTodos
                                    : m_dialog->b_InverterSelecao)
                    ->click();
                notifications << int(changes.size());
            } else if (action.startsWith("sort "))
                grid->sortByColumn(action.section(' ', 1, 1).toInt(),
                                   action.endsWith("desc") ? Qt::DescendingOrder : Qt::AscendingOrder);
            else if (action.startsWith("filter "))
                m_dialog->setGridFilter(2, action.mid(7));
            else if (action == "unfilter")
                m_dialog->setGridFilter(2, QString());
            else if (action == "ok")
                press(grid, Qt::Key_Return);
            else if (action == "cancel")
                press(grid, Qt::Key_Escape);
            else if (action == "down")
                press(grid, Qt::Key_Down);
            else if (action == "ctrl end") {
                QVERIFY(m_dialog->gridModel()->canFetchMore()); // more rows than fetched at first
                press(grid, Qt::Key_End, Qt::ControlModifier);
                QVERIFY(!m_dialog->gridModel()->canFetchMore());
                QCOMPARE(grid->currentIndex().row(), grid->model()->rowCount() - 1);
            } else if (action == "double click the current row") {
                grid->scrollTo(grid->currentIndex());
                const QRect cell = grid->visualRect(grid->model()->index(grid->currentIndex().row(), 2));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            } else if (action == "narrow first column") {
                QHeaderView *titles = grid->horizontalHeader();
                QCOMPARE(titles->sectionResizeMode(1), QHeaderView::Interactive); // fitted to contents
                QVERIFY(titles->sectionSize(1) >= 50);
                // A resize to 20 is clamped back to 50 for this column only.
                titles->resizeSection(1, 20); // as a drag of its edge does
                QCOMPARE(titles->sectionSize(1), 50);
                // Column 3 is narrowed to 20 or the header's minimum, whichever is larger, and
                // keeps that width.
                const int narrow = std::max(titles->minimumSectionSize(), 20);
                titles->resizeSection(3, narrow); // the other columns stay free
                QCOMPARE(titles->sectionSize(3), narrow);
            } else if (action == "indicator") {
                QTest::qWait(20);
                QVERIFY(indicatorInk(grid, 1) > 4);
                QCOMPARE(indicatorInk(grid, 0), 0);
                QCOMPARE(indicatorInk(grid, 2), 0);
            }
        }
    });
    QVERIFY(multiShown);
    if (keys == QStringList{"<null>"}) {
        QVERIFY(!result.has_value());
    } else {
        QVERIFY(result.has_value());
        QCOMPARE(*result, keys);
    }
    // Every mark-all, unmark-all or invert in this row must have produced a single notification.
    for (int count : std::as_const(notifications))
        QCOMPARE(count, 1);
    // Every call leaves the defaults behind.
    QVERIFY(m_dialog->parametrosPesquisa.Sql.isEmpty());
    QCOMPARE(m_dialog->parametrosPesquisa.utilizaMultiplasSelecao, false);
}

void TestPesquisaGlobal5Report::singleSelectReturnsTheCurrentRow()
{
    // Without a SEL column the dialog is single-select: no mark column, no strip, and NOME, the
    // last column, is the current search column.
    m_dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME FROM VELDA.PESSOA ORDER BY ID");
    m_dialog->parametrosPesquisa.ResultField = 2; // NOME
    bool checkColumnShown = true;
    bool stripShown = true;
    QString searchColumn;
    whenModal([&](QDialog *) {
        checkColumnShown = m_dialog->gridModel()->markColumn() >= 0;
        stripShown = !m_dialog->pnlMultiplasSelecao->isHidden();
        searchColumn = m_dialog->ComboBox1->currentText();
        // Down then Enter accepts row 2, and ResultField 2 returns its NOME text as the only list
        // item.
        press(m_dialog->cxGrid1, Qt::Key_Down);
        press(m_dialog->cxGrid1, Qt::Key_Return);
    });
    const auto result = m_dialog->Open();
    QVERIFY(!checkColumnShown);
    QVERIFY(!stripShown);
    QCOMPARE(searchColumn, QStringLiteral("NOME"));
    QVERIFY(result.has_value());
    QCOMPARE(*result, QStringList{"MARIA SOUZA"});
}

void TestPesquisaGlobal5Report::oneFoundRowClosesAtOnce()
{
    // Multi-select with one row, unmarked: the first search finds it and accepts it.
    bool reached = false;
    // With one row, the first search finds it and accepts it even though it is unmarked, returning
    // its ID.
    const auto result = openMulti(QStringLiteral("SELECT 0 AS SEL, ID, NOME FROM VELDA.PESSOA WHERE ID = 2"),
                                  [&] { reached = true; });
    QVERIFY(result.has_value());
    QCOMPARE(*result, QStringList{"2"});
    // The steps may never run, since the dialog closes on the first search; reached is kept only
    // so the lambda has a body.
    Q_UNUSED(reached);
}

void TestPesquisaGlobal5Report::activeFilter()
{
    // ATIVO is column 2: it is hidden in the grid and left out of the search combo.
    m_dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME, ATIVO FROM VELDA.PESSOA ORDER BY ID");
    QList<qlonglong> activeOnly, both, inactiveOnly, afterNone;
    QStringList listed;
    bool flagHidden = false;
    bool inactiveRed = false;
    bool activeBlack = false;
    QStringList sqlBefore, sqlAfterNone;
    whenModal([&](QDialog *) {
        QVERIFY(!m_dialog->pnlAtivo->isHidden());
        for (int i = 0; i < m_dialog->ComboBox1->count(); ++i)
            listed << m_dialog->ComboBox1->itemText(i);
        flagHidden = m_dialog->cxGrid1->isColumnHidden(2);
        // At first only active rows are shown: IDs 1, 2 and 4.
        activeOnly = shownIds(m_dialog.get());
        QTest::mouseClick(m_dialog->chkInativos, Qt::LeftButton);
        both = shownIds(m_dialog.get());
        MarkModel *model = m_dialog->gridModel();
        // Row 2 is ID 3, an inactive row, drawn in red; row 1, ID 2, is active and has no
        // foreground set.
        inactiveRed = model->data(model->index(2, 1), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
        activeBlack = !model->data(model->index(1, 1), Qt::ForegroundRole).isValid();
        // Unchecking actives leaves the inactive rows, IDs 3 and 5.
        QTest::mouseClick(m_dialog->chkAtivos, Qt::LeftButton);
        inactiveOnly = shownIds(m_dialog.get());
        sqlBefore = m_dialog->Query->sql();
        // Unchecking inactives too would leave neither box checked: an information message is
        // shown instead, no query runs, and the grid keeps its rows.
        QTest::mouseClick(m_dialog->chkInativos, Qt::LeftButton);
        afterNone = shownIds(m_dialog.get());
        sqlAfterNone = m_dialog->Query->sql();
        press(m_dialog->cxGrid1, Qt::Key_Escape);
    });
    QVERIFY(!m_dialog->Open().has_value());
    QCOMPARE(listed, (QStringList{"ID", "NOME"}));
    QVERIFY(flagHidden);
    QCOMPARE(activeOnly, (QList<qlonglong>{1, 2, 4}));
    QCOMPARE(both, (QList<qlonglong>{1, 2, 3, 4, 5}));
    QVERIFY(inactiveRed);
    QVERIFY(activeBlack);
    QCOMPARE(inactiveOnly, (QList<qlonglong>{3, 5}));
    // Neither box checked: the message, no query, the grid keeps its rows.
    QCOMPARE(afterNone, inactiveOnly);
    QCOMPARE(sqlAfterNone, sqlBefore);
    QCOMPARE(m_fixture->boxes.size(), 1);
    QCOMPARE(m_fixture->boxes.at(0).kind, Messages::Kind::Information);
    QCOMPARE(m_fixture->boxes.at(0).text,
             QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
}

void TestPesquisaGlobal5Report::activeWordOnlyInACondition()
{
    // ATIVO appears only in the WHERE clause, so the strip is shown, but its filter refers to a
    // column the result lacks; the database rejects it, the dialog stays open, and Enter returns a
    // present but empty list.
    m_dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME FROM VELDA.PESSOA WHERE ATIVO = 1");
    bool stripShown = false;
    bool stillOpen = false;
    whenModal([&](QDialog *dialog) {
        stripShown = !m_dialog->pnlAtivo->isHidden();
        stillOpen = dialog->isVisible();
        press(m_dialog->cxGrid1, Qt::Key_Return);
    });
    QCOMPARE(m_dialog->Open(), std::optional<QStringList>(QStringList{}));
    QVERIFY(stripShown);
    QVERIFY(stillOpen);
    QCOMPARE(m_fixture->boxes.size(), 1); // the database's error about the missing column
    QVERIFY2(m_fixture->boxes.at(0).text.startsWith("ORA-"), qPrintable(m_fixture->boxes.at(0).text));
}

void TestPesquisaGlobal5Report::secondCallShowsItsOwnColumns()
{
    int firstColumns = 0;
    int secondColumns = 0;
    QHeaderView::ResizeMode firstMode = QHeaderView::Interactive;
    QHeaderView::ResizeMode secondMode = QHeaderView::Stretch;
    // A two-column result stretches its columns to share the width; the second call, with five
    // columns, must show all five, fitted interactively, so nothing from the first call carries
    // over.
    m_dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME FROM VELDA.PESSOA");
    whenModal([&](QDialog *) {
        firstColumns = visibleColumns(m_dialog->cxGrid1);
        firstMode = m_dialog->cxGrid1->horizontalHeader()->sectionResizeMode(1);
        press(m_dialog->cxGrid1, Qt::Key_Escape);
    });
    QVERIFY(!m_dialog->Open().has_value());
    QVERIFY(m_dialog->parametrosPesquisa.Sql.isEmpty());

    m_dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT ID, NOME, CIDADE, ID * 2 AS DOBRO, ID * 3 AS TRIPLO FROM VELDA.PESSOA");
    whenModal([&](QDialog *) {
        secondColumns = visibleColumns(m_dialog->cxGrid1);
        secondMode = m_dialog->cxGrid1->horizontalHeader()->sectionResizeMode(1);
        press(m_dialog->cxGrid1, Qt::Key_Escape);
    });
    QVERIFY(!m_dialog->Open().has_value());
    QCOMPARE(firstColumns, 2);
    QCOMPARE(secondColumns, 5);
    QCOMPARE(firstMode, QHeaderView::Stretch);      // few columns share the width
    QCOMPARE(secondMode, QHeaderView::Interactive); // more are fitted to their contents
}

void TestPesquisaGlobal5Report::tooWideResultResetsTheParameters()
{
    // Eleven result columns make Open throw std::runtime_error before the dialog is shown, and the
    // parameters are still reset: Sql empty, ResultField back to 1.
    m_dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT ID A1, ID A2, ID A3, ID A4, ID A5, ID A6, ID A7, ID A8, ID A9, ID A10, ID A11 "
                       "FROM VELDA.PESSOA");
    m_dialog->parametrosPesquisa.ResultField = 4;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_dialog->Open());
    QVERIFY(m_dialog->parametrosPesquisa.Sql.isEmpty());
    QCOMPARE(m_dialog->parametrosPesquisa.ResultField, QVariant(1));
    QVERIFY(!m_dialog->isVisible());
}

QTEST_MAIN(TestPesquisaGlobal5Report)
#include "tst_pesquisaglobal5report.moc"
