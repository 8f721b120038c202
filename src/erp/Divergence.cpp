/*
 * Builds a receipt-divergence report comparing, per product of each goods receipt, what was
 * weighed and adjusted with what its entry invoices state, plus a per-item list of net weight
 * adjustments. divergenceStream checks its arguments and the caller's company permission, then
 * selects the receipts. It refuses the whole call if any receipt is not integrated. Otherwise it
 * returns a closure over a shared DivergenceRows, which yields one row per call. DivergenceRows
 * runs the product-lines statement over each receipt twice: once to count divergent products for
 * the receipt's summary, once to emit the rows. adjustmentRows lists items with their net
 * adjustment, optionally adding a typed tare per box. The column lists fix the positional layout
 * of those rows.
 */
#include "Divergence.h"

#include "SqliteUtil.h"

#include "oralite/OraError.h"

#include <QLocale>
#include <QMap>

#include <cmath>
#include <memory>

namespace erp {

using oralite::Column;
using oralite::ColumnType;

namespace {

// Rounds to three decimals, so sums of doubles compare exactly after rounding: 1.23449 becomes
// 1234.49, rounds to 1234, and gives 1.234.
double kg(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

QString figure(double value, int decimals)
{
    // Built once on first use. Brazilian formatting uses a comma for decimals and a dot for
    // grouping, so 1234.5 with 3 decimals reads "1.234,500".
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(value, 'f', decimals);
}

// Numbers arrive as doubles; text is converted as Oracle converts it implicitly.
double argumentNumber(const QVariant &value)
{
    // A missing or null argument counts as 0, which callers read as "no receipt", "no tare" or
    // selection 0.
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        break;
    }
    bool ok = false;
    const double n = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw oralite::OraError(1722, QStringLiteral("invalid number"));
    return n;
}

} // namespace

// Tries the whole text as dd/MM/yyyy, then only its first ten characters so a trailing time is
// ignored, then dateFromText. A null argument gives an invalid QDateTime, which divergenceStream
// treats as no bound.
QDateTime argumentDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay(Qt::UTC);
    const QString text = value.toString().trimmed();
    QDateTime d = QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDateTime::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = dateFromText(text);
    if (!d.isValid())
        throw oralite::OraError(1843, QStringLiteral("not a valid month"));
    return d;
}

// The order is positional and must match makeRow's list entry for entry: 24 columns here, 24
// values there.
QList<Column> divergenceColumns()
{
    const auto n = ColumnType::Number;
    const auto t = ColumnType::Text;
    return {
        {QStringLiteral("ID_RECEPCAO_PRODUTO"), n},
        {QStringLiteral("CODIGO_EMPRESA"), n},
        {QStringLiteral("DATA_RECEPCAO"), ColumnType::Date},
        {QStringLiteral("NOTA_ENTRADA"), n},
        {QStringLiteral("SERIE"), t},
        {QStringLiteral("SEQUENCIAL_PRODUTO"), n},
        {QStringLiteral("CODIGO_MATERIAL"), n},
        {QStringLiteral("CODIGO_PRODUTO"), t},
        {QStringLiteral("DESCRICAO_MATERIAL"), t},
        {QStringLiteral("TOLERANCIA"), n},
        {QStringLiteral("QTDE_NOTA"), n},
        {QStringLiteral("PESO_NOTA"), n},
        {QStringLiteral("QTDE_RECEPCAO"), n},
        {QStringLiteral("PESO_RECEPCAO"), n},
        {QStringLiteral("AJUSTE_ENTRADA"), n},
        {QStringLiteral("AJUSTE_SAIDA"), n},
        {QStringLiteral("QTDE_NF_COMPLEMENTO"), n},
        {QStringLiteral("PESO_NF_COMPLEMENTO"), n},
        {QStringLiteral("QTDE_NF_DEVOLUCAO"), n},
        {QStringLiteral("PESO_NF_DEVOLUCAO"), n},
        {QStringLiteral("DIFERENCA_QTDE"), n},
        {QStringLiteral("DIFERENCA_PESO"), n},
        {QStringLiteral("COMO_RESOLVER"), t},
        {QStringLiteral("DIVERGENCIA"), t},
    };
}

// Positional layout of adjustmentRows' two-value rows: item id, then adjustment in kg.
QList<Column> adjustmentColumns()
{
    return {{QStringLiteral("ID_ITEM_RECEPCAO_PRODUTO"), ColumnType::Number},
            {QStringLiteral("PESO_AJUSTE"), ColumnType::Number}};
}

