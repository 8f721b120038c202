#pragma once

#include "framework/C_Form5.h"
#include "framework/PrintDialog.h"

#include <QStringList>

#include <memory>

class QTableView;

/// The base of the consult windows: the consult toolbar (locate, details, print, chart) after the
/// close button, and sorting of a grid by a click on a column title. Maximisable.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    // --- toolbar after B_Sair
    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Localiza = nullptr; // "&Localizar", click B_LocalizaClick
    QToolButton *b_detalhe = nullptr;  // "&Detalhes", no handler in the base
    QToolButton *b_imprime = nullptr;  // "&Imprime", no handler in the base
    QToolButton *b_grafico = nullptr;  // "&Gráfico", hidden, no handler in the base

    /// The printer dialog for inheriting consult windows.
    std::unique_ptr<TPrintDialog> PrintDialog1;

    /// Takes the focus away from the focused control, so its exit handler runs first; inheriting
    /// windows then do their own work.
    virtual void B_LocalizaClick(QObject *Sender);

    /// Re-sorts the grid's query by the clicked column (ascending), under the hourglass, and reopens
    /// it. Bind a grid's title clicks to it with bindTitleClicks(). The grid's model must be a
    /// db::DatasetModel; other models are left alone. Database errors propagate (the statement is
    /// left as edited).
    void CliqueTitulo(QTableView *Grid, int Column);
    /// Connects the grid's column title clicks to CliqueTitulo, under the application's guard.
    void bindTitleClicks(QTableView *Grid);

    /// The statement marker lines.
    static const QString MARCA_WHERE;    // "/* Clausula WHERE */"
    static const QString MARCA_ORDER_BY; // "/* Clausula ORDER BY */"
    /// The text of a statement re-sorted by a field: the lines from the last ORDER BY marker on
    /// (a marker on the first line does not count) are replaced by the marker and
    /// ORDER BY "field"; without a marker the WHERE marker is appended first.
    static QStringList ordenarPor(const QStringList &sql, const QString &fieldName);
};
