#include "Divergence.h"

#include "SqliteUtil.h"

#include "oralite/OraError.h"

#include <QHash>
#include <QLocale>
#include <QMap>

#include <cmath>
#include <memory>

namespace erp {

using oralite::Column;
using oralite::ColumnType;

namespace {

double kg(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

QString figure(double value, int decimals)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(value, 'f', decimals);
}

// Numbers arrive as doubles; text is converted as Oracle converts it implicitly.
double argumentNumber(const QVariant &value)
{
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

struct ProductInfo
{
    QString code;
    QString description;
    QVariant tolerance;
    QVariant materialCode;
};

struct Line
{
    double boxes = 0;
    double qtyReceived = 0, weightReceived = 0;
    double entryAdjustment = 0, exitAdjustment = 0;
    double qtyInvoice = 0, weightInvoice = 0;
    double qtyComplement = 0, weightComplement = 0;
    double qtyReturn = 0, weightReturn = 0;
};

} // namespace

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

QList<Column> adjustmentColumns()
{
    return {{QStringLiteral("ID_ITEM_RECEPCAO_PRODUTO"), ColumnType::Number},
            {QStringLiteral("PESO_AJUSTE"), ColumnType::Number}};
}

// The pipelined functions give a company's rows only to a user who may see that company, as
// PERMISSAO_EMPRESA says.
static void requireCompanyPermission(oralite::CallContext &context, double company)
{
    if (company <= 0)
        return; // no company's rows: nothing to refuse
    Statement s(context.db, QStringLiteral("SELECT 1 FROM VELDA.PERMISSAO_USUARIO_EMPRESA "
                                           "WHERE USERNAME = ? AND CODIGO_EMPRESA = ?"));
    s.bind(1, context.session.user).bind(2, company);
    if (!s.step())
        throw oralite::OraError(20003, QStringLiteral("O usuário %1 não tem permissão para a empresa %2.")
                                           .arg(context.session.user)
                                           .arg(company, 0, 'g', 15));
}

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
    QMap<qint64, double> stored;
    Statement adj(context.db,
                  QStringLiteral("SELECT ID_ITEM_RECEPCAO_PRODUTO, TIPO_AJUSTE, SUM(PESO_AJUSTE) "
                                 "FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO WHERE ID_RECEPCAO_PRODUTO = ? "
                                 "GROUP BY ID_ITEM_RECEPCAO_PRODUTO, TIPO_AJUSTE"));
    adj.bind(1, receipt);
    while (adj.step())
        stored[adj.integer(0)] += adj.text(1) == QLatin1String("S") ? -adj.number(2) : adj.number(2);

    QList<QVariantList> rows;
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

struct Receipt
{
    qint64 id;
    QVariant date, invoice, series;
};

// The rows of the selected receipts, computed one receipt at a time as the statement reads them: a
// listing of many receipts never holds more than one receipt's rows.
class DivergenceRows
{
public:
    DivergenceRows(sqlite3 *db, double company, double tarePerBox, int selection, QList<Receipt> selected)
        : m_company(company), m_tarePerBox(tarePerBox), m_selection(selection), m_selected(std::move(selected)),
          m_boxes(db, QStringLiteral("SELECT SEQUENCIAL_PRODUTO, COUNT(*), SUM(QUANTIDADE), SUM(PESO) "
                                  "FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = ? "
                                  "GROUP BY SEQUENCIAL_PRODUTO")),
          m_adjustments(db, QStringLiteral("SELECT I.SEQUENCIAL_PRODUTO, A.TIPO_AJUSTE, SUM(A.PESO_AJUSTE) "
                                  "FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO A JOIN VELDA_VEN.ITEM_RECEPCAO_PRODUTO I "
                                  "ON I.ID_ITEM_RECEPCAO_PRODUTO = A.ID_ITEM_RECEPCAO_PRODUTO "
                                  "WHERE A.ID_RECEPCAO_PRODUTO = ? GROUP BY I.SEQUENCIAL_PRODUTO, A.TIPO_AJUSTE")),
          m_invoices(db, QStringLiteral("SELECT N.TIPO_NOTA, I.SEQUENCIAL_PRODUTO, SUM(I.QUANTIDADE), SUM(I.PESO) "
                                  "FROM VELDA_FIS.NOTA_FISCAL_ENTRADA N JOIN VELDA_FIS.ITEM_NOTA_FISCAL_ENTRADA I "
                                  "ON I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL WHERE N.ID_RECEPCAO_PRODUTO = ? "
                                  "GROUP BY N.TIPO_NOTA, I.SEQUENCIAL_PRODUTO")),
          m_invoiceCount(db, QStringLiteral("SELECT COUNT(*) FROM VELDA_FIS.NOTA_FISCAL_ENTRADA "
                                  "WHERE ID_RECEPCAO_PRODUTO = ? AND TIPO_NOTA = 'N'")),
          m_product(db, QStringLiteral("SELECT CODIGO_PRODUTO, DESCRICAO, TOLERANCIA_PESO, CODIGO_MATERIAL "
                                  "FROM VELDA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = ?"))
    {
    }

