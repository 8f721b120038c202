// Page breaking decisions, read from the display lists of generated pages (no device involved).

#include "EngineTestUtil.h"

#include <QGuiApplication>
#include <QSet>

#include <numeric>

using namespace engine;
using namespace enginetest;

namespace {

// Column names in the order each row from rowsOf fills them: group letter, running code, item
// name, value and weight.
QStringList fields()
{
    return {QStringLiteral("GRUPO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"),
            QStringLiteral("VALOR"), QStringLiteral("PESO")};
}

// Group g gets letter 'A'+g and codes keep counting across groups, so sizes {2,3} give A with
// Item1 and Item2, then B with Item3 to Item5; the last item of group g is therefore Item followed
// by the sum of sizes up to g.
std::vector<MemoryPipeline::Row> rowsOf(const QList<int> &groupSizes)
{
    std::vector<MemoryPipeline::Row> rows;
    int code = 0;
    for (int g = 0; g < groupSizes.size(); ++g)
        for (int i = 0; i < groupSizes[g]; ++i) {
            ++code;
            rows.push_back(
                {QString(QChar(u'A' + g)), double(code), QStringLiteral("Item%1").arg(code), 1.0, 1.0});
        }
    return rows;
}

// Pages on which a text run with exactly this text appears.
QList<int> pagesWith(Document &document, const QString &text)
{
    // Matching is exact, so "Item1" does not count "Item10"; the break records each page once,
    // giving ascending indices, and an empty list when the text never prints.
    QList<int> pages;
    for (int i = 0; i < document.pageCount(); ++i)
        for (const TextRun *run : document.page(i)->textRuns())
            if (run->text == text) {
                pages << i;
                break;
            }
    return pages;
}

} // namespace

