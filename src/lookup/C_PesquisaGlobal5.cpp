#include "lookup/C_PesquisaGlobal5.h"

#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"
#include "lookup/LookupStatement.h"
#include "lookup/LookupWidgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    buildForm();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::buildForm()
{
    resize(540, 438);

    const lookup::ToolBar bar = lookup::toolBar(this, true);
    Panel_ToolBar = bar.panel;
    B_OK = bar.ok;
    B_Cancela = bar.cancel;
    B_Localiza = bar.locate;

    const lookup::SearchPanel strip = lookup::searchPanel(this, lookup::operatorsIniciadoFirst(), false);
    Panel1 = strip.panel;
    Panel1->setFixedHeight(54);
    Panel1->layout()->setSpacing(2);
    ComboBox1 = strip.field;
    ComboBox2 = strip.op;
    Word_Search = strip.word;
    RadioMaiuscula = strip.upper;
    RadioMinuscula = strip.lower;
    RadioIdentico = strip.identical;

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new db::DataSource(this, Query);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    m_model = new db::DatasetModel(this);
    m_model->setDataSource(DataSource1);
    DBGrid1 = lookup::dataGrid(this, m_model);

    lookup::stackPanels(this, {Panel_ToolBar, Panel1}, DBGrid1);

    const lookup::GridMenu menu = lookup::gridMenu(this);
    PopupMenu1 = menu.menu;
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menu.find;
    OK1 = menu.ok;
    Cancela1 = menu.cancel;
    PopupMenu2 = lookup::searchMenu(this, QStringLiteral("Localizar1"), &Localizar1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // eventFilter() routes the keys: Enter in the search box searches, Enter elsewhere accepts.

    lookup::popupOn(this, PopupMenu1);
    lookup::popupOn(DBGrid1, PopupMenu1);
    lookup::popupOn(Word_Search, PopupMenu2);

    connect(B_OK, &QPushButton::clicked, this, Application::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QPushButton::clicked, this, Application::guarded(this, [this] { B_CancelaClick(); }));
    connect(B_Localiza, &QPushButton::clicked, this,
            Application::guarded(this, [this] { B_LocalizaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, Application::guarded(this, [this] { Pesquisar1Click(); }));
    connect(OK1, &QAction::triggered, this, Application::guarded(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, Application::guarded(this, [this] { Cancela1Click(); }));
    connect(Localizar1, &QAction::triggered, this, Application::guarded(this, [this] { Localizar1Click(); }));
    connect(Word_Search, &QLineEdit::textChanged, this,
            Application::guarded(this, [this] { Word_SearchChange(); }));
    connect(DBGrid1, &QTableView::doubleClicked, this,
            Application::guarded(this, [this] { DBGrid1DblClick(); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Application::guarded(this, [this](int column) { DBGrid1TitleClick(column); }));
    Query->setAfterOpen([this](db::Query &) { QueryAfterOpen(); });

    retranslateUi();
    lookup::installKeyFilter(this, this);
}

void TF_PesquisaGlobal5::retranslateUi()
{
    lookup::translateCommon(this, B_OK, B_Cancela, OK1, Cancela1);
    B_Localiza->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    lookup::translateCaseModes(RadioMaiuscula, RadioMinuscula, RadioIdentico);
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    Localizar1->setText(QCoreApplication::translate("Lookup", "Localizar"));
}

void TF_PesquisaGlobal5::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    Query->close();
    Query->clearSql();
    Query->setSql(lookup::wrappedStatement(SQL, OrderField));
    const auto closeQuery = qScopeGuard([this] {
        Query->close();
        m_wordSearch = false;
    });
    openQuery();

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        const QStringList names = Query->fieldNames();
        ComboBox1->addItems(names);
        int rowId = -1;
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).toUpper() == QLatin1String("ROWID"))
                rowId = i;
        }
        lookup::selectEntry(ComboBox1, DefaultField - 1);
        if (rowId >= 0) {
            // The same column stays selected; none when the default pointed at ROWID itself.
            const int selected = ComboBox1->currentIndex();
            ComboBox1->removeItem(rowId);
            lookup::selectEntry(ComboBox1, selected == rowId  ? -1
                                           : selected > rowId ? selected - 1
                                                              : selected);
        }
        lookup::selectEntry(ComboBox2, DefaultOperator - 1);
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

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicado(operador, valor);
}

void TF_PesquisaGlobal5::openQuery()
{
    Query->open();
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    QHeaderView *titles = DBGrid1->horizontalHeader();
    for (int column = 0; column < Query->fieldCount(); ++column)
        titles->setSectionHidden(column,
                                 Query->field(column).fieldName().toUpper() == QLatin1String("ROWID"));
    if (m_model->canFetchMore())
        m_model->fetchMore();
    lookup::fitColumns(DBGrid1);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Application::guard(this, [this] { FormShow(); });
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

void TF_PesquisaGlobal5::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        Hourglass hourglass;
        const lookup::CaseMode mode = RadioMaiuscula->isChecked()   ? lookup::CaseMode::Upper
                                      : RadioMinuscula->isChecked() ? lookup::CaseMode::Lower
                                                                    : lookup::CaseMode::Identical;
        QStringList lines = Query->sql();
        lookup::replaceSearchCondition(lines, lookup::searchCondition(ComboBox1->currentText(),
                                                                      ComboBox2->currentText(),
                                                                      Word_Search->text(), mode));
        Query->setSql(lines);
        openQuery();
    }
    // Count without walking the result: the second row is enough to know there are several.
    if (Query->isEmpty())
        return;
    Query->first();
    Query->next();
    if (!Query->eof()) {
        Query->first();
        Abort();
    }
    B_OKClick();
}

void TF_PesquisaGlobal5::Pesquisar1Click()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    B_LocalizaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    if (!Query->isActive() || column < 0 || column >= Query->fieldCount())
        return;
    Hourglass hourglass;
    QStringList lines = Query->sql();
    lookup::replaceOrder(lines, Query->field(column).fieldName());
    Query->setSql(lines);
    openQuery();
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    const lookup::LookupKey key = lookup::lookupKeyOf(event);
    if (key == lookup::LookupKey::None)
        return QDialog::eventFilter(watched, event);
    return lookup::routeKey(this, key, watched == Word_Search, Pesquisar1->isEnabled(),
                            {[this] { Localizar1Click(); }, [this] { OK1Click(); }, [this] { Cancela1Click(); },
                             [this] { Pesquisar1Click(); }});
}
