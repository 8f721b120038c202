/*
 * Runs the EST11 window. It builds the parameter controls on the inherited client area and wires
 * the statements to two reports: a divergence listing from Q_Relatorio, and a receipt detail from
 * Q_RRecepcao with per-product items and receipt totals. Each run, whether to screen, printer,
 * spreadsheet or PDF, checks the parameters, opens its queries, outputs and closes them again,
 * even when it fails; in the window a failed check ends with a warning and Abort. The reports are
 * built on first use, and the detail's band handlers reopen the item and total statements from
 * Q_RRecepcao's current row. The receipt edit's exit check remembers a refused choice, so the
 * run's own check does not warn a second time.
 */
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

#include "controls/NumEdit.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "engine/QueryPipeline.h"
#include "engine/Report.h"
#include "files/AtomicFile.h"
#include "framework/Application.h"
#include "framework/Hourglass.h"
#include "framework/Messages.h"
#include "framework/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/DateEdit.h"
#include "report/DetailExportRows.h"
#include "report/LookupComboBox.h"
#include "report/ReportStatements.h"
#include "session/U_VELDA.h"
#include "session/WorkstationClock.h"

#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

namespace {

// Positions are those of the form's client area; the inherited toolbar strip takes its top 37 pixels.
constexpr int kToolBarHeightPx = 37;

// Design coordinates include the toolbar strip, so top 86 becomes 49 in the client area.
QRect at(int left, int top, int width, int height)
{
    return QRect(left, top - kToolBarHeightPx, width, height);
}

// Applies the same toolbar shift as at, and adjustSize fits the label to its caption.
QLabel *addLabel(QWidget *parent, const QString &name, const QString &caption, int left, int top)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(left, top - kToolBarHeightPx);
    label->adjustSize();
    return label;
}

// Draws the lookup button's 11x12 magnifying-glass icon at run time: a ring and a handle with
// round caps.
QPixmap magnifyingGlass()
{
    QPixmap glyph(11, 12);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.4));
    painter.drawEllipse(QRectF(1, 1, 6.5, 6.5));
    painter.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(7.2, 7.7), QPointF(10, 10.8));
    return glyph;
}

/// A float parameter bound to a value of the current row (null stays null).
void bindFloat(db::Query &query, const QString &name, const db::Field &field)
{
    // A null value still gets its parameter typed as Float, so the statement receives a typed
    // null.
    db::Param &param = query.paramByName(name);
    if (field.isNull()) {
        param.setDataType(db::DataType::Float);
        param.setNull();
    } else {
        param.setAsFloat(field.asFloat());
    }
}

double floatOrZero(db::Query &query, const QString &name)
{
    // A null field reads as 0.
    const db::Field &field = query.fieldByName(name);
    return field.isNull() ? 0.0 : field.asFloat();
}

} // namespace

TF_RDivergenciaRecepcaoFisicaPeso::TF_RDivergenciaRecepcaoFisicaPeso(QWidget *parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RDivergenciaRecepcaoFisicaPeso"));
    setFixedSize(637, 303);
    buildControls();
    bindQueries();
    // The print button runs the same path as the preview button; output then sends the report to
    // the printer because Sender is B_Imprime.
    B_ImprimeOnClick = [this](QObject *Sender) { B_VisualizaClick(Sender); };
    retranslateUi();
}

TF_RDivergenciaRecepcaoFisicaPeso::~TF_RDivergenciaRecepcaoFisicaPeso()
{
    // The reports read the pipelines, the pipelines the queries: release them in that order.
    m_ppReport.reset();
    m_ppReport1.reset();
    pip_RItemRecepcao.reset();
    pip_RRecepcao.reset();
    ppDBPipeline1.reset();
}

void TF_RDivergenciaRecepcaoFisicaPeso::retranslateUi()
{
    TF_Print_Form5::retranslateUi();
    // The window's own texts are Portuguese in every language.
    setWindowTitle(QStringLiteral("EST11 - Divergências da Recepção Física"));
}

