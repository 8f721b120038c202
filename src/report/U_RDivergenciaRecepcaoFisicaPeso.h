#pragma once

#include <QDialog>

/// The EST11 report window. This first cut only shows its caption; its parameters, statements and
/// layouts arrive with the report window's own work.
class TF_RDivergenciaRecepcaoFisicaPeso : public QDialog
{
    Q_OBJECT

public:
    explicit TF_RDivergenciaRecepcaoFisicaPeso(QWidget *parent = nullptr);
};
