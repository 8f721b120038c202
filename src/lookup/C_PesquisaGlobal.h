#pragma once

#include <QDialog>
#include <QVariant>
#include <QVariantList>

class QAction;
class QFrame;
class QLabel;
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

/// The classic lookup dialog: the caller writes the whole statement into Query; with WordSearch the
/// statement holds a string parameter WordSearch, which the dialog fills with an upper-case LIKE pattern
/// of the typed text (bound, never written into the statement). A title click rewrites the statement's
/// ORDER BY, toggling ascending and descending. One instance for the library's life (F_PesquisaGlobal).
///
/// Keys: Enter in the search panel searches and moves to the grid; Enter in the grid accepts; F3 in the
/// grid searches (with WordSearch); Esc cancels.
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    /// 1-based position of the column whose value Open returns.
    int ResultField = 1;
    /// Shows the search panel and fills the WordSearch parameter.
    bool WordSearch = false;

    /// Shows the caller's statement modally; on OK the value of column ResultField of the current row in
    /// its own type (and every column of that row kept for GetResults), otherwise Null. A ResultField
    /// outside the columns throws std::out_of_range when the user accepts.
    QVariant Open();
    /// A column (1-based) of the row last accepted with OK; Null for a position outside the columns or
    /// before any accepted row.
    QVariant GetResults(int position) const;

    // --- the form's components
    QFrame *Panel_ToolBar = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancela = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QPushButton *B_Pesquisa = nullptr;
    QTableView *DBGrid1 = nullptr;
    db::Query *Query = nullptr;
    db::DataSource *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar2 = nullptr;

protected:
    virtual void FormShow();
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void B_PesquisaClick();
    virtual void Pesquisar1Click();
    virtual void Pesquisar2Click();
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
    void setWordSearchParam();
    /// Sorts by a column, rewriting the whole statement; "Erro no filtro!" and the old statement back
    /// when the new one fails.
    void OrdenarPorColuna(int column);

    db::DatasetModel *m_model = nullptr;
    QVariantList Results;
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
