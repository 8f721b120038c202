#pragma once

#include <QDialog>

/// Classic lookup dialog (single column search). A library-wide singleton, created hidden at load; its lookup
/// contract arrives with the lookup dialogs' own work.
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
