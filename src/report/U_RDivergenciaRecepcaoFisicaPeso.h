#pragma once

#include "framework/C_Print_Form5.h"
#include "report/ReportChecks.h"

#include <QDate>
#include <QImage>

#include <memory>
#include <optional>

class QLabel;
class QRadioButton;
class QToolButton;
class DateEdit;
class LookupComboBox;
class TNumEdit;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace engine {
class QueryPipeline;
class Report;
} // namespace engine

/// "EST11 - Divergências da Recepção Física": the user picks a company, a period, a physical receipt
/// and a weight adjustment, and previews or prints the divergence listing (ppReport1 over Q_Relatorio)
/// or the receipt detail (ppReport over Q_RRecepcao, Q_RItemRecepcao and Q_TotalRecepcao).
///
/// B_Visualiza and B_Imprime both run B_VisualizaClick (print when Sender is B_Imprime). Leaving the
/// receipt or the adjustment edit checks the receipt and shows its entity; F3 in either opens the
/// receipt lookup. Bound parameter values persist between runs; every report query is closed after a
/// run except Q_TotalRecepcao, which the detail's summary leaves open.
class TF_RDivergenciaRecepcaoFisicaPeso : public TF_Print_Form5
{
    Q_OBJECT

public:
    explicit TF_RDivergenciaRecepcaoFisicaPeso(QWidget *parent = nullptr);
    ~TF_RDivergenciaRecepcaoFisicaPeso() override;

    // --- controls, in tab order (the toolbar strip comes third)
    QLabel *Label5 = nullptr;
    LookupComboBox *cbEmpresa = nullptr; // over DS_Empresa: key CODIGO_EMPRESA, list EMPRESA
    QLabel *Label6 = nullptr;
    DateEdit *edtDataInicial = nullptr;
    DateEdit *edtDataFinal = nullptr;
    QLabel *Label3 = nullptr;
    TNumEdit *edtRecepcao = nullptr; // 0 decimals; 0 means no receipt
    QToolButton *btnRecepcao = nullptr;
    QLabel *lblRecepcao = nullptr; // the checked receipt's entity, or "<Todas>"
    QLabel *Label1 = nullptr;
    TNumEdit *edtAjuste = nullptr; // kilograms, 2 decimals
    QLabel *Label4 = nullptr;
    QLabel *Label2 = nullptr;
    QRadioButton *rbDivergenciasRecepcao = nullptr; // the listing
    QRadioButton *rbDetalhesRecepcao = nullptr;     // the detail

    // --- statements, their data sources and report pipelines
    db::Query *Q_Empresa = nullptr;
    db::DataSource *DS_Empresa = nullptr;
    db::Query *Q_Relatorio = nullptr;
    db::DataSource *DS_Relatorio = nullptr;
    db::Query *Q_RRecepcao = nullptr;
    db::DataSource *DS_RRecepcao = nullptr;
    db::Query *Q_RItemRecepcao = nullptr;
    db::DataSource *DS_RItemRecepcao = nullptr;
    db::Query *Q_TotalRecepcao = nullptr;
    std::unique_ptr<engine::QueryPipeline> ppDBPipeline1;
    std::unique_ptr<engine::QueryPipeline> pip_RRecepcao;
    std::unique_ptr<engine::QueryPipeline> pip_RItemRecepcao;

    /// The two layouts, read from the library's resources on first use; their events are bound then.
    engine::Report &ppReport1();
    engine::Report &ppReport();

    // --- handlers (each runs under the application's guard when an event reaches it)
    void FormShow(QObject *Sender) override;
    /// Checks the parameters, then runs the chosen report: printed when Sender is B_Imprime, else
    /// previewed in a new preview window owned by this window.
    void B_VisualizaClick(QObject *Sender) override;
    /// Checks the parameters as a report run does, opens the chosen report's statements and offers it
    /// in the export dialog: to a spreadsheet its rows (the listing's, or the detail's products, boxes
    /// and totals: DetailExportRows), or the report itself to a PDF file. The statements are closed
    /// when the dialog closes.
    void B_ExportarClick(QObject *Sender);
    void btnRecepcaoClick(QObject *Sender);
    void edtRecepcaoExit(QObject *Sender);
    void edtRecepcaoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    void Q_RRecepcaoBeforeOpen(db::Query &DataSet);
    void Q_RItemRecepcaoBeforeOpen(db::Query &DataSet);
    void Q_TotalRecepcaoBeforeOpen(db::Query &DataSet);

    void ppReport1BeforePrint();
    void ppReportBeforePrint();
    void ppHeaderBandBeforePrint();
    void ppGroupFooterBandBeforePrint();
    void ppSummaryBandBeforePrint();

    // --- the run without a window (batch): the same checks, statements and layouts, to a PDF file
    enum class Kind { Listing, Detail };
    /// Checks the parameters as the window does (throws std::runtime_error with the warning's text
    /// instead of showing it), opens the statements of the kind and writes its report to `fileName`. The
    /// file appears only complete: it is written beside its final name and renamed at the end.
    void RunToPdf(Kind kind, const QString &fileName);

    /// The receipt check's statement for the receipt, company and period of the controls: the receipt's
    /// entity, or nothing when there is no such receipt (for the period when both dates are filled).
    std::optional<QString> receiptEntity() const;
    /// What the receipt check says of a receipt it refused: that it lies outside the period (a period
    /// is given and the receipt is the company's), or the system's "unknown receipt" message.
    QString receiptRefusal() const;
    /// Shown when a company is not among the companies the user may see, or does not exist.
    static QString companyMissingMessage(double company);

    /// The company parameters of a run: the company list's current row.
    double codigoEmpresa() const;
    QString razaoSocial() const;

    // --- the statements of a run, bound from the controls and opened
    /// Closes Q_Relatorio, binds its five parameters and opens it.
    void openListing();
    /// Closes Q_RRecepcao and Q_RItemRecepcao, then opens them (their before-open handlers bind).
    void openDetail();
    void closeDetail();
    /// Re-opens Q_RItemRecepcao for Q_RRecepcao's current product and the window's weight adjustment,
    /// as each product's footer does before its boxes print; nothing when Q_RRecepcao is closed.
    void openItems();
    /// Re-opens Q_TotalRecepcao for Q_RRecepcao's receipt and the window's weight adjustment, as the
    /// summary does; false (and nothing opened) when Q_RRecepcao is closed.
    bool openTotals();
    /// A column of Q_TotalRecepcao's row, 0 when it is null or there is no row.
    double receiptTotal(const QString &column) const;

protected:
    void retranslateUi() override;

private:
    void buildControls();
    void bindQueries();
    /// The first failed check, shown with its focus, ends the action silently.
    void validate();
    /// After validate(): a receipt that the receipt check does not find (another company's, one
    /// outside the period) is refused with the check's message, and the action ends silently.
    void validateReceipt();
    void output(engine::Report &report, QObject *Sender);
    /// Loads the session company's logo into an image component once per window (failures ignored).
    void loadLogoOnce(const QString &imageName, engine::Report &report);

    /// What the receipt check ran with: receipt, company and period.
    struct ReceiptChoice
    {
        double receipt = 0;
        double company = 0;
        QDate start, end;
        bool operator==(const ReceiptChoice &) const = default;
    };
    ReceiptChoice receiptChoice() const;
    std::optional<QString> receiptEntity(bool withPeriod) const;

    std::unique_ptr<engine::Report> m_ppReport1;
    std::unique_ptr<engine::Report> m_ppReport;
    ReceiptChoice m_refusedReceipt; // the last one the receipt check refused (receipt 0: none)
};
