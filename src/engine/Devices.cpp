#include "engine/Devices.h"

#include "engine/Document.h"
#include "engine/Logging.h"
#include "engine/PagePainter.h"
#include "engine/ReportDocument.h"
#include "files/AtomicFile.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace engine {

namespace {

QPageLayout pageLayoutOf(const ReportSettings &s)
{
    const QSizeF paper = s.mmPaper;
    const QSizeF portrait(qMin(paper.width(), paper.height()), qMax(paper.width(), paper.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Pages of a report document are laid out and dropped one at a time; other documents use their cache.
std::shared_ptr<const Page> streamedPage(Document &document, int index)
{
    if (auto *report = qobject_cast<ReportDocument *>(&document))
        return std::shared_ptr<const Page>(report->takePage(index));
    return document.page(index);
}

void paintRange(Document &document, QPagedPaintDevice &device, QPainter &painter, int from, int to)
{
    const double pxPerMm = painter.device()->logicalDpiX() / 25.4;
    const QString printing = QCoreApplication::translate("engine::Report", "Imprimindo página %1 de %2");
    ShapedTextCache shaped; // pages repeat most of their texts
    for (int i = from; i <= to; ++i) {
        if (i > from)
            device.newPage();
        const std::shared_ptr<const Page> page = streamedPage(document, i);
        if (page)
            paintPage(painter, *page, pxPerMm, &shaped);
        emit document.statusChanged(printing.arg(i + 1).arg(document.pageCount()));
    }
    emit document.statusChanged(QString());
}

constexpr int defaultImageCompression = 25;

void checkPdfSettings(const ReportSettings &s)
{
    if (s.pdfEncrypt)
        throw std::runtime_error(
            QCoreApplication::translate("engine::Report", "O relatório pede um PDF criptografado, "
                                                          "o que não é suportado; nenhum arquivo foi gravado")
                .toStdString());
    if (!s.pdfEmbedFontSubsets)
        qCWarning(lcEngine) << s.documentName
                            << "asks for whole fonts in the PDF; they are embedded as subsets";
    if (s.pdfImageCompression != defaultImageCompression)
        qCWarning(lcEngine) << s.documentName << "asks for PDF image compression" << s.pdfImageCompression
                            << "; images are compressed as the PDF writer decides";
}

} // namespace

void applyPrinterSettings(QPrinter &printer, const ReportSettings &s)
{
    printer.setDocName(s.documentName);
    const QString name = s.printerName.trimmed();
    if (!name.isEmpty() && name.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0) {
        if (QPrinterInfo::availablePrinterNames().contains(name))
            printer.setPrinterName(name);
        else
            qCWarning(lcEngine) << s.documentName << "asks for printer" << name
                                << "which is not installed; the default printer is used";
    }
    static const std::pair<const char *, QPrinter::PaperSource> bins[] = {
        {"default", QPrinter::Auto},
        {"auto", QPrinter::Auto},
        {"upper", QPrinter::Upper},
        {"onlyone", QPrinter::OnlyOne},
        {"lower", QPrinter::Lower},
        {"middle", QPrinter::Middle},
        {"manual", QPrinter::Manual},
        {"envelope", QPrinter::Envelope},
        {"envelopemanual", QPrinter::EnvelopeManual},
        {"tractor", QPrinter::Tractor},
        {"smallformat", QPrinter::SmallFormat},
        {"largeformat", QPrinter::LargeFormat},
        {"largecapacity", QPrinter::LargeCapacity},
        {"cassette", QPrinter::Cassette},
        {"formsource", QPrinter::FormSource}};
    QString bin = s.bin.toLower();
    bin.remove(QLatin1Char(' '));
    bool known = bin.isEmpty();
    for (const auto &[binName, source] : bins)
        if (bin == QLatin1String(binName)) {
            printer.setPaperSource(source);
            known = true;
            break;
        }
    if (!known)
        qCWarning(lcEngine) << s.documentName << "asks for paper bin" << s.bin
                            << "which is unknown; the printer's own choice is used";
    printer.setDuplex(s.duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
    if (s.duplex && printer.duplex() == QPrinter::DuplexNone)
        qCWarning(lcEngine)
            << s.documentName
            << "asks for duplex printing, which the printer does not offer; it prints one side";
}

namespace {

/// Pages `from` to `to` of `document` as a PDF in `fileName`, written whole or not at all.
void writePdfRange(Document &document, const QString &fileName, int from, int to)
{
    const ReportSettings &s = document.settings();
    files::AtomicFile file(fileName);
    bool ended = false;
    {
        QPdfWriter writer(&file.device());
        writer.setTitle(s.documentName);
        writer.setCreator(QStringLiteral("EST11"));
        writer.setResolution(1200);
        writer.setPageLayout(pageLayoutOf(s));
        QPainter painter;
        if (painter.begin(&writer)) {
            paintRange(document, writer, painter, from, to);
            ended = painter.end();
        }
    }
    if (!ended) {
        file.checkWrites(); // the system's reason, when it gave one
        throw files::WriteError(
            QCoreApplication::translate("engine::Report", "Não foi possível gravar o arquivo %1")
                .arg(file.fileName())
                .toStdString());
    }
    file.commit();
}

} // namespace

void writePdf(Document &document, const QString &fileName)
{
    checkPdfSettings(document.settings());
    files::checkTarget(fileName); // before a long run, not after it
    if (!document.isGenerated())
        document.generate();
    writePdfRange(document, fileName, 0, qMax(0, document.pageCount() - 1));
}

bool printDocument(Document &document, QWidget *parent, bool showDialog, const QString &outputFile)
{
    if (!document.isGenerated())
        document.generate();
    const ReportSettings &s = document.settings();
    QPrinter printer(QPrinter::HighResolution);
    applyPrinterSettings(printer, s);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(s));
    if (!outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
    }
    int from = 0;
    int to = qMax(0, document.pageCount() - 1);
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, qMax(1, document.pageCount()));
        dialog.setFromTo(1, qMax(1, document.pageCount()));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, s.allowPrintToFile);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            from = printer.fromPage() - 1;
            to = qMin(to, printer.toPage() - 1);
        }
    }
    // Printing to a file is writing a PDF: whole or not at all, like every file of the program.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        writePdfRange(document, printer.outputFileName(), from, to);
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(
            QCoreApplication::translate("engine::Report", "Não foi possível iniciar a impressão")
                .toStdString());
    paintRange(document, printer, painter, from, to);
    painter.end();
    return true;
}

} // namespace engine
