/*
 * Shows the rows of velda_fis.inconsistencia_contabilizacao in a read-only grid and prints them as
 * a report. Data flows from Q_Inconsistencia through DS_Inconsistencia and a db::DatasetModel into
 * CabecalhosGrade, which puts captions on the columns before the table view shows them. Each model
 * reset hides, orders and sizes the columns by colunas() and recounts the rows for the footer.
 * posicionarRodape keeps the footer label under the first listed column as the header is resized
 * or scrolled. The report reads the same query through a pipeline. liberarDados frees the report,
 * then the pipeline, then the query, whether creation fails or the window is destroyed.
 */
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include "db/DataSource.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "engine/QueryPipeline.h"
#include "engine/Report.h"
#include "format/DateTime.h"
#include "format/FormatFloat.h"
#include "framework/Application.h"
#include "session/U_VELDA.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// Captions of the grid's columns by field name, all headers centred.
class CabecalhosGrade : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Every horizontal header is centred. A horizontal caption is looked up by the model's field
    // name, ignoring case, so "ESPECIE" shows as "Espécie". A field missing from colunas() keeps
    // its field name, but aplicarColunas hides it anyway.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString campo = QIdentityProxyModel::headerData(section, orientation, role).toString();
            for (const auto &coluna : TF_ProcessarContabilizacaoInconsistencia::colunas())
                if (coluna.campo.compare(campo, Qt::CaseInsensitive) == 0)
                    return coluna.titulo;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

const QList<TF_ProcessarContabilizacaoInconsistencia::Coluna> &
TF_ProcessarContabilizacaoInconsistencia::colunas()
{
    // Built on the first call, not at library load. The list order is the order of the grid's
    // visible columns. A width of 0 (DESCRICAO) means aplicarColunas leaves that section's size
    // alone.
    static const QList<Coluna> lista{
        {QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
         QStringLiteral("Empresa"), 76},
        {QStringLiteral("cxGrid1DBTableView1DATA"), QStringLiteral("DATA"), QStringLiteral("Data"), 74},
        {QStringLiteral("cxGrid1DBTableView1CHAVE"), QStringLiteral("CHAVE"), QStringLiteral("Chave"), 69},
        {QStringLiteral("cxGrid1DBTableView1ESPECIE"), QStringLiteral("ESPECIE"), QStringLiteral("Espécie"),
         126},
        {QStringLiteral("cxGrid1DBTableView1DOCUMENTO"), QStringLiteral("DOCUMENTO"),
         QStringLiteral("Documento"), 146},
        {QStringLiteral("cxGrid1DBTableView1DESCRICAO"), QStringLiteral("DESCRICAO"),
         QStringLiteral("Descrição"), 0},
    };
    return lista;
}

