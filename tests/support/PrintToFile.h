#pragma once

// Answers the platform's print dialog the way a test must: its pages go to a PDF file of the test's
// own, never to the machine's printer, whether the machine has one or not.

#include <QPrintDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>

namespace printtest {

/// The file the dialog proposes for printing to a file (empty when it offers none).
inline QString proposedFile(QAbstractPrintDialog *abstract)
{
    auto *dialog = qobject_cast<QPrintDialog *>(abstract);
    if (!dialog)
        return {};
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    return name && dialog->testOption(QAbstractPrintDialog::PrintToFile) ? name->text() : QString();
}

/// Chooses "Print to File (PDF)" with `file` and, when `from` > 0, the pages `from` to `to`, then
/// accepts. Without print to file on offer it cancels instead and returns false.
inline bool printToFile(QAbstractPrintDialog *abstract, const QString &file, int from = 0, int to = 0)
{
    auto *dialog = qobject_cast<QPrintDialog *>(abstract);
    if (!dialog) {
        abstract->reject();
        return false;
    }
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!printers || !name || !dialog->testOption(QAbstractPrintDialog::PrintToFile)) {
        dialog->reject();
        return false;
    }
    printers->setCurrentIndex(printers->count() - 1); // print to file is the list's last entry
    name->setText(file);
    if (from > 0) {
        auto *range = dialog->findChild<QRadioButton *>(QStringLiteral("printRange"));
        auto *first = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
        auto *last = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
        if (!range || !first || !last) {
            dialog->reject();
            return false;
        }
        range->setChecked(true);
        first->setValue(from);
        last->setValue(to);
    }
    dialog->accept();
    return true;
}

} // namespace printtest
