#pragma once

// libest11.so is built with hidden visibility: it shows the host only what is marked EST11_EXPORT,
// the entry points. A host that loads it with RTLD_GLOBAL, or beside a library using the same names
// (F_Erro, DataModule_Library, NomeEmpresa...), keeps its own symbols, and the library its own.
#define EST11_EXPORT __attribute__((visibility("default")))
