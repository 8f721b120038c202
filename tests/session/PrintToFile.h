#pragma once

// Sends what a print dialog prints to a PDF file, as a clerk does: the file destination the dialog
// offers last, "Print to File (PDF)", and the file's name. Whatever printers the machine has (a
// default one included), nothing reaches them.

#include <QAbstractPrintDialog>
#include <QComboBox>
#include <QLineEdit>

/// False when the dialog offers no file destination; the caller then cancels the dialog.
inline bool printToFile(QAbstractPrintDialog *dialog, const QString &file)
{
    auto *destinations = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!destinations || !name || destinations->count() == 0)
        return false;
    destinations->setCurrentIndex(destinations->count() - 1);
    if (!name->isEnabled())
        return false; // the last destination is a printer: printing to a file is not offered
    name->setText(file);
    return true;
}