void TF_RDivergenciaRecepcaoFisicaPeso::buildControls()
{
    // All controls are children of the inherited client area, placed with the toolbar shift.
    QWidget *area = ClientArea;

    Label5 = addLabel(area, QStringLiteral("Label5"), QStringLiteral("Empresa"), 82, 90);
    cbEmpresa = new LookupComboBox(area);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cbEmpresa->setGeometry(at(128, 86, 370, 21));
    // The key is the company code and the list shows the formatted EMPRESA text. Choosing an entry
    // moves Q_Empresa, whose current row codigoEmpresa and razaoSocial read.
    cbEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    cbEmpresa->setListField(QStringLiteral("EMPRESA"));

    Label6 = addLabel(area, QStringLiteral("Label6"), QStringLiteral("Período"), 85, 120);
    edtDataInicial = new DateEdit(area);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataInicial->setGeometry(at(128, 116, 105, 21));
    edtDataFinal = new DateEdit(area);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    edtDataFinal->setGeometry(at(240, 116, 105, 21));

    Label3 = addLabel(area, QStringLiteral("Label3"), QStringLiteral("Recepção Física"), 41, 150);
    edtRecepcao = new TNumEdit(area);
    edtRecepcao->setObjectName(QStringLiteral("edtRecepcao"));
    edtRecepcao->setGeometry(at(128, 146, 81, 21));
    edtRecepcao->setAlignment(Qt::AlignRight);
    // The receipt is a whole number; its value 0 means that no receipt is chosen.
    edtRecepcao->setDecimals(0);
    edtRecepcao->setShowSeparator(false);
    edtRecepcao->setValue(0);

    btnRecepcao = new QToolButton(area);
    btnRecepcao->setObjectName(QStringLiteral("btnRecepcao"));
    btnRecepcao->setGeometry(at(211, 146, 22, 21));
    btnRecepcao->setAutoRaise(true);
    btnRecepcao->setFocusPolicy(Qt::NoFocus); // a speed button leaves the focus where it is
    btnRecepcao->setIcon(QIcon(magnifyingGlass()));
    btnRecepcao->setIconSize(QSize(11, 12));

    // Starts as the caption for no receipt; a passing receipt check replaces it with the entity
    // name.
    lblRecepcao = new QLabel(report::allReceiptsCaption(), area);
    lblRecepcao->setObjectName(QStringLiteral("lblRecepcao"));
    lblRecepcao->setGeometry(at(240, 150, 285, 13));
    QFont entityFont(QStringLiteral("MS Sans Serif"));
    entityFont.setPixelSize(11);
    entityFont.setBold(true);
    lblRecepcao->setFont(entityFont);
    QPalette navy = lblRecepcao->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblRecepcao->setPalette(navy);

    Label1 = addLabel(area, QStringLiteral("Label1"), QStringLiteral("Ajuste Peso"), 66, 179);
    edtAjuste = new TNumEdit(area);
    edtAjuste->setObjectName(QStringLiteral("edtAjuste"));
    edtAjuste->setGeometry(at(128, 175, 81, 21));
    edtAjuste->setAlignment(Qt::AlignRight);
    // The weight adjustment in kilograms, with two decimals; the listing, item and total
    // statements subtract it.
    edtAjuste->setDecimals(2);
    edtAjuste->setShowSeparator(false);
    edtAjuste->setValue(0);
    Label4 = addLabel(area, QStringLiteral("Label4"), QStringLiteral("KG"), 217, 179);

    Label2 = addLabel(area, QStringLiteral("Label2"), QStringLiteral("Opção"), 91, 219);
    rbDivergenciasRecepcao = new QRadioButton(QStringLiteral("Divergência da Recepção"), area);
    rbDivergenciasRecepcao->setObjectName(QStringLiteral("rbDivergenciasRecepcao"));
    rbDivergenciasRecepcao->setGeometry(at(130, 218, 143, 17));
    // The listing is the default kind.
    rbDivergenciasRecepcao->setChecked(true);
    rbDetalhesRecepcao = new QRadioButton(QStringLiteral("Detalhes da Recepção"), area);
    rbDetalhesRecepcao->setObjectName(QStringLiteral("rbDetalhesRecepcao"));
    rbDetalhesRecepcao->setGeometry(at(290, 218, 143, 17));
    // The substitute of the form's font runs wider: let a caption that does not fit take the room it needs.
    for (QRadioButton *radio : {rbDivergenciasRecepcao, rbDetalhesRecepcao})
        radio->resize(std::max(radio->width(), radio->sizeHint().width()), radio->height());

    // Tab order: company, dates, (toolbar: its buttons take no focus), receipt, adjustment, kinds.
    setTabOrder(cbEmpresa, edtDataInicial);
    setTabOrder(edtDataInicial, edtDataFinal);
    setTabOrder(edtDataFinal, edtRecepcao);
    setTabOrder(edtRecepcao, edtAjuste);
    setTabOrder(edtAjuste, rbDivergenciasRecepcao);
    setTabOrder(rbDivergenciasRecepcao, rbDetalhesRecepcao);

    // Every handler runs inside Application::guard.
    connect(btnRecepcao, &QToolButton::clicked, this,
            [this] { Application::guard(this, [this] { btnRecepcaoClick(btnRecepcao); }); });
    // Export of the divergences to a spreadsheet (or of the chosen report to PDF).
    B_Exportar->show();
    connect(B_Exportar, &QToolButton::clicked, this,
            [this] { Application::guard(this, [this] { B_ExportarClick(B_Exportar); }); });
    // Both edits share the exit and key handlers, so leaving the adjustment edit also runs the
    // receipt check again.
    for (TNumEdit *edit : {edtRecepcao, edtAjuste}) {
        connect(edit, &TNumEdit::OnExit, this, [this](TNumEdit *Sender) {
            Application::guard(this, [&] { edtRecepcaoExit(Sender); });
        });
        // The key handler receives Key by reference.
        edit->OnKeyDown = [this](TNumEdit *Sender, int &Key, Qt::KeyboardModifiers Shift) {
            Application::guard(this, [&] { edtRecepcaoKeyDown(Sender, Key, Shift); });
        };
    }
}

