// libnamesake.so: another vendor's library that a host loads beside libest11.so. It happens to use our
// global names (the singletons' variables, NomeEmpresa) for things of its own, and exports them.

#include "namesake.h"

int namesakeSentinel = 0;

NAMESAKE_EXPORT void *F_Erro = &namesakeSentinel;
NAMESAKE_EXPORT void *DataModule_Library = &namesakeSentinel;
NAMESAKE_EXPORT void *F_PesquisaGlobal = &namesakeSentinel;
NAMESAKE_EXPORT void *F_PesquisaGlobal5 = &namesakeSentinel;

// The same symbol as the library's QString NomeEmpresa(double): the return type is not in the name.
NAMESAKE_EXPORT int NomeEmpresa(double)
{
    return 4242;
}
