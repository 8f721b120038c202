// Kept apart from the definitions, so that every use below goes through the dynamic linker's binding,
// as a use from anywhere in a real library may.

#include "namesake.h"

int namesake_intact()
{
    return F_Erro == &namesakeSentinel && DataModule_Library == &namesakeSentinel &&
           F_PesquisaGlobal == &namesakeSentinel && F_PesquisaGlobal5 == &namesakeSentinel &&
           NomeEmpresa(1) == 4242;
}