void TF_RDivergenciaRecepcaoFisicaPeso::bindQueries()
{
    // Every statement runs on the "Data_Base" connection and is owned by the window.
    auto makeQuery = [this](const QString &name, const QStringList &lines) {
        auto *query = new db::Query(this, QStringLiteral("Data_Base"));
        query->setObjectName(name);
        query->setSql(lines);
        return query;
    };
    auto makeSource = [this](const QString &name, db::Query *query) {
        auto *source = new db::DataSource(this, query);
        source->setObjectName(name);
        return source;
    };
    using db::DataType;
    namespace st = report::statements;

    Q_Empresa = makeQuery(QStringLiteral("Q_Empresa"), st::qEmpresa());
    DS_Empresa = makeSource(QStringLiteral("DS_Empresa"), Q_Empresa);
    cbEmpresa->setListSource(DS_Empresa);

    Q_Relatorio = makeQuery(QStringLiteral("Q_Relatorio"), st::qRelatorio());
    DS_Relatorio = makeSource(QStringLiteral("DS_Relatorio"), Q_Relatorio);
    // The parameter types are set once here; openListing sets their values before each open.
    Q_Relatorio->paramByName(QStringLiteral("P_CODIGO_EMPRESA")).setDataType(DataType::Float);
    Q_Relatorio->paramByName(QStringLiteral("P_ID_RECEPCAO_PRODUTO")).setDataType(DataType::Float);
    Q_Relatorio->paramByName(QStringLiteral("P_DATA_INICIAL")).setDataType(DataType::DateTime);
    Q_Relatorio->paramByName(QStringLiteral("P_DATA_FINAL")).setDataType(DataType::DateTime);
    Q_Relatorio->paramByName(QStringLiteral("PESO_AJUSTE")).setDataType(DataType::Float);

    Q_RRecepcao = makeQuery(QStringLiteral("Q_RRecepcao"), st::qRRecepcao());
    DS_RRecepcao = makeSource(QStringLiteral("DS_RRecepcao"), Q_RRecepcao);
    Q_RRecepcao->paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setDataType(DataType::Float);
    // The before-open hooks bind parameters each time the statement opens.
    Q_RRecepcao->setBeforeOpen([this](db::Query &q) { Q_RRecepcaoBeforeOpen(q); });

    Q_RItemRecepcao = makeQuery(QStringLiteral("Q_RItemRecepcao"), st::qRItemRecepcao());
    DS_RItemRecepcao = makeSource(QStringLiteral("DS_RItemRecepcao"), Q_RItemRecepcao);
    Q_RItemRecepcao->paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setDataType(DataType::Float);
    Q_RItemRecepcao->paramByName(QStringLiteral("PESO_AJUSTE")).setDataType(DataType::Float);
    // Its before-open binds the receipt and product from Q_RRecepcao's current row; only openItems
    // sets PESO_AJUSTE.
    Q_RItemRecepcao->setBeforeOpen([this](db::Query &q) { Q_RItemRecepcaoBeforeOpen(q); });

    // No data source: only the summary band reads it, through openTotals and receiptTotal. Its
    // before-open binds only the receipt; openTotals sets PESO_AJUSTE.
    Q_TotalRecepcao = makeQuery(QStringLiteral("Q_TotalRecepcao"), st::qTotalRecepcao());
    Q_TotalRecepcao->paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setDataType(DataType::Float);
    Q_TotalRecepcao->setBeforeOpen([this](db::Query &q) { Q_TotalRecepcaoBeforeOpen(q); });

    // The report templates refer to these pipelines by the names given in setPipeline.
    ppDBPipeline1 = std::make_unique<engine::QueryPipeline>(*Q_Relatorio);
    pip_RRecepcao = std::make_unique<engine::QueryPipeline>(*Q_RRecepcao);
    pip_RItemRecepcao = std::make_unique<engine::QueryPipeline>(*Q_RItemRecepcao);
}

