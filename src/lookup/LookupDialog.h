#pragma once

#include "lookup/LookupStatement.h"

#include <QDialog>
#include <QStringList>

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
class Query;
} // namespace db

namespace lookup {

/// The core of the four lookup dialogs: the tool bar (OK, Cancela, and in the newer dialogs Localizar),
/// the caller's statement in Query, the grid's menu (search F3, OK Enter, Cancela Esc) and the search
/// box's menu, the handlers behind them, the texts in the active language and the keys the dialog routes
/// itself. A dialog builds its own panels and grid between the constructor and finishForm(), and keeps
/// only what differs.
class LookupDialog : public QDialog
{
    Q_OBJECT

public:
    ~LookupDialog() override;

    // --- the components every lookup dialog has
    QFrame *Panel_ToolBar = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancela = nullptr;
    db::Query *Query = nullptr;
    db::DataSource *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;

protected:
    /// The tool bar and the query; withLocate adds the Localizar button (locateButton()).
    LookupDialog(const QString &objectName, int widthPx, int heightPx, bool withLocate, QWidget *parent);

    /// Completes the form once the dialog's own panels and grid exist: the grid's menu on the grid, the search box's menu (one action named searchActionName, also stored in
    /// *searchActionMember) on searchMenuOwner, the shared handlers, the first texts and the key filter.
    void finishForm(QTableView *grid, QWidget *searchMenuOwner, const QString &searchActionName,
                    QAction **searchActionMember);

    QPushButton *locateButton() const { return m_locate; }
    /// The grid given to finishForm().
    QTableView *lookupGrid() const { return m_grid; }

    /// Runs Enter, Esc and F3 through the dialog's handlers: Enter searches where inSearch, accepts
    /// elsewhere; F3 searches where findEnabled. Any other event goes to QDialog.
    bool routeKeys(QObject *watched, QEvent *event, bool inSearch, bool findEnabled);

    /// Sorts the wrapped statement ascending by the clicked column and opens it again.
    void sortByTitle(int column);
    /// After a search: one row found accepts; two or more end silently (EAbort) on the first row.
    void acceptSingleRow();

    // --- event handlers (each runs under the application's guard when a user action reaches it)
    virtual void FormShow() = 0;
    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void Pesquisar1Click() = 0;
    /// The search box's menu action: the search, then the focus to the grid.
    virtual void searchActionClick() = 0;
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);

    /// Texts in the active language; again on every language change. An override calls the base first.
    virtual void retranslateUi();

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPushButton *m_locate = nullptr;
    QAction *m_searchAction = nullptr;
    QTableView *m_grid = nullptr;
};

/// The core of the newer dialogs: the search strip (field and operator lists, the search box, the case
/// modes) whose choice becomes one condition line after the statement's WHERE marker.
class WordSearchDialog : public LookupDialog
{
    Q_OBJECT

public:
    ~WordSearchDialog() override;

    /// The comparison part of a search condition (LIKE pattern or operator, then a literal and a blank).
    QString Predicado(const QString &operador, const QString &valor) const;

    // --- the search strip
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    /// The search box's menu action.
    QAction *Localizar1 = nullptr;

protected:
    /// operators in the dialog's order; withSearchButton puts a button after the search box
    /// (searchButton()).
    WordSearchDialog(const QString &objectName, int widthPx, int heightPx, bool withLocate,
                     const QStringList &operators, bool withSearchButton, QWidget *parent);

    QPushButton *searchButton() const { return m_searchButton; }

    /// finishForm() with the search box's menu action named Localizar1.
    void finishWordSearchForm(QTableView *grid, QWidget *searchMenuOwner);

    /// lines with the strip's condition after the WHERE marker.
    QStringList withSearchCondition(QStringList lines) const;
    /// Offers names as search columns, selects defaultField and defaultOperator (1-based; none outside
    /// the lists).
    void offerColumns(const QStringList &names, int defaultField, int defaultOperator);

    /// The search, then the focus to the grid.
    virtual void Localizar1Click();
    void searchActionClick() override { Localizar1Click(); }

    void retranslateUi() override;

private:
    QPushButton *m_searchButton = nullptr;
};

} // namespace lookup
