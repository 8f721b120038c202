#include "engine/Devices.h"

#include "engine/Document.h"
#include "engine/PagePainter.h"
#include "engine/ReportDocument.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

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
    for (int i = from; i <= to; ++i) {
        if (i > from)
            device.newPage();
        const std::shared_ptr<const Page> page = streamedPage(document, i);
        if (page)
            paintPage(painter, *page, pxPerMm);
        emit document.statusChanged(printing.arg(i + 1).arg(document.pageCount()));
    }
    emit document.statusChanged(QString());
}

} // namespace

void writePdf(Document &document, const QString &fileName)
{
    if (!document.isGenerated())
        document.generate();
    const ReportSettings &s = document.settings();
    QPdfWriter writer(fileName);
    writer.setTitle(s.documentName);
    writer.setCreator(QStringLiteral("EST11"));
    writer.setResolution(1200);
    writer.setPageLayout(pageLayoutOf(s));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error(
            QCoreApplication::translate("engine::Report", "Não foi possível gravar o arquivo %1")
                .arg(fileName)
                .toStdString());
    paintRange(document, writer, painter, 0, qMax(0, document.pageCount() - 1));
    painter.end();
}

bool printDocument(Document &document, QWidget *parent, bool showDialog, const QString &outputFile)
{
    if (!document.isGenerated())
        document.generate();
    const ReportSettings &s = document.settings();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(s.documentName);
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
