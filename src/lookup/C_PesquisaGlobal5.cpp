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

    Panel_ToolBar = lookup::toolBarPanel(this);
    B_OK = lookup::toolButton(QString(), Panel_ToolBar);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    QFont bold = B_OK->font();
    bold.setBold(true);
    B_OK->setFont(bold);
    QPalette navy = B_OK->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    B_OK->setPalette(navy);
    B_Cancela = lookup::toolButton(QString(), Panel_ToolBar);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Localiza = lookup::toolButton(QString(), Panel_ToolBar);
    B_Localiza->setObjectName(QStringLiteral("B_Localiza"));
    B_Localiza->setEnabled(false);
    auto *toolBar = new QHBoxLayout(Panel_ToolBar);
    toolBar->setContentsMargins(4, 2, 4, 2);
    toolBar->addWidget(B_OK);
    toolBar->addWidget(B_Cancela);
    toolBar->addWidget(B_Localiza);
    toolBar->addStretch();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    ComboBox1 = lookup::pickList(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = lookup::pickList(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(lookup::operatorsIniciadoFirst());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QString(), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QString(), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QString(), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->setSpacing(2);
    auto *fields = new QHBoxLayout;
    fields->addWidget(ComboBox1);
    fields->addWidget(ComboBox2);
    fields->addWidget(Word_Search, 1);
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
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    m_model = new db::DatasetModel(this);
    m_model->setDataSource(DataSource1);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    lookup::configureGrid(DBGrid1);
    DBGrid1->setModel(m_model);
    lookup::followCurrentRow(DBGrid1, m_model);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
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
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QString());
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The shortcuts are shown in the menus; the keys themselves are routed by eventFilter(), so that
    // Enter in the search box searches and Enter elsewhere accepts, once per key press.
    for (QAction *action : {Pesquisar1, OK1, Cancela1, Localizar1})
        action->setShortcutContext(Qt::WidgetShortcut);

    for (QWidget *widget : std::initializer_list<QWidget *>{this, DBGrid1}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint &pos) { PopupMenu1->popup(widget->mapToGlobal(pos)); });
    }
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });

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
    setWindowTitle(QCoreApplication::translate("Lookup", "Pesquisa "));
    B_OK->setText(QCoreApplication::translate("Lookup", "&OK"));
    B_Cancela->setText(QCoreApplication::translate("Lookup", "&Cancela"));
    B_Localiza->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    RadioMaiuscula->setText(QCoreApplication::translate("Lookup", "&Maiúsculas"));
    RadioMinuscula->setText(QCoreApplication::translate("Lookup", "Mi&núsculas"));
    RadioIdentico->setText(QCoreApplication::translate("Lookup", "&Idêntico"));
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Localizar"));
    OK1->setText(QCoreApplication::translate("Lookup", "OK"));
    Cancela1->setText(QCoreApplication::translate("Lookup", "Cancela"));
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
        if (ResultField < 1 || ResultField > Query->fieldCount())
            throw std::out_of_range("ResultField " + std::to_string(ResultField) +
                                    " is not a column of the result");
        result = Query->field(ResultField - 1).value();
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
    switch (lookup::lookupKeyOf(event)) {
    case lookup::LookupKey::Enter:
        if (watched == Word_Search)
            Application::guard(this, [this] { Localizar1Click(); });
        else
            Application::guard(this, [this] { OK1Click(); });
        return true;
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
