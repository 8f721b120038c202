#pragma once

#include "lookup/LookupDialog.h"
#include "lookup/PgStyle.h"

#include <QStringList>
#include <QVariant>

#include <optional>

class MarkModel;
class QCheckBox;
class QSortFilterProxyModel;

/// The parameters of one call of the multi-select lookup dialog. They return to these defaults after
/// every call, so a caller sets every field it needs before every call.
struct TParametrosPesquisa
{
    /// The caller's SELECT: in multi-select mode first the mark column SEL (0 or 1), then at most nine
    /// data columns, and last, when there is one, the active-flag column (1 active, 0 inactive).
    QString Sql;
    /// 1-based position of the key column among the data columns.
    QVariant ResultField = 1;
    /// 1-based position of the preselected search column among the searchable data columns.
    QVariant DefaultField = 2;
    /// 1-based position of the preselected operator (Iniciado, Finalizado, Contendo, =, <, <=, >, >=, <>).
    QVariant DefaultOperator = 3;
    /// Upper-case name of the active-flag column; empty means none unless the statement mentions ATIVO.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    /// True: rows can be marked and several keys are returned.
    bool utilizaMultiplasSelecao = false;
};

/// The multi-select lookup dialog for report parameters: narrows a caller's SELECT with a one-column
/// search and an active/inactive filter, lets the user mark rows (multi-select mode), draws inactive
/// rows in red, and returns the chosen keys. One instance for the library's life
/// (F_PesquisaGlobal5Report). Keys as in the word-search dialog (Enter in the search box searches, Enter
/// elsewhere accepts, Esc cancels, F3 searches).
class TF_PesquisaGlobal5Report : public lookup::WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    /// Filled by the caller before each call.
    TParametrosPesquisa parametrosPesquisa;

    /// Shows the dialog modally. On OK: single-select, the current row's key; multi-select, the keys
    /// of the marked rows in result order (the only row's key when the result holds one row). Keys are
    /// the key column's display texts (NULL gives ""). Cancel or closing: no list. Errors (database, a
    /// result wider than the grid) reset the parameters and are thrown.
    std::optional<QStringList> Open();

    /// The grid's own filter over the loaded rows (no new query): rows whose column (a column of the
    /// result) contains the text; an empty text removes the filter.
    void setGridFilter(int column, const QString &text);

    // --- the form's own components, in the order the window shows them (the tool bar, the search strip,
    // the query and the menus are the core's)
    QPushButton *B_Localiza = nullptr;
    QFrame *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QTableView *cxGrid1 = nullptr;
    QFrame *pnlMultiplasSelecao = nullptr;
    QPushButton *b_SelecionarTodos = nullptr;
    QPushButton *b_DesmarcarTodos = nullptr;
    QPushButton *b_InverterSelecao = nullptr;

    MarkModel *gridModel() const { return m_model; }
    QSortFilterProxyModel *gridView() const { return m_view; }

protected:
    // --- event handlers
    virtual void FormCreate();
    void FormShow() override;
    virtual void FormCloseQuery();
    /// The search; ends silently (EAbort) when two or more rows were found.
    virtual void B_LocalizaClick();
    void Pesquisar1Click() override;
    virtual void Word_SearchChange();
    virtual void chkAtivosClick();
    virtual void chkInativosClick();
    virtual void b_SelecionarTodosClick();
    virtual void b_DesmarcarTodosClick();
    virtual void b_InverterSelecaoClick();
    virtual void cxGrid1DBTableView1DblClick();
    void DBGrid1DblClick() override { cxGrid1DBTableView1DblClick(); }

    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void retranslateUi() override;

private:
    void buildForm();
    /// The base statement: the caller's SELECT inside "SELECT T.*  FROM (" ... ") T " and the markers.
    void MontarSql(bool run);
    void LimparParametros();
    /// Sets every mark the grid shows, in the grid's order, to what change gives it.
    void markShownRows(bool (*change)(bool marked));
    std::optional<QStringList> resultList();
    QString keyOf(int row) const;
    int keyColumn() const;
    /// The grid column of the first data column: after the check column in multi-select mode.
    int firstDataColumn() const;
    /// Widens the first data column to its minimum of 50 pixels where the user may size it.
    void keepFirstDataColumnWide();

    MarkModel *m_model = nullptr;
    QSortFilterProxyModel *m_view = nullptr;
    bool m_wordSearch = false;
    bool m_multi = false;
    int m_activeColumn = -1;
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
