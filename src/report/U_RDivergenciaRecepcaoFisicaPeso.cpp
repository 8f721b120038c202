#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

TF_RDivergenciaRecepcaoFisicaPeso::TF_RDivergenciaRecepcaoFisicaPeso(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_RDivergenciaRecepcaoFisicaPeso"));
    setWindowTitle(QStringLiteral("EST11 - Divergências da Recepção Física"));
    resize(637, 303);
}
