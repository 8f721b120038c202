/*
 * Sends a document's pages to a printer or a PDF file, painting each page's display list with
 * paintPage at the device's resolution. Report settings are mapped onto QPrinter (printer name,
 * paper bin, duplex), with a logged warning wherever a request cannot be met, and PDF-only
 * settings are checked before any work starts. printDocument shows its dialog first, then lays out
 * only what the chosen range needs, possibly stopping a report's pass early, and sends print to
 * file through the same all-or-nothing PDF writer as writePdf. A report document's pages are taken
 * one at a time rather than read from a cache.
 */
#include "engine/Devices.h"

#include "engine/Document.h"
#include "engine/Logging.h"
#include "engine/PagePainter.h"
#include "engine/Report.h"
#include "engine/ReportDocument.h"
#include "engine/WaitCursor.h"
#include "files/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPageRanges>
#include <QScopeGuard>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <climits>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

QPageLayout pageLayoutOf(const ReportSettings &s)
{
    const QSizeF paper = s.mmPaper;
    // QPageSize takes the portrait dimensions and orientation is set apart: a 297 x 210 paper
    // becomes a 210 x 297 size turned landscape. Margins are zero so the page's origin is the
    // paper's corner, where page items are measured from.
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

void paintPages(Document &document, QPagedPaintDevice &device, QPainter &painter, const std::vector<int> &pages)
{
    // Millimetres to device pixels: at the PDF writer's 1200 dpi this is about 47.2 px per mm.
    const double pxPerMm = painter.device()->logicalDpiX() / 25.4;
    const QString printing = QCoreApplication::translate("engine::Report", "Imprimindo página %1 de %2");
    ShapedTextCache shaped; // pages repeat most of their texts
    for (size_t n = 0; n < pages.size(); ++n) {
        // The painter starts on the first sheet, so newPage() comes only between pages, or a blank
        // sheet would lead.
        if (n > 0)
            device.newPage();
        const std::shared_ptr<const Page> page = streamedPage(document, pages[n]);
        // A page that cannot be delivered leaves its sheet blank instead of shifting the following
        // pages.
        if (page)
            paintPage(painter, *page, pxPerMm, &shaped);
        emit document.statusChanged(printing.arg(pages[n] + 1).arg(document.pageCount()));
    }
    emit document.statusChanged(QString());
}

std::vector<int> allPages(const Document &document)
{
    // An empty document still yields index 0, so at least one sheet is output.
    std::vector<int> pages(size_t(qMax(1, document.pageCount())));
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

constexpr int defaultImageCompression = 25;

void checkPdfSettings(const ReportSettings &s)
{
    // Checked before the target file or any page is touched: encryption is refused outright, while
    // the other two settings only warn.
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
    // An empty name or "Default" in any case keeps the system's default printer; a name not
    // installed warns and keeps it too.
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
    // Bin names compare lowercased with blanks removed, so "Large Capacity" matches largecapacity;
    // an empty bin counts as known and leaves the paper source untouched.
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
    // The duplex setting is read back; when it reads DuplexNone after asking for long side, the
    // request did not take.
    if (s.duplex && printer.duplex() == QPrinter::DuplexNone)
        qCWarning(lcEngine)
            << s.documentName
            << "asks for duplex printing, which the printer does not offer; it prints one side";
}

namespace {

/// The given pages of `document` as a PDF in `fileName`, written whole or not at all.
void writePdfPages(Document &document, const QString &fileName, const std::vector<int> &pages)
{
    const ReportSettings &s = document.settings();
    files::AtomicFile file(fileName);
    bool ended = false;
    {
        // Writer and painter live in this inner scope so they are gone before the file is checked
        // or committed.
        QPdfWriter writer(&file.device());
        writer.setTitle(s.documentName);
        writer.setCreator(QStringLiteral("EST11"));
        writer.setResolution(1200);
        writer.setPageLayout(pageLayoutOf(s));
        QPainter painter;
        if (painter.begin(&writer)) {
            paintPages(document, writer, painter, pages);
            // ended stays false when begin() or end() fails, so either failure throws below and
            // the file is never committed.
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
    writePdfPages(document, fileName, allPages(document));
}

QString proposedPrintFile(const ReportSettings &settings)
{
    QString name = settings.documentName.trimmed();
    // a name is a file name here: no folder separators, no control characters
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    // A name of blanks only falls back to Report; "Sales 2/3" becomes "Sales 2-3.pdf" in the home
    // folder.
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return QDir(QDir::homePath()).filePath(name + QStringLiteral(".pdf"));
}

bool printDocument(Document &document, QWidget *parent, bool showDialog, const QString &outputFile)
{
    const ReportSettings &s = document.settings();
    QPrinter printer(QPrinter::HighResolution);
    applyPrinterSettings(printer, s);
    // Full page plus the layout's zero margins puts the painter's origin at the paper's corner,
    // matching the items' coordinates.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(s));
    if (!outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
    }
    // The dialog comes before any page is laid out: cancelling it costs nothing. A document laid
    // out already (the preview's) offers its pages; otherwise the count is not known yet.
    QPageRanges asked;
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        if (document.isGenerated()) {
            dialog.setMinMax(1, qMax(1, document.pageCount()));
            dialog.setFromTo(1, qMax(1, document.pageCount()));
        } else {
            // The page count is unknown, so the range is left open up to INT_MAX.
            dialog.setMinMax(1, INT_MAX);
        }
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, s.allowPrintToFile);
        // Print to file proposes the report's own name, not the platform's guess from the job name.
        if (s.allowPrintToFile && printer.outputFileName().isEmpty())
            if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
                file->setText(proposedPrintFile(s));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // When pageRanges() is empty but fromPage() is set, the from/to pair becomes one range, a
        // toPage() below fromPage() raised to it: 3 and 0 give pages 3 to 3.
        if (printer.printRange() == QPrinter::PageRange) {
            asked = printer.pageRanges();
            if (asked.isEmpty() && printer.fromPage() > 0)
                asked.addRange(printer.fromPage(), qMax(printer.fromPage(), printer.toPage()));
        }
    }

    WaitCursor hourglass;
    auto *report = qobject_cast<ReportDocument *>(&document);
    bool partial = false;
    // Only a report document without a page count can stop early; generateThrough takes a 0-based
    // index, so a range ending on page 5 is laid out through index 4, and its false result marks
    // the pass partial.
    if (!document.isGenerated()) {
        // Without a page count on its pages, a range needs its pages laid out up to its last one only.
        if (report && !asked.isEmpty() && !report->report().usesPageCount())
            partial = !report->generateThrough(asked.lastPage() - 1);
        else
            document.generate();
    }
    // Runs on every way out of the function, early returns and exceptions alike, so a partial pass
    // is cancelled once its pages are used.
    const auto stopShort = qScopeGuard([&] {
        if (partial)
            report->cancel();
    });
    std::vector<int> pages;
    if (asked.isEmpty()) {
        pages = allPages(document);
    } else {
        // Ranges are 1-based and indices 0-based; only indices below pageCount() are tried, so a
        // partly laid out report offers just the pages it has.
        for (int i = 0; i < document.pageCount(); ++i)
            if (asked.contains(i + 1))
                pages.push_back(i);
        if (pages.empty())
            return true; // the range lies past the last page: nothing to print
    }

    // Printing to a file is writing a PDF: whole or not at all, like every file of the program.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // pages already holds the asked range, so the file gets exactly the pages the printer
        // would.
        writePdfPages(document, printer.outputFileName(), pages);
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(
            QCoreApplication::translate("engine::Report", "Não foi possível iniciar a impressão")
                .toStdString());
    paintPages(document, printer, painter, pages);
    painter.end();
    return true;
}

} // namespace engine
