#pragma once

#include "library/Export.h"

class QWidget;

// The library's entry: the exports the host calls (with the batch PDF export, the only symbols
// libest11.so shows), the load sequence and the routine that shows a report window.
//
// Order of calls the host follows: load the library; write its connection hand-over rows and call
// DBSync; call Ex_F_RDivergenciaRecepcaoFisicaPeso any number of times; call LibExit; unload.
// The exports catch nothing: their errors (db::DatabaseError and other std::exception) reach the host.
extern "C" {
/// Hands the host's open connection (a native handle of the default db::Session), its connection
/// parameters (the hand-over rows) and its language to the library. The first and third arguments
/// are accepted and not read.
EST11_EXPORT void DBSync(void *reserved1, void *Handle, void *reserved3);
/// Opens a new EST11 report window; Modal is a one-byte Boolean (zero false). The first argument is
/// accepted and not read.
EST11_EXPORT void Ex_F_RDivergenciaRecepcaoFisicaPeso(void *reserved, unsigned char Modal);
/// Frees the library-wide singletons. A second call does nothing.
EST11_EXPORT void LibExit();
}

/// Shows a new report window. Modal: only when the server's and the workstation's clocks differ by
/// at most 3 hours (otherwise a warning), and the window is destroyed afterwards. Modeless: shown at
/// once, no clock comparison (the server time is still read).
void ExibirFormulario(QWidget *Form, bool Modal);

namespace est11 {

/// Runs the load sequence: the application object, the six singletons in order
/// (F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report, F_Erro,
/// DataModule_Library) and the short date format "dd/mm/yyyy". It runs by itself when the library is
/// loaded into a process that already has a QApplication; otherwise the first export runs it (creating
/// the library's own QApplication when the process has none). Code linked directly against the
/// library (tests) calls it once its QApplication exists. Does nothing while the singletons exist.
void loadLibrary();

/// True between the load sequence and LibExit.
bool libraryLoaded();

} // namespace est11