// The pipelined functions give a company's rows only to a user who may see that company, as
// PERMISSAO_EMPRESA says.
static void requireCompanyPermission(oralite::CallContext &context, double company)
{
    // Company 0 or below, including a null argument, skips the lookup, so no permission is needed
    // for it.
    if (company <= 0)
        return; // no company's rows: nothing to refuse
    // Any matching row grants access. Only the absence of a row (step returning false) raises
    // error 20003. The 'g' format with 15 digits prints an integral company code without an
    // exponent.
    Statement s(context.db, QStringLiteral("SELECT 1 FROM VELDA.PERMISSAO_USUARIO_EMPRESA "
                                           "WHERE USERNAME = ? AND CODIGO_EMPRESA = ?"));
    s.bind(1, context.session.user).bind(2, company);
    if (!s.step())
        throw oralite::OraError(20003, QStringLiteral("O usuário %1 não tem permissão para a empresa %2.")
                                           .arg(context.session.user)
                                           .arg(company, 0, 'g', 15));
}

// Arguments are receipt id and tare per box. An unknown receipt gives no rows before any
// permission check. Otherwise permission is checked against the company that owns the receipt, not
// against an argument.
QList<QVariantList> adjustmentRows(oralite::CallContext &context, const QVariantList &args)
{
    const double receipt = argumentNumber(args.value(0));
    const double tarePerBox = argumentNumber(args.value(1));
    {
        Statement owner(context.db, QStringLiteral("SELECT CODIGO_EMPRESA FROM VELDA_VEN.RECEPCAO_PRODUTO "
                                                   "WHERE ID_RECEPCAO_PRODUTO = ?"));
        owner.bind(1, receipt);
        if (!owner.step())
            return {};
        requireCompanyPermission(context, owner.number(0));
    }
    // Net stored adjustment per item: type 'S' subtracts, any other type adds. For example, an
    // item with 2.5 entered and 1.0 'S' nets 1.5. QMap keeps item ids ascending, which fixes the
    // output order.
    QMap<qint64, double> stored;
    Statement adj(context.db,
                  QStringLiteral("SELECT ID_ITEM_RECEPCAO_PRODUTO, TIPO_AJUSTE, SUM(PESO_AJUSTE) "
                                 "FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO WHERE ID_RECEPCAO_PRODUTO = ? "
                                 "GROUP BY ID_ITEM_RECEPCAO_PRODUTO, TIPO_AJUSTE"));
    adj.bind(1, receipt);
    while (adj.step())
        stored[adj.integer(0)] += adj.text(1) == QLatin1String("S") ? -adj.number(2) : adj.number(2);

    QList<QVariantList> rows;
    // Exact zero tare selects this path. Any nonzero tare, even a negative one, takes the full
    // item scan below.
    if (tarePerBox == 0) {
        // Without a tare typed only the stored adjustments give rows: the receipt's boxes need not be
        // read one by one (a receipt of 40,000 boxes with a handful adjusted). Ascending item, as below.
        Statement item(context.db,
                       QStringLiteral("SELECT 1 FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                                      "WHERE ID_ITEM_RECEPCAO_PRODUTO = ? AND ID_RECEPCAO_PRODUTO = ?"));
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const double adjustment = kg(it.value());
            // Adjustments that cancel out after rounding, such as +1.0 and 1.0 'S', give no row.
            if (adjustment == 0)
                continue;
            // The item statement is reused for each key, so it must be reset before rebinding. The
            // lookup drops adjusted items that no longer belong to this receipt.
            item.reset();
            item.bind(1, it.key()).bind(2, receipt);
            if (item.step())
                rows.append({double(it.key()), adjustment});
        }
        return rows;
    }
    // Every item of the receipt gets the tare plus its stored net adjustment. Adjusted items not
    // listed here are dropped. With tare 0.3, an item with stored -0.3 nets 0 and is skipped, and
    // an unadjusted item gives 0.3.
    Statement items(context.db,
                    QStringLiteral("SELECT ID_ITEM_RECEPCAO_PRODUTO FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                                   "WHERE ID_RECEPCAO_PRODUTO = ? ORDER BY ID_ITEM_RECEPCAO_PRODUTO"));
    items.bind(1, receipt);
    while (items.step()) {
        const qint64 item = items.integer(0);
        const double adjustment = kg(tarePerBox + stored.value(item));
        if (adjustment != 0)
            rows.append({double(item), adjustment});
    }
    return rows;
}

namespace {

// The receipt's own columns, repeated in each of its rows. The date is already parsed; invoice
// number and series are kept as read.
struct Receipt
{
    qint64 id;
    QVariant date, invoice, series;
};

// Per product of a receipt: what was weighed, adjusted and invoiced, with the product's own columns.
// UNION ALL brings in products only adjusted or only invoiced as well as the weighed ones.
const char *const kProductLinesSql =
    "SELECT L.SEQUENCIAL_PRODUTO, SUM(L.CAIXAS), SUM(L.QTDE_RECEPCAO), SUM(L.PESO_RECEPCAO), "
    "SUM(L.AJUSTE_ENTRADA), SUM(L.AJUSTE_SAIDA), SUM(L.QTDE_NOTA), SUM(L.PESO_NOTA), "
    "SUM(L.QTDE_COMPLEMENTO), SUM(L.PESO_COMPLEMENTO), SUM(L.QTDE_DEVOLUCAO), SUM(L.PESO_DEVOLUCAO), "
    "P.CODIGO_PRODUTO, P.DESCRICAO, P.TOLERANCIA_PESO, P.CODIGO_MATERIAL FROM ("
    " SELECT SEQUENCIAL_PRODUTO, COUNT(*) CAIXAS, SUM(QUANTIDADE) QTDE_RECEPCAO, SUM(PESO) PESO_RECEPCAO,"
    " 0 AJUSTE_ENTRADA, 0 AJUSTE_SAIDA, 0 QTDE_NOTA, 0 PESO_NOTA, 0 QTDE_COMPLEMENTO, 0 PESO_COMPLEMENTO,"
    " 0 QTDE_DEVOLUCAO, 0 PESO_DEVOLUCAO"
    " FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = ?1 GROUP BY SEQUENCIAL_PRODUTO"
    " UNION ALL"
    " SELECT I.SEQUENCIAL_PRODUTO, 0, 0, 0,"
    " SUM(CASE WHEN A.TIPO_AJUSTE = 'S' THEN 0 ELSE A.PESO_AJUSTE END),"
    " SUM(CASE WHEN A.TIPO_AJUSTE = 'S' THEN A.PESO_AJUSTE ELSE 0 END), 0, 0, 0, 0, 0, 0"
    " FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO A JOIN VELDA_VEN.ITEM_RECEPCAO_PRODUTO I"
    " ON I.ID_ITEM_RECEPCAO_PRODUTO = A.ID_ITEM_RECEPCAO_PRODUTO"
    " WHERE A.ID_RECEPCAO_PRODUTO = ?1 GROUP BY I.SEQUENCIAL_PRODUTO"
    " UNION ALL"
    " SELECT I.SEQUENCIAL_PRODUTO, 0, 0, 0, 0, 0,"
    " SUM(CASE WHEN N.TIPO_NOTA IN ('C', 'D') THEN 0 ELSE I.QUANTIDADE END),"
    " SUM(CASE WHEN N.TIPO_NOTA IN ('C', 'D') THEN 0 ELSE I.PESO END),"
    " SUM(CASE WHEN N.TIPO_NOTA = 'C' THEN I.QUANTIDADE ELSE 0 END),"
    " SUM(CASE WHEN N.TIPO_NOTA = 'C' THEN I.PESO ELSE 0 END),"
    " SUM(CASE WHEN N.TIPO_NOTA = 'D' THEN I.QUANTIDADE ELSE 0 END),"
    " SUM(CASE WHEN N.TIPO_NOTA = 'D' THEN I.PESO ELSE 0 END)"
    " FROM VELDA_FIS.NOTA_FISCAL_ENTRADA N JOIN VELDA_FIS.ITEM_NOTA_FISCAL_ENTRADA I"
    " ON I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL WHERE N.ID_RECEPCAO_PRODUTO = ?1 GROUP BY I.SEQUENCIAL_PRODUTO"
    ") L LEFT JOIN VELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO "
    "GROUP BY L.SEQUENCIAL_PRODUTO ORDER BY L.SEQUENCIAL_PRODUTO";

// One product's line of a receipt, as the product lines statement gives it, with its differences.
struct Line
{
    qint64 product = 0;
    double boxes = 0;
    double qtyReceived = 0, weightReceived = 0;
    double entryAdjustment = 0, exitAdjustment = 0;
    double qtyInvoice = 0, weightInvoice = 0;
    double qtyComplement = 0, weightComplement = 0;
    double qtyReturn = 0, weightReturn = 0;
    // Rounded by kg in currentLine, so a difference of exactly zero is reliable.
    double qtyDiff = 0, weightDiff = 0;
    bool quantity = false, weight = false; // divergent in quantity; in weight beyond the tolerance
};

// The rows of the selected receipts, computed as the statement reads them. Every row carries its
// receipt's summary of divergences, so a receipt with an invoice is read twice: once to count its
// divergent products, once for its rows. Nothing grows with the number of rows.
class DivergenceRows
{
public:
    // Both statements are prepared once here and rebound for each receipt by startReceipt.
    DivergenceRows(sqlite3 *db, double company, double tarePerBox, int selection, QList<Receipt> selected)
        : m_company(company), m_tarePerBox(tarePerBox), m_selection(selection), m_selected(std::move(selected)),
          m_lines(db, QString::fromLatin1(kProductLinesSql)),
          m_invoiceCount(db, QStringLiteral("SELECT COUNT(*) FROM VELDA_FIS.NOTA_FISCAL_ENTRADA "
                                  "WHERE ID_RECEPCAO_PRODUTO = ? AND TIPO_NOTA = 'N'"))
    {
    }

    // Returns one row per call, false once every receipt is exhausted. Selection 1 keeps only
    // divergent lines, 2 only non-divergent ones, 0 all. A receipt whose lines are all filtered
    // out contributes nothing, and the loop moves on to the next receipt.
    bool next(QVariantList &row)
    {
        for (;;) {
            if (m_current) {
                while (m_lines.step()) {
                    const Line l = currentLine();
                    const bool divergent = isDivergent(l);
                    if ((m_selection == 1 && !divergent) || (m_selection == 2 && divergent))
                        continue;
                    row = makeRow(l);
                    return true;
                }
                // Reset before startReceipt rebinds the same statement for the next receipt.
                m_lines.reset();
                m_current = nullptr;
            }
            if (m_receipt >= m_selected.size())
                return false;
            startReceipt();
        }
    }

private:
    void startReceipt();
    Line currentLine() const;
    // As its resolution says: anything but "Sem divergência.".
    bool isDivergent(const Line &l) const
    {
        return !m_hasInvoice || (l.qtyInvoice == 0 && l.weightInvoice == 0) || l.quantity || l.weight;
    }
    QString resolution(const Line &l) const;
    QVariantList makeRow(const Line &l) const;

    const double m_company;
    const double m_tarePerBox;
    const int m_selection;
    const QList<Receipt> m_selected;
    // Index of the next receipt to start, not the current one.
    qsizetype m_receipt = 0;
    Statement m_lines;
    Statement m_invoiceCount;
    // Points into m_selected, which is const and never reallocated, so the pointer stays valid for
    // the object's life.
    const Receipt *m_current = nullptr; // the receipt being read, with its invoice and summary
    bool m_hasInvoice = false;
    // Summary text shared by every row of the current receipt.
    QString m_divergence;
};

// Order matters here: m_hasInvoice must be set before any currentLine call, because it gates the
// per-product flags. The counting pass must also end with a reset so the rebind below restarts the
// statement for next.
void DivergenceRows::startReceipt()
{
    const Receipt &r = m_selected[m_receipt++];
    m_invoiceCount.bind(1, r.id);
    // Only invoices of type 'N' count. A receipt with only complement or return invoices is
    // treated as having no invoice.
    m_hasInvoice = m_invoiceCount.step() && m_invoiceCount.integer(0) > 0;
    m_invoiceCount.reset();

    QStringList kinds;
    // Without an invoice every per-product flag is false, so the counting pass is skipped.
    if (m_hasInvoice) {
        int quantityLines = 0, weightLines = 0;
        m_lines.bind(1, r.id);
        while (m_lines.step()) {
            const Line l = currentLine();
            // The bool flags add as 0 or 1.
            quantityLines += l.quantity;
            weightLines += l.weight;
        }
        m_lines.reset();
        if (quantityLines)
            kinds << QStringLiteral("Quantidade divergente em %1 produto(s)").arg(quantityLines);
        if (weightLines)
            kinds << QStringLiteral("Peso fora da tolerância em %1 produto(s)").arg(weightLines);
    } else {
        kinds << QStringLiteral("Nota fiscal de entrada não encontrada");
    }
    // For example, two quantity products and one weight product give "Quantidade divergente em 2
    // produto(s); Peso fora da tolerância em 1 produto(s)".
    m_divergence = kinds.isEmpty() ? QStringLiteral("Sem divergências") : kinds.join(QStringLiteral("; "));
    m_lines.bind(1, r.id);
    m_current = &r;
}

// Reads the current row of m_lines, so it is valid only after a step that returned true. Column
// indices follow kProductLinesSql's select list.
Line DivergenceRows::currentLine() const
{
    const Statement &s = m_lines;
    Line l;
    l.product = s.integer(0);
    l.boxes = s.number(1);
    l.qtyReceived = s.number(2);
    l.weightReceived = s.number(3);
    // The typed tare is charged per box. For example, 40 boxes at 0.25 kg plus 1.5 kg stored gives
    // 11.5.
    l.entryAdjustment = kg(s.number(4) + l.boxes * m_tarePerBox);
    l.exitAdjustment = s.number(5);
    l.qtyInvoice = s.number(6);
    l.weightInvoice = s.number(7);
    l.qtyComplement = s.number(8);
    l.weightComplement = s.number(9);
    l.qtyReturn = s.number(10);
    l.weightReturn = s.number(11);
    // Expected amount equals invoiced plus complemented minus returned.
    const double qtyExpected = l.qtyInvoice + l.qtyComplement - l.qtyReturn;
    const double weightExpected = l.weightInvoice + l.weightComplement - l.weightReturn;
    l.qtyDiff = kg(l.qtyReceived - qtyExpected);
    // For example, 1012 kg received, 10 entry, 0 exit and 1000 expected give a difference of 2.
    l.weightDiff = kg(l.weightReceived - l.entryAdjustment + l.exitAdjustment - weightExpected);
    // Tolerance is a percentage of the expected weight. With 1000 kg expected and 0.5, the limit
    // is 5, so the difference of 2 above is not divergent. The 0.0005 slack absorbs rounding at
    // kg's three decimals.
    const double limit = std::abs(weightExpected) * s.number(14) / 100.0;
    // Without the receipt's invoice no product is counted as divergent on its own.
    l.quantity = m_hasInvoice && l.qtyDiff != 0;
    l.weight = m_hasInvoice && std::abs(l.weightDiff) > limit + 0.0005;
    return l;
}

// Checks run in order: no invoice, then a product absent from the invoices, then quantity and
// weight.
QString DivergenceRows::resolution(const Line &l) const
{
    if (!m_hasInvoice)
        return QStringLiteral("Registrar a nota fiscal de entrada da recepção.");
    if (l.qtyInvoice == 0 && l.weightInvoice == 0)
        return QStringLiteral("Produto recebido sem nota fiscal: solicitar nota fiscal complementar.");
    QStringList howTo;
    // A negative difference means fewer pieces arrived than expected, so a return invoice is
    // proposed. A surplus asks for a complement.
    if (l.qtyDiff < 0)
        howTo << QStringLiteral("Faltam %1 peça(s): emitir nota fiscal de devolução.").arg(figure(-l.qtyDiff, 0));
    else if (l.qtyDiff > 0)
        howTo << QStringLiteral("Sobram %1 peça(s): solicitar nota fiscal complementar.").arg(figure(l.qtyDiff, 0));
    // A weight difference within tolerance yields no text, even when it is nonzero.
    if (l.weight && l.weightDiff < 0)
        howTo << QStringLiteral("Peso %1 kg abaixo da nota além da tolerância: emitir nota "
                                "fiscal de devolução.")
                     .arg(figure(-l.weightDiff, 3));
    else if (l.weight)
        howTo << QStringLiteral("Peso %1 kg acima da nota além da tolerância: solicitar nota "
                                "fiscal complementar.")
                     .arg(figure(l.weightDiff, 3));
    // Quantity and weight advice join with a space. Empty advice is the one text that isDivergent
    // counts as not divergent.
    return howTo.isEmpty() ? QStringLiteral("Sem divergência.") : howTo.join(QLatin1Char(' '));
}

// Receipt columns come from m_current, product columns straight from the current m_lines row. An
// invalid tolerance value is emitted as 0.0.
QVariantList DivergenceRows::makeRow(const Line &l) const
{
    const Receipt &r = *m_current;
    const Statement &s = m_lines;
    const QVariant tolerance = s.value(14);
    return {double(r.id),
            m_company,
            r.date,
            r.invoice,
            r.series,
            double(l.product),
            s.value(15),
            s.text(12),
            s.text(13),
            tolerance.isValid() ? tolerance : QVariant(0.0),
            kg(l.qtyInvoice),
            kg(l.weightInvoice),
            kg(l.qtyReceived),
            kg(l.weightReceived),
            kg(l.entryAdjustment),
            kg(l.exitAdjustment),
            kg(l.qtyComplement),
            kg(l.weightComplement),
            kg(l.qtyReturn),
            kg(l.weightReturn),
            l.qtyDiff,
            l.weightDiff,
            resolution(l),
            m_divergence};
}

} // namespace

// Arguments in order are company, receipt, start date, end date, selection and tare per box.
// Statements run here before returning, so permission and integration errors surface at this call,
// not on the first row.
std::function<bool(QVariantList &)> divergenceStream(oralite::CallContext &context, const QVariantList &args)
{
    sqlite3 *db = context.db;
    const double company = argumentNumber(args.value(0));
    const double receipt = argumentNumber(args.value(1));
    const QDateTime start = argumentDate(args.value(2));
    const QDateTime end = argumentDate(args.value(3));
    const double selectionArgument = argumentNumber(args.value(4));
    const double tarePerBox = argumentNumber(args.value(5));
    // Checked as a number first: a huge value must not reach the conversion to int.
    if (!(selectionArgument >= 0 && selectionArgument <= 2) || selectionArgument != std::floor(selectionArgument))
        throw oralite::OraError(20002, QStringLiteral("Opção de linhas inválida: %1 (0 todas, 1 com "
                                                      "divergência, 2 sem divergência).")
                                           .arg(selectionArgument, 0, 'g', 15));
    const int selection = int(selectionArgument);
    // Checked before any receipt is read.
    requireCompanyPermission(context, company);

    // Placeholders are numbered, so each optional condition binds its own index and absent ones
    // are never bound.
    QString sql =
        QStringLiteral("SELECT ID_RECEPCAO_PRODUTO, DATA_RECEPCAO, NUMERO_NOTA_ENTRADA, SERIE, "
                       "INTEGRADO_CONTABIL FROM VELDA_VEN.RECEPCAO_PRODUTO WHERE CODIGO_EMPRESA = ?1");
    if (start.isValid())
        sql += QStringLiteral(" AND DATA_RECEPCAO >= ?2");
    if (end.isValid())
        sql += QStringLiteral(" AND DATA_RECEPCAO < ?3");
    if (receipt != 0)
        sql += QStringLiteral(" AND ID_RECEPCAO_PRODUTO = ?4");
    sql += QStringLiteral(" ORDER BY ID_RECEPCAO_PRODUTO");
    Statement receipts(db, sql);
    receipts.bind(1, company);
    // Whole days: a receipt belongs to the period when its day does.
    if (start.isValid())
        receipts.bind(2, dateText(start.date().startOfDay(Qt::UTC)));
    if (end.isValid())
        receipts.bind(3, dateText(end.date().addDays(1).startOfDay(Qt::UTC)));
    if (receipt != 0)
        receipts.bind(4, receipt);

    QList<Receipt> selected;
    QVariantList notIntegrated;
    // Every receipt is read before raising, so the error names each non-integrated one, not just
    // the first.
    while (receipts.step()) {
        if (receipts.text(4) == QLatin1String("N"))
            notIntegrated.append(double(receipts.integer(0)));
        selected.append(
            {receipts.integer(0), dateFromText(receipts.text(1)), receipts.value(2), receipts.value(3)});
    }
    if (!notIntegrated.isEmpty()) {
        // Ids are merged into the session list without duplicates, and the list is stored before
        // the error is raised.
        QVariantList pending = context.session.values.value(pendingInconsistenciesKey()).toList();
        for (const QVariant &id : notIntegrated)
            if (!pending.contains(id))
                pending.append(id);
        context.session.values.insert(pendingInconsistenciesKey(), pending);
        QStringList ids;
        for (const QVariant &id : notIntegrated)
            ids.append(QString::number(id.toLongLong()));
        // Any non-integrated receipt cancels the whole report, and no rows are produced.
        throw oralite::OraError(20150,
                                QStringLiteral("CTB_ONLINE - A integração contábil on-line da recepção "
                                               "%1 tem inconsistências pendentes. Consulte as "
                                               "inconsistências contábeis.")
                                    .arg(ids.join(QStringLiteral(", "))));
    }

    // The shared pointer lets copies of the returned function share one cursor. DivergenceRows'
    // statements stay prepared on db for as long as any copy lives.
    auto rows = std::make_shared<DivergenceRows>(db, company, tarePerBox, selection, std::move(selected));
    return [rows](QVariantList &row) { return rows->next(row); };
}

} // namespace erp
