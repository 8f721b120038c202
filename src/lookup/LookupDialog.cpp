/*
 * Shared base of the lookup dialogs. LookupDialog builds the OK/Cancel tool bar, the query and its
 * data source; once a subclass has its grid, finishForm adds both popup menus, connects buttons,
 * menu actions, double clicks and title clicks to virtual handlers under the guard, and installs
 * the key filter. WordSearchDialog adds the search strip and turns its column, operator, text and
 * case radios into a condition line. The default handlers accept or reject; sortByTitle and
 * acceptSingleRow rewrite, reopen or accept on the query.
 */
#include "lookup/LookupDialog.h"

#include "controls/DesktopKeys.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/EAbort.h"
#include "framework/Hourglass.h"
#include "lookup/LookupWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace lookup {

LookupDialog::LookupDialog(const QString &objectName, int widthPx, int heightPx, bool withLocate,
                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    resize(widthPx, heightPx);
    controls::followDesktopKeys(this);

    const ToolBar bar = toolBar(this, withLocate);
    Panel_ToolBar = bar.panel;
    B_OK = bar.ok;
    B_Cancela = bar.cancel;
    m_locate = bar.locate;

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new db::DataSource(this, Query);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
}

LookupDialog::~LookupDialog() = default;

// Must run after the grid exists; the search action is also written to the subclass's member
// through the pointer given.
void LookupDialog::finishForm(QTableView *grid, QWidget *searchMenuOwner, const QString &searchActionName,
                              QAction **searchActionMember)
{
    m_grid = grid;
    const GridMenu menu = gridMenu(this);
    PopupMenu1 = menu.menu;
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menu.find;
    OK1 = menu.ok;
    Cancela1 = menu.cancel;
    PopupMenu2 = searchMenu(this, searchActionName, &m_searchAction);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    *searchActionMember = m_searchAction;
    popupOn(grid, PopupMenu1);
    popupOn(searchMenuOwner, PopupMenu2);

    connect(B_OK, &QPushButton::clicked, this, Application::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QPushButton::clicked, this, Application::guarded(this, [this] { B_CancelaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, Application::guarded(this, [this] { Pesquisar1Click(); }));
    connect(m_searchAction, &QAction::triggered, this,
            Application::guarded(this, [this] { searchActionClick(); }));
    connect(OK1, &QAction::triggered, this, Application::guarded(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, Application::guarded(this, [this] { Cancela1Click(); }));
    connect(grid, &QTableView::doubleClicked, this, Application::guarded(this, [this] { DBGrid1DblClick(); }));
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Application::guarded(this, [this](int column) { DBGrid1TitleClick(column); }));

    // Runs from the subclass's constructor body, so its retranslateUi override is called and every
    // widget it names must exist by then.
    retranslateUi();
    installKeyFilter(this, this);
}

bool LookupDialog::routeKeys(QObject *watched, QEvent *event, bool inSearch, bool findEnabled)
{
    const LookupKey key = lookupKeyOf(event);
    // Keys that are not lookup keys get QDialog's default handling.
    if (key == LookupKey::None)
        return QDialog::eventFilter(watched, event);
    return routeKey(this, key, inSearch, findEnabled,
                    {[this] { searchActionClick(); }, [this] { OK1Click(); }, [this] { Cancela1Click(); },
                     [this] { Pesquisar1Click(); }});
}

void LookupDialog::sortByTitle(int column)
{
    // Clicks while the query is closed, or on a column past its fields, are ignored.
    if (!Query->isActive() || column < 0 || column >= Query->fieldCount())
        return;
    Hourglass hourglass;
    QStringList lines = Query->sql();
    // Each click replaces the previous ORDER BY line, so only the last clicked column orders the
    // rows.
    replaceOrder(lines, Query->field(column).fieldName());
    Query->setSql(lines);
    Query->open();
}

void LookupDialog::acceptSingleRow()
{
    // Count without walking the result: the second row is enough to know there are several.
    if (Query->isEmpty())
        return;
    // One row: next reaches eof and the dialog accepts. Two or more: back to the first row, then
    // the abort throws before B_OKClick.
    Query->first();
    Query->next();
    if (!Query->eof()) {
        Query->first();
        Abort();
    }
    B_OKClick();
}

void LookupDialog::B_OKClick()
{
    accept();
}

void LookupDialog::B_CancelaClick()
{
    reject();
}

void LookupDialog::OK1Click()
{
    B_OKClick();
}

void LookupDialog::Cancela1Click()
{
    B_CancelaClick();
}

void LookupDialog::DBGrid1DblClick()
{
    B_OKClick();
}

void LookupDialog::DBGrid1TitleClick(int)
{
}

void LookupDialog::retranslateUi()
{
    translateCommon(this, B_OK, B_Cancela, OK1, Cancela1);
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs FormShow directly under the guard; subclasses that accept during it override this.
    Application::guard(this, [this] { FormShow(); });
}

void LookupDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A language switch retranslates every text the dialog sets.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

WordSearchDialog::WordSearchDialog(const QString &objectName, int widthPx, int heightPx, bool withLocate,
                                   const QStringList &operators, bool withSearchButton, QWidget *parent)
    : LookupDialog(objectName, widthPx, heightPx, withLocate, parent)
{
    const SearchPanel strip = searchPanel(this, operators, withSearchButton);
    Panel1 = strip.panel;
    ComboBox1 = strip.field;
    ComboBox2 = strip.op;
    Word_Search = strip.word;
    m_searchButton = strip.search;
    RadioMaiuscula = strip.upper;
    RadioMinuscula = strip.lower;
    RadioIdentico = strip.identical;
}

WordSearchDialog::~WordSearchDialog() = default;

void WordSearchDialog::finishWordSearchForm(QTableView *grid, QWidget *searchMenuOwner)
{
    finishForm(grid, searchMenuOwner, QStringLiteral("Localizar1"), &Localizar1);
    // The newer dialogs show the grid's menu anywhere on the window.
    popupOn(this, PopupMenu1);
}

void WordSearchDialog::Localizar1Click()
{
    // Searches and then hands the focus to the grid, so Enter accepts the found row.
    Pesquisar1Click();
    lookupGrid()->setFocus();
}

QString WordSearchDialog::Predicado(const QString &operador, const QString &valor) const
{
    return predicado(operador, valor);
}

QStringList WordSearchDialog::withSearchCondition(QStringList lines) const
{
    // Upper when Maiuscula is checked, else Lower when Minuscula is, else Identical.
    const CaseMode mode = RadioMaiuscula->isChecked()   ? CaseMode::Upper
                          : RadioMinuscula->isChecked() ? CaseMode::Lower
                                                        : CaseMode::Identical;
    // Changes a copy of the lines; the query keeps its statement until the caller sets them.
    replaceSearchCondition(
        lines, searchCondition(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), mode));
    return lines;
}

void WordSearchDialog::offerColumns(const QStringList &names, int defaultField, int defaultOperator)
{
    ComboBox1->clear();
    ComboBox1->addItems(names);
    // The 1-based defaults become 0-based entries: DefaultField 2 picks the second column offered.
    selectEntry(ComboBox1, defaultField - 1);
    selectEntry(ComboBox2, defaultOperator - 1);
}

void WordSearchDialog::retranslateUi()
{
    LookupDialog::retranslateUi();
    translateCaseModes(RadioMaiuscula, RadioMinuscula, RadioIdentico);
}

} // namespace lookup
