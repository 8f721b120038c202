#pragma once

#include <QPrintDialog>

#include <memory>

class QPrinter;
class QWidget;

/// The platform's printer dialog as a component of a window: it holds the printer set-up between
/// showings, and the dialog itself is built only when shown.
class TPrintDialog
{
public:
    explicit TPrintDialog(QWidget *owner);
    ~TPrintDialog();

    /// Options of the dialog (page-range selection and the like).
    QAbstractPrintDialog::PrintDialogOptions Options;

    /// Shows the dialog modally; true when the user accepted it.
    bool Execute();
    /// The printer the dialog sets up (created on first use).
    QPrinter *printer();

private:
    QWidget *m_owner;
    std::unique_ptr<QPrinter> m_printer;
};
