// The devices: the one painter routine on a screen image, the printer (printing to a PDF file, as
// there is no printer here) and the PDF file device chosen through the report's settings.

#include "EngineTestUtil.h"

#include "engine/PagePainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace engine;
using namespace enginetest;

namespace {

std::vector<MemoryPipeline::Row> rows(int count)
{
    std::vector<MemoryPipeline::Row> out;
    for (int i = 1; i <= count; ++i)
        out.push_back({QStringLiteral("A"), double(i), QStringLiteral("Item%1").arg(i), 1.0, 2.0});
    return out;
}

QStringList fields()
{
    return {QStringLiteral("GRUPO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"),
            QStringLiteral("VALOR"), QStringLiteral("PESO")};
}

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pinLocale(); }

    void painterDrawsAtAnyScale_data()
    {
        QTest::addColumn<double>("pxPerMm");
        QTest::newRow("screen at 100%") << 96 / 25.4;
        QTest::newRow("screen at 150%") << 1.5 * 96 / 25.4;
        QTest::newRow("thumbnail") << 0.5;
    }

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
        QImage image(QSize(int(210 * pxPerMm) + 1, int(297 * pxPerMm) + 1), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, page, pxPerMm);
        painter.end();
        auto at = [&](double xMm, double yMm) { return image.pixel(int(xMm * pxPerMm), int(yMm * pxPerMm)); };
        QCOMPARE(at(70, 70), qRgb(215, 215, 215));
        QCOMPARE(at(10, 70), qRgb(255, 255, 255));
        QCOMPARE(at(130, 70), qRgb(255, 255, 255));
        QVERIFY(qGray(at(100, 150)) < 128);
        QCOMPARE(at(100, 160), qRgb(255, 255, 255));
    }

    void printerWritesEveryPageToAFile()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(120));
        report.setPipeline(QStringLiteral("rows"), &data);
        ReportDocument document(report);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("printed.pdf"));
        QVERIFY(printDocument(document, nullptr, false, file));
        const PdfText pdf = readPdf(file);
        QCOMPARE(int(pdf.pagesMm.size()), document.pageCount());
        QVERIFY(document.pageCount() >= 3);
        QCOMPARE(int(pdf.find(QStringLiteral("Item120")).size()), 1);
        // the same layout as the PDF device: the title where the template puts it
        const auto title = pdf.find(QStringLiteral("Relatorio"));
        QVERIFY(qAbs(title[0].xMin - 15.0) < 0.3 && qAbs(title[0].yMin - 12.0) < 0.3);
    }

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

    void unwritableFileIsAnError()
    {
        Report report(fixture(QStringLiteral("grouped.json")));
        MemoryPipeline data(fields(), rows(1));
        report.setPipeline(QStringLiteral("rows"), &data);
        ReportDocument document(report);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 writePdf(document, QStringLiteral("/nonexistent-folder/x/report.pdf")));
    }
};

QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
