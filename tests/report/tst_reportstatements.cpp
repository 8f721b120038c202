// The EST11 window's statements, bound by its own handlers, against a generated database with a receipt
// of known weights added: results checked against figures computed here.
#include "ReportFixture.h"

#include "controls/NumEdit.h"
#include "db/Query.h"
#include "engine/Report.h"
#include "format/DayCount.h"
#include "report/DateEdit.h"
#include "report/LookupComboBox.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

#include <QApplication>

#include <cmath>

namespace {

// Id of the receipt that initTestCase inserts; each slot that reads the window's detail statements
// opens them on this receipt through edtRecepcao.
constexpr int kReceipt = 99001;         // type 'X': no receipt type text
// Inserted with PESO_LIQUIDO 10.0, the same figure netWeightOf returns; if one changes and the
// other does not, the below/above split expected in itemsAboveAndBelowTheNetWeight no longer
// matches the statement.
constexpr int kNetProduct = 99101;      // net weight 10 kg
// Inserted with PESO_LIQUIDO NULL and measure unit UN; the expectations compare its items against
// 0.
constexpr int kNoNetProduct = 99102;    // no net weight

// One ITEM_RECEPCAO_PRODUTO row as initTestCase inserts it, plus an optional stored adjustment
// row; the same list is the source every expected figure is computed from.
struct Item
{
    int id;
    int product;
    QVariant weight;   // kg, invalid = NULL
    QVariant pieces;   // invalid = NULL
    double storedKg;   // a stored entry adjustment (0: no adjustment row)
};

// Weights chosen to sit on the boundaries: 10 kg equals the net weight; 12 kg less a stored 2 kg too.
const QList<Item> kItems = {
    {9900101, kNetProduct, 10.0, 5.0, 0},   {9900102, kNetProduct, 9.5, 4.0, 0},
    {9900103, kNetProduct, 12.0, 6.0, 2.0}, {9900104, kNoNetProduct, 0.0, 1.0, 0},
    {9900105, kNoNetProduct, QVariant(), QVariant(), 0},
};

// Mirrors the products' PESO_LIQUIDO as inserted. A NULL net weight is compared as 0, so an item
// of kNoNetProduct counts as below only when its adjusted weight is negative: with no tare its 0
// kg is not below 0, with a 0.5 kg tare it is -0.5 and below.
double netWeightOf(int product)
{
    return product == kNetProduct ? 10.0 : 0.0; // no net weight compares against 0
}

// Expected PESO of one item: recorded weight less its stored adjustment less the window's tare,
// with a NULL weight read as 0. E.g. item 9900103 with a 0.5 kg tare gives 12 - 2 - 0.5 = 9.5,
// below the 10 kg net weight; with no tare it gives exactly 10 and counts as above.
double adjusted(const Item &item, double tareKg)
{
    return item.weight.toDouble() - item.storedKg - tareKg;
}

} // namespace

// Every slot drives TF_RDivergenciaRecepcaoFisicaPeso through its own open, close and band
// handlers and reads what those leave bound on its queries. One window and one database serve all
// slots, so the slots that change the company or the tare set it back for the ones after them.
class tst_ReportStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void companyList();
    void receiptHeaderOfAnUnknownType();
    void itemsAboveAndBelowTheNetWeight_data();
    void itemsAboveAndBelowTheNetWeight();
    void materialsOnlyReceipt();
    void listingPeriodText();
    void parametersPersistBetweenRuns();

private:
    TF_RDivergenciaRecepcaoFisicaPeso &window() { return *m_window; }

    // Released after the window in cleanupTestCase, in reverse order of creation, since the
    // window's queries run on this database.
    std::unique_ptr<ReportFixture> m_erp;
    std::unique_ptr<TF_RDivergenciaRecepcaoFisicaPeso> m_window;
};