// Qt Test runs each private slot as a test case, feeding each foo_data table row by row into the
// slot foo.
class TestPagination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinLocale(); }

    // The grouped fixture has a body of 249 mm per page; a group of n rows takes 8 + 5n + 6 mm.
    void keepTogether_data()
    {
        QTest::addColumn<QList<int>>("groupSizes");
        QTest::addColumn<bool>("keepTogether");
        QTest::addColumn<QList<int>>("headerPages"); // pages where each group's header prints
        QTest::newRow("a group that fits on the rest of the page stays there")
            << QList<int>{10, 10} << true << QList<int>{0, 0};
        QTest::newRow("a group that does not fit starts on the next page")
            << QList<int>{30, 20} << true << QList<int>{0, 1};
        QTest::newRow("without keep-together the group starts where it is")
            << QList<int>{30, 20} << false << QList<int>{0, 0};
        QTest::newRow("a group longer than a page starts where it is and repeats its header")
            << QList<int>{30, 60} << true << QList<int>{0, 0};
    }

    void keepTogether()
    {
        QFETCH(QList<int>, groupSizes);
        QFETCH(bool, keepTogether);
        QFETCH(QList<int>, headerPages);
        auto definition = ReportTemplate::load(fixture(QStringLiteral("grouped.json")));
        // Overrides the fixture's setting so each data row decides keep-together for the first
        // group level.
        definition->groups[0].keepTogether = keepTogether;
        Report report(definition);
        MemoryPipeline rows(fields(), rowsOf(groupSizes));
        report.setPipeline(QStringLiteral("rows"), &rows);
        ReportDocument document(report);
        document.generate();
        for (int g = 0; g < groupSizes.size(); ++g) {
            // The group header prints just the group letter, so its pages are found by that exact
            // text.
            const QList<int> pages = pagesWith(document, QString(QChar(u'A' + g)));
            QVERIFY2(!pages.isEmpty(), "group header missing");
            QCOMPARE(pages.first(), headerPages[g]);
            // a group spanning pages shows its header on each of them
            const QList<int> rowsPages =
                pagesWith(document, QStringLiteral("Item%1").arg(
                                        std::accumulate(groupSizes.begin(), groupSizes.begin() + g + 1, 0)));
            // The header's last page must be the page where the group's last row prints, so a
            // spanning group repeats its header up to there and no further.
            QCOMPARE(pages.last(), rowsPages.first());
        }
    }

    void pagesComeOnDemandInAnyOrder()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(fields(), rowsOf({40, 50, 30, 70}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        // Sequential generation gives the reference plain text of every page.
        ReportDocument sequential(report);
        sequential.generate();
        QStringList inOrder;
        for (int i = 0; i < sequential.pageCount(); ++i)
            inOrder << sequential.page(i)->plainText();

        ReportDocument random(report);
        // With room for one page, reading backwards makes the document produce pages out of order
        // rather than from a filled cache.
        random.setCacheCapacity(1);
        random.generate();
        QCOMPARE(random.pageCount(), sequential.pageCount());
        for (int i = random.pageCount() - 1; i >= 0; --i)
            QCOMPARE(random.page(i)->plainText(), inOrder[i]);
        // After the backward pass ends on page 0, page 1 is read again and must come out the same.
        QCOMPARE(random.page(1)->plainText(), inOrder[1]);
        // Indices below zero or at pageCount yield a null page instead of failing.
        QVERIFY(random.page(-1) == nullptr);
        QVERIFY(random.page(random.pageCount()) == nullptr);
        // the cache hands out the same page while it holds it
        QCOMPARE(random.page(2).get(), random.page(2).get());
    }

    void outlineHasPagesAndGroupValues()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(fields(), rowsOf({30, 20, 5}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        ReportDocument document(report);
        document.generate();
        // The root has one child per page, labelled "Página n", with a child for each group that
        // starts on that page carrying its text, page and vertical position.
        const OutlineNode &root = document.outline();
        QCOMPARE(int(root.children.size()), document.pageCount());
        QCOMPARE(root.children[0].text, QStringLiteral("Página 1"));
        QCOMPARE(int(root.children[0].children.size()), 1);
        QCOMPARE(root.children[0].children[0].text, QStringLiteral("A"));
        QCOMPARE(root.children[0].children[0].mmY, 30.0); // below the 10 mm margin and the 20 mm header
        // Page 1 holds groups B and C, so C is its second entry and records page index 1.
        QCOMPARE(int(root.children[1].children.size()), 2);
        QCOMPARE(root.children[1].children[1].text, QStringLiteral("C"));
        QCOMPARE(root.children[1].children[1].page, 1);
    }

    // 1,500 / 16 rounds up to 94 rows, and 94 × 4.233 mm is about 398 mm, so the detail band
    // cannot fit one page and must split between its rows.
    void bandTallerThanAPageBreaksBetweenRows()
    {
        // 1,500 boxes in 16 columns: 94 rows of 4.233 mm, more than a page
        Report report(fixture(QStringLiteral("subreport.json")));
        MemoryPipeline products(
            {QStringLiteral("SEQUENCIAL_PRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("UNIDADE")},
            {{1.0, QStringLiteral("Parafuso"), QStringLiteral("KG")}});
        std::vector<MemoryPipeline::Row> boxes;
        for (int i = 1; i <= 1500; ++i)
            boxes.push_back({i / 1000.0}); // narrow enough for their 12 mm boxes
        MemoryPipeline items({QStringLiteral("PESO")}, boxes);
        report.setPipeline(QStringLiteral("produtos"), &products);
        report.setPipeline(QStringLiteral("itens"), &items);
        ReportDocument document(report);
        document.generate();
        QCOMPARE(document.pageCount(), 2);
        // Works out to 285.486 mm; no weight may start at or below it.
        const double bodyBottom = 296.863 - 6.35 - 5.027;
        QSet<QString> seen;
        for (int p = 0; p < document.pageCount(); ++p)
            for (const TextRun *run : document.page(p)->textRuns())
                if (run->text.contains(QLatin1Char(','))) {
                    // A repeated text would mean a row printed on both sides of the break.
                    QVERIFY2(!seen.contains(run->text), qPrintable(run->text));
                    seen.insert(run->text);
                    QVERIFY(run->mmOrigin.y() < bodyBottom);
                }
        QCOMPARE(seen.size(), 1500 + 2); // every weight once, the product's sum and the unset total
        // the continuation page repeats the product's header
        QCOMPARE(pagesWith(document, QStringLiteral("Parafuso")), (QList<int>{0, 1}));
    }

    void titleOnceHeaderAndFooterOnEveryPage()
    {
        // Measures are in thousandths of a millimetre: 10000 is 10 mm and the detail band is 5 mm.
        Report report(ReportTemplate::fromJson(R"({"pipeline":"rows",
            "settings":{"margins":{"left":10000,"top":10000,"right":10000,"bottom":10000}},
            "bands":[
             {"kind":"title","height":10000,"components":[{"kind":"label","text":"Titulo","top":0}]},
             {"kind":"header","height":10000,"components":[{"kind":"label","text":"Cabecalho","top":0}]},
             {"kind":"detail","height":5000,"components":[{"kind":"dbText","field":"N","top":0,"width":20000}]},
             {"kind":"summary","height":5000,"components":[{"kind":"label","text":"Fim","top":0}]},
             {"kind":"footer","height":10000,"components":[{"kind":"systemVariable","variable":"pageNumber","top":0}]}]})"));
        std::vector<MemoryPipeline::Row> data;
        for (int i = 1; i <= 100; ++i)
            data.push_back({QStringLiteral("row%1").arg(i)});
        MemoryPipeline rows({QStringLiteral("N")}, data);
        report.setPipeline(QStringLiteral("rows"), &rows);
        ReportDocument document(report);
        document.generate();
        // body: 297 - 20 (margins) - 10 (header) - 10 (footer) = 257 mm; the title takes 10 of page 1
        QCOMPARE(document.pageCount(), 3);
        QCOMPARE(pagesWith(document, QStringLiteral("Titulo")), QList<int>{0});
        QCOMPARE(pagesWith(document, QStringLiteral("Cabecalho")), (QList<int>{0, 1, 2}));
        // The footer prints the page number, and no row text is a bare "3", so this finds only the
        // third page's footer.
        QCOMPARE(pagesWith(document, QStringLiteral("3")), QList<int>{2});
        QCOMPARE(pagesWith(document, QStringLiteral("row49")), QList<int>{0});
        QCOMPARE(pagesWith(document, QStringLiteral("row50")), QList<int>{1});
        QCOMPARE(pagesWith(document, QStringLiteral("Fim")), QList<int>{2});
    }

    // Even with no rows, generation yields a single page of A4 size with nothing drawn on it.
    void emptyPipelineGivesOneBlankPage()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(fields(), {});
        report.setPipeline(QStringLiteral("rows"), &rows);
        ReportDocument document(report);
        document.generate();
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.page(0)->items.empty());
        QCOMPARE(document.page(0)->mmSize, QSizeF(210, 297));
    }

    void templateErrorsNameTheFault_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{") << QStringLiteral("t.json:");
        QTest::newRow("unknown component kind")
            << QByteArray(R"({"bands":[{"kind":"detail","components":[{"name":"x","kind":"gauge"}]}]})")
            << QStringLiteral("unknown kind \"gauge\" in x");
        QTest::newRow("group without field")
            << QByteArray(R"({"groups":[{"name":"g1"}]})") << QStringLiteral("group g1 has no break field");
    }

    void templateErrorsNameTheFault()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        // fromJson must throw TemplateError; returning normally reaches QFAIL.
        try {
            ReportTemplate::fromJson(json, QStringLiteral("t.json"));
            QFAIL("no error");
        } catch (const TemplateError &e) {
            // A substring match, so the message may carry more context; on failure the whole
            // message is printed.
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }
};

// QTEST_MAIN supplies main() to run every slot; the moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
