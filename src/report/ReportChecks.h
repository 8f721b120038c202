#pragma once

// The checks of the EST11 window's parameters, free of widgets so tests reach them directly.

#include <QDate>
#include <QString>

namespace report {

/// The first parameter that stops a run, in the order the window checks them.
enum class ParameterError {
    None,
    StartMissing,   // focus: the start date
    EndMissing,     // focus: the end date
    EndBeforeStart, // focus: the start date
    ReceiptMissing  // focus: the receipt edit
};

/// Checks the period (null dates are empty edits) and the receipt (0 means none). A receipt is
/// required for both report kinds; an end equal to the start passes.
inline ParameterError checkParameters(const QDate &start, const QDate &end, double receipt)
{
    if (start.isNull())
        return ParameterError::StartMissing;
    if (end.isNull())
        return ParameterError::EndMissing;
    if (end < start)
        return ParameterError::EndBeforeStart;
    if (receipt == 0)
        return ParameterError::ReceiptMissing;
    return ParameterError::None;
}

/// The warning shown for a failed check (empty for None). Portuguese in every language.
inline QString parameterMessage(ParameterError error)
{
    switch (error) {
    case ParameterError::None:
        return {};
    case ParameterError::StartMissing:
        return QStringLiteral("ATENÇÃO! É necessário informar a Data inicial. Por favor verifique.");
    case ParameterError::EndMissing:
        return QStringLiteral("ATENÇÃO! É necessário informar a Data final. Por favor verifique.");
    case ParameterError::EndBeforeStart:
        return QStringLiteral(
            "ATENÇÃO! A Data Inicial deverá ser menor ou igual a Data Final. Por favor verifique.");
    case ParameterError::ReceiptMissing:
        return QStringLiteral("ATENÇÃO! É necessário informar a Recepção Física. Por favor verifique.");
    }
    return {};
}

/// Shown when the receipt check finds no such receipt.
inline QString unknownReceiptMessage()
{
    return QStringLiteral("Recepção inválida ou não cadastrada no Sistema!");
}

/// The receipt label when no receipt is chosen.
inline QString allReceiptsCaption()
{
    return QStringLiteral("<Todas>");
}

} // namespace report