QStringList TF_ProcessarContabilizacaoInconsistencia::sqlInconsistencia()
{
    // The grid shows the alias descricao, which holds the first 250 characters of descricao_erro.
    // The other columns come through i.* and stay hidden unless colunas() names them.
    return {QStringLiteral("select i.*,"),
            QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
            QStringLiteral("  from velda_fis.inconsistencia_contabilizacao i"),
            QStringLiteral("order by i.data,"),
            QStringLiteral("         i.especie"),
            QStringLiteral(" ")};
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"), 8);
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this,
            Application::guarded(this, [this](auto &&...) { B_ImprimeClick(B_Imprime); }));

    // Parented to the window, but liberarDados deletes it explicitly so the report and pipeline
    // are gone first.
    Q_Inconsistencia = new db::Query(this, QStringLiteral("Data_Base"));
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql(sqlInconsistencia());
    DS_Inconsistencia = new db::DataSource(this, Q_Inconsistencia);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new QWidget(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *area = new QVBoxLayout(ClientArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(cxGrid1);
    auto *grade = new QVBoxLayout(cxGrid1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(0);

    cxGrid1DBTableView1 = new QTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_modelo = new db::DatasetModel(this);
    m_modelo->setDataSource(DS_Inconsistencia);
    auto *cabecalhos = new CabecalhosGrade(this);
    cabecalhos->setSourceModel(m_modelo);
    cxGrid1DBTableView1->setModel(cabecalhos);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setAlternatingRowColors(true);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(19);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The Office 2003 look: pale blue headers and footer, light grid lines.
    cxGrid1->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f8ff, "
        "stop:1 #c4daf8); border: 0; border-right: 1px solid #9ebbe2; border-bottom: 1px solid #6b92c6; "
        "padding: 2px; }"
        "QTableView { gridline-color: #d4e1f3; alternate-background-color: #eef4fc; }"
        "#cxGrid1Rodape, #cxGrid1Faixa { background: #dde9f9; }"));
    grade->addWidget(cxGrid1DBTableView1, 1);

    auto *faixa = new QWidget(cxGrid1);
    faixa->setObjectName(QStringLiteral("cxGrid1Faixa"));
    faixa->setAttribute(Qt::WA_StyledBackground);
    faixa->setFixedHeight(21);
    cxGrid1Rodape = new QLabel(faixa);
    cxGrid1Rodape->setObjectName(QStringLiteral("cxGrid1Rodape"));
    cxGrid1Rodape->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grade->addWidget(faixa);

    // Once the model resets, the query's fields are known. The grid columns and the footer count
    // are then rebuilt from them.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this] {
        aplicarColunas();
        atualizarRodape();
    });
    // These three signals cover every way the first column can move or change width: a section
    // resize, a header relayout and a horizontal scroll.
    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { posicionarRodape(); });
    connect(cxGrid1DBTableView1->horizontalHeader(), &QHeaderView::geometriesChanged, this,
            [this] { posicionarRodape(); });
    connect(cxGrid1DBTableView1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { posicionarRodape(); });

    Relatorio = std::make_unique<engine::Report>(QStringLiteral(":/est11/session/inconsistencia.json"));
    Q_Relatorio = std::make_unique<engine::QueryPipeline>(*Q_Inconsistencia);
    Relatorio->setPipeline(QStringLiteral("Q_Relatorio"), Q_Relatorio.get());
    Relatorio->beforePrint = [this] { RelatorioBeforePrint(); };

    // The list opens with the window; then the creation handler runs, and its failure ends the creation.
    try {
        // A constructor that throws runs no destructor, so liberarDados frees the report, the
        // pipeline and the query here before the error is passed on.
        Q_Inconsistencia->open();
        FormCreate(this);
    } catch (...) {
        liberarDados();
        throw;
    }
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The base classes delete the grid and the model after this part of the window is gone: their
    // signals must not reach this window's handlers then.
    cxGrid1DBTableView1->horizontalHeader()->disconnect(this);
    cxGrid1DBTableView1->horizontalScrollBar()->disconnect(this);
    m_modelo->disconnect(this);
    // Runs while the grid and the model still exist, so the query closes under them.
    liberarDados();
}