engine::Report &TF_RDivergenciaRecepcaoFisicaPeso::ppReport1()
{
    // Built on first use from the resource template; later calls return the same report.
    if (!m_ppReport1) {
        auto report = std::make_unique<engine::Report>(QStringLiteral(":/report/templates/ppReport1.json"));
        report->setPipeline(QStringLiteral("ppDBPipeline1"), ppDBPipeline1.get());
        // the printer's job and the file a print to file proposes bear the kind's own name
        report->settings().documentName = QStringLiteral("EST11 - Divergência da Recepção");
        report->beforePrint = [this] { ppReport1BeforePrint(); };
        m_ppReport1 = std::move(report);
    }
    return *m_ppReport1;
}

engine::Report &TF_RDivergenciaRecepcaoFisicaPeso::ppReport()
{
    if (!m_ppReport) {
        auto report = std::make_unique<engine::Report>(QStringLiteral(":/report/templates/ppReport.json"));
        report->setPipeline(QStringLiteral("pip_RRecepcao"), pip_RRecepcao.get());
        report->settings().documentName = QStringLiteral("EST11 - Detalhes da Recepção");
        report->setPipeline(QStringLiteral("pip_RItemRecepcao"), pip_RItemRecepcao.get());
        report->beforePrint = [this] { ppReportBeforePrint(); };
        // The header, group footer and summary bands get their own handlers, which fill texts and
        // totals as each band prints.
        report->band(QStringLiteral("ppHeaderBand")).beforePrint = [this] { ppHeaderBandBeforePrint(); };
        report->band(QStringLiteral("ppGroupFooterBand")).beforePrint = [this] { ppGroupFooterBandBeforePrint(); };
        report->band(QStringLiteral("ppSummaryBand")).beforePrint = [this] { ppSummaryBandBeforePrint(); };
        m_ppReport = std::move(report);
    }
    return *m_ppReport;
}

// --- show, checks, runs

void TF_RDivergenciaRecepcaoFisicaPeso::FormShow(QObject *Sender)
{
    TF_Print_Form5::FormShow(Sender);
    {
        // The hourglass shows only while Q_Empresa reopens.
        Hourglass hourglass;
        Q_Empresa->close();
        Q_Empresa->open();
    }
    // The combo is reloaded after the open so its entries match the fresh rows. setKeyValue then
    // picks the session company and moves Q_Empresa to it.
    cbEmpresa->reload();
    const QVariant company = EmpresaAtual();
    cbEmpresa->setKeyValue(company);
    // Both dates default to today on the workstation clock.
    const QDate today = est11::workstationClock()().date();
    edtDataInicial->setDate(today);
    edtDataFinal->setDate(today);
    // An empty company box says nothing by itself: a session company the user may not see, or one
    // that does not exist, is named once the window is up.
    // (A session of all companies, 0 or less, names none.)
    if (!cbEmpresa->keyValue().isValid() && company.toDouble() > 0) {
        const QString message = companyMissingMessage(company.toDouble());
        // The zero-delay timer holds the warning back until FormShow has returned and the window
        // is showing.
        QTimer::singleShot(0, this, [this, message] {
            Application::guard(this, [&] { Messages::warning(message); });
        });
    }
}

