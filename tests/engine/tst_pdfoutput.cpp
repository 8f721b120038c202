// Small templates laid out over generated rows, written to PDF and read back with pdftotext -bbox:
// what lands on paper, and where.

#include "EngineTestUtil.h"

#include <QGuiApplication>

using namespace engine;
using namespace enginetest;

namespace {

constexpr double toleranceMm = 0.3;

QStringList groupedFields()
{
    return {QStringLiteral("GRUPO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"),
            QStringLiteral("VALOR"), QStringLiteral("PESO")};
}

// Rows of consecutive groups: {"A", 30} gives 30 rows of group A. VALOR is 1.5 per row; PESO is null on
// every third row so averages and counts show that nulls are skipped.
std::vector<MemoryPipeline::Row> groupedRows(const std::vector<std::pair<QString, int>> &groups)
{
    std::vector<MemoryPipeline::Row> rows;
    int code = 0;
    for (const auto &[group, count] : groups)
        for (int i = 0; i < count; ++i) {
            ++code;
            rows.push_back({group, double(code), QStringLiteral("Item%1").arg(code), 1.5,
                            code % 3 == 0 ? QVariant() : QVariant(double(code % 3))});
        }
    return rows;
}

} // namespace

class TestPdfOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinLocale(); }

    void textsSitWhereTheTemplatePutsThem()
    {
        // GIVEN the grouped template (margins left 15, top 10) over three rows
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(groupedFields(), groupedRows({{QStringLiteral("A"), 3}}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);

        // THEN the page is A4 and every text is where its component is, plus the margins
        QCOMPARE(int(pdf.pagesMm.size()), 1);
        QVERIFY(qAbs(pdf.pagesMm[0].width() - 210) < 0.5);
        const auto title = pdf.find(QStringLiteral("Relatorio"));
        QCOMPARE(int(title.size()), 1);
        QVERIFY2(qAbs(title[0].xMin - 15.0) < toleranceMm, qPrintable(QString::number(title[0].xMin)));
        QVERIFY2(qAbs(title[0].yMin - 12.0) < toleranceMm, qPrintable(QString::number(title[0].yMin)));
        // right-aligned in its fixed box: the right edge is at 100 + 85 from the margin
        const auto subtitle = pdf.find(QStringLiteral("Subtitulo"));
        QCOMPARE(int(subtitle.size()), 1);
        QVERIFY2(qAbs(subtitle[0].xMax - 200.0) < toleranceMm, qPrintable(QString::number(subtitle[0].xMax)));
        // first detail row: below header (20) and group header (8), 0.5 into the band
        const auto first = pdf.find(QStringLiteral("Item1"));
        QCOMPARE(int(first.size()), 1);
        QVERIFY2(qAbs(first[0].xMin - 40.0) < toleranceMm, qPrintable(QString::number(first[0].xMin)));
        QVERIFY2(qAbs(first[0].yMin - 38.5) < toleranceMm, qPrintable(QString::number(first[0].yMin)));
        const auto second = pdf.find(QStringLiteral("Item2"));
        QVERIFY(qAbs(second[0].yMin - 43.5) < toleranceMm);
        // numbers: format through the formatting module, general format without one
        const auto value = pdf.find(QStringLiteral("1,50"));
        QCOMPARE(int(value.size()), 3);
        QVERIFY2(qAbs(value[0].xMax - 135.0) < toleranceMm, qPrintable(QString::number(value[0].xMax)));
        // CODIGO 2, PESO 2 (general format) and the count of the two non-null weights
        QCOMPARE(int(pdf.find(QStringLiteral("2"), 0).size()), 3);
        // the footer sits at the bottom: paper 297 - margin 12 - footer 6, 1 into the band
        const auto footer = pdf.find(QStringLiteral("Rodape"));
        QVERIFY2(qAbs(footer[0].yMin - 280.0) < toleranceMm, qPrintable(QString::number(footer[0].yMin)));
    }

    void groupsKeepTogetherAndRepeatTheirHeader()
    {
        // GIVEN a body of 249 mm per page: A takes 164 mm, B 114 mm (no room left on page 1), C 314 mm
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(
            groupedFields(),
            groupedRows({{QStringLiteral("A"), 30}, {QStringLiteral("B"), 20}, {QStringLiteral("C"), 60}}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);

        // THEN B starts at the top of page 2, and C, longer than a page, starts after it and continues
        // on page 3 under its repeated header
        QCOMPARE(int(pdf.pagesMm.size()), 3);
        QVERIFY(pdf.find(QStringLiteral("B"), 0).empty());
        const auto b = pdf.find(QStringLiteral("B"), 1);
        QCOMPARE(int(b.size()), 1);
        QVERIFY2(qAbs(b[0].yMin - 32.0) < toleranceMm, qPrintable(QString::number(b[0].yMin)));
        QCOMPARE(int(pdf.find(QStringLiteral("C"), 1).size()), 1);
        const auto headers = pdf.find(QStringLiteral("Grupo:"), 2);
        QCOMPARE(int(headers.size()), 1);
        QVERIFY(qAbs(headers[0].yMin - 32.0) < toleranceMm);
        QCOMPARE(int(pdf.find(QStringLiteral("C"), 2).size()), 1);
        // the rows of C run on from page 2 to page 3 without a gap or a repeat
        QVERIFY(!pdf.find(QStringLiteral("Item51"), 1).empty());
        int rowsOfC = 0;
        for (int code = 51; code <= 110; ++code)
            rowsOfC += int(pdf.find(QStringLiteral("Item%1").arg(code)).size());
        QCOMPARE(rowsOfC, 60);
    }

    void calcsRestartAtEachGroup()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(groupedFields(),
                            groupedRows({{QStringLiteral("A"), 4}, {QStringLiteral("B"), 6}}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        // sums of 1.5 per row: 6,00 for A and 9,00 for B; the grand total 15,00
        QCOMPARE(int(pdf.find(QStringLiteral("6,00")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("9,00")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("15,00")).size()), 1);
        // averages skip nulls: A has PESO 1,2,null,1 -> 1,3; B has 2,null,1,2,null,1 -> 1,5
        QCOMPARE(int(pdf.find(QStringLiteral("1,3")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("1,5")).size()), 1);
        // the count of non-null PESO values over all rows: 7
        QVERIFY(!pdf.find(QStringLiteral("7")).empty());
    }

    void pageNumberWithCountOnEveryPage()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(groupedFields(),
                            groupedRows({{QStringLiteral("A"), 120}, {QStringLiteral("B"), 80}}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        const int pages = int(pdf.pagesMm.size());
        QVERIFY(pages >= 4);
        for (int page = 0; page < pages; ++page) {
            const QString text = pdf.pageText(page);
            QVERIFY2(text.contains(QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages)),
                     qPrintable(text));
            const auto number = pdf.find(QStringLiteral("%1").arg(pages), page);
            QVERIFY(!number.empty());
            // right-aligned at 160 + 25 from the left margin
            QVERIFY2(qAbs(number.back().xMax - 200.0) < toleranceMm,
                     qPrintable(QString::number(number.back().xMax)));
        }
    }

    void emptyPipelinePrintsOneBlankPage()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(groupedFields(), {});
        report.setPipeline(QStringLiteral("rows"), &rows);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        QCOMPARE(int(pdf.pagesMm.size()), 1);
        QVERIFY(pdf.words.empty());
    }

    void longMemoGrowsItsBand()
    {
        // GIVEN a 600-character description in a memo 85.461 mm wide, in a band 3.704 mm high
        Report report(fixture(QStringLiteral("memo.json")));
        QString text;
        for (int i = 0; text.size() < 600; ++i)
            text += QStringLiteral("palavra%1 ").arg(i, 3, 10, QLatin1Char('0'));
        text = text.left(600);
        MemoryPipeline rows({QStringLiteral("CODIGO"), QStringLiteral("TEXTO"), QStringLiteral("JUSTO")},
                            {{1.0, text, QVariant()}, {2.0, QStringLiteral("curto"), QVariant()}});
        report.setPipeline(QStringLiteral("rows"), &rows);
        ReportDocument document(report);
        document.generate();
        const std::shared_ptr<const Page> page = document.page(0);
        QTemporaryDir dir;
        writePdf(document, dir.filePath(QStringLiteral("memo.pdf")));
        const PdfText pdf = readPdf(dir.filePath(QStringLiteral("memo.pdf")));

        // THEN every word of the memo prints, on several lines inside its width
        int memoWords = 0;
        double lastLineTop = 0;
        for (const Word &w : pdf.words)
            if (w.text.startsWith(QLatin1String("palavra"))) {
                ++memoWords;
                QVERIFY(w.xMin >= 6.35 + 107.95 - toleranceMm);
                QVERIFY(w.xMax <= 6.35 + 107.95 + 85.461 + toleranceMm);
                lastLineTop = qMax(lastLineTop, w.yMin);
            }
        QCOMPARE(memoWords, int(text.count(QLatin1String("palavra"))));
        QVERIFY(lastLineTop > 6.35 + 15);
        // the next row starts below the grown band
        const auto next = pdf.find(QStringLiteral("curto"));
        QCOMPARE(int(next.size()), 1);
        QVERIFY(next[0].yMin > lastLineTop + 2);
        // the vertical rules of the first row span the grown band, those of the second its own height
        std::vector<double> ruleHeights;
        for (const PageItem &item : page->items)
            if (const LineItem *line = std::get_if<LineItem>(&item))
                if (qAbs(line->mmFrom.x() - line->mmTo.x()) < 1e-9)
                    ruleHeights.push_back(line->mmTo.y() - line->mmFrom.y());
        QCOMPARE(int(ruleHeights.size()), 4);
        QVERIFY(ruleHeights[0] > 15 && qAbs(ruleHeights[0] - ruleHeights[1]) < 1e-9);
        QVERIFY(qAbs(ruleHeights[2] - 3.704) < 1e-6);
        QVERIFY(qAbs(next[0].yMin - (6.35 + ruleHeights[0])) < toleranceMm);
        // the bottom-anchored label follows the band's bottom edge
        const auto ends = pdf.find(QStringLiteral("fim"));
        QCOMPARE(int(ends.size()), 2);
        QVERIFY(qAbs((ends[0].yMin - 6.35) - (ruleHeights[0] - 3.704 + 0)) < toleranceMm);
    }

    void justifiedMemoFillsItsWidth()
    {
        Report report(fixture(QStringLiteral("memo.json")));
        const QString text =
            QStringLiteral("um dois tres quatro cinco seis sete oito nove dez onze doze treze "
                           "catorze quinze dezesseis dezessete dezoito dezenove vinte");
        MemoryPipeline rows({QStringLiteral("CODIGO"), QStringLiteral("TEXTO"), QStringLiteral("JUSTO")},
                            {{1.0, QVariant(), text}});
        report.setPipeline(QStringLiteral("rows"), &rows);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        // the first line starts at the memo's left edge and ends at its right edge; the last does not
        const auto first = pdf.find(QStringLiteral("um"));
        QVERIFY(qAbs(first[0].xMin - (6.35 + 20)) < toleranceMm);
        double firstLineRight = 0;
        for (const Word &w : pdf.words)
            if (qAbs(w.yMin - first[0].yMin) < 0.1)
                firstLineRight = qMax(firstLineRight, w.xMax);
        QVERIFY2(qAbs(firstLineRight - (6.35 + 100)) < toleranceMm,
                 qPrintable(QString::number(firstLineRight)));
        const auto last = pdf.find(QStringLiteral("vinte"));
        QVERIFY(last[0].xMax < 6.35 + 100 - 5);
    }

    void childSubreportFillsSixteenColumns()
    {
        // GIVEN one product with 17 boxes and one with 2
        Report report(fixture(QStringLiteral("subreport.json")));
        MemoryPipeline products(
            {QStringLiteral("SEQUENCIAL_PRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("UNIDADE")},
            {{1.0, QStringLiteral("Parafuso"), QStringLiteral("KG")},
             {2.0, QStringLiteral("Porca"), QStringLiteral("UN")}});
        MemoryPipeline items({QStringLiteral("PESO")}, {});
        report.setPipeline(QStringLiteral("produtos"), &products);
        report.setPipeline(QStringLiteral("itens"), &items);
        // the group footer re-queries the boxes of its product, as the receipt layout does
        report.band(QStringLiteral("bandItens")).beforePrint = [&] {
            std::vector<MemoryPipeline::Row> boxes;
            const int count = products.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toInt() == 1 ? 17 : 2;
            for (int i = 1; i <= count; ++i)
                boxes.push_back({double(i) + 0.25});
            items.setRows(boxes);
        };
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);

        // THEN sixteen weights share the first row, left to right, 12.192 mm apart; the 17th starts a row
        const double firstRowTop = 6.35 + 10 + 5.292 + 0.265;
        for (int n = 1; n <= 17; ++n) {
            const auto found = pdf.find(QStringLiteral("%1,250").arg(n), 0);
            QVERIFY2(!found.empty(), qPrintable(QString::number(n)));
            const Word &w = found.front(); // product 1 prints before product 2
            const int column = (n - 1) % 16;
            const double rowTop = firstRowTop + (n > 16 ? 4.233 : 0);
            const double centre = 6.35 + column * 12.192 + 12.171 / 2;
            QVERIFY2(qAbs((w.xMin + w.xMax) / 2 - centre) < toleranceMm, qPrintable(w.text));
            QVERIFY2(qAbs(w.yMin - rowTop) < toleranceMm,
                     qPrintable(QStringLiteral("%1 at %2").arg(w.text).arg(w.yMin)));
        }
        // then the product's totals: its calcs restart for every product; the unit comes from the parent row
        QCOMPARE(int(pdf.find(QStringLiteral("157,250")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("3,500")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("17")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("KG")).size()), 1);
        QCOMPARE(int(pdf.find(QStringLiteral("UN")).size()), 1);
        const auto total = pdf.find(QStringLiteral("Total"));
        QCOMPARE(int(total.size()), 2);
        QVERIFY2(qAbs(total[0].yMin - (firstRowTop - 0.265 + 2 * 4.233 + 0.529)) < toleranceMm,
                 qPrintable(QString::number(total[0].yMin)));
    }

    void eventsChangeTextsAndVisibility()
    {
        Report report(fixture(QStringLiteral("subreport.json")));
        MemoryPipeline products(
            {QStringLiteral("SEQUENCIAL_PRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("UNIDADE")},
            {{7.0, QStringLiteral("Arruela"), QStringLiteral("KG")}});
        report.setPipeline(QStringLiteral("produtos"), &products);
        int reportEvents = 0;
        report.beforePrint = [&] { ++reportEvents; };
        report.band(QStringLiteral("bandHeader")).beforePrint = [&] {
            report.component(QStringLiteral("lblTitulo"))
                .setText(QStringLiteral("Recepcao de Produtos - %1")
                             .arg(products.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toInt()));
            report.component(QStringLiteral("lblPlaca")).setVisible(false);
        };
        report.band(QStringLiteral("bandSummary")).beforePrint = [&] {
            report.component(QStringLiteral("varTotalPeso")).setValue(-1234.5);
        };
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        QCOMPARE(reportEvents, 1);
        QVERIFY(pdf.pageText(0).contains(QStringLiteral("Recepcao de Produtos - 7")));
        QVERIFY(pdf.find(QStringLiteral("Placa")).empty());
        QCOMPARE(int(pdf.find(QStringLiteral("-1.234,500")).size()), 1);
        // the label keeps its right edge when its text grows
        const auto seven = pdf.find(QStringLiteral("7"));
        QVERIFY(qAbs(seven.front().xMax - (6.35 + 190)) < toleranceMm);
    }
};

QTEST_MAIN(TestPdfOutput)
#include "tst_pdfoutput.moc"