void tst_ReportStatements::initTestCase()
{
    m_erp = std::make_unique<ReportFixture>();
    // The smallest existing entity id, used as the receipt's ID_ENTIDADE so the row refers to an
    // entity the generated data has.
    const double entity = m_erp->value("SELECT MIN(ID_ENTIDADE) FROM VELDA_VEN.ENTIDADE").toDouble();
    // Product with a 10 kg net weight, in boxes (CX) and kilograms.
    m_erp->exec("insert into VELDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, ESPECIE_VOLUME, "
                "CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO) values (:P1, :P2, :P3, :P4, :P5, :P6)",
                {kNetProduct, QStringLiteral("T-10"), QStringLiteral("Caixa de dez quilos"), QStringLiteral("CX"),
                 QStringLiteral("KG"), 10.0});
    // Product with PESO_LIQUIDO bound as NULL through the invalid QVariant, in sacks (SC) and
    // units.
    m_erp->exec("insert into VELDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, ESPECIE_VOLUME, "
                "CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO) values (:P1, :P2, :P3, :P4, :P5, :P6)",
                {kNoNetProduct, QStringLiteral("T-00"), QStringLiteral("Sem peso líquido"), QStringLiteral("SC"),
                 QStringLiteral("UN"), QVariant()});
    // The receipt's header: company 1, dated today, with a type letter other than E, D and M.
    m_erp->exec("insert into VELDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, "
                "TIPO_RECEPCAO, DATA_RECEPCAO) values (:P1, 1, :P2, 'X', :P3)",
                {kReceipt, entity, QDate::currentDate()});
    for (const Item &item : kItems) {
        m_erp->exec("insert into VELDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                    "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) values (:P1, :P2, :P3, :P4, :P5)",
                    {item.id, kReceipt, item.product, item.weight, item.pieces});
        // Only items with a non-zero storedKg get an 'E' adjustment row, here only 9900103 with 2
        // kg; the zero in the other items means no row at all.
        if (item.storedKg != 0)
            m_erp->exec("insert into VELDA_VEN.AJUSTE_ITEM_RECEPCAO (ID_ITEM_RECEPCAO_PRODUTO, "
                        "ID_RECEPCAO_PRODUTO, TIPO_AJUSTE, PESO_AJUSTE) values (:P1, :P2, 'E', :P3)",
                        {item.id, kReceipt, item.storedKg});
    }

    // FormShow is called by hand, as the window's show event would, before company 1 is chosen;
    // listingPeriodText expects that company bound as P_CODIGO_EMPRESA.
    m_window = std::make_unique<TF_RDivergenciaRecepcaoFisicaPeso>();
    window().FormShow(&window());
    window().cbEmpresa->setKeyValue(1);
}

void tst_ReportStatements::cleanupTestCase()
{
    m_window.reset();
    m_erp.reset();
}

void tst_ReportStatements::companyList()
{
    // GIVEN the companies the demo user may see, as an independent statement finds them
    QList<QVariantList> expected;
    // Independent statement using the same permission function. Each row is turned into the three
    // values Q_Empresa must yield: the code as a double, "code - name", and the display text with
    // the code padded to two digits, e.g. code 1 and name N gives "( 01) N".
    for (const QVariantList &row : m_erp->rows("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM VELDA_FIS.EMPRESA "
                                               "WHERE VELDA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 "
                                               "ORDER BY CODIGO_EMPRESA")) {
        const int code = row.value(0).toInt();
        expected << QVariantList{double(code), QStringLiteral("%1 - %2").arg(code).arg(row.value(1).toString()),
                                 QStringLiteral("( %1) %2").arg(code, 2, 10, QLatin1Char('0')).arg(row.value(1).toString())};
    }
    // Both checks guard the test's meaning: with no visible company, or none hidden from the demo
    // user, an equal list would prove nothing about the filter.
    QVERIFY(!expected.isEmpty());
    QVERIFY(m_erp->info().hiddenCompany > 0);

    // THEN Q_Empresa lists exactly those, in the order of their display text, the hidden one absent
    db::Query &q = *window().Q_Empresa;
    QList<QVariantList> listed;
    for (q.first(); !q.eof(); q.next())
        listed << QVariantList{q.fieldByName("CODIGO_EMPRESA").value(), q.fieldByName("RAZAO_SOCIAL").value(),
                               q.fieldByName("EMPRESA").value()};
    // Sorted by display text as strings, which is the order Q_Empresa must list in; the padding
    // makes "( 02)" sort before "( 10)".
    std::sort(expected.begin(), expected.end(),
              [](const QVariantList &a, const QVariantList &b) { return a.value(2).toString() < b.value(2).toString(); });
    QCOMPARE(listed, expected);
    // The combo box holds one entry per listed company.
    QCOMPARE(window().cbEmpresa->count(), expected.size());
    // Company 1 is selected again, since the later slots check results bound to it.
    window().cbEmpresa->setKeyValue(1);
}

void tst_ReportStatements::receiptHeaderOfAnUnknownType()
{
    // openDetail binds this value as ID_RECEPCAO_PRODUTO; the edit's value comes back as a double,
    // hence the compare with double(kReceipt).
    window().edtRecepcao->setValue(kReceipt);
    window().openDetail();
    db::Query &header = *window().Q_RRecepcao;
    QCOMPARE(header.paramByName("ID_RECEPCAO_PRODUTO").value(), QVariant(double(kReceipt)));
    QList<double> products;
    // One header row per product of the receipt. Collecting and sorting the product ids checks
    // that each product appears exactly once, whatever order the statement returns them in.
    for (header.first(); !header.eof(); header.next()) {
        QCOMPARE(header.fieldByName("ID_RECEPCAO_PRODUTO").asFloat(), double(kReceipt));
        QVERIFY2(header.fieldByName("TIPO_RECEPCAO").asString().isEmpty(), "a type outside E, D and M has no text");
        products << header.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
    }
    std::sort(products.begin(), products.end());
    QCOMPARE(products, QList<double>({kNetProduct, kNoNetProduct}));
    // closeDetail must leave both the header and the items queries closed.
    window().closeDetail();
    QVERIFY(!header.isActive());
    QVERIFY(!window().Q_RItemRecepcao->isActive());
}

