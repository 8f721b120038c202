/*
 * Sets up the consult toolbar after the close button and re-sorts a grid's query when a column
 * title is clicked. bindTitleClicks connects header clicks, through the application's guard, to
 * CliqueTitulo. CliqueTitulo reads the clicked field's name from the model's query, rewrites the
 * statement text with ordenarPor and reopens the query. An exception from the reopen reaches the
 * application's handler.
 */
#include "framework/C_Consult_Form5.h"

#include "db/DatasetModel.h"
#include "db/Field.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

const QString TF_Consult_Form5::MARCA_WHERE = QStringLiteral("/* Clausula WHERE */");
const QString TF_Consult_Form5::MARCA_ORDER_BY = QStringLiteral("/* Clausula ORDER BY */");

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    // An eight-pixel divider separates the close button from the consult buttons.
    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"), 8);
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->hide();
    connect(B_Localiza, &QToolButton::clicked, this,
            Application::guarded(this, [this] { B_LocalizaClick(B_Localiza); }));

    PrintDialog1 = std::make_unique<TPrintDialog>(this);
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

QStringList TF_Consult_Form5::ordenarPor(const QStringList &sql, const QString &fieldName)
{
    QStringList lines = sql;
    int marker = -1;
    for (int i = int(lines.size()) - 1; i > 0; --i) {
        if (lines.at(i).contains(MARCA_ORDER_BY)) {
            marker = i;
            break;
        }
    }
    if (marker > 0)
        lines.erase(lines.begin() + marker, lines.end());
    else
        lines << MARCA_WHERE;
    QString quoted = fieldName;
    // Embedded double quotes are doubled, so a field named a"b becomes "a""b" inside the quoted
    // identifier.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    lines << MARCA_ORDER_BY << QStringLiteral("ORDER BY \"%1\"").arg(quoted);
    return lines;
}

void TF_Consult_Form5::CliqueTitulo(QTableView *Grid, int Column)
{
    // The hourglass lives until the method returns, covering the reopen and every early return.
    Hourglass hourglass;
    auto *model = Grid ? qobject_cast<db::DatasetModel *>(Grid->model()) : nullptr;
    db::Query *query = model ? model->query() : nullptr;
    // The header section index is used directly as the field index; out-of-range sections and
    // grids without a dataset model do nothing.
    if (!query || Column < 0 || Column >= query->fieldCount())
        return;
    const QString fieldName = query->field(Column).fieldName();
    query->setSql(ordenarPor(query->sql(), fieldName));
    query->open();
}

void TF_Consult_Form5::bindTitleClicks(QTableView *Grid)
{
    Grid->horizontalHeader()->setSectionsClickable(true);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Application::guarded(this, [this, Grid](int section) { CliqueTitulo(Grid, section); }));
}