    bool next(QVariantList &row)
    {
        while (m_next >= m_rows.size()) {
            m_rows.clear();
            m_next = 0;
            if (m_receipt >= m_selected.size())
                return false;
            addReceipt(m_selected[m_receipt++]);
        }
        row = std::move(m_rows[m_next++]);
        return true;
    }

private:
    void addReceipt(const Receipt &r);

    const double m_company;
    const double m_tarePerBox;
    const int m_selection;
    const QList<Receipt> m_selected;
    qsizetype m_receipt = 0;
    Statement m_boxes;
    Statement m_adjustments;
    Statement m_invoices;
    Statement m_invoiceCount;
    Statement m_product;
    QHash<qint64, ProductInfo> m_products;
    QList<QVariantList> m_rows; // of the receipt being read
    qsizetype m_next = 0;
};

void DivergenceRows::addReceipt(const Receipt &r)
{
    QMap<qint64, Line> lines; // ordered by product key
    m_boxes.bind(1, r.id);
    while (m_boxes.step()) {
        Line &l = lines[m_boxes.integer(0)];
        l.boxes = m_boxes.number(1);
        l.qtyReceived = m_boxes.number(2);
        l.weightReceived = m_boxes.number(3);
    }
    m_boxes.reset();
    m_adjustments.bind(1, r.id);
    while (m_adjustments.step()) {
        Line &l = lines[m_adjustments.integer(0)];
        (m_adjustments.text(1) == QLatin1String("S") ? l.exitAdjustment : l.entryAdjustment) +=
            m_adjustments.number(2);
    }
    m_adjustments.reset();
    m_invoices.bind(1, r.id);
    while (m_invoices.step()) {
        const QString kind = m_invoices.text(0);
        Line &l = lines[m_invoices.integer(1)];
        if (kind == QLatin1String("C")) {
            l.qtyComplement += m_invoices.number(2);
            l.weightComplement += m_invoices.number(3);
        } else if (kind == QLatin1String("D")) {
            l.qtyReturn += m_invoices.number(2);
            l.weightReturn += m_invoices.number(3);
        } else {
            l.qtyInvoice += m_invoices.number(2);
            l.weightInvoice += m_invoices.number(3);
        }
    }
    m_invoices.reset();
    m_invoiceCount.bind(1, r.id);
    const bool hasInvoice = m_invoiceCount.step() && m_invoiceCount.integer(0) > 0;
    m_invoiceCount.reset();
    if (lines.isEmpty())
        return; // materials only: nothing is weighed or invoiced by product

    struct Computed
    {
        qint64 product;
        Line line;
        double qtyDiff, weightDiff;
        bool quantity, weight;
        QString howTo;
    };
    QList<Computed> computed;
    int quantityLines = 0, weightLines = 0;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        Line &l = it.value();
        l.entryAdjustment = kg(l.entryAdjustment + l.boxes * m_tarePerBox);
        if (!m_products.contains(it.key())) {
            m_product.bind(1, it.key());
            ProductInfo info;
            if (m_product.step())
                info = {m_product.text(0), m_product.text(1), m_product.value(2), m_product.value(3)};
            m_product.reset();
            m_products.insert(it.key(), info);
        }
        const ProductInfo &info = m_products[it.key()];
        const double qtyExpected = l.qtyInvoice + l.qtyComplement - l.qtyReturn;
        const double weightExpected = l.weightInvoice + l.weightComplement - l.weightReturn;
        const double qtyDiff = kg(l.qtyReceived - qtyExpected);
        const double weightDiff =
            kg(l.weightReceived - l.entryAdjustment + l.exitAdjustment - weightExpected);
        const double limit = std::abs(weightExpected) * info.tolerance.toDouble() / 100.0;
        Computed c{it.key(), l, qtyDiff, weightDiff, qtyDiff != 0, std::abs(weightDiff) > limit + 0.0005,
                   QString()};
        QStringList howTo;
        if (!hasInvoice) {
            howTo << QStringLiteral("Registrar a nota fiscal de entrada da recepção.");
        } else if (l.qtyInvoice == 0 && l.weightInvoice == 0) {
            howTo << QStringLiteral(
                "Produto recebido sem nota fiscal: solicitar nota fiscal complementar.");
        } else {
            if (qtyDiff < 0)
                howTo << QStringLiteral("Faltam %1 peça(s): emitir nota fiscal de devolução.")
                             .arg(figure(-qtyDiff, 0));
            else if (qtyDiff > 0)
                howTo << QStringLiteral("Sobram %1 peça(s): solicitar nota fiscal complementar.")
                             .arg(figure(qtyDiff, 0));
            if (c.weight && weightDiff < 0)
                howTo << QStringLiteral("Peso %1 kg abaixo da nota além da tolerância: emitir nota "
                                        "fiscal de devolução.")
                             .arg(figure(-weightDiff, 3));
            else if (c.weight)
                howTo << QStringLiteral("Peso %1 kg acima da nota além da tolerância: solicitar nota "
                                        "fiscal complementar.")
                             .arg(figure(weightDiff, 3));
        }
        if (!hasInvoice) {
            c.quantity = c.weight = false;
        }
        c.howTo = howTo.isEmpty() ? QStringLiteral("Sem divergência.") : howTo.join(QLatin1Char(' '));
        quantityLines += c.quantity;
        weightLines += c.weight;
        computed.append(c);
    }

