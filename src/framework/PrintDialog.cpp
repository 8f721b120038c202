/*
 * Keeps one high-resolution QPrinter for the owner's lifetime and builds a QPrintDialog on it at
 * each Execute, so the set-up chosen in one showing is there in the next.
 */
#include "framework/PrintDialog.h"

#include <QPrinter>

TPrintDialog::TPrintDialog(QWidget *owner)
    : Options(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize), m_owner(owner)
{
}

TPrintDialog::~TPrintDialog() = default;

QPrinter *TPrintDialog::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

bool TPrintDialog::Execute()
{
    QPrintDialog dialog(printer(), m_owner);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    // Options is read at each showing, so a change made by the caller after construction applies.
    dialog.setOptions(Options);
    return dialog.exec() == QDialog::Accepted;
}
