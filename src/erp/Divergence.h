#pragma once

#include "oralite/Routines.h"

namespace erp {

/// Columns of VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO.
QList<oralite::Column> divergenceColumns();
/// Rows of PPL_DIVERGENCIA_RECEPCAO(company, receipt, start, end, selection, kg).
QList<QVariantList> divergenceRows(oralite::CallContext &context, const QVariantList &args);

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
