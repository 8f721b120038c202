#pragma once

#include "lookup/LookupDialog.h"
#include "lookup/PgStyle.h"

#include <QVariant>

namespace db {
class DatasetModel;
} // namespace db

/// The word-search lookup dialog: picks one row of a caller's SELECT and returns one of its columns.
///
/// The caller's statement becomes an inline view of an outer SELECT whose lines carry two marker
/// comments; a search writes one condition line after the WHERE marker, a title click one ORDER BY line
/// after the ORDER BY marker. ROWID columns are counted by ResultField and DefaultField but never shown
/// or offered as search column. One instance for the library's life (F_PesquisaGlobal5); the search
/// text, the case radio and the lists carry over between calls.
///
/// Keys: Enter in the search box searches (one found row accepts at once; the focus goes to the grid
/// unless several rows were found), Enter elsewhere accepts, Esc cancels, F3 searches (word-search mode
/// only), a double click on a row accepts, a click on a column title sorts ascending by it.
class TF_PesquisaGlobal5 : public lookup::WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    /// Shows the rows of SQL modally and returns the value of column ResultField (1-based, among all
    /// columns, ROWID included) of the accepted row, in the column's own type; an invalid QVariant (Null)
    /// on Cancel, Esc, closing the window or OK without a current row. DefaultField (1-based, ROWID
    /// included) and DefaultOperator (1-based: Iniciado, Finalizado, Contendo, =, <, <=, >, >=, <>)
    /// preselect the search column and operator in pgWordSearch mode. A non-empty OrderField sorts the
    /// rows ascending by that result column. A database error while opening is thrown (the dialog is not
    /// shown); a ResultField outside the columns throws std::out_of_range when the user accepts.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    // --- the form's own components (the tool bar, the search strip, the query and the menus are the
    // core's)
    QPushButton *B_Localiza = nullptr;
    QTableView *DBGrid1 = nullptr;

    /// The model the grid shows (rows fetched as the grid scrolls).
    db::DatasetModel *gridModel() const { return m_model; }

protected:
    // --- event handlers (each runs under the application's guard when a user action reaches it)
    void FormShow() override;
    /// The search; ends silently (EAbort) when two or more rows were found.
    virtual void B_LocalizaClick();
    void Pesquisar1Click() override;
    virtual void Word_SearchChange();
    void DBGrid1TitleClick(int column) override;
    virtual void QueryAfterOpen();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void retranslateUi() override;

private:
    void buildForm();

    db::DatasetModel *m_model = nullptr;
    bool m_wordSearch = false; // the form's tag: 1 while open in word-search mode
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
