#pragma once

#include "library/Export.h"

// The EST11 report without a window on screen: the host's batch mode writes either report of one
// receipt to a PDF file through the same window, checks and statements as a user's run.

extern "C" {
/// Writes the report to FileName (UTF-8). Kind: 0 the divergence listing, 1 the receipt detail.
/// DataInicial and DataFinal: "DD/MM/YYYY", or both empty for the receipt's own date. Call after DBSync.
/// Returns 0 when the file is complete; otherwise 1 with the reason in Message (UTF-8, truncated to
/// MessageSize) and no file left behind.
EST11_EXPORT int Ex_PDF_RDivergenciaRecepcaoFisicaPeso(const char *FileName, int Kind, double Empresa,
                                                       double Recepcao, const char *DataInicial,
                                                       const char *DataFinal, double Ajuste, char *Message,
                                                       int MessageSize);
}
