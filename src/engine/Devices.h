#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace engine {

class Document;
struct ReportSettings;

// Report settings and the devices: printer name, bin (paper source) and duplex are applied to the
// printer. A printer name that is not installed, a bin Qt does not know, or duplex on a printer
// without it (PDF output included) leaves the system's choice and logs a warning (category
// est11.engine). For PDF files, fonts are always embedded as subsets
// (a template asking for whole fonts gets subsets and a warning), images are compressed as Qt's PDF
// writer decides (any level other than the default 25 gets a warning), and encryption is refused:
// writePdf throws rather than write an unprotected file for a report that asks for a protected one.

/// Applies the printer settings of a report to `printer` (see above).
void applyPrinterSettings(QPrinter &printer, const ReportSettings &settings);

/// Writes every page of `document` (generating it first when needed) to a PDF file, fonts embedded as
/// subsets, one page at a time so memory stays flat. Throws std::runtime_error when the file cannot
/// be written or the settings ask for encryption.
void writePdf(Document &document, const QString &fileName);

/// The file a print to file proposes: the report's document name with ".pdf", in the home folder.
QString proposedPrintFile(const ReportSettings &settings);

/// Prints `document` through QPrinter. With `showDialog`, the print dialog comes first, before any
/// page is laid out (printer choice, page range; print to file as PDF, proposing proposedPrintFile(),
/// only when the report allows it); returns false when the user cancels it, having laid out nothing.
/// After OK the pages are laid out under the hourglass and only those asked for are sent; a report
/// without a page count is laid out only up to the last page asked for. Without the dialog, prints
/// every page to the default printer, or to `outputFile` as PDF when it is not empty.
bool printDocument(Document &document, QWidget *parent = nullptr, bool showDialog = true,
                   const QString &outputFile = QString());

} // namespace engine
