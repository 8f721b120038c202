/*
 * Builds the single-list lookup variant on WordSearchDialog, with Iniciado first among the
 * operators. The grid hides any ROWID column, and a search that finds one row can accept it
 * through acceptSingleRow. Open wraps the SQL with an optional OrderField, opens it, and sets up
 * word-search mode. It records that mode in m_wordSearch, which FormShow reads to place focus and
 * which the close guard resets. The Localizar button is enabled only while the search box has
 * text. After every open, QueryAfterOpen hides ROWID, fetches one more batch and fits the columns.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Field.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"
#include "lookup/LookupStatement.h"
#include "lookup/LookupWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : lookup::WordSearchDialog(QStringLiteral("F_PesquisaGlobal5"), 540, 438, true,
                               lookup::operatorsIniciadoFirst(), false, parent)
{
    buildForm();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::buildForm()
{
    B_Localiza = locateButton();
    Panel1->setFixedHeight(54);
    Panel1->layout()->setSpacing(2);

    m_model = new db::DatasetModel(this);
    m_model->setDataSource(DataSource1);
    DBGrid1 = lookup::dataGrid(this, m_model);
    lookup::stackPanels(this, {Panel_ToolBar, Panel1}, DBGrid1);

    // eventFilter() routes the keys: Enter in the search box searches, Enter elsewhere accepts.
    connect(B_Localiza, &QPushButton::clicked, this,
            Application::guarded(this, [this] { B_LocalizaClick(); }));
    // Only the button follows the text. Pesquisar1Click still calls B_LocalizaClick with an empty
    // box.
    connect(Word_Search, &QLineEdit::textChanged, this,
            Application::guarded(this, [this] { Word_SearchChange(); }));
    Query->setAfterOpen([this](db::Query &) { QueryAfterOpen(); });

    finishWordSearchForm(DBGrid1, Word_Search);
}

void TF_PesquisaGlobal5::retranslateUi()
{
    lookup::WordSearchDialog::retranslateUi();
    B_Localiza->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    Localizar1->setText(QCoreApplication::translate("Lookup", "Localizar"));
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    Query->close();
    Query->clearSql();
    Query->setSql(lookup::wrappedStatement(SQL, OrderField));
    // Resetting m_wordSearch here makes a show without a fresh Open put focus on the grid.
    const auto closeQuery = qScopeGuard([this] {
        Query->close();
        m_wordSearch = false;
    });
    Query->open();

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        // ROWID is counted by DefaultField but never offered; none selected when the default points at it.
        QStringList names = Query->fieldNames();
        // For example, with columns CODIGO, ROWID, NOME and DefaultField 3, selected starts at 2.
        // ROWID is at 1, so selected becomes 1 and offerColumns gets 2 (NOME). DefaultField 2
        // points at ROWID and gives 0, which selects none. An out-of-range DefaultField also gives
        // 0.
        int selected = DefaultField >= 1 && DefaultField <= names.size() ? DefaultField - 1 : -1;
        int rowId = -1;
        for (int i = 0; i < names.size(); ++i) {
            // The name is compared in upper case. If several columns are named ROWID, only the
            // last one is removed.
            if (names.at(i).toUpper() == QLatin1String("ROWID"))
                rowId = i;
        }
        if (rowId >= 0) {
            names.removeAt(rowId);
            selected = selected == rowId ? -1 : selected > rowId ? selected - 1 : selected;
        }
        offerColumns(names, selected + 1, DefaultOperator);
        m_wordSearch = true;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        m_wordSearch = false;
    }

    QVariant result;
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty()) {
        result = lookup::resultValue(Query, ResultField);
    }
    return result;
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    QHeaderView *titles = DBGrid1->horizontalHeader();
    // ROWID stays in the query, and ResultField still counts it; it is only hidden from view.
    for (int column = 0; column < Query->fieldCount(); ++column)
        titles->setSectionHidden(column,
                                 Query->field(column).fieldName().toUpper() == QLatin1String("ROWID"));
    // Only one further batch is fetched, not every pending row.
    if (m_model->canFetchMore())
        m_model->fetchMore();
    lookup::fitColumns(DBGrid1);
}

void TF_PesquisaGlobal5::FormShow()
{
    if (m_wordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        Hourglass hourglass;
        Query->setSql(withSearchCondition(Query->sql()));
        Query->open();
    }
    // Runs after the hourglass scope closes, so the cursor is restored before a single found row
    // may close the dialog.
    acceptSingleRow();
}

void TF_PesquisaGlobal5::Pesquisar1Click()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    sortByTitle(column);
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    // Here only Word_Search itself counts as the search panel, not the rest of Panel1.
    return routeKeys(watched, event, watched == Word_Search, Pesquisar1->isEnabled());
}
