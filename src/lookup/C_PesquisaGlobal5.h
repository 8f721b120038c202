#pragma once

#include <QDialog>

/// Word-search lookup dialog. A library-wide singleton, created hidden at load; its lookup contract arrives
/// with the lookup dialogs' own work.
class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
