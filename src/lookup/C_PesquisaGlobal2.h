#pragma once

#include "lookup/PgStyle.h"

#include <QDialog>
#include <QVariant>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace db {
class DataSource;
class DatasetModel;
class Query;
} // namespace db

/// The classic two-list lookup dialog: wraps the caller's statement like the word-search dialog and
/// writes the search condition into it, but lists every column (ROWID too), puts "Contendo" first among
/// the operators and never accepts a single found row by itself. One instance for the library's life
/// (F_PesquisaGlobal2).
///
/// Keys: Enter in the search panel searches and moves to the grid; Enter elsewhere accepts; Esc
/// cancels; F3 searches (word-search mode).
class TF_PesquisaGlobal2 : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    /// As the word-search dialog's Open, without OrderField; DefaultOperator counts in this dialog's
    /// order (Contendo, Iniciado, Finalizado, =, <, <=, >, >=, <>).
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    QString Predicado(const QString &operador, const QString &valor) const;

    // --- the form's components
    QFrame *Panel_ToolBar = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancela = nullptr;
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QPushButton *B_Pesquisa = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QTableView *DBGrid1 = nullptr;
    db::Query *Query = nullptr;
    db::DataSource *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

protected:
    virtual void FormShow();
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void B_PesquisaClick();
    virtual void Pesquisar1Click();
    virtual void Localizar1Click();
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    /// Texts in the active language; again on every language change.
    void retranslateUi();

    db::DatasetModel *m_model = nullptr;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
