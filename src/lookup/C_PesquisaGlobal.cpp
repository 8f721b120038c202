/*
 * Builds and runs the classic lookup dialog. The caller fills Query, sets WordSearch and
 * ResultField, then calls Open, which runs the modal loop and copies the accepted row. FormShow
 * shows or hides the search panel, binds the WordSearch parameter when it is in use, and reopens
 * the query. The search button and both menu actions all end in B_PesquisaClick, which rebinds the
 * parameter and reopens. The grid reads Query through m_model over DataSource1, and the after-open
 * hook fetches and fits the grid on each open. A title click rebuilds the statement sorted by that
 * column and keeps the bound parameter values.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Param.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"
#include "framework/Messages.h"
#include "lookup/LookupStatement.h"
#include "lookup/LookupWidgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

// Null until the load sequence creates the dialog, and null again once LibExit frees it.
TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : lookup::LookupDialog(QStringLiteral("F_PesquisaGlobal"), 426, 336, false, parent)
{
    buildForm();
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

void TF_PesquisaGlobal::buildForm()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QString(), Panel1);
    RadioButton1 = new QRadioButton(QString(), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // With neither RadioButton2 nor RadioButton3 checked, setWordSearchParam falls back to the
    // Contains pattern.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QString(), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QString(), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = lookup::toolButton(QString(), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    auto *modes = new QHBoxLayout;
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch();
    auto *search = new QHBoxLayout;
    search->addWidget(Word_Search, 1);
    search->addWidget(B_Pesquisa);
    panelLayout->addLayout(modes);
    panelLayout->addLayout(search);

    m_model = new db::DatasetModel(this);
    m_model->setDataSource(DataSource1);
    DBGrid1 = lookup::dataGrid(this, m_model);
    // Installed before any open, so the first open in FormShow already fetches rows and fits the
    // columns.
    Query->setAfterOpen([this](db::Query &) { lookup::fetchAndFit(DBGrid1, m_model); });

    lookup::stackPanels(this, {Panel_ToolBar, Panel1}, DBGrid1);

    connect(B_Pesquisa, &QPushButton::clicked, this,
            Application::guarded(this, [this] { B_PesquisaClick(); }));

    finishForm(DBGrid1, Panel1, QStringLiteral("Pesquisar2"), &Pesquisar2);
}

void TF_PesquisaGlobal::retranslateUi()
{
    lookup::LookupDialog::retranslateUi();
    Label1->setText(QCoreApplication::translate("Lookup", "Modo de Pesquisa:"));
    RadioButton1->setText(QCoreApplication::translate("Lookup", "Conteúdo"));
    RadioButton2->setText(QCoreApplication::translate("Lookup", "Iniciado por"));
    RadioButton3->setText(QCoreApplication::translate("Lookup", "Finalizado por"));
    B_Pesquisa->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    Pesquisar1->setText(QCoreApplication::translate("Lookup", "&Pesquisar"));
    Pesquisar2->setText(QCoreApplication::translate("Lookup", "&Localizar"));
}

QVariant TF_PesquisaGlobal::Open()
{
    // The guard closes Query on every way out of Open: accepted, cancelled or thrown. The next
    // caller's statement therefore starts from a closed query.
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    QVariant result;
    // A cancel, an inactive query or an empty result returns a Null QVariant and leaves Results
    // holding the previously accepted row.
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty()) {
        // resultValue runs before the row is copied, so if it throws for a bad ResultField,
        // Results keeps its old contents.
        result = lookup::resultValue(Query, ResultField);
        QVariantList row;
        for (int column = 0; column < Query->fieldCount(); ++column)
            row << Query->field(column).value();
        Results = row;
    }
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int position) const
{
    // Positions are 1-based. With three columns, GetResults(1) is column 0 and GetResults(3) is
    // column 2, while 0 or 4 give Null.
    return position >= 1 && position <= Results.size() ? Results.at(position - 1) : QVariant();
}

void TF_PesquisaGlobal::setWordSearchParam()
{
    // RadioButton2 is tested before RadioButton3, so StartsWith wins if both report checked.
    const lookup::PatternMode mode = RadioButton2->isChecked()   ? lookup::PatternMode::StartsWith
                                     : RadioButton3->isChecked() ? lookup::PatternMode::EndsWith
                                                                 : lookup::PatternMode::Contains;
    // Only the bound value changes, not the statement text, so a close and open is enough to
    // search again.
    Query->paramByName(QStringLiteral("WordSearch"))
        .setAsString(lookup::classicPattern(Word_Search->text(), mode));
}

void TF_PesquisaGlobal::FormShow()
{
    // Pesquisar1 follows WordSearch, and eventFilter routes F3 only while it is enabled.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        setWordSearchParam();
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    // The query is closed first so that an already active query runs again with the new binding.
    // The hourglass lasts until the method returns.
    Hourglass hourglass;
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    Hourglass hourglass;
    setWordSearchParam();
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::Pesquisar1Click()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    // Pesquisar2, the search box's menu action, differs from the button only by moving focus to
    // the grid afterwards.
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    OrdenarPorColuna(column);
}

void TF_PesquisaGlobal::OrdenarPorColuna(int column)
{
    Hourglass hourglass;
    // The hourglass is created before this check, so an inactive query or an out-of-range column
    // returns without any message.
    if (!Query->isActive() || column < 0 || column >= Query->fieldCount())
        return;
    // The old statement and each parameter's name and value are saved so they can be put back by
    // name after setSql replaces the text.
    const QStringList previous = Query->sql();
    QList<QPair<QString, QVariant>> params;
    for (int i = 0; i < Query->paramCount(); ++i)
        params << qMakePair(Query->param(i).name(), Query->param(i).value());
    // Binds a saved value only to a parameter that still exists under the same name; any others
    // are skipped.
    const auto restoreParams = [this, &params] {
        for (const auto &[name, value] : std::as_const(params)) {
            if (db::Param *param = Query->findParam(name))
                param->setValue(value);
        }
    };

    // column is the grid's 0-based index, which is used directly as Query's field index.
    Query->setSql(lookup::classicSortedStatement(Query->text(), Query->field(column).fieldName()));
    restoreParams();
    try {
        Query->close();
        Query->open();
    } catch (const std::exception &) {
        Messages::error(QCoreApplication::translate("Lookup", "Erro no filtro!"));
        Query->setSql(previous);
        restoreParams();
        Query->close();
        Query->open();
        Abort();
    }
}

bool TF_PesquisaGlobal::eventFilter(QObject *watched, QEvent *event)
{
    // An object that is not a widget counts as outside the search panel.
    auto *widget = qobject_cast<QWidget *>(watched);
    // The grid's menu is the only one with F3.
    return routeKeys(watched, event, widget && Panel1->isAncestorOf(widget),
                     watched == DBGrid1 && Pesquisar1->isEnabled());
}