double TF_RDivergenciaRecepcaoFisicaPeso::codigoEmpresa() const
{
    // Returns 0 when Q_Empresa is closed or has no rows.
    if (!Q_Empresa->isActive() || Q_Empresa->isEmpty())
        return 0;
    return Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

QString TF_RDivergenciaRecepcaoFisicaPeso::razaoSocial() const
{
    if (!Q_Empresa->isActive() || Q_Empresa->isEmpty())
        return {};
    return Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
}

void TF_RDivergenciaRecepcaoFisicaPeso::validate()
{
    // The first failing parameter, in checkParameters' order, decides both the warning and the
    // focus.
    const report::ParameterError error =
        report::checkParameters(edtDataInicial->date(), edtDataFinal->date(), edtRecepcao->Value());
    if (error == report::ParameterError::None)
        return;
    Messages::warning(report::parameterMessage(error));
    // StartMissing and EndBeforeStart both fall to the default case and focus the start date.
    switch (error) {
    case report::ParameterError::EndMissing:
        edtDataFinal->setFocus();
        break;
    case report::ParameterError::ReceiptMissing:
        edtRecepcao->setFocus();
        break;
    default:
        edtDataInicial->setFocus();
        break;
    }
    Abort();
}

TF_RDivergenciaRecepcaoFisicaPeso::ReceiptChoice TF_RDivergenciaRecepcaoFisicaPeso::receiptChoice() const
{
    // The receipt, company and period as a value that compares whole, so any change to one of them
    // counts as a new choice.
    return {edtRecepcao->Value(), codigoEmpresa(), edtDataInicial->date(), edtDataFinal->date()};
}

void TF_RDivergenciaRecepcaoFisicaPeso::validateReceipt()
{
    // The detail's statements bind only the receipt: a receipt of another company (one the user may
    // not see) or outside the period would print. The receipt check says whether it belongs here.
    if (const std::optional<QString> entity = receiptEntity()) {
        lblRecepcao->setText(*entity);
        return;
    }
    // Leaving the edit (which starting the action does) has just said so for these very parameters.
    if (m_refusedReceipt != receiptChoice())
        Messages::warning(receiptRefusal());
    lblRecepcao->setText(report::allReceiptsCaption());
    edtRecepcao->setFocus();
    Abort();
}

void TF_RDivergenciaRecepcaoFisicaPeso::B_VisualizaClick(QObject *Sender)
{
    // The base handler runs before the checks.
    TF_Print_Form5::B_VisualizaClick(Sender);
    validate();
    validateReceipt();
    // Closer's destructor closes Q_Relatorio on a normal return and also when output throws.
    if (rbDivergenciasRecepcao->isChecked()) {
        openListing();
        // The listing query is closed after its run, also when the run fails.
        struct Closer
        {
            db::Query *query;
            ~Closer() { query->close(); }
        } closer{Q_Relatorio};
        output(ppReport1(), Sender);
    } else {
        // This Closer is built before openDetail, so a failing open still closes both detail
        // statements.
        struct Closer
        {
            TF_RDivergenciaRecepcaoFisicaPeso *form;
            ~Closer() { form->closeDetail(); }
        } closer{this};
        openDetail();
        output(ppReport(), Sender);
    }
}

void TF_RDivergenciaRecepcaoFisicaPeso::B_ExportarClick(QObject *)
{
    // The focused edit's exit check runs first, as before a report action.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    validate();
    validateReceipt();
    if (rbDivergenciasRecepcao->isChecked()) {
        struct Closer
        {
            db::Query *query;
            ~Closer() { query->close(); }
        } closer{Q_Relatorio};
        openListing();
        // The spreadsheet takes the listing's rows straight from the open Q_Relatorio.
        exportar_relatorio(Q_Relatorio, &ppReport1(), 0);
    } else {
        // The detail's rows are its products, their boxes and totals: no one statement holds them.
        struct Closer
        {
            TF_RDivergenciaRecepcaoFisicaPeso *form;
            ~Closer() { form->closeDetail(); }
        } closer{this};
        openDetail();
        // These rows walk the open detail statements and move their current rows.
        DetailExportRows rows(*this);
        exportar_relatorio(rows, &ppReport());
    }
}

void TF_RDivergenciaRecepcaoFisicaPeso::openListing()
{
    Hourglass hourglass;
    // The statement is closed before new values are bound, so they take effect at the next open.
    Q_Relatorio->close();
    Q_Relatorio->paramByName(QStringLiteral("P_CODIGO_EMPRESA")).setAsFloat(codigoEmpresa());
    Q_Relatorio->paramByName(QStringLiteral("P_ID_RECEPCAO_PRODUTO")).setAsFloat(edtRecepcao->Value());
    Q_Relatorio->paramByName(QStringLiteral("P_DATA_INICIAL")).setAsDate(edtDataInicial->date());
    Q_Relatorio->paramByName(QStringLiteral("P_DATA_FINAL")).setAsDate(edtDataFinal->date());
    Q_Relatorio->paramByName(QStringLiteral("PESO_AJUSTE")).setAsFloat(edtAjuste->Value());
    Q_Relatorio->open();
}

void TF_RDivergenciaRecepcaoFisicaPeso::openDetail()
{
    Hourglass hourglass;
    // Q_RRecepcao opens before Q_RItemRecepcao, whose before-open reads Q_RRecepcao's current row.
    Q_RRecepcao->close();
    Q_RItemRecepcao->close();
    Q_RRecepcao->open();
    Q_RItemRecepcao->open();
}

void TF_RDivergenciaRecepcaoFisicaPeso::closeDetail()
{
    Q_RRecepcao->close();
    Q_RItemRecepcao->close();
}

void TF_RDivergenciaRecepcaoFisicaPeso::output(engine::Report &report, QObject *Sender)
{
    // Only B_Imprime prints, with printing to file allowed; every other Sender shows the modal
    // preview.
    if (Sender == B_Imprime) {
        report.settings().allowPrintToFile = true;
        report.settings().deviceType = engine::DeviceType::Printer;
        report.print(this);
    } else {
        report.settings().deviceType = engine::DeviceType::Screen;
        TF_Preview::ShowModal(this, report);
    }
}

void TF_RDivergenciaRecepcaoFisicaPeso::RunToPdf(Kind kind, const QString &fileName)
{
    // There are no window warnings here: a failed parameter check throws a runtime_error carrying
    // the same Portuguese message.
    const report::ParameterError error =
        report::checkParameters(edtDataInicial->date(), edtDataFinal->date(), edtRecepcao->Value());
    if (error != report::ParameterError::None)
        throw std::runtime_error(report::parameterMessage(error).toStdString());

    // Said before the run: a target that may not be written is refused before any query runs.
    files::checkTarget(fileName);
    auto send = [&](engine::Report &report) {
        report.settings().deviceType = engine::DeviceType::PdfFile;
        report.settings().showPrintDialog = false;
        report.settings().textFileName = fileName;
        report.setRowsReadableAfterRun(false); // the queries close right after
        // The scope guard makes rows readable again after the run, also when print throws.
        const auto restore = qScopeGuard([&report] { report.setRowsReadableAfterRun(true); });
        report.print(this);
    };
    // As in the window, each kind's queries are closed by a Closer when the run ends.
    if (kind == Kind::Listing) {
        openListing();
        struct Closer
        {
            db::Query *query;
            ~Closer() { query->close(); }
        } closer{Q_Relatorio};
        send(ppReport1());
    } else {
        struct Closer
        {
            TF_RDivergenciaRecepcaoFisicaPeso *form;
            ~Closer() { form->closeDetail(); }
        } closer{this};
        openDetail();
        send(ppReport());
    }
}

// --- receipt lookup and check

void TF_RDivergenciaRecepcaoFisicaPeso::btnRecepcaoClick(QObject *)
{
    // The receipt edit takes the focus first, so its own exit check applies after the lookup.
    edtRecepcao->setFocus();
    const QString sql = report::statements::receiptLookup(codigoEmpresa(), edtDataInicial->dateText(),
                                                          edtDataFinal->dateText());
    // Columns 1, 2 and 3 are the code, date and entity. An invalid result means the lookup was
    // left without a choice, and the edit stays as it was.
    const QVariant chosen = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
    if (!chosen.isValid())
        return;
    edtRecepcao->setValue(chosen.toDouble());
    // The chosen receipt is checked right away, as if the edit had been left.
    edtRecepcaoExit(btnRecepcao);
}

std::optional<QString> TF_RDivergenciaRecepcaoFisicaPeso::receiptEntity() const
{
    // The period takes part only when both dates are filled in.
    return receiptEntity(!edtDataInicial->date().isNull() && !edtDataFinal->date().isNull());
}

QString TF_RDivergenciaRecepcaoFisicaPeso::receiptRefusal() const
{
    const bool withPeriod = !edtDataInicial->date().isNull() && !edtDataFinal->date().isNull();
    // When the period check fails but the receipt exists for the company without a period, the
    // message names the period. Example: receipt 42 dated outside 01/03 to 31/03 reports "fora do
    // período". A receipt missing from the company as well reports the unknown-receipt text.
    if (withPeriod && receiptEntity(false))
        return tr("Recepção fora do período informado (%1 a %2)!")
            .arg(edtDataInicial->date().toString(QStringLiteral("dd/MM/yyyy")),
                 edtDataFinal->date().toString(QStringLiteral("dd/MM/yyyy")));
    return report::unknownReceiptMessage();
}

QString TF_RDivergenciaRecepcaoFisicaPeso::companyMissingMessage(double company)
{
    // The company is written with no decimals, so 7.0 shows as "7".
    return tr("Empresa %1 não encontrada ou sem permissão.").arg(company, 0, 'f', 0);
}

std::optional<QString> TF_RDivergenciaRecepcaoFisicaPeso::receiptEntity(bool withPeriod) const
{
    const QDate start = edtDataInicial->date();
    const QDate end = edtDataFinal->date();

    // A fresh query for each check, with no parent, destroyed on return.
    db::Query check(nullptr, QStringLiteral("Data_Base"));
    check.setSql(report::statements::receiptCheck(withPeriod));
    check.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa());
    check.paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setAsFloat(edtRecepcao->Value());
    if (withPeriod) {
        check.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(start);
        check.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(end);
    }
    {
        Hourglass hourglass;
        check.open();
    }
    // No row means this company, and the period when used, have no such receipt.
    if (check.isEmpty())
        return std::nullopt;
    return check.fieldByName(QStringLiteral("ENTIDADE")).asString();
}

