/*
 * Builds the two-list lookup on top of WordSearchDialog, reusing its search strip, operator list,
 * condition writer and title sorting, and adds only a search button and a grid. Open wraps the
 * caller's SQL, opens it before the dialog shows, and sets up word-search mode from Style. It then
 * runs the modal loop and reads ResultField on accept. Each search rewrites the current statement
 * with the condition and reopens it. Query is closed whenever Open ends.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"
#include "lookup/LookupStatement.h"
#include "lookup/LookupWidgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : lookup::WordSearchDialog(QStringLiteral("F_PesquisaGlobal2"), 705, 440, false,
                               lookup::operatorsContendoFirst(), true, parent)
{
    buildForm();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

void TF_PesquisaGlobal2::buildForm()
{
    B_Pesquisa = searchButton();

    m_model = new db::DatasetModel(this);
    m_model->setDataSource(DataSource1);
    DBGrid1 = lookup::dataGrid(this, m_model);
    Query->setAfterOpen([this](db::Query &) { lookup::fetchAndFit(DBGrid1, m_model); });
    lookup::stackPanels(this, {Panel_ToolBar, Panel1}, DBGrid1);

    connect(B_Pesquisa, &QPushButton::clicked, this,
            Application::guarded(this, [this] { B_PesquisaClick(); }));

    finishWordSearchForm(DBGrid1, Panel1);
}

void TF_PesquisaGlobal2::retranslateUi()
{
    lookup::WordSearchDialog::retranslateUi();
    B_Pesquisa->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    Localizar1->setText(QCoreApplication::translate("Lookup", "&Localizar"));
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    Query->close();
    Query->clearSql();
    // The query is opened before the dialog shows so that offerColumns can list its field names.
    Query->setSql(lookup::wrappedStatement(SQL));
    // The guard is set before open, so a statement that fails to open is still closed.
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    Query->open();

    // Any Style other than pgWordSearch hides the strip and the button and disables the F3 action.
    const bool wordSearch = Style == pgWordSearch;
    B_Pesquisa->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch)
        offerColumns(Query->fieldNames(), DefaultField, DefaultOperator);

    QVariant result;
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty()) {
        result = lookup::resultValue(Query, ResultField);
    }
    return result;
}

void TF_PesquisaGlobal2::FormShow()
{
    // Open's setVisible has already run before exec, so isHidden reflects the current Style.
    if (!Panel1->isHidden())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    Hourglass hourglass;
    // The condition is written into the statement's current text, which then replaces it.
    Query->setSql(withSearchCondition(Query->sql()));
    Query->open();
}

void TF_PesquisaGlobal2::Pesquisar1Click()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    sortByTitle(column);
}

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // F3 is routed wherever Pesquisar1 is enabled, not only in the grid.
    return routeKeys(watched, event, widget && Panel1->isAncestorOf(widget), Pesquisar1->isEnabled());
}
