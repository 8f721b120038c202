#pragma once

#include <QString>

class QWidget;

namespace engine {

class Document;

/// Writes every page of `document` (generating it first when needed) to a PDF file, fonts embedded as
/// subsets, one page at a time so memory stays flat. Throws std::runtime_error when the file cannot
/// be written.
void writePdf(Document &document, const QString &fileName);

/// Prints `document` through QPrinter. With `showDialog`, the print dialog comes first (printer
/// choice, page range; print to file as PDF only when the report allows it); returns false when the
/// user cancels it. Without the dialog, prints every page to the default printer, or to `outputFile`
/// as PDF when it is not empty.
bool printDocument(Document &document, QWidget *parent = nullptr, bool showDialog = true,
                   const QString &outputFile = QString());

} // namespace engine