void TF_RDivergenciaRecepcaoFisicaPeso::edtRecepcaoExit(QObject *)
{
    // The remembered refusal is cleared on every exit and stored again only when this check
    // refuses.
    m_refusedReceipt = {};
    // A receipt of 0 means none: the label goes back to the caption for no receipt, and nothing is
    // checked.
    if (edtRecepcao->Value() == 0) {
        lblRecepcao->setText(report::allReceiptsCaption());
        return;
    }
    if (const std::optional<QString> entity = receiptEntity()) {
        lblRecepcao->setText(*entity);
        return;
    }
    // The choice is stored before warning, so validateReceipt can recognise the same choice and
    // skip its warning.
    m_refusedReceipt = receiptChoice();
    Messages::warning(receiptRefusal());
    edtRecepcao->setFocus();
    lblRecepcao->setText(report::allReceiptsCaption());
}

void TF_RDivergenciaRecepcaoFisicaPeso::edtRecepcaoKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // F3 opens the lookup through the button's click.
    if (Key == Qt::Key_F3)
        btnRecepcao->click();
}

// --- statements' before-open handlers

void TF_RDivergenciaRecepcaoFisicaPeso::Q_RRecepcaoBeforeOpen(db::Query &DataSet)
{
    // Binds the receipt currently in the edit.
    DataSet.paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setAsFloat(edtRecepcao->Value());
}

