#pragma once

#include "lookup/LookupDialog.h"

#include <QVariant>
#include <QVariantList>

class QLabel;

namespace db {
class DatasetModel;
} // namespace db

/// The classic lookup dialog: the caller writes the whole statement into Query; with WordSearch the
/// statement holds a string parameter WordSearch, which the dialog fills with an upper-case LIKE pattern
/// of the typed text (bound, never written into the statement). A title click rewrites the statement's
/// ORDER BY, toggling ascending and descending. One instance for the library's life (F_PesquisaGlobal).
///
/// Keys: Enter in the search panel searches and moves to the grid; Enter in the grid accepts; F3 in the
/// grid searches (with WordSearch); Esc cancels.
class TF_PesquisaGlobal : public lookup::LookupDialog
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

    // --- the form's own components (the tool bar, the query and the menus are the core's)
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QPushButton *B_Pesquisa = nullptr;
    QTableView *DBGrid1 = nullptr;
    /// The search box's menu action.
    QAction *Pesquisar2 = nullptr;

protected:
    void FormShow() override;
    virtual void B_PesquisaClick();
    void Pesquisar1Click() override;
    virtual void Pesquisar2Click();
    void searchActionClick() override { Pesquisar2Click(); }
    void DBGrid1TitleClick(int column) override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void retranslateUi() override;

private:
    void buildForm();
    void setWordSearchParam();
    /// Sorts by a column, rewriting the whole statement; "Erro no filtro!" and the old statement back
    /// when the new one fails.
    void OrdenarPorColuna(int column);

    db::DatasetModel *m_model = nullptr;
    QVariantList Results;
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