void tst_ReportStatements::itemsAboveAndBelowTheNetWeight_data()
{
    QTest::addColumn<double>("tareKg");
    // With no tare, 9900101 weighs exactly 10 kg and 9900103 gives 12 - 2 = 10 kg: neither is
    // below 10, so both go in the above columns, while 9900102 at 9.5 kg is below.
    QTest::newRow("no tare: 10 kg counts as above, as does 12 kg less a stored 2 kg") << 0.0;
    // With a 0.5 kg tare, 9900101 and 9900103 both drop to 9.5 kg and 9900102 to 9.0, all below
    // 10; the two items without net weight become -0.5 kg, below 0.
    QTest::newRow("a tare applied to every item, stored adjustment added") << 0.5;
}

void tst_ReportStatements::itemsAboveAndBelowTheNetWeight()
{
    QFETCH(double, tareKg);
    window().edtRecepcao->setValue(kReceipt);
    // The tare is bound as PESO_AJUSTE only when the group footer runs, as the check on the items'
    // parameters below shows.
    window().edtAjuste->setValue(tareKg);
    window().openDetail();
    db::Query &header = *window().Q_RRecepcao;
    db::Query &items = *window().Q_RItemRecepcao;
    // For each product row of the header, the footer handler re-binds the items query to that
    // product and reopens it.
    for (header.first(); !header.eof(); header.next()) {
        const int product = int(header.fieldByName("SEQUENCIAL_PRODUTO").asFloat());
        // WHEN the product's footer re-queries its items
        window().ppGroupFooterBandBeforePrint();
        QCOMPARE(items.paramByName("CHAVE_MATERIA").value(), QVariant(double(product)));
        QCOMPARE(items.paramByName("PESO_AJUSTE").value(), QVariant(tareKg));

        // THEN each item's figures are those computed here, by weight, whatever order they come in
        QList<QList<double>> expected, got;
        // One expected row per item of this product: one box, the adjusted weight and the pieces,
        // then pieces and weight in either the below pair or the above pair, with zeros in the
        // other pair. E.g. 9900102 with no tare gives {1, 9.5, 4, 4, 9.5, 0, 0}.
        for (const Item &item : kItems) {
            if (item.product != product)
                continue;
            const double weight = adjusted(item, tareKg);
            const double pieces = item.pieces.toDouble();
            const bool below = weight < netWeightOf(product);
            expected << QList<double>{1, weight, pieces, below ? pieces : 0, below ? weight : 0, below ? 0 : pieces,
                                      below ? 0 : weight};
        }
        for (items.first(); !items.eof(); items.next()) {
            QList<double> row;
            for (const char *name : {"QUANTIDADE_CAIXA", "PESO", "QUANTIDADE_PECA", "QTDE_ABAIXO", "PESO_ABAIXO",
                                     "QTDE_ACIMA", "PESO_ACIMA"}) {
                // Every column must come back non-NULL, also for item 9900105, whose weight and
                // pieces are NULL; the expected figures read both as 0.
                QVERIFY2(!items.fieldByName(name).isNull(), name);
                // Rounded to three decimals so floating-point differences in the statement's
                // arithmetic, such as 12 - 2 - 0.5, do not fail the comparison; the expected
                // figures are exact at three places and are not rounded.
                row << std::round(items.fieldByName(name).asFloat() * 1000) / 1000;
            }
            got << row;
        }
        // Both lists are sorted so the comparison does not depend on the order of the items.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
    }

    // AND the summary reads the receipt's totals over every product item
    header.first();
    // The summary covers all five items of the receipt, from both products. With no tare: boxes 5,
    // weight 10 + 9.5 + 10 + 0 + 0 = 29.5, pieces 5 + 4 + 6 + 1 + 0 = 16, average 29.5 / 5 = 5.9;
    // with a 0.5 kg tare the weight is 29.5 - 2.5 = 27.
    window().ppSummaryBandBeforePrint();
    double boxes = 0, weight = 0, pieces = 0;
    for (const Item &item : kItems) {
        boxes += 1;
        weight += adjusted(item, tareKg);
        pieces += item.pieces.toDouble();
    }
    engine::Report &report = window().ppReport();
    QCOMPARE(report.component("ppTotalCaixa").value().toDouble(), boxes);
    QVERIFY(qFuzzyCompare(report.component("ppTotalPeso").value().toDouble(), weight));
    QCOMPARE(report.component("ppTotalPeca").value().toDouble(), pieces);
    QVERIFY(qFuzzyCompare(report.component("ppMediaTotalPeso").value().toDouble(), weight / boxes));
    QVERIFY2(window().Q_TotalRecepcao->isActive(), "the totals stay open after the summary");
    window().closeDetail();
    // Puts the tare back to zero for the slots that follow.
    window().edtAjuste->setValue(0);
}