void TF_RDivergenciaRecepcaoFisicaPeso::Q_RItemRecepcaoBeforeOpen(db::Query &DataSet)
{
    // With Q_RRecepcao closed, nothing is bound and the statement keeps its previous values.
    if (!Q_RRecepcao->isActive())
        return;
    bindFloat(DataSet, QStringLiteral("ID_RECEPCAO_PRODUTO"),
              Q_RRecepcao->fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")));
    bindFloat(DataSet, QStringLiteral("CHAVE_MATERIA"), Q_RRecepcao->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")));
}

void TF_RDivergenciaRecepcaoFisicaPeso::Q_TotalRecepcaoBeforeOpen(db::Query &DataSet)
{
    if (!Q_RRecepcao->isActive())
        return;
    bindFloat(DataSet, QStringLiteral("ID_RECEPCAO_PRODUTO"),
              Q_RRecepcao->fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")));
}

// --- report events

void TF_RDivergenciaRecepcaoFisicaPeso::loadLogoOnce(const QString &imageName, engine::Report &report)
{
    engine::Component &image = report.component(imageName);
    // The tag marks an image already tried; hidden images are skipped. The tag is set before
    // loading, so a load that fails is not tried again.
    if (!image.isVisible() || image.tag() != 0)
        return;
    image.setTag(1);
    try {
        if (std::unique_ptr<QImage> logo = LogotipoEmpresa())
            image.setImage(*logo);
    } catch (...) {
        // The report prints without the logo.
    }
}

void TF_RDivergenciaRecepcaoFisicaPeso::ppReport1BeforePrint()
{
    engine::Report &report = ppReport1();
    loadLogoOnce(QStringLiteral("ppImage1"), report);
    report.component(QStringLiteral("pplblEmpresa")).setText(razaoSocial());
    // Prints as the edit's text, " - ", then the entity label, for example "42 - ENTITY".
    report.component(QStringLiteral("pplblRecepcao"))
        .setText(edtRecepcao->formattedText() + QStringLiteral(" - ") + lblRecepcao->text());
    report.component(QStringLiteral("ppNomeUsuario1")).setText(QStringLiteral("Usuário: ") + UsuarioBanco());
}

void TF_RDivergenciaRecepcaoFisicaPeso::ppReportBeforePrint()
{
    loadLogoOnce(QStringLiteral("ppLogotipo"), ppReport());
}

void TF_RDivergenciaRecepcaoFisicaPeso::ppHeaderBandBeforePrint()
{
    engine::Report &report = ppReport();
    // With no header row, the title ends after the dash and the plate stays hidden.
    const bool hasRow = Q_RRecepcao->isActive() && !Q_RRecepcao->isEmpty();
    const QString receipt =
        hasRow ? Q_RRecepcao->fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).asString() : QString();
    report.component(QStringLiteral("ppLblTitulo")).setText(QStringLiteral("Recepção de Produtos - ") + receipt);
    // The plate's caption and field show only when the receipt has a plate.
    const bool withPlate =
        hasRow && !Q_RRecepcao->fieldByName(QStringLiteral("PLACA_VEICULO")).asString().isEmpty();
    report.component(QStringLiteral("ppLblPlacaVeiculo")).setVisible(withPlate);
    report.component(QStringLiteral("ppdbPlacaVeiculo")).setVisible(withPlate);
}

void TF_RDivergenciaRecepcaoFisicaPeso::ppGroupFooterBandBeforePrint()
{
    // Each product's footer reopens the items for Q_RRecepcao's current row.
    openItems();
}

void TF_RDivergenciaRecepcaoFisicaPeso::openItems()
{
    if (!Q_RRecepcao->isActive())
        return;
    // The statement is closed first, so the new product and adjustment take effect at the open.
    Q_RItemRecepcao->close();
    bindFloat(*Q_RItemRecepcao, QStringLiteral("ID_RECEPCAO_PRODUTO"),
              Q_RRecepcao->fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")));
    bindFloat(*Q_RItemRecepcao, QStringLiteral("CHAVE_MATERIA"),
              Q_RRecepcao->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")));
    // The adjustment comes from the edit; the before-open hook does not set it.
    Q_RItemRecepcao->paramByName(QStringLiteral("PESO_AJUSTE")).setAsFloat(edtAjuste->Value());
    Q_RItemRecepcao->open();
}

bool TF_RDivergenciaRecepcaoFisicaPeso::openTotals()
{
    // It is closed before the header check, so with Q_RRecepcao closed it stays closed and
    // receiptTotal gives 0.
    Q_TotalRecepcao->close();
    if (!Q_RRecepcao->isActive())
        return false;
    bindFloat(*Q_TotalRecepcao, QStringLiteral("ID_RECEPCAO_PRODUTO"),
              Q_RRecepcao->fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")));
    Q_TotalRecepcao->paramByName(QStringLiteral("PESO_AJUSTE")).setAsFloat(edtAjuste->Value());
    Q_TotalRecepcao->open();
    return true;
}

double TF_RDivergenciaRecepcaoFisicaPeso::receiptTotal(const QString &column) const
{
    // A closed or empty total statement gives 0 for every column.
    if (!Q_TotalRecepcao->isActive() || Q_TotalRecepcao->isEmpty())
        return 0;
    return floatOrZero(*Q_TotalRecepcao, column);
}

void TF_RDivergenciaRecepcaoFisicaPeso::ppSummaryBandBeforePrint()
{
    // Example: two boxes of 10 and 12 set the box total 2, the weight total 22 and the average 11.
    if (!openTotals())
        return;
    auto total = [&](const char *column) { return receiptTotal(QString::fromLatin1(column)); };
    engine::Report &report = ppReport();
    report.component(QStringLiteral("ppTotalCaixa")).setValue(total("t_quantidade_caixa"));
    report.component(QStringLiteral("ppTotalPeca")).setValue(total("t_quantidade_peca"));
    report.component(QStringLiteral("ppTotalPeso")).setValue(total("t_peso"));
    report.component(QStringLiteral("ppMediaTotalPeso")).setValue(total("m_caixa"));
}
