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

    Panel_ToolBar = lookup::toolBarPanel(this);
    B_OK = lookup::toolButton(QString(), Panel_ToolBar);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = lookup::toolButton(QString(), Panel_ToolBar);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    auto *toolBar = new QHBoxLayout(Panel_ToolBar);
    toolBar->setContentsMargins(4, 2, 4, 2);
    toolBar->addWidget(B_OK);
    toolBar->addWidget(B_Cancela);
    toolBar->addStretch();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = lookup::pickList(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = lookup::pickList(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(lookup::operatorsContendoFirst());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = lookup::toolButton(QString(), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    RadioMaiuscula = new QRadioButton(QString(), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QString(), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QString(), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    auto *fields = new QHBoxLayout;
    fields->addWidget(ComboBox1);
    fields->addWidget(ComboBox2);
    fields->addWidget(Word_Search, 1);
    fields->addWidget(B_Pesquisa);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    radios->addStretch();
    panelLayout->addLayout(fields);
    panelLayout->addLayout(radios);

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new db::DataSource(this, Query);
    m_model = new db::DatasetModel(this);
    m_model->setDataSource(DataSource1);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    lookup::configureGrid(DBGrid1);
    DBGrid1->setModel(m_model);
    lookup::followCurrentRow(DBGrid1, m_model);
    Query->setAfterOpen([this](db::Query &) {
        if (m_model->canFetchMore())
            m_model->fetchMore();
        lookup::fitColumns(DBGrid1);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenu1->addAction(QString());
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QString());
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QString());
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    Localizar1 = PopupMenu2->addAction(QString());
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    for (QAction *action : {Pesquisar1, OK1, Cancela1, Localizar1})
        action->setShortcutContext(Qt::WidgetShortcut);
    for (QWidget *widget : std::initializer_list<QWidget *>{this, DBGrid1}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint &pos) { PopupMenu1->popup(widget->mapToGlobal(pos)); });
    }
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });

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
    setWindowTitle(QCoreApplication::translate("Lookup", "Pesquisa "));
    B_OK->setText(QCoreApplication::translate("Lookup", "&OK"));
    B_Cancela->setText(QCoreApplication::translate("Lookup", "&Cancela"));
    B_Pesquisa->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    RadioMaiuscula->setText(QCoreApplication::translate("Lookup", "&Maiúsculas"));
    RadioMinuscula->setText(QCoreApplication::translate("Lookup", "Mi&núsculas"));
    RadioIdentico->setText(QCoreApplication::translate("Lookup", "&Idêntico"));
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    OK1->setText(QCoreApplication::translate("Lookup", "OK"));
    Cancela1->setText(QCoreApplication::translate("Lookup", "Cancela"));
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
        if (ResultField < 1 || ResultField > Query->fieldCount())
            throw std::out_of_range("ResultField " + std::to_string(ResultField) +
                                    " is not a column of the result");
        result = Query->field(ResultField - 1).value();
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
    switch (lookup::lookupKeyOf(event)) {
    case lookup::LookupKey::Enter: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && Panel1->isAncestorOf(widget))
            Application::guard(this, [this] { Localizar1Click(); });
        else
            Application::guard(this, [this] { OK1Click(); });
        return true;
    }
    case lookup::LookupKey::Escape:
        Application::guard(this, [this] { Cancela1Click(); });
        return true;
    case lookup::LookupKey::F3:
        if (Pesquisar1->isEnabled())
            Application::guard(this, [this] { Pesquisar1Click(); });
        return true;
    case lookup::LookupKey::None:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
