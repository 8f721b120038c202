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
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    buildForm();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

void TF_PesquisaGlobal2::buildForm()
{
    resize(705, 440);

    const lookup::ToolBar bar = lookup::toolBar(this, false);
    Panel_ToolBar = bar.panel;
    B_OK = bar.ok;
    B_Cancela = bar.cancel;

    const lookup::SearchPanel strip = lookup::searchPanel(this, lookup::operatorsContendoFirst(), true);
    Panel1 = strip.panel;
    ComboBox1 = strip.field;
    ComboBox2 = strip.op;
    Word_Search = strip.word;
    B_Pesquisa = strip.search;
    RadioMaiuscula = strip.upper;
    RadioMinuscula = strip.lower;
    RadioIdentico = strip.identical;

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new db::DataSource(this, Query);
    m_model = new db::DatasetModel(this);
    m_model->setDataSource(DataSource1);
    DBGrid1 = lookup::dataGrid(this, m_model);
    Query->setAfterOpen([this](db::Query &) { lookup::fetchAndFit(DBGrid1, m_model); });

    lookup::stackPanels(this, {Panel_ToolBar, Panel1}, DBGrid1);

    const lookup::GridMenu menu = lookup::gridMenu(this);
    PopupMenu1 = menu.menu;
    Pesquisar1 = menu.find;
    OK1 = menu.ok;
    Cancela1 = menu.cancel;
    PopupMenu2 = lookup::searchMenu(this, QStringLiteral("Localizar1"), &Localizar1);
    lookup::popupOn(this, PopupMenu1);
    lookup::popupOn(DBGrid1, PopupMenu1);
    lookup::popupOn(Panel1, PopupMenu2);

    connect(B_OK, &QPushButton::clicked, this, Application::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QPushButton::clicked, this, Application::guarded(this, [this] { B_CancelaClick(); }));
    connect(B_Pesquisa, &QPushButton::clicked, this,
            Application::guarded(this, [this] { B_PesquisaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, Application::guarded(this, [this] { Pesquisar1Click(); }));
    connect(Localizar1, &QAction::triggered, this, Application::guarded(this, [this] { Localizar1Click(); }));
    connect(OK1, &QAction::triggered, this, Application::guarded(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, Application::guarded(this, [this] { Cancela1Click(); }));
    connect(DBGrid1, &QTableView::doubleClicked, this,
            Application::guarded(this, [this] { DBGrid1DblClick(); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Application::guarded(this, [this](int column) { DBGrid1TitleClick(column); }));

    retranslateUi();
    lookup::installKeyFilter(this, this);
}

void TF_PesquisaGlobal2::retranslateUi()
{
    lookup::translateCommon(this, B_OK, B_Cancela, OK1, Cancela1);
    B_Pesquisa->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    lookup::translateCaseModes(RadioMaiuscula, RadioMinuscula, RadioIdentico);
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    Localizar1->setText(QCoreApplication::translate("Lookup", "&Localizar"));
}

void TF_PesquisaGlobal2::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    Query->close();
    Query->clearSql();
    Query->setSql(lookup::wrappedStatement(SQL));
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    Query->open();

    const bool wordSearch = Style == pgWordSearch;
    B_Pesquisa->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        lookup::selectEntry(ComboBox1, DefaultField - 1);
        lookup::selectEntry(ComboBox2, DefaultOperator - 1);
    }

    QVariant result;
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty()) {
        result = lookup::resultValue(Query, ResultField);
    }
    return result;
}

QString TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicado(operador, valor);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Application::guard(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal2::FormShow()
{
    if (!Panel1->isHidden())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal2::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    Hourglass hourglass;
    const lookup::CaseMode mode = RadioMaiuscula->isChecked()   ? lookup::CaseMode::Upper
                                  : RadioMinuscula->isChecked() ? lookup::CaseMode::Lower
                                                                : lookup::CaseMode::Identical;
    QStringList lines = Query->sql();
    lookup::replaceSearchCondition(lines,
                                   lookup::searchCondition(ComboBox1->currentText(), ComboBox2->currentText(),
                                                           Word_Search->text(), mode));
    Query->setSql(lines);
    Query->open();
}

void TF_PesquisaGlobal2::Pesquisar1Click()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal2::Localizar1Click()
{
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaGlobal2::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaGlobal2::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    if (!Query->isActive() || column < 0 || column >= Query->fieldCount())
        return;
    Hourglass hourglass;
    QStringList lines = Query->sql();
    lookup::replaceOrder(lines, Query->field(column).fieldName());
    Query->setSql(lines);
    Query->open();
}

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    const lookup::LookupKey key = lookup::lookupKeyOf(event);
    if (key == lookup::LookupKey::None)
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool inPanel = widget && Panel1->isAncestorOf(widget);
    return lookup::routeKey(this, key, inPanel, Pesquisar1->isEnabled(),
                            {[this] { Localizar1Click(); }, [this] { OK1Click(); }, [this] { Cancela1Click(); },
                             [this] { Pesquisar1Click(); }});
}
