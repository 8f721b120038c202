// Before-print events once per printed band, outline nodes after keep-together moves, text kept in
// its box, figures never cut, and the report settings the devices apply.

#include "EngineTestUtil.h"

#include "engine/BandLayout.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QSignalSpy>

using namespace engine;
using namespace enginetest;

namespace {

QStringList fields()
{
    return {QStringLiteral("GRUPO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"),
            QStringLiteral("VALOR"), QStringLiteral("PESO")};
}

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

int runsWith(Document &document, const QString &text, QList<int> *pages = nullptr)
{
    int n = 0;
    for (int i = 0; i < document.pageCount(); ++i)
        for (const TextRun *run : document.page(i)->textRuns())
            if (run->text == text) {
                ++n;
                if (pages)
                    *pages << i;
            }
    return n;
}

} // namespace

class TestBandEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinLocale(); }

    void eventsRunOncePerPrintedBandInPrintOrder()
    {
        // GIVEN groups of 30, 20 and 60 rows: B is pushed to page 2 by keep-together, C is longer
        // than a page and continues with its header repeated; the footer prints page N of M
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(fields(), rowsOf({30, 20, 60}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        QHash<QString, int> calls;
        QStringList log; // band and row, in the order the events ran
        for (const char *name : {"bandHeader", "bandGroupHeader", "bandDetail", "bandGroupFooter",
                                 "bandSummary", "bandFooter"}) {
            const QString band = QString::fromLatin1(name);
            report.band(band).beforePrint = [&, band] {
                ++calls[band];
                log << band + QLatin1Char(' ') + rows.value(QStringLiteral("CODIGO")).toString();
            };
        }
        ReportDocument document(report);
        document.generate();
        // pages are shown again, in any order, without running any event
        for (int i = document.pageCount() - 1; i >= 0; --i)
            document.takePage(i);
        const int pages = document.pageCount();
        QCOMPARE(pages, 3);

        // THEN each event ran as often as its band printed
        QList<int> headerPages;
        QCOMPARE(calls.value(QStringLiteral("bandGroupHeader")),
                 runsWith(document, QStringLiteral("Grupo:"), &headerPages));
        QCOMPARE(headerPages, (QList<int>{0, 1, 1, 2})); // A; B pushed; C; C again on its continuation
        QCOMPARE(calls.value(QStringLiteral("bandDetail")), 110);
        QCOMPARE(calls.value(QStringLiteral("bandGroupFooter")), 3);
        QCOMPARE(calls.value(QStringLiteral("bandSummary")), 1);
        QCOMPARE(calls.value(QStringLiteral("bandHeader")), pages);
        QCOMPARE(calls.value(QStringLiteral("bandFooter")), pages);
        for (int p = 0; p < pages; ++p)
            QCOMPARE(runsWith(document, QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages)), 1);

        // and in print order: rows never go back, and each group's footer follows its last row
        QStringList details;
        for (const QString &entry : log)
            if (entry.startsWith(QLatin1String("bandDetail ")))
                details << entry.mid(11);
        for (int i = 0; i < details.size(); ++i)
            QCOMPARE(details[i], QString::number(i + 1));
        QCOMPARE(log.indexOf(QStringLiteral("bandGroupFooter 30")),
                 log.indexOf(QStringLiteral("bandDetail 30")) + 1);
        QCOMPARE(log.indexOf(QStringLiteral("bandGroupFooter 50")),
                 log.indexOf(QStringLiteral("bandDetail 50")) + 1);
        QCOMPARE(log.last(), QStringLiteral("bandFooter 110"));
        // the page header and footer see the rows of the body bands beside them: page 2 starts with
        // group B (row 31), page 1 ends with group A (row 30), not with the rows measured ahead
        QVERIFY(log.contains(QStringLiteral("bandHeader 31")));
        QVERIFY(log.contains(QStringLiteral("bandFooter 30")));

        // generating again runs them again, once
        calls.clear();
        document.generate();
        QCOMPARE(calls.value(QStringLiteral("bandDetail")), 110);
    }

    void slicedGenerationIsTheSamePass()
    {
        // GIVEN the grouped report generated in one pass, and again a page per slice with the pages
        // so far read back between slices (as a preview shows them while the rest is laid out)
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(fields(), rowsOf({30, 20, 60, 45, 80}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        QStringList log;
        for (const char *name : {"bandHeader", "bandGroupHeader", "bandDetail", "bandGroupFooter",
                                 "bandSummary", "bandFooter"}) {
            const QString band = QString::fromLatin1(name);
            report.band(band).beforePrint = [&, band] {
                log << band + QLatin1Char(' ') + rows.value(QStringLiteral("CODIGO")).toString();
            };
        }
        ReportDocument document(report);
        document.generate();
        const QStringList onePass = log;
        QStringList pageTexts;
        for (int i = 0; i < document.pageCount(); ++i)
            pageTexts << document.pageText(i);
        QVERIFY(pageTexts.size() > 3);

        log.clear();
        QSignalSpy added(&document, &Document::pagesAdded);
        document.start();
        QVERIFY(document.isGenerating());
        QStringList early;
        while (document.generateFor(0)) {
            QVERIFY(!document.isGenerated());
            QCOMPARE(added.last().at(0).toInt(), document.pageCount());
            for (int i = 0; i < document.pageCount(); ++i)
                early << document.pageText(i);
        }
        // THEN the same events in the same order, the same pages; pages read early waited for the count
        QCOMPARE(log, onePass);
        QVERIFY(document.isGenerated() && !document.isGenerating());
        QCOMPARE(document.pageCount(), int(pageTexts.size()));
        for (int i = 0; i < document.pageCount(); ++i)
            QCOMPARE(document.pageText(i), pageTexts[i]);
        QVERIFY(early.first().contains(QStringLiteral("Página 1 de …")));

        // a pass cancelled half-way runs no event more; generate() then runs a whole new pass
        log.clear();
        document.start();
        document.generateFor(0);
        document.generateFor(0);
        document.cancel();
        QVERIFY(!document.isGenerating() && !document.isGenerated());
        const int ran = int(log.size());
        QVERIFY(!document.generateFor(0));
        QCOMPARE(int(log.size()), ran);
        log.clear();
        document.generate();
        QCOMPARE(log, onePass);
    }

    void eventResultsAreWhatPrints()
    {
        // a handler with a side effect (a counter shown in its band) prints each value once, in order
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline rows(fields(), rowsOf({30, 20, 60}));
        report.setPipeline(QStringLiteral("rows"), &rows);
        int n = 0;
        report.band(QStringLiteral("bandGroupHeader")).beforePrint = [&] {
            report.component(QStringLiteral("lblGrupo")).setText(QStringLiteral("G%1").arg(++n));
        };
        ReportDocument document(report);
        document.generate();
        QList<int> pages;
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(runsWith(document, QStringLiteral("G%1").arg(i), &pages), 1);
        }
        QCOMPARE(pages, (QList<int>{0, 1, 1, 2}));
    }

    void outlineFollowsAGroupPushedByKeepTogether()
    {
        // GIVEN invoices (an empty group header) holding receipts kept together: the second receipt
        // does not fit under the first and moves to page 2
        Report report(ReportTemplate::fromJson(R"({"pipeline":"rows",
            "settings":{"margins":{"left":10000,"top":10000,"right":10000,"bottom":10000},
                        "outline":{"enabled":true}},
            "bands":[{"kind":"detail","height":5000,"components":[
                {"kind":"dbText","field":"N","top":0,"width":20000,"height":4000}]}],
            "groups":[
             {"name":"gNota","breakField":"NOTA","header":{"height":0},"footer":{"height":0}},
             {"name":"gRecepcao","breakField":"RECEPCAO","keepTogether":true,"reprintHeader":true,
              "header":{"height":8000,"components":[{"kind":"dbText","field":"RECEPCAO","top":0,
                        "width":30000,"height":5000}]},
              "footer":{"height":6000}}]})"));
        std::vector<MemoryPipeline::Row> data;
        for (int i = 0; i < 40; ++i)
            data.push_back({QStringLiteral("100260"), QStringLiteral("R1"), QStringLiteral("a%1").arg(i)});
        for (int i = 0; i < 20; ++i)
            data.push_back({QStringLiteral("100261"), QStringLiteral("R2"), QStringLiteral("b%1").arg(i)});
        MemoryPipeline rows({QStringLiteral("NOTA"), QStringLiteral("RECEPCAO"), QStringLiteral("N")}, data);
        report.setPipeline(QStringLiteral("rows"), &rows);
        ReportDocument document(report);
        document.generate();
        QCOMPARE(document.pageCount(), 2);
        QList<int> r2Pages;
        runsWith(document, QStringLiteral("R2"), &r2Pages);
        QCOMPARE(r2Pages, QList<int>{1});

        // THEN the invoice's node is on the page where its receipt starts, at the receipt's top
        const OutlineNode &root = document.outline();
        QCOMPARE(int(root.children.size()), 2);
        QCOMPARE(int(root.children[0].children.size()), 1);
        QCOMPARE(root.children[0].children[0].text, QStringLiteral("100260"));
        QCOMPARE(int(root.children[1].children.size()), 1);
        const OutlineNode &nota = root.children[1].children[0];
        QCOMPARE(nota.text, QStringLiteral("100261"));
        QCOMPARE(nota.page, 1);
        QCOMPARE(nota.mmY, 10.0);
        QCOMPARE(int(nota.children.size()), 1);
        QCOMPARE(nota.children[0].text, QStringLiteral("R2"));
        QCOMPARE(nota.children[0].page, 1);
        QCOMPARE(nota.children[0].mmY, 10.0);
    }

    void textNeverLeavesItsBox()
    {
        // GIVEN a memo without character wrap holding a word longer than its line, a fixed-size label
        // too narrow for its text and a self-sizing label that would run past the page, all at the
        // right edge of the printable area (210 - 6.35 mm)
        Report report(ReportTemplate::fromJson(R"({
            "bands":[{"kind":"detail","height":30000,"components":[
              {"name":"memo","kind":"dbMemo","field":"M","left":150000,"top":0,"width":47300,"height":8000,
               "stretch":true,"font":{"size":12}},
              {"name":"fixed","kind":"label","text":"Quilogramas","autoSize":false,"left":180000,"top":12000,
               "width":17300,"height":5000,"font":{"size":12}},
              {"name":"auto","kind":"label","text":"Autodimensionado longo","left":150000,"top":20000,
               "width":10000,"height":5000,"font":{"size":12}}]}]})"));
        MemoryPipeline rows({QStringLiteral("M")},
                            {{QStringLiteral("curta Pneumoultramicroscopicossilicovulcanoconiotico fim")}});
        report.setPipeline(QString(), &rows);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);

        // THEN every glyph stays inside its box, hence inside the printable area
        const double right = 210 - 6.35;
        QVERIFY(!pdf.words.empty());
        for (const Word &w : pdf.words) {
            QVERIFY2(w.xMax <= right + 0.1,
                     qPrintable(QStringLiteral("%1 ends at %2 mm").arg(w.text).arg(w.xMax)));
            QVERIFY2(w.xMin >= 6.35 - 0.1, qPrintable(w.text));
        }
        // and what fits still prints, from the start of the text
        QVERIFY(!pdf.find(QStringLiteral("curta")).empty());
        QVERIFY(!pdf.find(QStringLiteral("fim")).empty());
        bool longWord = false, label = false;
        for (const Word &w : pdf.words) {
            longWord = longWord ||
                       (w.text.size() > 10 &&
                        QStringLiteral("Pneumoultramicroscopicossilicovulcanoconiotico").startsWith(w.text));
            label = label || (w.text.size() >= 5 && QStringLiteral("Quilogramas").startsWith(w.text) &&
                              w.text != QStringLiteral("Quilogramas"));
        }
        QVERIFY(longWord);
        QVERIFY(label);
        QVERIFY(!pdf.find(QStringLiteral("Autodimensionado")).empty());
    }

    void figureIsNeverCut_data()
    {
        QTest::addColumn<QString>("kind"); // dbText, dbCalc (a sum over two rows) or variable
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("align");
        QTest::addColumn<int>("width"); // thousandths of a millimetre, as templates hold them
        // other texts on the figure's line: "hyphen" over the right end of its box (the detail's
        // weight column), "left" a label just left of the box, "sides" labels on both sides
        QTest::addColumn<QString>("neighbours");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("mmFrom"); // where the figure may print, on the page
        QTest::addColumn<double>("mmTo");
        QTest::addColumn<bool>("legible"); // at minimumFigurePt or more
        // 8 pt: a digit is 1.57 mm wide; the box starts 60 mm into the page (margins 10 mm)
        auto box = [](int width) { return 60 + width / 1000.0; };
        QTest::newRow("14627 right-aligned a little too wide: smaller")
            << "dbText" << QVariant(14627.0) << "" << "right" << 7000 << "" << "14627" << 60.0 << box(7000) << true;
        QTest::newRow("-14627,5 too wide: smaller") << "dbText" << QVariant(-14627.5) << "0.0"
                                                    << "right" << 10000 << "" << "-14627,5" << 60.0 << box(10000)
                                                    << true;
        QTest::newRow("box weight 1.234,567 kg in the detail's column: smaller")
            << "dbText" << QVariant(1234.567) << "#,0.000;-#,0.000 -"
            << "center" << 12171 << "" << "1.234,567" << 60.0 << box(12171) << true;
        QTest::newRow("negative box weight in the detail's column: smaller")
            << "dbText" << QVariant(-1234.567) << "#,0.000;-#,0.000 -"
            << "center" << 12171 << "" << "-1.234,567 -" << 60.0 << box(12171) << true;
        QTest::newRow("14627 too wide at the smallest size: the blank room on its left")
            << "dbText" << QVariant(14627.0) << "" << "right" << 4000 << "" << "14627" << 10.0 << box(4000) << true;
        QTest::newRow("-14627,5 far too wide, centred: the blank room on both sides")
            << "dbText" << QVariant(-14627.5) << "0.0"
            << "center" << 5000 << "" << "-14627,5" << 10.0 << 200.0 << true;
        QTest::newRow("a left-aligned date: the blank room on its right")
            << "dbText" << QVariant(QDateTime(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC)) << "dd/mm/yyyy"
            << "left" << 7000 << "left" << "16/12/2026" << 60.0 << 200.0 << true;
        QTest::newRow("14627 with no blank room beside it: the overflow mark")
            << "dbText" << QVariant(14627.0) << "" << "right" << 4000 << "left" << "##" << 60.0 << box(4000) << true;
        QTest::newRow("-14627,5 centred between two labels: the overflow mark")
            << "dbText" << QVariant(-14627.5) << "0.0"
            << "center" << 5000 << "sides" << "###" << 60.0 << box(5000) << true;
        QTest::newRow("a calc's sum: smaller") << "dbCalc" << QVariant(14627.0) << "0"
                                               << "right" << 7000 << "" << "14627" << 60.0 << box(7000) << true;
        QTest::newRow("a total too wide at the smallest size: the blank room on its left")
            << "dbCalc" << QVariant(14627.0) << "0" << "right" << 4000 << "" << "14627" << 10.0 << box(4000) << true;
        QTest::newRow("a total with no blank room: whole, smaller than legible, never the mark")
            << "dbCalc" << QVariant(14627.0) << "0" << "right" << 4000 << "left" << "14627" << 60.0 << box(4000)
            << false;
        QTest::newRow("a variable holding a number: smaller")
            << "variable" << QVariant(-14627.5) << "0.0" << "left" << 10000 << "" << "-14627,5" << 60.0
            << box(10000) << true;
        QTest::newRow("a date: smaller")
            << "dbText" << QVariant(QDateTime(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC)) << "dd/mm/yyyy"
            << "left" << 12000 << "" << "16/12/2026" << 60.0 << box(12000) << true;
        QTest::newRow("a number the statement turned into text is plain text: cut")
            << "dbText" << QVariant(QStringLiteral("14627")) << ""
            << "right" << 7000 << "" << "4627" << 60.0 << box(7000) << true;
        QTest::newRow("box weight beside the hyphen closing its column: smaller, clear of the hyphen")
            << "dbText" << QVariant(1234.567) << "#,0.000;-#,0.000 -"
            << "center" << 12171 << "hyphen" << "1.234,567 -" << 60.0 << box(12171) << true;
        QTest::newRow("box weight that fits its column: moved clear of the hyphen, same size")
            << "dbText" << QVariant(999.999) << "#,0.000;-#,0.000 -"
            << "center" << 12171 << "hyphen" << "999,999 -" << 60.0 << box(12171) << true;
    }

    void figureIsNeverCut()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, align);
        QFETCH(int, width);
        QFETCH(QString, neighbours);
        QFETCH(QString, expected);
        QFETCH(double, mmFrom);
        QFETCH(double, mmTo);
        QFETCH(bool, legible);
        // GIVEN the value in a box too narrow for it, 50 mm into the printable area (margins 10 mm)
        const QString component =
            QStringLiteral(R"({"name":"box","kind":"%1","field":"V","format":"%2","align":"%3","left":50000,
                "top":0,"width":%4,"height":4233,"dataType":"extended","autoSize":false,"font":{"size":8}})")
                .arg(kind, format, align)
                .arg(width);
        QString others;
        if (neighbours == QLatin1String("hyphen")) // the detail's hyphen, over the right end of the box
            others = QStringLiteral(R"(,{"kind":"label","text":"-","left":60848,"top":264,
                "width":1323,"height":4233,"align":"center","autoSize":false,"font":{"size":8}})");
        auto label = [](int left) {
            return QStringLiteral(R"(,{"kind":"label","text":"Total","left":%1,"top":0,"width":10000,
                "height":4233,"autoSize":false,"font":{"size":8}})")
                .arg(left);
        };
        if (neighbours == QLatin1String("left") || neighbours == QLatin1String("sides"))
            others += label(40000);
        if (neighbours == QLatin1String("sides"))
            others += label(50000 + width);
        const QString band =
            kind == QLatin1String("dbCalc") ? QStringLiteral("summary") : QStringLiteral("detail");
        Report report(ReportTemplate::fromJson(
            QStringLiteral(R"({"settings":{"margins":{"left":10000,"top":10000,"right":10000,"bottom":10000}},
                "bands":[{"name":"band","kind":"%1","height":5000,"components":[%2]}]})")
                .arg(band, component + others)
                .toUtf8()));
        std::vector<MemoryPipeline::Row> rows{{value}};
        if (kind == QLatin1String("dbCalc"))
            rows = {{value.toDouble() / 2}, {value.toDouble() / 2}};
        MemoryPipeline pipeline({QStringLiteral("V")}, rows);
        report.setPipeline(QString(), &pipeline);
        if (kind == QLatin1String("variable"))
            report.band(QStringLiteral("band")).beforePrint = [&] {
                report.component("box").setValue(value);
            };

        // WHEN it is laid out and written to a PDF
        ReportDocument document(report);
        document.generate();
        QTemporaryDir dir;
        writePdf(document, dir.filePath(QStringLiteral("figures.pdf")));
        const PdfText pdf = readPdf(dir.filePath(QStringLiteral("figures.pdf")));

        // THEN the figure shows whole where it may print, else the overflow mark; only plain text is
        // cut; the other labels keep their places
        QStringList shown;
        for (const Word &w : pdf.words) {
            if (w.text == QLatin1String("Total")) {
                QVERIFY(qAbs(w.xMin - 50) < 0.5 || qAbs(w.xMin - (60 + width / 1000.0)) < 0.5);
                continue;
            }
            shown << w.text;
            QVERIFY2(w.xMin >= mmFrom - 0.1 && w.xMax <= mmTo + 0.1,
                     qPrintable(QStringLiteral("%1 at %2..%3 mm").arg(w.text).arg(w.xMin).arg(w.xMax)));
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), expected);
        if (mmFrom < 60 && neighbours.isEmpty())
            QVERIFY2(pdf.words.front().xMin < 60, "the figure took the blank room beside its box");
        if (neighbours == QLatin1String("hyphen"))
            QVERIFY2(pdf.words.front().xMax <= pdf.words.back().xMin,
                     qPrintable(QString::number(pdf.words.front().xMax)));
        if (expected == QLatin1String("999,999 -"))
            QCOMPARE(document.page(0)->textRuns().front()->font.ptSize, 8.0);
        for (const TextRun *run : document.page(0)->textRuns())
            if (run->text != QLatin1String("Total") && !run->text.startsWith(QLatin1Char('#')))
                QVERIFY2((run->font.ptSize >= minimumFigurePt) == legible,
                         qPrintable(QString::number(run->font.ptSize)));
    }

    void printerSettingsApplied_data()
    {
        QTest::addColumn<QString>("bin");
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("duplexMode");
        QTest::newRow("default bin, simplex")
            << QStringLiteral("Default") << false << int(QPrinter::Auto) << int(QPrinter::DuplexNone);
        QTest::newRow("lower bin, duplex where the device has none")
            << QStringLiteral("Lower") << true << int(QPrinter::Lower) << int(QPrinter::DuplexNone);
        QTest::newRow("manual feed named with a blank")
            << QStringLiteral("Envelope Manual") << false << int(QPrinter::EnvelopeManual)
            << int(QPrinter::DuplexNone);
    }

    void printerSettingsApplied()
    {
        QFETCH(QString, bin);
        QFETCH(bool, duplex);
        QFETCH(int, source);
        QFETCH(int, duplexMode);
        ReportSettings s;
        s.documentName = QStringLiteral("Divergencias");
        s.bin = bin;
        s.duplex = duplex;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat); // the PDF device prints one side only
        if (duplex)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("duplex printing.*one side")));
        applyPrinterSettings(printer, s);
        QCOMPARE(int(printer.paperSource()), source);
        QCOMPARE(int(printer.duplex()), duplexMode);
        QCOMPARE(printer.docName(), QStringLiteral("Divergencias"));
    }

    void settingsThatCannotBeHonouredAreReported()
    {
        ReportSettings s;
        s.printerName = QStringLiteral("Impressora Inexistente");
        s.bin = QStringLiteral("Gaveta 9");
        QPrinter printer;
        const QString before = printer.printerName();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Impressora Inexistente.*not installed")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Gaveta 9.*unknown")));
        applyPrinterSettings(printer, s);
        QCOMPARE(printer.printerName(), before);

        auto definition = ReportTemplate::fromJson(R"({"settings":{"pdf":{"embedFontsAsSubset":false,
            "imageCompression":80}},"bands":[{"kind":"detail","height":5000,"components":[
            {"kind":"label","text":"x"}]}]})");
        Report report(definition);
        QTemporaryDir dir;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("whole fonts")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("image compression 80")));
        renderToPdf(report, dir);

        // a protected PDF is refused rather than written unprotected
        report.settings().pdfEncrypt = true;
        ReportDocument document(report);
        const QString file = dir.filePath(QStringLiteral("encrypted.pdf"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writePdf(document, file));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_MAIN(TestBandEvents)
#include "tst_bandevents.moc"
