#pragma once

#include <QDialog>

/// Classic lookup dialog (two-field search). A library-wide singleton, created hidden at load; its lookup
/// contract arrives with the lookup dialogs' own work.
class TF_PesquisaGlobal2 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