    QStringList kinds;
    if (!hasInvoice)
        kinds << QStringLiteral("Nota fiscal de entrada não encontrada");
    if (quantityLines)
        kinds << QStringLiteral("Quantidade divergente em %1 produto(s)").arg(quantityLines);
    if (weightLines)
        kinds << QStringLiteral("Peso fora da tolerância em %1 produto(s)").arg(weightLines);
    const QString divergence =
        kinds.isEmpty() ? QStringLiteral("Sem divergências") : kinds.join(QStringLiteral("; "));

    for (const Computed &c : computed) {
        const bool divergent = !hasInvoice || c.howTo != QStringLiteral("Sem divergência.");
        if ((m_selection == 1 && !divergent) || (m_selection == 2 && divergent))
            continue;
        const ProductInfo &info = m_products[c.product];
        const Line &l = c.line;
        m_rows.append({double(r.id),
                     m_company,
                     r.date,
                     r.invoice,
                     r.series,
                     double(c.product),
                     info.materialCode,
                     info.code,
                     info.description,
                     info.tolerance.isValid() ? info.tolerance : QVariant(0.0),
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
                     c.qtyDiff,
                     c.weightDiff,
                     c.howTo,
                     divergence});
    }
}

} // namespace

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
    requireCompanyPermission(context, company);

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
    while (receipts.step()) {
        if (receipts.text(4) == QLatin1String("N"))
            notIntegrated.append(double(receipts.integer(0)));
        selected.append(
            {receipts.integer(0), dateFromText(receipts.text(1)), receipts.value(2), receipts.value(3)});
    }
    if (!notIntegrated.isEmpty()) {
        QVariantList pending = context.session.values.value(pendingInconsistenciesKey()).toList();
        for (const QVariant &id : notIntegrated)
            if (!pending.contains(id))
                pending.append(id);
        context.session.values.insert(pendingInconsistenciesKey(), pending);
        QStringList ids;
        for (const QVariant &id : notIntegrated)
            ids.append(QString::number(id.toLongLong()));
        throw oralite::OraError(20150,
                                QStringLiteral("CTB_ONLINE - A integração contábil on-line da recepção "
                                               "%1 tem inconsistências pendentes. Consulte as "
                                               "inconsistências contábeis.")
                                    .arg(ids.join(QStringLiteral(", "))));
    }

    auto rows = std::make_shared<DivergenceRows>(db, company, tarePerBox, selection, std::move(selected));
    return [rows](QVariantList &row) { return rows->next(row); };
}

} // namespace erp
