/*
 * Walks the products query and, for each product, its items query. The export gets one Box row per
 * item, then a ProductTotal row per product, then one ReceiptTotal row. Call first(), then cell()
 * for each column while eof() is false, then next(). m_row selects what cell() returns. m_sums
 * gathers each box as it is taken, so the product total covers exactly the items stepped through.
 */
#include "report/DetailExportRows.h"

#include "db/Query.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

namespace {

// The order matches titles().
enum Column {
    Receipt,
    Date,
    Product,
    Box,
    Boxes,
    Package,
    Pieces,
    Weight,
    Unit,
    Average,
    PiecesAbove,
    WeightAbove,
    PiecesBelow,
    WeightBelow,
};

ExportCell number(double value)
{
    ExportCell cell;
    cell.kind = ExportCell::Kind::Number;
    cell.number = value;
    return cell;
}

ExportCell text(const QString &value)
{
    ExportCell cell;
    cell.kind = ExportCell::Kind::Text;
    cell.text = value;
    return cell;
}

// The item statement gives 0 for what is missing; a null still reads as 0 here.
double itemValue(db::Query &items, const char *column)
{
    const db::Field &field = items.fieldByName(QString::fromLatin1(column));
    // A null field reads as 0.
    return field.isNull() ? 0.0 : field.asFloat();
}

} // namespace

QStringList DetailExportRows::titles()
{
    return {QStringLiteral("ID_RECEPCAO_PRODUTO"),
            QStringLiteral("DATA_RECEPCAO"),
            QStringLiteral("PRODUTO"),
            QStringLiteral("CAIXA"),
            QStringLiteral("QUANTIDADE_CAIXA"),
            QStringLiteral("ESPECIE_VOLUME"),
            QStringLiteral("QUANTIDADE_PECA"),
            QStringLiteral("PESO"),
            QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
            QStringLiteral("MEDIA_CAIXA"),
            QStringLiteral("QTDE_ACIMA"),
            QStringLiteral("PESO_ACIMA"),
            QStringLiteral("QTDE_ABAIXO"),
            QStringLiteral("PESO_ABAIXO")};
}

void DetailExportRows::first()
{
    // first() must run before cell() or next(), since they rely on m_row.
    db::Query &products = *m_form.Q_RRecepcao;
    products.first();
    // A receipt without products prints a blank page: no rows, not even its total.
    if (products.eof())
        m_row = Row::End;
    else
        startProduct();
}

bool DetailExportRows::eof()
{
    return m_row == Row::End;
}

void DetailExportRows::next()
{
    // Box moves to the next item or to the product total. ProductTotal moves to the next product's
    // first row, or to the receipt total after the last product. ReceiptTotal moves to End.
    switch (m_row) {
    case Row::Box:
        m_form.Q_RItemRecepcao->next();
        if (m_form.Q_RItemRecepcao->eof()) {
            m_row = Row::ProductTotal;
        } else {
            ++m_box;
            takeBox();
        }
        return;
    case Row::ProductTotal:
        m_form.Q_RRecepcao->next();
        if (!m_form.Q_RRecepcao->eof()) {
            startProduct();
        } else {
            // The receipt stays on its last product, whose receipt the totals are read for.
            m_form.openTotals();
            m_row = Row::ReceiptTotal;
        }
        return;
    case Row::ReceiptTotal:
    case Row::End:
        m_row = Row::End;
        return;
    }
}

void DetailExportRows::startProduct()
{
    m_form.openItems();
    // The sums are reset for each product. A product without items goes straight to ProductTotal
    // with all sums at zero.
    m_sums = {};
    db::Query &items = *m_form.Q_RItemRecepcao;
    items.first();
    if (items.eof()) {
        m_row = Row::ProductTotal;
        return;
    }
    m_row = Row::Box;
    m_box = 1;
    takeBox();
}

void DetailExportRows::takeBox()
{
    db::Query &items = *m_form.Q_RItemRecepcao;
    // count is the number of items, used as the divisor for Average.
    ++m_sums.count;
    m_sums.boxes += itemValue(items, "QUANTIDADE_CAIXA");
    m_sums.pieces += itemValue(items, "QUANTIDADE_PECA");
    m_sums.weight += itemValue(items, "PESO");
    m_sums.piecesAbove += itemValue(items, "QTDE_ACIMA");
    m_sums.weightAbove += itemValue(items, "PESO_ACIMA");
    m_sums.piecesBelow += itemValue(items, "QTDE_ABAIXO");
    m_sums.weightBelow += itemValue(items, "PESO_ABAIXO");
}

ExportCell DetailExportRows::cell(int column)
{
    db::Query &products = *m_form.Q_RRecepcao;
    db::Query &items = *m_form.Q_RItemRecepcao;
    auto product = [&](const char *name) {
        return writerCell(products.fieldByName(QString::fromLatin1(name)));
    };
    auto total = [&](const char *name) { return number(m_form.receiptTotal(QString::fromLatin1(name))); };

    // Receipt and Date come from the products query on every row. On ReceiptTotal that is the last
    // product.
    switch (column) {
    case Receipt:
        return product("ID_RECEPCAO_PRODUTO");
    case Date:
        return product("DATA_RECEPCAO");
    default:
        break;
    }

    if (m_row == Row::ReceiptTotal) {
        // The statement gives the receipt's boxes, pieces, weight and average box weight only.
        switch (column) {
        case Box:
            return text(QStringLiteral("Total Geral"));
        case Boxes:
            return total("t_quantidade_caixa");
        case Pieces:
            return total("t_quantidade_peca");
        case Weight:
            return total("t_peso");
        case Average:
            return total("m_caixa");
        default:
            return {};
        }
    }

    const bool box = m_row == Row::Box;
    switch (column) {
    case Product:
        return product("PRODUTO");
    case Box:
        // Box numbers start at 1 within each product.
        return box ? number(m_box) : text(QStringLiteral("Total do Produto"));
    case Boxes:
        return number(box ? itemValue(items, "QUANTIDADE_CAIXA") : m_sums.boxes);
    case Package:
        return product("ESPECIE_VOLUME");
    case Pieces:
        return number(box ? itemValue(items, "QUANTIDADE_PECA") : m_sums.pieces);
    case Weight:
        return number(box ? itemValue(items, "PESO") : m_sums.weight);
    case Unit:
        return product("CODIGO_UNIDADE_MEDIDA");
    case Average:
        if (box)
            return {};
        // Only the product total shows an average: the weight per item. For example, three items
        // weighing 30 in total give 10. With no items the average is 0, not a division by zero.
        return number(m_sums.count > 0 ? m_sums.weight / m_sums.count : 0.0);
    case PiecesAbove:
        return number(box ? itemValue(items, "QTDE_ACIMA") : m_sums.piecesAbove);
    case WeightAbove:
        return number(box ? itemValue(items, "PESO_ACIMA") : m_sums.weightAbove);
    case PiecesBelow:
        return number(box ? itemValue(items, "QTDE_ABAIXO") : m_sums.piecesBelow);
    case WeightBelow:
        return number(box ? itemValue(items, "PESO_ABAIXO") : m_sums.weightBelow);
    default:
        return {};
    }
}
