// Reports over real queries of the embedded database: a grouped list, and a child subreport whose
// item query a group footer's event closes, rebinds and reopens for every product.

#include "EngineTestUtil.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "engine/QueryPipeline.h"
#include "oralite/Driver.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace engine;
using namespace enginetest;

// The test cases share one database file in m_dir and one session handle: initTestCase fills
// LISTA, PRODUTOS and CAIXAS once, and each case opens its own db::Query over them.
class TestQueryPipeline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pinLocale();
        // The driver is registered before open, because open names the QORALITE driver to use.
        oralite::registerDriver();
        QVERIFY(m_dir.isValid());
        // The database file lives in the temporary directory, so every run starts from empty
        // tables; m_handle is used by exec and closed in cleanup.
        m_handle = db::Session::defaultSession().open(
            QStringLiteral("QORALITE"), m_dir.filePath(QStringLiteral("erp.db")), QStringLiteral("VELDA"),
            QStringLiteral("velda"), QStringLiteral("engine"));
        // The Database object takes over the open handle under the name Data_Base; it is released
        // in cleanup before the session closes that handle.
        m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_database->adopt(m_handle);
        exec(QStringLiteral("CREATE TABLE VELDA.LISTA (GRUPO VARCHAR2(10), CODIGO NUMBER, NOME VARCHAR2(40), "
                            "VALOR NUMBER, PESO NUMBER)"));
        // Codes 1 to 5 go to group A and 6 to 12 to group B; PESO equals the code except on codes
        // 4, 8 and 12, which are NULL, so three weights are missing.
        for (int i = 1; i <= 12; ++i)
            exec(QStringLiteral("INSERT INTO VELDA.LISTA VALUES ('%1', %2, 'Item%2', 2.5, %3)")
                     .arg(i <= 5 ? QStringLiteral("A") : QStringLiteral("B"))
                     .arg(i)
                     .arg(i % 4 == 0 ? QStringLiteral("NULL") : QString::number(i)));
        exec(QStringLiteral("CREATE TABLE VELDA.PRODUTOS (SEQUENCIAL_PRODUTO NUMBER, PRODUTO VARCHAR2(40), "
                            "UNIDADE VARCHAR2(4))"));
        exec(QStringLiteral("INSERT INTO VELDA.PRODUTOS VALUES (1, 'Parafuso', 'KG')"));
        exec(QStringLiteral("INSERT INTO VELDA.PRODUTOS VALUES (2, 'Porca', 'UN')"));
        exec(QStringLiteral("CREATE TABLE VELDA.CAIXAS (PRODUTO NUMBER, PESO NUMBER)"));
        // Product 1 gets 17 boxes weighing 1.25 to 17.25, which sum to 17 × 9 + 17 × 0.25 =
        // 157.25; product 2 gets one box.
        for (int i = 1; i <= 17; ++i)
            exec(QStringLiteral("INSERT INTO VELDA.CAIXAS VALUES (1, %1)").arg(i + 0.25));
        exec(QStringLiteral("INSERT INTO VELDA.CAIXAS VALUES (2, 40.5)"));
    }

    void cleanupTestCase()
    {
        // The adopting Database is reset first, so it is gone before the session closes the handle
        // it holds.
        m_database.reset();
        db::Session::defaultSession().close(m_handle);
    }

    void groupedListOverAQuery()
    {
        db::Query query;
        query.setSql(QStringList{QStringLiteral("select GRUPO, CODIGO, NOME, VALOR, PESO"),
                                 QStringLiteral("  from VELDA.LISTA"), QStringLiteral(" order by CODIGO")});
        // The query is opened before it is wrapped; closedQueryPrintsABlankPage shows the result
        // when it is not.
        query.open();
        QueryPipeline pipeline(query);
        Report report(fixture(QStringLiteral("grouped.json")));
        report.setPipeline(QStringLiteral("rows"), &pipeline);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        QCOMPARE(int(pdf.pagesMm.size()), 1);
        for (int i = 1; i <= 12; ++i)
            QCOMPARE(int(pdf.find(QStringLiteral("Item%1").arg(i)).size()), 1);
        // sums per group (5 and 7 rows of 2,50) and the grand total
        QCOMPARE(int(pdf.find(QStringLiteral("12,50")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("17,50")).size()), 1);
        // The grand total is 12 rows × 2.50 = 30.00.
        QCOMPARE(int(pdf.find(QStringLiteral("30,00")).size()), 1);
        // a NULL weight prints as nothing (row 4 shows only its code, row 5 its code and weight); the
        // count skips the 3 NULLs: code 9, weight 9 and the count 9
        QCOMPARE(int(pdf.find(QStringLiteral("4")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("5")).size()), 2);
        // The count is 12 rows − 3 NULL weights = 9.
        QCOMPARE(int(pdf.find(QStringLiteral("9")).size()), 3);
    }

    void closedQueryPrintsABlankPage()
    {
        db::Query query;
        // The SQL is set but the query is never opened, so the pipeline has no rows to give.
        query.setSql(QStringLiteral("select GRUPO, CODIGO, NOME, VALOR, PESO from VELDA.LISTA"));
        QueryPipeline pipeline(query);
        Report report(fixture(QStringLiteral("grouped.json")));
        report.setPipeline(QStringLiteral("rows"), &pipeline);
        ReportDocument document(report);
        document.generate();
        // The document is generated without writing a PDF, so its page items can be checked
        // directly.
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.page(0)->items.empty());
    }

    void groupFooterRequeriesTheSubreport()
    {
        db::Query products;
        products.setSql(
            QStringLiteral("select SEQUENCIAL_PRODUTO, PRODUTO, UNIDADE from VELDA.PRODUTOS order by 1"));
        products.open();
        db::Query items;
        // The :PRODUTO parameter is left unbound here; the band event below binds it for each
        // product.
        items.setSql(QStringLiteral("select PESO from VELDA.CAIXAS where PRODUTO = :PRODUTO order by PESO"));
        QueryPipeline productRows(products);
        QueryPipeline itemRows(items);
        Report report(fixture(QStringLiteral("subreport.json")));
        report.setPipeline(QStringLiteral("produtos"), &productRows);
        report.setPipeline(QStringLiteral("itens"), &itemRows);
        // Each time bandItens prints, the items query is closed, bound to the product row that
        // products is on, and reopened, so the subreport lists only that product's boxes.
        report.band(QStringLiteral("bandItens")).beforePrint = [&] {
            items.close();
            items.paramByName(QStringLiteral("PRODUTO"))
                .setAsFloat(products.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
            items.open();
        };
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        // product 1: 17 boxes, 16 on the first row; product 2: its one box and its own totals
        const auto first = pdf.find(QStringLiteral("1,250"));
        const auto sixteenth = pdf.find(QStringLiteral("16,250"));
        const auto seventeenth = pdf.find(QStringLiteral("17,250"));
        QCOMPARE(int(first.size()), 1);
        QVERIFY(qAbs(first[0].yMin - sixteenth[0].yMin) < 0.01);
        // 4.233 mm is one row of weights: the 17th box wraps onto the row below the first sixteen.
        QVERIFY(qAbs(seventeenth[0].yMin - first[0].yMin - 4.233) < 0.3);
        QCOMPARE(int(pdf.find(QStringLiteral("157,250")).size()), 1);
        // Product 2 has a single box of 40.5, so its sum prints the same text as the box.
        QCOMPARE(int(pdf.find(QStringLiteral("40,500")).size()), 2); // the box and its product's sum
    }

    // A long report lets its query drop the rows of finished pages (memory stays flat), prints every row
    // all the same, and leaves the query readable from its first row again.
    void longReportReleasesFinishedRows_data()
    {
        QTest::addColumn<bool>("readableAfter");
        QTest::newRow("rows readable after the run") << true;
        QTest::newRow("the caller closes the query after the run") << false;
    }

    void longReportReleasesFinishedRows()
    {
        QFETCH(bool, readableAfter);
        // The data-driven test runs once per row; the static flag keeps the second run from
        // repeating CREATE TABLE on a table that already exists.
        static bool created = false;
        if (!created) {
            exec(QStringLiteral("CREATE TABLE VELDA.LONGA (GRUPO VARCHAR2(10), CODIGO NUMBER, NOME VARCHAR2(40), "
                                "VALOR NUMBER, PESO NUMBER)"));
            // 300 rows, 170 in group A and 130 in group B, each with VALOR 1, so the grand total
            // is 300.
            for (int i = 1; i <= 300; ++i)
                exec(QStringLiteral("INSERT INTO VELDA.LONGA VALUES ('%1', %2, 'Linha%2', 1, %2)")
                         .arg(i <= 170 ? QStringLiteral("A") : QStringLiteral("B"))
                         .arg(i));
            created = true;
        }
        db::Query query;
        query.setSql(QStringLiteral("select GRUPO, CODIGO, NOME, VALOR, PESO from VELDA.LONGA order by CODIGO"));
        query.open();
        QueryPipeline pipeline(query);
        Report report(fixture(QStringLiteral("grouped.json")));
        report.setPipeline(QStringLiteral("rows"), &pipeline);
        // This decides whether the report makes the query's rows readable again once the run ends.
        report.setRowsReadableAfterRun(readableAfter);
        int opened = 0;
        // opened counts how often the query is reopened during and after the run.
        connect(&query, &db::Query::opened, this, [&] { ++opened; });
        int keptFromOnLastPage = 0;
        // The kept row is read while the last page's footer prints; a value above 200 shows that
        // the rows of earlier pages were already dropped.
        report.band(QStringLiteral("bandFooter")).beforePrint = [&] { keptFromOnLastPage = query.firstKeptRow(); };
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        QVERIFY(pdf.pagesMm.size() > 5);
        QVERIFY2(keptFromOnLastPage > 200, qPrintable(QString::number(keptFromOnLastPage)));
        // These codes cover the first rows, the change from group A to B at 170 and 171, and the
        // last rows.
        for (int i : {1, 2, 55, 56, 170, 171, 299, 300})
            QCOMPARE(int(pdf.find(QStringLiteral("Linha%1").arg(i)).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("300,00")).size()), 1); // the grand total of VALOR
        if (!readableAfter) {
            // the statement ran once; whoever goes back is told the rows are gone
            QCOMPARE(opened, 0);
            QVERIFY(query.firstKeptRow() > 200);
            QVERIFY_THROWS_EXCEPTION(db::DatabaseError, query.first());
            return;
        }
        // the rows are there again for whoever reads the query next
        QCOMPARE(opened, 1);
        QCOMPARE(query.firstKeptRow(), 0);
        int rows = 0;
        for (query.first(); !query.eof(); query.next())
            ++rows;
        QCOMPARE(rows, 300);
    }

private:
    // SQL runs straight on the session's connection, without a db::Query; any failure fails the
    // test and shows the statement with the driver's error text.
    void exec(const QString &sql)
    {
        QSqlQuery q(db::Session::defaultSession().connection(m_handle));
        if (!q.exec(sql))
            QFAIL(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    }

    QTemporaryDir m_dir;
    db::Handle m_handle = nullptr;
    std::unique_ptr<db::Database> m_database;
};

QTEST_MAIN(TestQueryPipeline)
#include "tst_querypipeline.moc"
