#pragma once

#include "lookup/LookupDialog.h"
#include "lookup/PgStyle.h"

#include <QVariant>

namespace db {
class DatasetModel;
} // namespace db

/// The classic two-list lookup dialog: wraps the caller's statement like the word-search dialog and
/// writes the search condition into it, but lists every column (ROWID too), puts "Contendo" first among
/// the operators and never accepts a single found row by itself. One instance for the library's life
/// (F_PesquisaGlobal2).
///
/// Keys: Enter in the search panel searches and moves to the grid; Enter elsewhere accepts; Esc
/// cancels; F3 searches (word-search mode).
class TF_PesquisaGlobal2 : public lookup::WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    /// As the word-search dialog's Open, without OrderField; DefaultOperator counts in this dialog's
    /// order (Contendo, Iniciado, Finalizado, =, <, <=, >, >=, <>).
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // --- the form's own components (the tool bar, the search strip, the query and the menus are the
    // core's)
    QPushButton *B_Pesquisa = nullptr;
    QTableView *DBGrid1 = nullptr;

protected:
    void FormShow() override;
    virtual void B_PesquisaClick();
    void Pesquisar1Click() override;
    void DBGrid1TitleClick(int column) override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void retranslateUi() override;

private:
    void buildForm();

    db::DatasetModel *m_model = nullptr;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