void TF_ProcessarContabilizacaoInconsistencia::liberarDados()
{
    // The pipeline reads the query: it goes first, and the report before it. The query closes while
    // the grid that shows it still exists.
    Relatorio.reset();
    Q_Relatorio.reset();
    // Nulling the pointer makes the helpers' Q_Inconsistencia checks return early if a signal
    // still arrives after the query is gone.
    delete std::exchange(Q_Inconsistencia, nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender)
{
    // Already run by the constructor; the base would call it again before the first showing.
    if (m_formCreateFeito)
        return;
    m_formCreateFeito = true;
    TF_Single_Form5::FormCreate(Sender);
    // EmpresaAtual gives 0 when no company is set, and NomeEmpresa turns that into "<Todas>"
    // without running a query.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString hoje = format::DateToStr(DataHoraServidor().date());
    sPeriodoContabil = hoje + QStringLiteral(" a ") + format::DateToStr(DataHoraServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *Sender)
{
    // Only forwards to the base; the data is already loaded at creation.
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    // The report goes to the printer by default, but the dialog is always shown and may print to a
    // file, with PDF as the file device offered.
    engine::ReportSettings &settings = Relatorio->settings();
    settings.deviceType = engine::DeviceType::Printer;
    settings.showPrintDialog = true;
    settings.allowPrintToFile = true;
    settings.defaultFileDevice = QStringLiteral("PDF");
    Relatorio->print(this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // The labels take the values computed at creation, so the printed period is the creation day,
    // not the print day.
    Relatorio->component(QStringLiteral("pplbEmpresa")).setText(sEmpresaContabil);
    Relatorio->component(QStringLiteral("pplbPeriodo")).setText(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::aplicarColunas()
{
    QHeaderView *cabecalho = cxGrid1DBTableView1->horizontalHeader();
    QAbstractItemModel *modelo = cxGrid1DBTableView1->model();
    // Leaves the columns as they are while the query is absent or closed.
    if (!Q_Inconsistencia || !Q_Inconsistencia->isActive())
        return;
    // Fields not in the grid are hidden; the grid's columns take its order and widths.
    for (int i = 0; i < modelo->columnCount(); ++i)
        cxGrid1DBTableView1->setColumnHidden(i, true);
    // posicao counts only the fields found, so a missing field does not leave a gap. For example,
    // if DATA were model column 7, its section would move to visual position 1, right after
    // CODIGO_EMPRESA.
    int posicao = 0;
    for (const Coluna &coluna : colunas()) {
        const db::Field *campo = Q_Inconsistencia->findField(coluna.campo);
        if (!campo)
            continue;
        const int secao = campo->index();
        cxGrid1DBTableView1->setColumnHidden(secao, false);
        cabecalho->moveSection(cabecalho->visualIndex(secao), posicao++);
        if (coluna.largura > 0)
            cabecalho->resizeSection(secao, coluna.largura);
    }
    posicionarRodape();
}

void TF_ProcessarContabilizacaoInconsistencia::atualizarRodape()
{
    // With no open query, the footer is emptied rather than left showing an old count.
    if (!Q_Inconsistencia || !Q_Inconsistencia->isActive()) {
        cxGrid1Rodape->clear();
        return;
    }
    // The footer counts every row: the list is read to its end (it is short by nature).
    while (!Q_Inconsistencia->allRowsFetched() && Q_Inconsistencia->fetchMore(1024) > 0) {
    }
    cxGrid1Rodape->setText(
        format::FormatFloat(QStringLiteral("Total:,0"), double(Q_Inconsistencia->fetchedRowCount())));
}

void TF_ProcessarContabilizacaoInconsistencia::posicionarRodape()
{
    // The footer follows the first listed field, CODIGO_EMPRESA. If that field is missing or the
    // query is closed, the footer falls back to x 0 and that column's configured width, 76.
    const db::Field *campo = Q_Inconsistencia && Q_Inconsistencia->isActive()
                                 ? Q_Inconsistencia->findField(colunas().first().campo)
                                 : nullptr;
    if (!campo) {
        cxGrid1Rodape->setGeometry(0, 0, colunas().first().largura, 21);
        return;
    }
    const QHeaderView *cabecalho = cxGrid1DBTableView1->horizontalHeader();
    // The x position is the section's viewport position plus the frame width. For example, a
    // section scrolled 30 px out of view with a 1 px frame gives x = -29. The width is 4 px
    // narrower than the section, and 21 matches the strip's fixed height.
    const int x = cabecalho->sectionViewportPosition(campo->index()) + cxGrid1DBTableView1->frameWidth();
    cxGrid1Rodape->setGeometry(x, 0, cabecalho->sectionSize(campo->index()) - 4, 21);
}
