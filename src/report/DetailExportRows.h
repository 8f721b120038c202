#pragma once

#include "framework/ExportRows.h"

class TF_RDivergenciaRecepcaoFisicaPeso;

/// The receipt detail as spreadsheet rows, in the order the detail prints them: for each product of
/// Q_RRecepcao, one row per box of its items (Q_RItemRecepcao, re-opened per product as the product's
/// footer does), then the product's total row (the sums and the average of its boxes, as the detail
/// adds them up); at the end the receipt's total row, as Q_TotalRecepcao gives it. Every row names
/// the receipt and its date; the box rows number the boxes of their product from 1.
///
/// Reads the window's detail statements, which must be open (openDetail); moves their current rows.
class DetailExportRows final : public ExportRows
{
public:
    explicit DetailExportRows(TF_RDivergenciaRecepcaoFisicaPeso &form) : m_form(form) {}

    /// ID_RECEPCAO_PRODUTO, DATA_RECEPCAO, PRODUTO, CAIXA, QUANTIDADE_CAIXA, ESPECIE_VOLUME,
    /// QUANTIDADE_PECA, PESO, CODIGO_UNIDADE_MEDIDA, MEDIA_CAIXA, QTDE_ACIMA, PESO_ACIMA,
    /// QTDE_ABAIXO, PESO_ABAIXO: the statements' names, CAIXA (the box's number, or on a total row its
    /// caption) and MEDIA_CAIXA (the average box weight, on total rows) added.
    QStringList titles() override;
    void first() override;
    bool eof() override;
    void next() override;
    ExportCell cell(int column) override;

private:
    enum class Row { Box, ProductTotal, ReceiptTotal, End };
    /// What a product's boxes add up to.
    struct Sums
    {
        int count = 0; // items, the average's divisor
        double boxes = 0, pieces = 0, weight = 0;
        double piecesAbove = 0, weightAbove = 0, piecesBelow = 0, weightBelow = 0;
    };

    /// Opens the current product's items and stands on its first box (or its total when it has none).
    void startProduct();
    /// Counts the current box in its product's sums.
    void takeBox();

    TF_RDivergenciaRecepcaoFisicaPeso &m_form;
    Row m_row = Row::End;
    int m_box = 0; // number of the current box in its product
    Sums m_sums;
};
