#include "DbTestSupport.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "format/FormatSettings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

#include <memory>

using db::DatasetModel;
using db::Query;

class TestDatasetModel : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<DbFixture>();
        m_db->createNumbers(1000);
        m_alias = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_alias->adopt(m_db->handle);
        m_query = std::make_unique<Query>();
        m_query->setSql(QStringList{"SELECT ID, NAME FROM VELDA.NUMS ORDER BY ID"});
    }
    void cleanup()
    {
        m_query.reset();
        m_alias.reset();
        m_db.reset();
    }

    void fetchesInPages();
    void viewFetchesAsItScrolls();
    void headersAndCells();
    void currentRowFollowsTheQuery();
    void currentRowMovesTheQuery();
    void resetsWhenTheQueryReopensOrCloses();
    void followsTheDataSource();
    void fetchErrorIsReportedNeverComplete();

private:
    std::unique_ptr<DbFixture> m_db;
    std::unique_ptr<db::Database> m_alias;
    std::unique_ptr<Query> m_query;
};

void TestDatasetModel::fetchesInPages()
{
    DatasetModel model(m_query.get());
    model.setPageSize(300);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore());

    m_query->open();
    QCOMPARE(model.rowCount(), 1); // opening read one row, not the whole result
    QCOMPARE(model.columnCount(), 2);
    QList<int> counts;
    while (model.canFetchMore()) {
        model.fetchMore();
        counts << model.rowCount();
    }
    QCOMPARE(counts, (QList<int>{301, 601, 901, 1000}));
    QCOMPARE(m_query->recNo(), 1); // fetching for the grid does not move the current row
}

void TestDatasetModel::viewFetchesAsItScrolls()
{
    DatasetModel model(m_query.get());
    model.setPageSize(50);
    m_query->open();
    QTableView view;
    view.resize(300, 200);
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const int shown = model.rowCount();
    QVERIFY2(shown > 1 && shown < 1000, qPrintable(QString::number(shown)));

    for (int i = 0; i < 5; ++i) {
        view.scrollToBottom();
        QCoreApplication::processEvents();
    }
    QVERIFY2(model.rowCount() > shown, qPrintable(QString::number(model.rowCount())));
    QVERIFY(model.rowCount() < 1000);
}

void TestDatasetModel::headersAndCells()
{
    // the library's format settings are taken once; pin them to pt_BR for this case
    format::FormatSettings::current() = format::FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_query->setSql(QStringList{"SELECT ID, ID / 4.0 QUARTER, NAME FROM VELDA.NUMS ORDER BY ID"});
    DatasetModel model(m_query.get());
    m_query->open();
    m_query->fieldByName("NAME").setDisplayLabel("Nome");
    // The tester reads every cell and header, and fetches on its own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("0,25"));
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole), QVariant(0.25));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("row 1"));
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
             Qt::AlignRight);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void TestDatasetModel::currentRowFollowsTheQuery()
{
    DatasetModel model(m_query.get());
    QSignalSpy current(&model, &DatasetModel::currentRowChanged);
    m_query->open();
    QCOMPARE(current.takeLast().at(0).toInt(), 0);

    m_query->next();
    QCOMPARE(current.takeLast().at(0).toInt(), 1);
    QCOMPARE(model.currentRow(), 1);

    // Moving the query past the rows the grid has fetched brings those rows in first.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    m_query->last();
    QCOMPARE(current.takeLast().at(0).toInt(), 999);
    QCOMPARE(model.rowCount(), 1000);
    QVERIFY(!inserted.isEmpty());
    QVERIFY(!model.canFetchMore());
}

void TestDatasetModel::currentRowMovesTheQuery()
{
    DatasetModel model(m_query.get());
    model.setPageSize(100);
    m_query->open();
    model.fetchMore();
    QSignalSpy current(&model, &DatasetModel::currentRowChanged);

    model.setCurrentRow(42);
    QCOMPARE(m_query->recNo(), 43);
    QCOMPARE(m_query->fieldByName("ID").asInteger(), 43);
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.last().at(0).toInt(), 42);

    model.setCurrentRow(42); // the same row again: nothing moves, no signal loop
    QCOMPARE(current.size(), 1);

    model.setCurrentRow(5000); // no such row: the query stays where it was
    QCOMPARE(m_query->recNo(), 43);
    QCOMPARE(model.rowCount(), 1000);
}

void TestDatasetModel::resetsWhenTheQueryReopensOrCloses()
{
    DatasetModel model(m_query.get());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    m_query->open();
    model.fetchMore();
    QVERIFY(model.rowCount() > 1);

    // A title click edits the text (closing the query) and opens it again.
    m_query->addLine("/* Clausula ORDER BY */");
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.currentRow(), -1);
    m_query->open();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(resets.size(), 3);

    m_query.reset(); // a destroyed query leaves an empty model
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.query());
}

void TestDatasetModel::followsTheDataSource()
{
    Query other;
    other.setSql(QStringList{"SELECT NAME FROM VELDA.NUMS WHERE ID <= 3"});
    other.open();
    m_query->open();
    db::DataSource source(nullptr, m_query.get());
    DatasetModel model;
    model.setDataSource(&source);
    QCOMPARE(model.columnCount(), 2);
    source.setDataSet(&other);
    QCOMPARE(model.query(), &other);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("row 1"));
}

// A row that fails after the first pages: the handler hears of it once, the model stops fetching and
// neither the model nor the query claims to hold every row.
void TestDatasetModel::fetchErrorIsReportedNeverComplete()
{
    // no ORDER BY: rows come as they are read, so row 300 fails only when it is reached
    m_query->setSql(QStringList{"SELECT TO_NUMBER(CASE WHEN ID = 300 THEN 'x' ELSE TO_CHAR(ID) END) N "
                                "FROM VELDA.NUMS"});
    try {
        m_query->open();
    } catch (const db::DatabaseError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QStringList handled;
    db::DatasetModel::setErrorHandler([&](const db::DatabaseError &e) { handled << e.message(); });
    db::DatasetModel model(m_query.get());
    model.setPageSize(100);
    QSignalSpy failed(&model, &db::DatasetModel::fetchFailed);
    while (model.canFetchMore())
        model.fetchMore();
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed[0][0].toString().startsWith(QLatin1String("ORA-01722")));
    QCOMPARE(model.rowCount(), 299);
    QVERIFY(!m_query->allRowsFetched());
    QVERIFY(model.fetchError().startsWith(QLatin1String("ORA-01722")));
    QTRY_COMPARE(handled.size(), 1); // after the view's call returned
    // the query keeps refusing rather than pretending the rows ended
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, m_query->last());
    db::DatasetModel::setErrorHandler({});
}

QTEST_MAIN(TestDatasetModel)
#include "tst_datasetmodel.moc"
