#pragma once

#define NAMESAKE_EXPORT __attribute__((visibility("default")))

extern int namesakeSentinel;
extern NAMESAKE_EXPORT void *F_Erro;
extern NAMESAKE_EXPORT void *DataModule_Library;
extern NAMESAKE_EXPORT void *F_PesquisaGlobal;
extern NAMESAKE_EXPORT void *F_PesquisaGlobal5;
NAMESAKE_EXPORT int NomeEmpresa(double);

extern "C" {
/// 1 while the library's globals still hold its own values and its NomeEmpresa is its own.
NAMESAKE_EXPORT int namesake_intact();
}
