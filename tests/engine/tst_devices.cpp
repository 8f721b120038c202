// The devices: the one painter routine on a screen image, the printer (always printing to a PDF file
// of the test's own) and the PDF file device chosen through the report's settings.

#include "EngineTestUtil.h"
#include "OutputTargets.h"
#include "PrintToFile.h"

#include "engine/PagePainter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QTimer>

using namespace engine;
using namespace enginetest;

namespace {

// Builds count rows, all in group "A", with code i and name "Item<i>" for i from 1 to count, plus
// the constant values 1.0 and 2.0. For example, rows(120) ends with "Item120", which the printer
// test looks for exactly once.
std::vector<MemoryPipeline::Row> rows(int count)
{
    std::vector<MemoryPipeline::Row> out;
    for (int i = 1; i <= count; ++i)
        out.push_back({QStringLiteral("A"), double(i), QStringLiteral("Item%1").arg(i), 1.0, 2.0});
    return out;
}

// Gives the five field names in the same order as the five values that rows() puts in each row.
QStringList fields()
{
    return {QStringLiteral("GRUPO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"),
            QStringLiteral("VALOR"), QStringLiteral("PESO")};
}

} // namespace

// Qt Test runs each private slot as a test, and each slot ending in _data supplies the rows for
// the slot of the same name.
class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase() { pinLocale(); }

    // At 96/25.4 the scale is about 3.78 px per mm, at 150% it is about 5.67, and the thumbnail
    // case uses only half a pixel per mm.
    void painterDrawsAtAnyScale_data()
    {
        QTest::addColumn<double>("pxPerMm");
        QTest::newRow("screen at 100%") << 96 / 25.4;
        QTest::newRow("screen at 150%") << 1.5 * 96 / 25.4;
        QTest::newRow("thumbnail") << 0.5;
    }

    // Paints an A4 page holding a grey box and a horizontal line, then samples pixels at positions
    // given in mm. The box spans x 20 to 120 and y 40 to 100, so (70, 70) falls inside it while
    // (10, 70) and (130, 70) fall outside. The line lies at y 150, so (100, 150) must be dark and
    // (100, 160) must be white.
    void painterDrawsAtAnyScale()
    {
        QFETCH(double, pxPerMm);
        Page page;
        page.mmSize = QSizeF(210, 297);
        RectItem rect;
        rect.mm = QRectF(20, 40, 100, 60);
        rect.fill = qRgb(215, 215, 215);
        page.items.emplace_back(rect);
        page.items.emplace_back(LineItem{QPointF(20, 150), QPointF(190, 150), 3, 0xff000000});
        // Each side is the page size in pixels, truncated, plus one. At 100% the width is int(210
        // × 3.78) + 1 = 794.
        QImage image(QSize(int(210 * pxPerMm) + 1, int(297 * pxPerMm) + 1), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, page, pxPerMm);
        // Ends painting before any pixel is read back from the image.
        painter.end();
        // Converts mm to a pixel index by truncation. At the thumbnail scale, (70, 70) mm becomes
        // pixel (35, 35).
        auto at = [&](double xMm, double yMm) { return image.pixel(int(xMm * pxPerMm), int(yMm * pxPerMm)); };
        QCOMPARE(at(70, 70), qRgb(215, 215, 215));
        QCOMPARE(at(10, 70), qRgb(255, 255, 255));
        QCOMPARE(at(130, 70), qRgb(255, 255, 255));
        // Only darkness is checked on the line, not an exact colour.
        QVERIFY(qGray(at(100, 150)) < 128);
        QCOMPARE(at(100, 160), qRgb(255, 255, 255));
    }

    // Shaped texts in one font and colour are drawn together; the picture must be the one drawn item by
    // item: colours, fonts, a box painted over a text, a clipped text and an underline each end a run.
    void shapedTextsDrawnTogetherLookAsDrawnOneByOne()
    {
        // At 8 px per mm the 120 × 40 mm page becomes a 960 × 320 image.
        const double pxPerMm = 8;
        // Builds a text run, in black with a default font unless colour or font are given.
        auto text = [](double x, double y, const QString &s, QRgb color = 0xff000000, FontSpec font = {}) {
            TextRun run;
            run.mmOrigin = QPointF(x, y);
            run.text = s;
            run.color = color;
            run.font = font;
            return run;
        };
        FontSpec bold;
        bold.bold = true;
        FontSpec underlined;
        underlined.underline = true;
        Page page;
        page.mmSize = QSizeF(120, 40);
        page.items.emplace_back(text(5, 10, QStringLiteral("Alfa")));
        // A change of colour.
        page.items.emplace_back(text(20, 10, QStringLiteral("Beta"), 0xffd00000));
        page.items.emplace_back(text(35, 10, QStringLiteral("Gama")));
        // A bold font.
        page.items.emplace_back(text(50, 10, QStringLiteral("Delta"), 0xff000000, bold));
        page.items.emplace_back(text(70, 10, QStringLiteral("Épsilon")));
        page.items.emplace_back(text(5, 20, QStringLiteral("Zeta")));
        RectItem cover; // hides Zeta, not what follows
        cover.mm = QRectF(4, 15, 14, 7);
        cover.fill = qRgb(200, 230, 200);
        page.items.emplace_back(cover);
        page.items.emplace_back(text(20, 20, QStringLiteral("Eta")));
        // Clipped to an 8 × 7 mm box, so most of this long text is cut away.
        TextRun clipped = text(35, 20, QStringLiteral("Teta muito comprida"));
        clipped.mmClip = QRectF(35, 15, 8, 7);
        page.items.emplace_back(clipped);
        page.items.emplace_back(text(70, 20, QStringLiteral("Iota")));
        page.items.emplace_back(text(5, 30, QStringLiteral("Capa"), 0xff000000, underlined));
        page.items.emplace_back(text(25, 30, QStringLiteral("Lambda")));
        // A line drawn between two texts of the same font and colour, which must still end the
        // run.
        page.items.emplace_back(LineItem{QPointF(5, 31), QPointF(60, 31), 1, 0xff0000d0});
        page.items.emplace_back(text(40, 30, QStringLiteral("Mu")));

        // Gives a white image of the page's size at this scale. Both drawings start from it, so
        // they can be compared pixel for pixel.
        auto blank = [&] {
            QImage image(QSize(int(page.mmSize.width() * pxPerMm), int(page.mmSize.height() * pxPerMm)),
                         QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        // One cache serves both drawings, so both use the same shaped glyphs.
        ShapedTextCache shaped;
        QImage together = blank();
        {
            // The painter is scoped to the block, so it is destroyed and its painting finished
            // before the images are compared.
            QPainter painter(&together);
            paintPage(painter, page, pxPerMm, &shaped);
        }
        // Each text drawn on its own, as glyph runs from the same cache; the other items by the painter.
        QImage oneByOne = blank();
        {
            QPainter painter(&oneByOne);
            for (const PageItem &item : page.items) {
                const TextRun *run = std::get_if<TextRun>(&item);
                // Each item that is not a text is painted by paintPage as a one-item page, so
                // boxes and lines look exactly as they do in the full drawing.
                if (!run) {
                    Page single;
                    single.mmSize = page.mmSize;
                    single.items.push_back(item);
                    paintPage(painter, single, pxPerMm, &shaped);
                    continue;
                }
                // save and restore keep one text's font, pen and clip from leaking into the item
                // that follows it.
                painter.save();
                const QFont font = deviceFont(run->font, pxPerMm, oneByOne.logicalDpiY());
                painter.setFont(font);
                painter.setPen(QColor::fromRgba(run->color));
                // The clip is only applied when it is valid, and it is converted from mm to
                // pixels. For example, (35, 15, 8, 7) becomes (280, 120, 64, 56).
                if (run->mmClip.isValid())
                    painter.setClipRect(QRectF(run->mmClip.topLeft() * pxPerMm, run->mmClip.size() * pxPerMm));
                for (const QGlyphRun &glyphs : shaped.glyphs(run->font, font, run->text, &oneByOne))
                    painter.drawGlyphRun(run->mmOrigin * pxPerMm, glyphs);
                painter.restore();
            }
        }
        // Checks that the reference drawing is not blank: red pixels come from Beta (0xd00000) and
        // dark pixels from the black texts. Without this check, two empty images would compare
        // equal.
        int red = 0, dark = 0;
        for (int y = 0; y < oneByOne.height(); ++y)
            for (int x = 0; x < oneByOne.width(); ++x) {
                const QRgb p = oneByOne.pixel(x, y);
                red += qRed(p) > 150 && qGreen(p) < 100;
                dark += qGray(p) < 100;
            }
        QVERIFY2(red > 20 && dark > 200, "the reference drawing shows the texts");
        QCOMPARE(together, oneByOne);
    }

    // Prints 120 rows to a PDF file and checks that the PDF has the document's page count, at
    // least three pages, the last row exactly once, and the title where the template places it.
    void printerWritesEveryPageToAFile()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(120));
        report.setPipeline(QStringLiteral("rows"), &data);
        ReportDocument document(report);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("printed.pdf"));
        // The third argument is false here, while the dialog tests pass true and then answer a
        // QPrintDialog. The output goes to the given file.
        QVERIFY(printDocument(document, nullptr, false, file));
        const PdfText pdf = readPdf(file);
        QCOMPARE(int(pdf.pagesMm.size()), document.pageCount());
        QVERIFY(document.pageCount() >= 3);
        QCOMPARE(int(pdf.find(QStringLiteral("Item120")).size()), 1);
        // the same layout as the PDF device: the title where the template puts it
        const auto title = pdf.find(QStringLiteral("Relatorio"));
        // The title's top-left corner must lie within 0.3 mm of (15, 12).
        QVERIFY(qAbs(title[0].xMin - 15.0) < 0.3 && qAbs(title[0].yMin - 12.0) < 0.3);
    }

    // Goes through the report's settings instead: the PDF file device, the target file in
    // textFileName, and no dialog, so print() runs without waiting for an answer.
    void reportPrintsToItsPdfFileDevice()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(3));
        report.setPipeline(QStringLiteral("rows"), &data);
        QTemporaryDir dir;
        report.settings().deviceType = DeviceType::PdfFile;
        report.settings().textFileName = dir.filePath(QStringLiteral("report.pdf"));
        report.settings().showPrintDialog = false;
        QVERIFY(report.print());
        QCOMPARE(int(readPdf(report.settings().textFileName).find(QStringLiteral("Item3")).size()), 1);
    }

    // The first page must come out 297 mm wide and 210 mm high, within 0.5 mm, not swapped to
    // portrait.
    void landscapePaperStaysLandscape()
    {
        auto definition = ReportTemplate::load(fixture(QStringLiteral("grouped.json")));
        definition->settings.mmPaper = QSizeF(297, 210);
        definition->settings.landscape = true;
        Report report(definition);
        MemoryPipeline data(fields(), rows(2));
        report.setPipeline(QStringLiteral("rows"), &data);
        QTemporaryDir dir;
        const PdfText pdf = renderToPdf(report, dir);
        QVERIFY(qAbs(pdf.pagesMm[0].width() - 297) < 0.5);
        QVERIFY(qAbs(pdf.pagesMm[0].height() - 210) < 0.5);
    }

    void imageFitsItsFrame_data()
    {
        // a 200 x 100 pixel picture at 96 dpi is 52.917 x 26.458 mm; its frame is 40 x 40 at (10, 5)
        QTest::addColumn<QString>("options");
        QTest::addColumn<QRectF>("mmExpected");
        QTest::addColumn<bool>("clipped");
        QTest::newRow("stretched, aspect not kept: fills the frame")
            << QStringLiteral(R"("stretchImage":true,"keepAspect":false,"center":true)")
            << QRectF(10, 5, 40, 40) << false;
        // The 2:1 picture scaled into 40 × 40 becomes 40 × 20. Centring it adds (40 − 20) / 2 = 10
        // to y, giving 15.
        QTest::newRow("stretched, aspect kept, centred")
            << QStringLiteral(R"("stretchImage":true,"keepAspect":true,"center":true)")
            << QRectF(10, 15, 40, 20) << false;
        // Without center the scaled picture stays at the frame's top-left corner.
        QTest::newRow("stretched, aspect kept, at the top left")
            << QStringLiteral(R"("stretchImage":true,"keepAspect":true)") << QRectF(10, 5, 40, 20) << false;
        // The picture keeps its 52.917 × 26.458 mm size. Centring gives x = 10 + (40 − 52.917) / 2
        // and y = 5 + (40 − 26.458) / 2. Only this case is wider than its frame, so only this case
        // is clipped.
        QTest::newRow("natural size, centred and clipped to the frame")
            << QStringLiteral(R"("center":true)") << QRectF(10 - 6.4583, 5 + 6.7708, 52.9167, 26.4583)
            << true;
    }

    // Builds a template of one detail band with zero margins. Component positions are in
    // thousandths of a mm, so left 10000 lands at x 10.
    void imageFitsItsFrame()
    {
        QFETCH(QString, options);
        QFETCH(QRectF, mmExpected);
        QFETCH(bool, clipped);
        const QString json =
            QStringLiteral(R"({"settings":{"margins":{"left":0,"top":0,"right":0,"bottom":0}},
            "bands":[{"kind":"detail","height":50000,"components":[
            {"name":"imgLogo","kind":"image","left":10000,"top":5000,"width":40000,"height":40000,%1}]}]})")
                .arg(options);
        Report report(ReportTemplate::fromJson(json.toUtf8()));
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        // 96 / 0.0254 is about 3779.5, and adding 0.5 before truncation rounds it to 3780 dots per
        // metre. That makes the picture read as 96 dpi, so 200 × 100 px become 52.917 × 26.458 mm.
        logo.setDotsPerMeterX(int(96 / 0.0254 + 0.5));
        logo.setDotsPerMeterY(int(96 / 0.0254 + 0.5));
        report.component(QStringLiteral("imgLogo")).setImage(logo);
        ReportDocument document(report);
        document.generate();
        const auto page = document.page(0);
        // The image must be the page's only item.
        QCOMPARE(int(page->items.size()), 1);
        const ImageItem &image = std::get<ImageItem>(page->items[0]);
        // Each edge is allowed 0.01 mm of error, and on failure the message prints the actual
        // rectangle.
        QVERIFY2(qAbs(image.mm.x() - mmExpected.x()) < 0.01 && qAbs(image.mm.y() - mmExpected.y()) < 0.01 &&
                     qAbs(image.mm.width() - mmExpected.width()) < 0.01 &&
                     qAbs(image.mm.height() - mmExpected.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(image.mm.x())
                                .arg(image.mm.y())
                                .arg(image.mm.width())
                                .arg(image.mm.height())));
        // mmClip is valid exactly when the row expects clipping.
        QCOMPARE(image.mmClip.isValid(), clipped);
    }

    void printDialogComesFirst_data()
    {
        QTest::addColumn<bool>("allowPrintToFile");
        QTest::addColumn<bool>("laidOut"); // the preview's document, laid out before it prints
        // laidOut generates the document before printing, as the preview does.
        QTest::newRow("print to file allowed") << true << false;
        QTest::newRow("print to file not allowed") << false << false;
        QTest::newRow("pages laid out already") << true << true;
    }

    // The print dialog comes before any page is laid out, so cancelling it costs nothing; print to
    // file proposes the report's own name.
    void printDialogComesFirst()
    {
        QFETCH(bool, allowPrintToFile);
        QFETCH(bool, laidOut);
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(120));
        report.setPipeline(QStringLiteral("rows"), &data);
        report.settings().allowPrintToFile = allowPrintToFile;
        int runs = 0, details = 0;
        report.beforePrint = [&] { ++runs; };
        report.band(QStringLiteral("bandDetail")).beforePrint = [&] { ++details; };
        ReportDocument document(report);
        if (laidOut)
            document.generate();
        const int pagesBefore = document.pageCount();
        bool seen = false, toFile = false, range = false;
        int maxPage = 0, runsAtDialog = -1, detailsAtDialog = -1;
        QString proposed;
        // printDocument blocks while the dialog is open, so this zero-delay timer fires inside the
        // dialog's event loop. If the modal widget is not a QPrintDialog, seen stays false and the
        // test fails.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            // Records how much layout had run while the dialog was up.
            runsAtDialog = runs;
            detailsAtDialog = details;
            toFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
            range = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            maxPage = dialog->maxPage();
            proposed = printtest::proposedFile(dialog);
            dialog->reject();
        });
        // The dialog is cancelled, so printing reports false.
        QVERIFY(!printDocument(document, nullptr, true));
        QVERIFY(seen);
        // nothing was laid out for the dialog, nor after it was cancelled
        QCOMPARE(runsAtDialog, laidOut ? 1 : 0);
        QCOMPARE(detailsAtDialog, laidOut ? 120 : 0);
        QCOMPARE(runs, laidOut ? 1 : 0);
        QCOMPARE(details, laidOut ? 120 : 0);
        QCOMPARE(document.pageCount(), pagesBefore);
        QCOMPARE(document.isGenerated(), laidOut);
        QCOMPARE(toFile, allowPrintToFile);
        QVERIFY(range);
        // maxPage is only compared when the pages already exist.
        if (laidOut)
            QCOMPARE(maxPage, document.pageCount()); // the pages that exist
        // A file under the home folder is proposed only when print to file is allowed; otherwise
        // the proposal is empty.
        QCOMPARE(proposed, allowPrintToFile ? QDir::home().filePath(QStringLiteral("Grouped.pdf")) : QString());
        // No busy cursor may be left behind after a cancel.
        QVERIFY(!QApplication::overrideCursor());
    }

    void proposedFileIsTheReportsName_data()
    {
        QTest::addColumn<QString>("documentName");
        QTest::addColumn<QString>("file");
        // ".pdf" is appended even after a dot in the name, a slash turns into a hyphen, and a name
        // of only spaces gives "Report.pdf", always under the home folder.
        QTest::newRow("the listing") << "EST11 - Divergência da Recepção" << "EST11 - Divergência da Recepção.pdf";
        QTest::newRow("a dot in the name is kept") << "Relação v1.2" << "Relação v1.2.pdf";
        QTest::newRow("a slash names no folder") << "Entradas/Saídas" << "Entradas-Saídas.pdf";
        QTest::newRow("no name") << "  " << "Report.pdf";
    }

    void proposedFileIsTheReportsName()
    {
        QFETCH(QString, documentName);
        QFETCH(QString, file);
        ReportSettings s;
        s.documentName = documentName;
        // Every other setting keeps its default value.
        QCOMPARE(proposedPrintFile(s), QDir::home().filePath(file));
    }

    void printedRangeIsWhatWasAsked_data()
    {
        // The row decides whether the footer keeps "pageNofM" or has it replaced by "pageNumber"
        // in the template's JSON.
        QTest::addColumn<bool>("pageCount"); // the footer says "Página N de M"
        QTest::newRow("page N of M: every page laid out, the range printed") << true;
        QTest::newRow("page number only: laid out up to the range's last page") << false;
    }

    // After OK the pages are laid out and only those asked for are printed.
    void printedRangeIsWhatWasAsked()
    {
        // Prints pages 2 and 3 of a 400-row report to a file through the dialog. It then checks
        // each page's first item and footer against a complete reference run, and counts how many
        // detail bands were laid out.
        QFETCH(bool, pageCount);
        QFile json(fixture(QStringLiteral("grouped.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        QByteArray text = json.readAll();
        if (!pageCount)
            text.replace("\"pageNofM\"", "\"pageNumber\"");
        Report report(ReportTemplate::fromJson(text));
        constexpr int rowCount = 400;
        MemoryPipeline data(fields(), rows(rowCount));
        report.setPipeline(QStringLiteral("rows"), &data);
        report.settings().allowPrintToFile = true;
        int details = 0;
        report.band(QStringLiteral("bandDetail")).beforePrint = [&] { ++details; };
        // the pages as a whole run lays them out, for reference
        ReportDocument whole(report);
        whole.generate();
        const int pages = whole.pageCount();
        QVERIFY(pages > 6);
        QStringList firstItems; // the first item of pages 2 and 3
        // Takes the first "Item<digits>" in the text of pages 2 and 3, which are indices 1 and 2.
        for (int i : {1, 2})
            firstItems << QRegularExpression(QStringLiteral("Item\\d+")).match(whole.pageText(i)).captured();
        // Resets the count so that only the printed document's layout is counted.
        details = 0;

        ReportDocument document(report);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("range.pdf"));
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()))
                answered = printtest::printToFile(dialog, file, 2, 3);
        });
        QVERIFY(printDocument(document, nullptr, true));
        QVERIFY(answered);
        const PdfText pdf = readPdf(file);
        // Only the two pages asked for are in the file.
        QCOMPARE(int(pdf.pagesMm.size()), 2);
        for (int i : {0, 1}) {
            // PDF page i must hold the first item of document page i + 2.
            QVERIFY2(!pdf.find(firstItems.at(i), i).empty(), qPrintable(firstItems.at(i)));
            QStringList pageNumber; // the footer's right-hand text
            for (const Word &w : pdf.onPage(i))
                if (w.xMin > 15 + 150 && w.yMin > 275)
                    pageNumber << w.text;
            QCOMPARE(pageNumber.join(QLatin1Char(' ')),
                     pageCount ? QStringLiteral("Página %1 de %2").arg(i + 2).arg(pages) : QString::number(i + 2));
        }
        // Knowing M requires laying out all 400 detail bands. With the page number alone, layout
        // stops by page 3, which here is fewer than 200 details.
        if (pageCount)
            QCOMPARE(details, rowCount);
        else
            QVERIFY2(details < rowCount / 2, qPrintable(QString::number(details)));
        QVERIFY(!QApplication::overrideCursor());
    }

    void unwritableFileIsAnError()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(1));
        report.setPipeline(QStringLiteral("rows"), &data);
        ReportDocument document(report);
        // The folder does not exist, so writePdf must throw a std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 writePdf(document, QStringLiteral("/nonexistent-folder/x/report.pdf")));
    }

    void printToFileTargets_data()
    {
        QTest::addColumn<targettest::Target>("target");
        QTest::addColumn<bool>("refused");
        // Every target row except the two database targets is used.
        for (const targettest::TargetRow &row : targettest::targetRows()) {
            if (row.target != targettest::Target::Database && row.target != targettest::Target::DatabaseWal)
                QTest::newRow(row.name) << row.target << row.refused;
        }
    }

    // Printing to a file writes it whole or not at all, like the PDF device.
    void printToFileTargets()
    {
        QFETCH(targettest::Target, target);
        QFETCH(bool, refused);
        const targettest::TargetScene scene(target, QString());
        // A scene that cannot be set up on this machine skips the row.
        if (!scene.skip.isEmpty())
            QSKIP(qPrintable(scene.skip));
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(40));
        report.setPipeline(QStringLiteral("rows"), &data);
        ReportDocument document(report);
        bool threw = false;
        try {
            // A false return fails the test here, whereas a refusal has to arrive as a
            // std::runtime_error.
            QVERIFY(printDocument(document, nullptr, false, scene.path()));
        } catch (const std::runtime_error &) {
            threw = true;
        }
        QCOMPARE(threw, refused);
        scene.verify(!refused, QString());
    }

    void printToFileOnAFullDisk()
    {
        targettest::SmallDisk disk(QStringLiteral("printed.pdf"));
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(400));
        report.setPipeline(QStringLiteral("rows"), &data);
        ReportDocument document(report);
        // The size limit is set just before printing and lifted before any check, because a
        // failing QVERIFY2 returns from the function and would skip the lift.
        if (disk.useSizeLimit)
            targettest::SmallDisk::limitFileSize(8 * 1024);
        QString error;
        try {
            printDocument(document, nullptr, false, disk.path());
        } catch (const std::runtime_error &e) {
            error = QString::fromUtf8(e.what());
        }
        if (disk.useSizeLimit)
            targettest::SmallDisk::liftFileSizeLimit();
        // If nothing was thrown, error stays empty and this check fails. The message must name the
        // file that could not be written.
        QVERIFY2(error.contains(disk.path()), qPrintable(error));
        disk.verify();
    }
};

// QTEST_MAIN supplies main() and the application object that the print dialog tests need.
QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
