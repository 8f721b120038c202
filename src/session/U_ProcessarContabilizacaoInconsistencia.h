#pragma once

#include "framework/C_Form5.h"

#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QTableView;

namespace db {
class DataSource;
class DatasetModel;
class Query;
} // namespace db

namespace engine {
class QueryPipeline;
class Report;
} // namespace engine

/// The accounting inconsistencies recorded by the database after an error of the online accounting
/// integration: a grid with one row per inconsistency and a printable list. Created by the error
/// dialog for one such error, shown modally when the list is not empty, then released.
///
/// Creation opens the list and runs FormCreate at once (not deferred to the first showing): a failing
/// query, company lookup or server date ends the creation with its error, for the creator to pass on.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    /// The session's current company name (capitals), or "<Todas>"; filled at creation.
    QString sEmpresaContabil;
    /// The period line of the printed list: the server's today "a" today; filled at creation.
    QString sPeriodoContabil;

    // Tool bar, after the inherited B_Sair.
    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Imprime = nullptr;

    db::Query *Q_Inconsistencia = nullptr;
    db::DataSource *DS_Inconsistencia = nullptr;

    /// The grid under the tool bar: the table view and its footer with the row count.
    QWidget *cxGrid1 = nullptr;
    QTableView *cxGrid1DBTableView1 = nullptr;
    QLabel *cxGrid1Rodape = nullptr; // footer cell under the company column

    /// The printed list (A4 portrait) over Q_Relatorio, a pipeline on DS_Inconsistencia's query.
    std::unique_ptr<engine::Report> Relatorio;
    std::unique_ptr<engine::QueryPipeline> Q_Relatorio;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    /// Prints the list; the print dialog lets the user choose the printer or a PDF file.
    void B_ImprimeClick(QObject *Sender);
    void RelatorioBeforePrint();

    /// A grid column: the field it shows, its caption and its width (0: the rest of the width).
    struct Coluna
    {
        QString nome;
        QString campo;
        QString titulo;
        int largura;
    };
    static const QList<Coluna> &colunas();

    /// The statement of Q_Inconsistencia, line by line.
    static QStringList sqlInconsistencia();

private:
    void liberarDados();
    void aplicarColunas();
    void atualizarRodape();
    void posicionarRodape();

    db::DatasetModel *m_modelo = nullptr;
    bool m_formCreateFeito = false;
};

extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
