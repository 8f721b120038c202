#pragma once

#include <QDialog>

/// Multi-select lookup dialog. A library-wide singleton, created hidden at load; its lookup contract arrives
/// with the lookup dialogs' own work.
class TF_PesquisaGlobal5Report : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
