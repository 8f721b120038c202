#pragma once

#include "oralite/Routines.h"

#include <functional>

namespace erp {

/// Columns of VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO.
QList<oralite::Column> divergenceColumns();
/// Rows of PPL_DIVERGENCIA_RECEPCAO(company, receipt, start, end, selection, kg), one at a time: the
/// arguments, the permission and the receipts' accounting state are checked at once; each call of the
/// function returned gives the next row (false after the last).
std::function<bool(QVariantList &)> divergenceStream(oralite::CallContext &context, const QVariantList &args);

/// Columns and rows of PPL_AJUSTE_RECEPCAO(receipt, kg): per item, the kilograms to subtract.
QList<oralite::Column> adjustmentColumns();
QList<QVariantList> adjustmentRows(oralite::CallContext &context, const QVariantList &args);

/// Session key under which the divergence function leaves the receipts whose accounting
/// integration failed, for PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia.
inline QString pendingInconsistenciesKey()
{
    return QStringLiteral("VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.RECEPCOES");
}

/// Reads a routine argument as a date: a date-time, or text as 'DD/MM/YYYY' or ISO.
QDateTime argumentDate(const QVariant &value);

} // namespace erp