void tst_ReportStatements::materialsOnlyReceipt()
{
    // A demo receipt with material items only; the header is expected to list one row for each
    // distinct material.
    const int receipt = m_erp->info().materialsOnlyReceipt;
    QVERIFY(receipt > 0);
    const int materials =
        m_erp->value("SELECT COUNT(DISTINCT CODIGO_MATERIAL) FROM VELDA_VEN.ITEM_RECEPCAO_MATERIAL "
                     "WHERE ID_RECEPCAO_PRODUTO = :P1", {receipt})
            .toInt();
    QVERIFY(materials > 0);

    window().edtRecepcao->setValue(receipt);
    window().openDetail();
    db::Query &header = *window().Q_RRecepcao;
    int rows = 0;
    // Every header row must carry a single space as its volume kind and the materials type text,
    // and the footer's items query must be empty for each row.
    for (header.first(); !header.eof(); header.next(), ++rows) {
        QCOMPARE(header.fieldByName("ESPECIE_VOLUME").asString(), QStringLiteral(" "));
        QCOMPARE(header.fieldByName("TIPO_RECEPCAO").asString(), QStringLiteral("Entrada Materiais"));
        window().ppGroupFooterBandBeforePrint();
        QVERIFY2(window().Q_RItemRecepcao->isEmpty(), "a material has no product items");
    }
    QCOMPARE(rows, materials);

    header.first();
    // With no product items, all four summary figures must read 0, the average included, although
    // the box count it would divide by is 0.
    window().ppSummaryBandBeforePrint();
    engine::Report &report = window().ppReport();
    for (const char *name : {"ppTotalCaixa", "ppTotalPeca", "ppTotalPeso", "ppMediaTotalPeso"})
        QCOMPARE(report.component(name).value().toDouble(), 0.0);
    window().closeDetail();
}

void tst_ReportStatements::listingPeriodText()
{
    // Ids of the demo receipts dated today; the first one has to fall inside the listing's period.
    const QList<int> today = m_erp->info().todayReceipts;
    QVERIFY(!today.isEmpty());
    const QDate start(2026, 2, 3);
    const QDate end = QDate::currentDate();
    window().edtDataInicial->setDate(start);
    window().edtDataFinal->setDate(end);
    window().edtRecepcao->setValue(today.first());
    // openListing binds the company, the period and the receipt chosen in the window.
    window().openListing();
    db::Query &listing = *window().Q_Relatorio;
    QCOMPARE(listing.paramByName("P_CODIGO_EMPRESA").value(), QVariant(1.0));
    // The start date is bound at midnight, as format::naiveDateTime builds it from the date and a
    // zero time.
    QCOMPARE(listing.paramByName("P_DATA_INICIAL").value(),
             QVariant(format::naiveDateTime(start, QTime(0, 0))));
    QVERIFY(!listing.isEmpty());
    for (listing.first(); !listing.eof(); listing.next()) {
        // The period text is the start date and end date in dd/MM/yyyy joined by " à ", the same
        // on every row.
        QCOMPARE(listing.fieldByName("P_PERIODO").asString(),
                 start.toString("dd/MM/yyyy") + QStringLiteral(" à ") + end.toString("dd/MM/yyyy"));
        // Every listed row belongs to the chosen receipt.
        QCOMPARE(listing.fieldByName("ID_RECEPCAO_PRODUTO").asFloat(), double(today.first()));
    }
    listing.close();
}

void tst_ReportStatements::parametersPersistBetweenRuns()
{
    // A run binds the items' adjustment only in the footer; a later open keeps the value bound last.
    window().edtRecepcao->setValue(kReceipt);
    window().edtAjuste->setValue(0.75);
    window().openDetail();
    window().Q_RRecepcao->first();
    // The footer binds PESO_AJUSTE as 0.75. Setting the edit to 0 and opening again leaves 0.75
    // bound, because openDetail alone does not touch this parameter.
    window().ppGroupFooterBandBeforePrint();
    window().closeDetail();
    window().edtAjuste->setValue(0);
    window().openDetail();
    QCOMPARE(window().Q_RItemRecepcao->paramByName("PESO_AJUSTE").value(), QVariant(0.75));
    window().closeDetail();
}

QTEST_MAIN(tst_ReportStatements)
#include "tst_reportstatements.moc"
