#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace engine {

/// Where a report goes when it is printed.
enum class DeviceType { Screen, Printer, PdfFile };

/// The settings of a report template, as stored (lengths in mm here, converted from the template's
/// thousandths of a millimetre when it is read).
struct ReportSettings
{
    QString documentName = QStringLiteral("Report");
    int paperCode = 9;            // 9: A4
    QSizeF mmPaper{210.0, 297.0}; // orientation applied: landscape gives width > height
    bool landscape = false;
    QMarginsF mmMargins{6.35, 6.35, 6.35, 6.35}; // left, top, right, bottom
    QString printerName = QStringLiteral("Default");
    QString bin = QStringLiteral("Default");
    bool duplex = false;
    bool autoStop = false; // false: traverse every row of the pipeline
    DeviceType deviceType = DeviceType::Screen;
    bool allowPrintToFile = false;
    bool allowPrintToArchive = false;
    QString defaultFileDevice = QStringLiteral("PDF");
    QString emailFormat = QStringLiteral("PDF");
    QString archiveFileName;
    QString textFileName; // the file a file device writes
    bool showPrintDialog = true;
    bool outlineEnabled = false;
    bool outlineVisible = false;
    bool thumbnailsEnabled = false;
    bool thumbnailsVisible = false;
    int thumbnailDeadSpacePx = 30;
    bool textSearchEnabled = false;
    QString defaultSearchText;
    bool cachePages = true;
    bool pdfEmbedFontSubsets = true;
    bool pdfEncrypt = false;
    int pdfImageCompression = 25; // 0..100, as stored

    QSizeF mmPrintable() const
    {
        return {mmPaper.width() - mmMargins.left() - mmMargins.right(),
                mmPaper.height() - mmMargins.top() - mmMargins.bottom()};
    }
};

} // namespace engine
