// The ERP database's routines and checks, as the report library relies on them, through the driver.
#include "ErpFixture.h"

#include "format/DayCount.h"
#include "erp/SqliteUtil.h"
#include "oralite/Connection.h"
#include "oralite/Routines.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlDriver>

#include <cmath>
#include <sqlite3.h>

namespace {

// Every caller binds all six names, numbers as doubles like every numeric bind in this file. The
// ORDER BY by receipt and product makes two runs of the same binds return rows in the same order,
// which lets one run supply rows and another supply column names.
const QString kDivergence = QStringLiteral(
    "SELECT * FROM TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO(:EMPRESA, :RECEPCAO, "
    ":INICIO, :FIM, :OPCAO, :KG)) ORDER BY ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO");

// Prefixes each map key with ':' so callers write bare names. Returns the executed record's field
// names in column order, so indexOf on the result gives the position to read in a row from rowsOf
// with the same statement and binds.
QStringList columnNames(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (auto it = binds.begin(); it != binds.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    q.exec();
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

double sum(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    const QList<QVariantList> rows = rowsOf(db, sql, binds);
    return rows.isEmpty() ? 0 : rows[0][0].toDouble();
}

} // namespace

// Qt Test runs the private slots as test cases in declaration order, between initTestCase and
// cleanupTestCase. Most share the one "main" connection, and some depend on state left by earlier
// ones.
class tst_ErpRoutines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void divergenceColumns();
    void divergenceFigures();
    void divergenceSelection_data();
    void divergenceSelection();
    void divergenceOfMaterialsOnlyReceipt();
    void adjustmentRule_data();
    void adjustmentRule();
    void adjustmentFollowsChanges();
    void hiddenCompanyNeverListed();
    void errorMessage_data();
    void errorMessage();
    void routineReportsTheCauseItMeets_data();
    void routineReportsTheCauseItMeets();
    void inconsistenciesRecordedAndReset();
    void companyContextPerSession();
    void smallFunctions();
    void sessionTablePrivate();
    void clockOffsetSeenThroughSysdate();
    void logonAndRoleChecks();
    void unknownRoutineFails();
    void noPasswordInClear();

private:
    // Owned by the test object: created in initTestCase and deleted in cleanupTestCase. It
    // supplies the database path, the connections and the info() figures the checks rely on.
    ErpFixture *m_fixture = nullptr;
    // Shared handle to the "main" connection. It is cleared before that connection is closed, so
    // no handle to it outlives the close.
    QSqlDatabase m_db;
    // Midnight of today as a naive date-time. Passed as both INICIO and FIM, it limits a report to
    // receipts dated today.
    QDateTime m_today;
};

void tst_ErpRoutines::initTestCase()
{
    m_fixture = new ErpFixture;
    m_db = m_fixture->open(QStringLiteral("main"));
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().databaseText()));
    // Time zeroed so the INICIO/FIM window starts at the start of the day.
    m_today = format::naiveDateTime(QDate::currentDate(), QTime(0, 0));
}

void tst_ErpRoutines::cleanupTestCase()
{
    // Order matters: drop the handle first, then close the named connection, and delete the
    // fixture last because it owns the database.
    m_db = QSqlDatabase();
    ErpFixture::close(QStringLiteral("main"));
    delete m_fixture;
}

// The divergence listing is checked with contains, so it may return extra columns such as
// SEQUENCIAL_PRODUTO (used by divergenceFigures). The adjustment function is compared exactly,
// including column order.
void tst_ErpRoutines::divergenceColumns()
{
    // Every column the listing reads, plus P_PERIODO which its statement adds itself.
    const QStringList expected = {"NOTA_ENTRADA",        "SERIE",
                                  "ID_RECEPCAO_PRODUTO", "CODIGO_MATERIAL",
                                  "CODIGO_PRODUTO",      "DESCRICAO_MATERIAL",
                                  "TOLERANCIA",          "QTDE_NOTA",
                                  "PESO_NOTA",           "QTDE_RECEPCAO",
                                  "PESO_RECEPCAO",       "AJUSTE_ENTRADA",
                                  "AJUSTE_SAIDA",        "QTDE_NF_COMPLEMENTO",
                                  "PESO_NF_COMPLEMENTO", "QTDE_NF_DEVOLUCAO",
                                  "PESO_NF_DEVOLUCAO",   "DIFERENCA_QTDE",
                                  "DIFERENCA_PESO",      "COMO_RESOLVER",
                                  "DIVERGENCIA"};
    const QVariantMap binds{{"EMPRESA", 1.0}, {"RECEPCAO", 1.0}, {"INICIO", m_today},
                            {"FIM", m_today}, {"OPCAO", 0.0},    {"KG", 0.0}};
    const QStringList names = columnNames(m_db, kDivergence, binds);
    for (const QString &column : expected)
        QVERIFY2(names.contains(column), qPrintable(column));

    const QStringList adjustment = columnNames(
        m_db,
        QStringLiteral("SELECT * FROM TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO(:R, :KG))"),
        {{"R", 1.0}, {"KG", 1.0}});
    // Exact list: a column added or reordered in PPL_AJUSTE_RECEPCAO fails here.
    QCOMPARE(adjustment, QStringList({"ID_ITEM_RECEPCAO_PRODUTO", "PESO_AJUSTE"}));
}

void tst_ErpRoutines::divergenceFigures()
{
    // GIVEN the receipts of company 1 dated today (the accounting-flagged one left out by number)
    const double kg = 0.75;
    // Counts the rows whose figures were recomputed. The final check needs more than three, so the
    // test cannot pass on an empty data set.
    int checkedLines = 0;
    for (int receipt : m_fixture->info().todayReceipts) {
        const QVariantMap binds{{"EMPRESA", 1.0},    {"RECEPCAO", double(receipt)},
                                {"INICIO", m_today}, {"FIM", m_today},
                                {"OPCAO", 0.0},      {"KG", kg}};
        const QList<QVariantList> rows = rowsOf(m_db, kDivergence, binds);
        const QStringList names = columnNames(m_db, kDivergence, binds);
        // Looks a column up by name in the list from the same statement and binds. Every name used
        // must be among the returned columns.
        auto col = [&](const QVariantList &row, const char *name) { return row[names.indexOf(name)]; };
        // A receipt of type 'M' has only materials. Such a receipt yields no rows, and every other
        // receipt of the day yields at least one.
        const bool materialsOnly =
            rowsOf(m_db,
                   "SELECT TIPO_RECEPCAO FROM VELDA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R",
                   {{"R", double(receipt)}})[0][0]
                .toString() == QLatin1String("M");
        QCOMPARE(rows.isEmpty(), materialsOnly);
        // THEN every row carries the same summary, counting the receipt's divergent products
        int quantityLines = 0, weightLines = 0;
        for (const QVariantList &row : rows) {
            // Net invoiced weight: entry note plus complement minus return. For example, 100 + 5 −
            // 2 = 103 kg with a 2% tolerance allows 2.06 + 0.0005 kg, so a weight difference of
            // 2.1 counts as out of tolerance.
            const double expected = col(row, "PESO_NOTA").toDouble() + col(row, "PESO_NF_COMPLEMENTO").toDouble() -
                                    col(row, "PESO_NF_DEVOLUCAO").toDouble();
            // The comparison gives a bool that adds as 0 or 1, so this counts products with any
            // nonzero quantity difference.
            quantityLines += col(row, "DIFERENCA_QTDE").toDouble() != 0;
            weightLines += qAbs(col(row, "DIFERENCA_PESO").toDouble()) >
                           qAbs(expected) * col(row, "TOLERANCIA").toDouble() / 100 + 0.0005;
        }
        // Rebuilds the expected summary with the quantity part first. With 2 and 1 it reads
        // "Quantidade divergente em 2 produto(s); Peso fora da tolerância em 1 produto(s)", and
        // with neither it reads "Sem divergências".
        QStringList kinds;
        if (quantityLines)
            kinds << QStringLiteral("Quantidade divergente em %1 produto(s)").arg(quantityLines);
        if (weightLines)
            kinds << QStringLiteral("Peso fora da tolerância em %1 produto(s)").arg(weightLines);
        const QString summary = kinds.isEmpty() ? QStringLiteral("Sem divergências") : kinds.join("; ");
        // Rows that report a missing entry invoice carry that message instead of the summary, so
        // they are skipped here.
        for (const QVariantList &row : rows)
            if (!col(row, "DIVERGENCIA").toString().startsWith(QLatin1String("Nota fiscal de entrada")))
                QCOMPARE(col(row, "DIVERGENCIA").toString(), summary);
        for (const QVariantList &row : rows) {
            // Receipt and product identify one row of the listing. Every sum below is limited to
            // that pair.
            const QVariantMap key{{"R", double(receipt)}, {"P", col(row, "SEQUENCIAL_PRODUTO")}};
            // THEN each figure follows from the boxes, the stored adjustments and the invoices
            const double boxes = sum(m_db,
                                     "SELECT COUNT(*) FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                                     "WHERE ID_RECEPCAO_PRODUTO = :R AND SEQUENCIAL_PRODUTO = :P",
                                     key);
            const double weight = sum(m_db,
                                      "SELECT SUM(PESO) FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                                      "WHERE ID_RECEPCAO_PRODUTO = :R AND SEQUENCIAL_PRODUTO = :P",
                                      key);
            const double pieces = sum(m_db,
                                      "SELECT SUM(QUANTIDADE) FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                                      "WHERE ID_RECEPCAO_PRODUTO = :R AND SEQUENCIAL_PRODUTO = :P",
                                      key);
            // Sums the stored adjustments of one type ('E' or 'S') over the product's boxes by
            // joining the adjustment rows to their items.
            auto stored = [&](const char *kind) {
                return sum(
                    m_db,
                    QStringLiteral("SELECT SUM(A.PESO_AJUSTE) FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO A, "
                                   "VELDA_VEN.ITEM_RECEPCAO_PRODUTO I WHERE A.ID_ITEM_RECEPCAO_PRODUTO "
                                   "= I.ID_ITEM_RECEPCAO_PRODUTO AND I.ID_RECEPCAO_PRODUTO = :R AND "
                                   "I.SEQUENCIAL_PRODUTO = :P AND A.TIPO_AJUSTE = '%1'")
                        .arg(QLatin1String(kind)),
                    key);
            };
            // Sums one item column (PESO or QUANTIDADE) over the receipt's invoices of one note
            // type: 'N' entry, 'C' complement, 'D' return.
            auto invoiced = [&](const char *kind, const char *what) {
                return sum(m_db,
                           QStringLiteral("SELECT SUM(I.%2) FROM VELDA_FIS.NOTA_FISCAL_ENTRADA N, "
                                          "VELDA_FIS.ITEM_NOTA_FISCAL_ENTRADA I WHERE N.ID_NOTA_FISCAL = "
                                          "I.ID_NOTA_FISCAL AND N.ID_RECEPCAO_PRODUTO = :R AND "
                                          "I.SEQUENCIAL_PRODUTO = :P AND N.TIPO_NOTA = '%1'")
                               .arg(QLatin1String(kind), QLatin1String(what)),
                           key);
            };
            // For example, 4 boxes at 0.75 kg plus 0.5 kg of stored 'E' adjustments gives an entry
            // adjustment of 3.5.
            const double entry = boxes * kg + stored("E");
            const double exit = stored("S");
            QCOMPARE(col(row, "QTDE_RECEPCAO").toDouble(), pieces);
            QVERIFY(qAbs(col(row, "PESO_RECEPCAO").toDouble() - weight) < 0.0005);
            QVERIFY(qAbs(col(row, "AJUSTE_ENTRADA").toDouble() - entry) < 0.0005);
            QVERIFY(qAbs(col(row, "AJUSTE_SAIDA").toDouble() - exit) < 0.0005);
            QVERIFY(qAbs(col(row, "PESO_NOTA").toDouble() - invoiced("N", "PESO")) < 0.0005);
            QVERIFY(qAbs(col(row, "PESO_NF_COMPLEMENTO").toDouble() - invoiced("C", "PESO")) < 0.0005);
            QVERIFY(qAbs(col(row, "PESO_NF_DEVOLUCAO").toDouble() - invoiced("D", "PESO")) < 0.0005);
            const double expectedQty = pieces - (invoiced("N", "QUANTIDADE") + invoiced("C", "QUANTIDADE") -
                                                 invoiced("D", "QUANTIDADE"));
            // Compared exactly: pieces minus net invoiced pieces. For example, 10 − (8 + 1 − 0) =
            // 1.
            QCOMPARE(col(row, "DIFERENCA_QTDE").toDouble(), expectedQty);
            // Received weight less the entry adjustment, plus the exit adjustment, less net
            // invoiced weight. For example, 110 − 3.5 + 0.2 − 103 = 3.7. The 0.002 margin is wider
            // than the others because several rounded sums are combined.
            const double expectedWeight =
                weight - entry + exit -
                (invoiced("N", "PESO") + invoiced("C", "PESO") - invoiced("D", "PESO"));
            QVERIFY2(qAbs(col(row, "DIFERENCA_PESO").toDouble() - expectedWeight) < 0.002,
                     qPrintable(QStringLiteral("%1 vs %2")
                                    .arg(col(row, "DIFERENCA_PESO").toDouble())
                                    .arg(expectedWeight)));
            // The tolerance shown is the product's own TOLERANCIA_PESO, read for the row's
            // product.
            QCOMPARE(col(row, "TOLERANCIA").toDouble(),
                     sum(m_db, "SELECT TOLERANCIA_PESO FROM VELDA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :P",
                         {{"P", key["P"]}}));
            QVERIFY(!col(row, "COMO_RESOLVER").toString().isEmpty());
            QVERIFY(!col(row, "DIVERGENCIA").toString().isEmpty());
            ++checkedLines;
        }
    }
    // More than three rows must have been checked across all of today's receipts.
    QVERIFY(checkedLines > 3);

    // A receipt without an entry invoice says so.
    const QList<QVariantList> missing = rowsOf(m_db, kDivergence,
                                               {{"EMPRESA", 1.0},
                                                {"RECEPCAO", 5.0},
                                                {"INICIO", m_today},
                                                {"FIM", m_today},
                                                {"OPCAO", 0.0},
                                                {"KG", 0.0}});
    // Receipt 5 of the fixture has no entry invoice. Its first row must carry that message and a
    // zero invoiced weight.
    QVERIFY(!missing.isEmpty());
    const QStringList names = columnNames(m_db, kDivergence,
                                          {{"EMPRESA", 1.0},
                                           {"RECEPCAO", 5.0},
                                           {"INICIO", m_today},
                                           {"FIM", m_today},
                                           {"OPCAO", 0.0},
                                           {"KG", 0.0}});
    QVERIFY(missing[0][names.indexOf("DIVERGENCIA")].toString().contains(
        "Nota fiscal de entrada não encontrada"));
    QCOMPARE(missing[0][names.indexOf("PESO_NOTA")].toDouble(), 0.0);
}

void tst_ErpRoutines::divergenceSelection_data()
{
    // OPCAO selects which lines the listing returns. The two bools say which filter the row should
    // obey.
    QTest::addColumn<double>("selection");
    QTest::addColumn<bool>("divergentOnly");
    QTest::addColumn<bool>("cleanOnly");
    QTest::newRow("0 gives every line") << 0.0 << false << false;
    QTest::newRow("1 gives only divergent lines") << 1.0 << true << false;
    QTest::newRow("2 gives only lines without divergence") << 2.0 << false << true;
}

void tst_ErpRoutines::divergenceSelection()
{
    QFETCH(double, selection);
    QFETCH(bool, divergentOnly);
    QFETCH(bool, cleanOnly);
    // Company 2 over the last month: no receipt of it carries the accounting flag.
    const QVariantMap binds{{"EMPRESA", 2.0}, {"RECEPCAO", 0.0},    {"INICIO", m_today.addDays(-40)},
                            {"FIM", m_today}, {"OPCAO", selection}, {"KG", 0.8}};
    // The same query with OPCAO 0 serves as the reference. Every other option is checked against
    // its rows.
    const QVariantMap all{{"EMPRESA", 2.0}, {"RECEPCAO", 0.0}, {"INICIO", m_today.addDays(-40)},
                          {"FIM", m_today}, {"OPCAO", 0.0},    {"KG", 0.8}};
    const QStringList names = columnNames(m_db, kDivergence, binds);
    // Divergence is judged from COMO_RESOLVER. Any text other than "Sem divergência." marks a
    // divergent line.
    const int howTo = names.indexOf("COMO_RESOLVER");
    const QList<QVariantList> rows = rowsOf(m_db, kDivergence, binds);
    const QList<QVariantList> every = rowsOf(m_db, kDivergence, all);
    int divergent = 0;
    for (const QVariantList &row : every)
        divergent += row[howTo].toString() != QStringLiteral("Sem divergência.");
    // Both kinds of line must be present, or a filter that returns everything or nothing would
    // pass.
    QVERIFY2(divergent > 0 && divergent < every.size(),
             qPrintable(QStringLiteral("%1 of %2").arg(divergent).arg(every.size())));
    for (const QVariantList &row : rows) {
        const bool isDivergent = row[howTo].toString() != QStringLiteral("Sem divergência.");
        if (divergentOnly)
            QVERIFY(isDivergent);
        if (cleanOnly)
            QVERIFY(!isDivergent);
    }
    // For example, with 10 lines of which 4 diverge, option 1 must give 4, option 2 must give 6
    // and option 0 must give 10.
    QCOMPARE(rows.size(), divergentOnly ? divergent : cleanOnly ? every.size() - divergent : every.size());
}

void tst_ErpRoutines::divergenceOfMaterialsOnlyReceipt()
{
    // Set by the fixture. A value of 0 would mean the data has no such receipt, which the next
    // check rejects.
    const double receipt = m_fixture->info().materialsOnlyReceipt;
    QVERIFY(receipt > 0);
    QVERIFY(rowsOf(m_db, kDivergence,
                   {{"EMPRESA", 1.0},
                    {"RECEPCAO", receipt},
                    {"INICIO", m_today},
                    {"FIM", m_today},
                    {"OPCAO", 0.0},
                    {"KG", 1.0}})
                .isEmpty());
}

void tst_ErpRoutines::adjustmentRule_data()
{
    QTest::addColumn<double>("kg");
    // With KG 0 only stored adjustments count, so items without any adjustment must be absent from
    // the result.
    QTest::newRow("no tare: only items with stored adjustments") << 0.0;
    QTest::newRow("tare per box plus stored adjustments") << 0.6;
}

void tst_ErpRoutines::adjustmentRule()
{
    QFETCH(double, kg);
    const QList<QVariantList> adjusted = rowsOf(
        m_db, "SELECT ID_RECEPCAO_PRODUTO FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO ORDER BY ID_RECEPCAO_PRODUTO");
    QVERIFY(!adjusted.isEmpty());
    // The lowest receipt with at least one stored adjustment.
    const double receipt = adjusted[0][0].toDouble();
    const QList<QVariantList> items =
        rowsOf(m_db,
               "SELECT ID_ITEM_RECEPCAO_PRODUTO FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE "
               "ID_RECEPCAO_PRODUTO = :R ORDER BY ID_ITEM_RECEPCAO_PRODUTO",
               {{"R", receipt}});
    // More adjusted boxes of the receipt, and an adjustment filed under it for a box of another receipt,
    // which gives no row.
    const QList<QVariantList> others =
        rowsOf(m_db,
               "SELECT ID_ITEM_RECEPCAO_PRODUTO FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE "
               "ID_RECEPCAO_PRODUTO <> :R",
               {{"R", receipt}});
    // At least three items are needed so the first and last items differ from each other and from
    // the middle ones.
    QVERIFY(items.size() > 2 && !others.isEmpty());
    // Declared first so it is destroyed last, after removeAdded has deleted the rows and after w
    // and writer have gone.
    const auto closeWriter = qScopeGuard([] { ErpFixture::close(QStringLiteral("writer")); });
    QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("writer"));
    writer.setDatabaseName(m_fixture->path());
    // The admin option on this separate connection lets it write to the adjustment table.
    writer.setConnectOptions(QStringLiteral("ORALITE_ADMIN"));
    QVERIFY2(writer.open(), qPrintable(writer.lastError().text()));
    QSqlQuery w(writer);
    // Every inserted row carries MOTIVO 'teste-ordem', which lets the cleanup find and delete
    // exactly these rows.
    w.prepare("INSERT INTO VELDA_VEN.AJUSTE_ITEM_RECEPCAO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
              "TIPO_AJUSTE, PESO_AJUSTE, MOTIVO) VALUES (:I, :R, 'E', 0.75, 'teste-ordem')");
    // Rows are inserted last item first, then the first item, so the function's output order
    // cannot simply follow insertion order. The third row files another receipt's box under this
    // receipt.
    for (const QVariant &item : {items.last()[0], items.first()[0], others.first()[0]}) {
        w.bindValue(":I", item);
        w.bindValue(":R", receipt);
        QVERIFY2(w.exec(), qPrintable(w.lastError().text()));
    }
    // Deletes the marked rows when the test leaves after this point, before w is destroyed.
    const auto removeAdded = qScopeGuard([&w] {
        w.exec(QStringLiteral("DELETE FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO WHERE MOTIVO = 'teste-ordem'"));
    });
    const QList<QVariantList> rows =
        rowsOf(m_db,
               "SELECT ID_ITEM_RECEPCAO_PRODUTO, PESO_AJUSTE FROM "
               "TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO(:R, :KG)) ORDER BY 1",
               {{"R", receipt}, {"KG", kg}});
    // Maps item id to adjustment weight, for lookups by item below.
    QMap<double, double> byItem;
    for (const QVariantList &row : rows)
        byItem.insert(row[0].toDouble(), row[1].toDouble());
    // As the function gives them: one row per item, in ascending item order.
    const QList<QVariantList> given =
        rowsOf(m_db,
               "SELECT ID_ITEM_RECEPCAO_PRODUTO FROM "
               "TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO(:R, :KG))",
               {{"R", receipt}, {"KG", kg}});
    // The statement without ORDER BY must give the same ids, in the same order, as the sorted one.
    // This shows the function itself yields items in ascending order.
    QCOMPARE(given.size(), rows.size());
    for (qsizetype i = 0; i < given.size(); ++i)
        QCOMPARE(given[i][0].toDouble(), rows[i][0].toDouble());
    int withAdjustment = 0;
    for (const QVariantList &item : items) {
        const QVariantMap key{{"I", item[0]}};
        const double entry = sum(m_db,
                                 "SELECT SUM(PESO_AJUSTE) FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO WHERE "
                                 "ID_ITEM_RECEPCAO_PRODUTO = :I AND TIPO_AJUSTE = 'E'",
                                 key);
        const double exit = sum(m_db,
                                "SELECT SUM(PESO_AJUSTE) FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO WHERE "
                                "ID_ITEM_RECEPCAO_PRODUTO = :I AND TIPO_AJUSTE = 'S'",
                                key);
        // For example, KG 0.6 plus a stored 0.75 'E' and no 'S' gives 1.35. With KG 0 and no
        // stored rows the result is 0.
        const double expected = kg + entry - exit;
        // A net adjustment within half a gram of zero counts as none, and the function gives no
        // row for that item.
        if (std::abs(expected) < 0.0005) {
            QVERIFY2(!byItem.contains(item[0].toDouble()), "an item without adjustment has no row");
        } else {
            QVERIFY(qAbs(byItem.value(item[0].toDouble()) - expected) < 0.0005);
            ++withAdjustment;
        }
    }
    // The other receipt's box has no entry in items, so an equal count shows it got no row.
    QCOMPARE(rows.size(), withAdjustment);
    // With a nonzero tare, every box of the receipt is listed.
    if (kg != 0)
        QCOMPARE(rows.size(), items.size());
}

// The function's rows are reused by later statements of the connection only while nothing changed: a
// change committed by another connection shows at once, and so does taking it back.
void tst_ErpRoutines::adjustmentFollowsChanges()
{
    // The first item by id, and its receipt, are used as the subject.
    const QList<QVariantList> items = rowsOf(
        m_db, "SELECT ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO ORDER BY 1");
    QVERIFY(!items.isEmpty());
    const QVariantMap key{{"I", items[0][0]}, {"R", items[0][1]}, {"KG", 0.5}};
    const QString adjustment = QStringLiteral(
        "SELECT SUM(PESO_AJUSTE) FROM TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO(:R, :KG)) "
        "WHERE ID_ITEM_RECEPCAO_PRODUTO = :I");
    // Read twice with nothing changed in between, so the second call exercises the reused rows and
    // must give the same sum.
    const double before = sum(m_db, adjustment, key);
    QCOMPARE(sum(m_db, adjustment, key), before);

    {
        // Kept inside a block so this handle is destroyed before the named connection is closed.
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("writer"));
        writer.setDatabaseName(m_fixture->path());
        writer.setConnectOptions(QStringLiteral("ORALITE_ADMIN"));
        QVERIFY2(writer.open(), qPrintable(writer.lastError().text()));
        QSqlQuery w(writer);
        w.prepare("INSERT INTO VELDA_VEN.AJUSTE_ITEM_RECEPCAO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                  "TIPO_AJUSTE, PESO_AJUSTE) VALUES (:I, :R, 'E', 1.25)");
        w.bindValue(":I", items[0][0]);
        w.bindValue(":R", items[0][1]);
        QVERIFY2(w.exec(), qPrintable(w.lastError().text()));
        // The insert was committed by another connection, and the very next read on m_db already
        // includes the added 1.25.
        QVERIFY(qAbs(sum(m_db, adjustment, key) - (before + 1.25)) < 0.0005);
        // Matches the added row by item, weight and type, so stored adjustments of that item
        // remain.
        w.prepare("DELETE FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO = :I "
                  "AND PESO_AJUSTE = 1.25 AND TIPO_AJUSTE = 'E'");
        w.bindValue(":I", items[0][0]);
        QVERIFY2(w.exec(), qPrintable(w.lastError().text()));
        // After the delete the sum returns to its first value, again without any other step on
        // m_db.
        QVERIFY(qAbs(sum(m_db, adjustment, key) - before) < 0.0005);
    }
    // Closed after the block so no QSqlDatabase copy of "writer" remains.
    ErpFixture::close(QStringLiteral("writer"));
}

void tst_ErpRoutines::hiddenCompanyNeverListed()
{
    // The company picker's statement as the listing sends it. TO_CHAR with '09' pads the code, and
    // the outer ORDER BY sorts on that text.
    const QString qEmpresa = QStringLiteral("SELECT *\nFROM (\nSELECT CODIGO_EMPRESA,\n"
                                            "CODIGO_EMPRESA||' - '||RAZAO_SOCIAL RAZAO_SOCIAL,\n"
                                            "'('||TO_CHAR(CODIGO_EMPRESA,'09')||') '||RAZAO_SOCIAL EMPRESA\n"
                                            "FROM VELDA_FIS.EMPRESA\n"
                                            "WHERE VELDA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1\n)\n"
                                            "ORDER BY EMPRESA");
    QList<double> codes;
    for (const QVariantList &row : rowsOf(m_db, qEmpresa))
        codes << row[0].toDouble();
    // Only the companies this user is permitted to see, in listed order. Code 4 is absent.
    QCOMPARE(codes, QList<double>({1, 2, 3, 5}));
    QVERIFY(!codes.contains(m_fixture->info().hiddenCompany));

    // A user without any permission sees no company at all.
    erp::addUser(m_fixture->path(), QStringLiteral("sem_acesso"), QStringLiteral("s3nha-Forte"));
    // The user was created with a known password just above. noPasswordInClear, which runs later,
    // checks that this password does not appear in the files.
    QSqlDatabase other = m_fixture->open(QStringLiteral("noaccess"), QStringLiteral("SEM_ACESSO"),
                                         QStringLiteral("s3nha-Forte"));
    QVERIFY2(other.isOpen(), qPrintable(other.lastError().databaseText()));
    // With no permissions, PERMISSAO_EMPRESA filters out every company.
    QVERIFY(rowsOf(other, qEmpresa).isEmpty());
    // Drop the handle before closing its named connection.
    other = QSqlDatabase();
    ErpFixture::close(QStringLiteral("noaccess"));
}

void tst_ErpRoutines::errorMessage_data()
{
    // raw is the driver's error text, and expected is what the translating function returns for
    // it.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing object")
        << "ORA-00942: table or view does not exist"
        << "Tabela ou visão inexistente, ou sem permissão de acesso. Verifique se o "
           "sistema está atualizado ou contate o suporte.";
    QTest::newRow("no privilege")
        << "ORA-01031: insufficient privileges"
        << "Você não tem privilégio para executar esta operação. Solicite acesso ao "
           "administrador do sistema.";
    QTest::newRow("invalid number") << "ORA-01722: invalid number"
                                    << "Número inválido: um valor informado não é um número.";
    QTest::newRow("unique key") << "ORA-00001: unique constraint (VELDA.PK) violated"
                                << "Registro duplicado: já existe um registro com esta chave.";
    QTest::newRow("lost connection") << "ORA-03113: end-of-file on communication channel"
                                     << "A conexão com o banco de dados foi perdida. Feche o sistema e entre "
                                        "novamente; se o problema continuar, contate o suporte.";
    // For ORA-20xxx only the text after the code on the first line is kept. The ORA-06512 stack
    // lines are dropped.
    QTest::newRow("application error keeps its text, not its stack")
        << "ORA-20001: Recepção já encerrada.\nORA-06512: at \"VELDA.PKG_X\", line 10"
        << "Recepção já encerrada.";
    // Codes without a translation, and text that is not an ORA- error, pass through unchanged.
    QTest::newRow("unknown code comes back unchanged") << "ORA-99999: something odd"
                                                       << "ORA-99999: something odd";
    QTest::newRow("not an Oracle error comes back unchanged") << "Access violation at address 0"
                                                              << "Access violation at address 0";
}

void tst_ErpRoutines::errorMessage()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    // The bind is named "1" to match the positional-looking placeholder ":1".
    const QList<QVariantList> rows =
        rowsOf(m_db, "select velda.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", raw}});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), expected);
}

void tst_ErpRoutines::routineReportsTheCauseItMeets_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("another session holds the write lock")
        << false << "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired";
    QTest::newRow("the database is read-only")
        << true << "ORA-16000: database or pluggable database open for read-only access";
}

// A routine's own statement that meets a lock or a read-only database reports that cause, as Oracle
// does, and not a recursive-SQL error that hides it.
void tst_ErpRoutines::routineReportsTheCauseItMeets()
{
    // readOnly selects the cause: a read-only file, or a write lock held by another session.
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);
    // The routine's body issues an UPDATE that changes nothing but still needs a write.
    oralite::ScalarFunction writer;
    writer.name = QStringLiteral("VELDA.PKG_TESTE.GRAVA");
    writer.resultType = oralite::ColumnType::Number;
    writer.call = [](oralite::CallContext &context, const QVariantList &) -> QVariant {
        erp::execSql(context.db, QStringLiteral("UPDATE VELDA_FIS.EMPRESA SET RAZAO_SOCIAL = RAZAO_SOCIAL"));
        return 1.0;
    };
    // The catalog is a singleton, so this routine stays registered for the rest of the run.
    oralite::RoutineCatalog::instance().add(writer);

    erp::DemoSize size;
    size.companies = 1;
    size.receipts = 0;
    // A separate small database (one company, no receipts), so locking it or making it read-only
    // leaves "main" untouched.
    ErpFixture own(size);
    // Only owner and group read permissions are kept, so opening the file for writing fails.
    if (readOnly)
        QVERIFY(QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QSqlDatabase db = own.open(QStringLiteral("cause"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().databaseText()));
    // The driver's handle is taken to be the oralite::Connection, which gives the underlying
    // SQLite handle.
    auto *connection = static_cast<oralite::Connection *>(db.driver()->handle().value<void *>());
    sqlite3_busy_timeout(connection->db(), 50); // the lock is held for good: no need to wait long
    sqlite3 *other = nullptr;
    if (!readOnly) {
        QCOMPARE(sqlite3_open(QFile::encodeName(own.path()).constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's reserved lock at once. The routine's UPDATE then stays
        // busy until the 50 ms timeout runs out.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // The error is captured first, and every cleanup step runs before the assertion. A failing
    // check therefore leaves no lock held and no read-only file behind.
    const QString error = errorOf(db, QStringLiteral("select velda.pkg_teste.grava() from dual"));

    if (other) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    db = QSqlDatabase();
    ErpFixture::close(QStringLiteral("cause"));
    // Owner read/write is restored before own goes out of scope.
    QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY2(error.startsWith(expected), qPrintable(error));
}

void tst_ErpRoutines::inconsistenciesRecordedAndReset()
{
    // A receipt the fixture flags as having accounting inconsistencies.
    const double receipt = m_fixture->info().accountingErrorReceipt;
    QVERIFY(receipt > 0);
    // grava records the inconsistencies this session has met. zera resets that state, and its
    // block also deletes the table's rows.
    const QString grava =
        QStringLiteral("BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    const QString zera = QStringLiteral("BEGIN  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                                        "DELETE VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO");

    // WHEN the flagged receipt is reported on
    const QString error = errorOf(m_db, kDivergence,
                                  {{"EMPRESA", 1.0},
                                   {"RECEPCAO", receipt},
                                   {"INICIO", m_today},
                                   {"FIM", m_today},
                                   {"OPCAO", 0.0},
                                   {"KG", 0.0}});
    // THEN it fails with the accounting integration's application error
    QVERIFY2(error.contains("CTB_ONLINE"), qPrintable(error));
    // ORA-20xxx is the range used for application errors.
    QVERIFY(error.startsWith("ORA-20"));

    // Another session has nothing pending.
    QSqlDatabase other = m_fixture->open(QStringLiteral("other-ctb"));
    // This session never reported on the flagged receipt, so recording succeeds but inserts
    // nothing.
    QCOMPARE(errorOf(other, grava), QString());
    QCOMPARE(rowsOf(other, count)[0][0].toDouble(), 0.0);

    // Recording lists the receipt's inconsistencies, in date and kind order for the window.
    QCOMPARE(errorOf(m_db, grava), QString());
    // The window's own statement, including its ordering by date and kind.
    const QList<QVariantList> listed = rowsOf(
        m_db, "select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n"
              "  from velda_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie\n ");
    // The flagged receipt contributes three inconsistencies.
    QCOMPARE(listed.size(), 3);
    // The rows are visible from the other session, so the table is shared even though the pending
    // state is per session.
    QVERIFY(rowsOf(other, count)[0][0].toDouble() == 3.0);

    // Resetting empties the table and forgets the pending state: recording again adds nothing.
    QCOMPARE(errorOf(m_db, zera), QString());
    // zera's DELETE empties the table.
    QCOMPARE(rowsOf(m_db, count)[0][0].toDouble(), 0.0);
    QCOMPARE(errorOf(m_db, grava), QString());
    // Recording again adds nothing, showing the pending state was cleared as well.
    QCOMPARE(rowsOf(m_db, count)[0][0].toDouble(), 0.0);
    other = QSqlDatabase();
    ErpFixture::close(QStringLiteral("other-ctb"));
}

void tst_ErpRoutines::companyContextPerSession()
{
    QSqlDatabase fresh = m_fixture->open(QStringLiteral("fresh"));
    const QString get = QStringLiteral("select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual");
    // A new session starts with no company set.
    QVERIFY(rowsOf(fresh, get)[0][0].isNull());
    QCOMPARE(errorOf(fresh, "BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;", {{"empresa", 7.0}}),
             QString());
    QCOMPARE(rowsOf(fresh, get)[0][0].toDouble(), 7.0);
    // The temporary handle opened inline is destroyed before "fresh2" is closed. Its NULL shows
    // the 7 set above belongs to "fresh" only.
    QVERIFY(rowsOf(m_fixture->open(QStringLiteral("fresh2")), get)[0][0].isNull());
    fresh = QSqlDatabase();
    ErpFixture::close(QStringLiteral("fresh"));
    ErpFixture::close(QStringLiteral("fresh2"));
}

void tst_ErpRoutines::smallFunctions()
{
    QCOMPARE(errorOf(m_db, "BEGIN VELDA.SET_NLS_PARAMETERS; END;"), QString());
    // Only trailing line breaks are removed, mixed \n and \r\n included. The inner \n stays.
    QCOMPARE(rowsOf(m_db, "select velda.retira_enter_final(:t) from dual",
                    {{"t", "Linha 1\nLinha 2\r\n\r\n"}})[0][0]
                 .toString(),
             QStringLiteral("Linha 1\nLinha 2"));
    QCOMPARE(
        rowsOf(m_db, "select velda.retira_enter_final(:t) from dual", {{"t", "Sem quebra"}})[0][0].toString(),
        QStringLiteral("Sem quebra"));
    QCOMPARE(rowsOf(m_db, "select velda_mat.descricao_almoxarifado(101) from dual")[0][0].toString(),
             QStringLiteral("Almoxarifado Central"));
    // An unknown warehouse code gives NULL rather than an error.
    QVERIFY(rowsOf(m_db, "select velda_mat.descricao_almoxarifado(99999) from dual")[0][0].isNull());
    // Permissions come back as numbers: company 1 is allowed and company 4 is not.
    QCOMPARE(rowsOf(m_db, "select VELDA.PERMISSAO_EMPRESA(1), VELDA.PERMISSAO_EMPRESA(4) from dual")[0],
             QVariantList({1.0, 0.0}));
}

void tst_ErpRoutines::sessionTablePrivate()
{
    // The time suffix makes the marker unique to this run, so it cannot match leftovers in the
    // files.
    const QString marker = QStringLiteral("segredo-do-host-%1").arg(QDateTime::currentMSecsSinceEpoch());
    QSqlDatabase a = m_fixture->open(QStringLiteral("session-a"));
    QSqlDatabase b = m_fixture->open(QStringLiteral("session-b"));
    const QString insert = QStringLiteral("insert into velda.velda_session (name, c_value, n_value) "
                                          "values (:n, :c, :v)");
    // Each session writes one row with a different name and value.
    QCOMPARE(errorOf(a, insert, {{"n", "*BDE*PASSWORD"}, {"c", marker}, {"v", 1.0}}), QString());
    QCOMPARE(errorOf(b, insert, {{"n", "*BDE*LANGUAGE"}, {"c", "2"}, {"v", 1.0}}), QString());
    const QString select = QStringLiteral("select name, c_value from velda.velda_session order by n_value");
    // Each session reads back only its own row.
    QCOMPARE(rowsOf(a, select), QList<QVariantList>({{"*BDE*PASSWORD", marker}}));
    QCOMPARE(rowsOf(b, select), QList<QVariantList>({{"*BDE*LANGUAGE", "2"}}));

    // A handle adopted from a connection sees that connection's rows.
    QSqlDriver *adopting = oralite::createAdoptingDriver(a.driver()->handle().value<void *>());
    {
        // Scoped so this handle is gone before removeDatabase.
        QSqlDatabase adopted = QSqlDatabase::addDatabase(adopting, QStringLiteral("session-a-adopted"));
        QCOMPARE(rowsOf(adopted, select), QList<QVariantList>({{"*BDE*PASSWORD", marker}}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("session-a-adopted"));
    // Removing the adopting connection leaves the handle's owner, session "a", open.
    QVERIFY(a.isOpen());

    // The rows never reach the database files.
    for (const QString &file : oralite::databaseFiles(m_fixture->path())) {
        // The -wal file is checked too. A file that does not exist fails to open and is skipped.
        for (const QString &name : {file, file + "-wal"}) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                QVERIFY2(!f.readAll().contains(marker.toUtf8()), qPrintable(name));
        }
    }
    a = QSqlDatabase();
    b = QSqlDatabase();
    ErpFixture::close(QStringLiteral("session-a"));
    ErpFixture::close(QStringLiteral("session-b"));
}

void tst_ErpRoutines::clockOffsetSeenThroughSysdate()
{
    const QString sysdate = QStringLiteral("select SYSDATE \"Data\" from DUAL");
    // SYSDATE is the server's wall clock, naive as every DATE.
    const QDateTime before = rowsOf(m_db, sysdate)[0][0].toDateTime();
    // The two clocks may differ by up to 120 seconds for rounding and run time.
    QVERIFY(qAbs(before.secsTo(format::naiveDateTime(QDateTime::currentDateTime()))) < 120);

    // 3 × 3600 + 1 = 10801 seconds. The extra second means a whole-hour time zone shift cannot
    // account for the difference.
    const qint64 offset = 3 * 3600 + 1;
    // The offset is stored through the database path and read back below. The already-open m_db
    // sees it on its next SYSDATE.
    erp::setClockOffsetSeconds(m_fixture->path(), offset);
    QCOMPARE(erp::clockOffsetSeconds(m_fixture->path()), offset);
    const QDateTime after = rowsOf(m_db, sysdate)[0][0].toDateTime();
    QVERIFY2(qAbs(format::naiveDateTime(QDateTime::currentDateTime()).secsTo(after) - offset) < 120,
             qPrintable(after.toString()));
    // Reset so later tests see the real clock.
    erp::setClockOffsetSeconds(m_fixture->path(), 0);
}

void tst_ErpRoutines::logonAndRoleChecks()
{
    // A wrong password for the demo user.
    QSqlDatabase bad = m_fixture->open(QStringLiteral("bad"), erp::demoUser(), QStringLiteral("errada"));
    QVERIFY(!bad.isOpen());
    QVERIFY2(bad.lastError().databaseText().contains("ORA-01017"),
             qPrintable(bad.lastError().databaseText()));
    // A failed open still registers the named connection, so it is closed like the others.
    bad = QSqlDatabase();
    ErpFixture::close(QStringLiteral("bad"));
    QSqlDatabase nobody =
        m_fixture->open(QStringLiteral("nobody"), QStringLiteral("NINGUEM"), erp::demoPassword());
    QVERIFY(!nobody.isOpen());
    // An unknown user gets the same ORA-01017 as a wrong password.
    QVERIFY(nobody.lastError().databaseText().contains("ORA-01017"));
    nobody = QSqlDatabase();
    ErpFixture::close(QStringLiteral("nobody"));

    // The exact text of the failed role check, with the role name quoted.
    QCOMPARE(errorOf(m_db, "SET ROLE VELDA_USER IDENTIFIED BY ERRADA123"),
             QStringLiteral("ORA-01979: missing or invalid password for role 'VELDA_USER'"));
    QCOMPARE(errorOf(m_db, "SET ROLE VELDA_USER IDENTIFIED BY " + erp::rolePassword()), QString());

    // A new role password takes effect; the old one stops working.
    erp::setRolePassword(m_fixture->path(), erp::roleName(), QStringLiteral("NOVASENHA2027"));
    // The previous password now fails with ORA-01979.
    QVERIFY(errorOf(m_db, "SET ROLE VELDA_USER IDENTIFIED BY " + erp::rolePassword()).contains("ORA-01979"));
    QCOMPARE(errorOf(m_db, "SET ROLE VELDA_USER IDENTIFIED BY NOVASENHA2027"), QString());
    // Restores the standard role password, which later tests and noPasswordInClear use.
    erp::setRolePassword(m_fixture->path(), erp::roleName(), erp::rolePassword());
}

void tst_ErpRoutines::unknownRoutineFails()
{
    // An unknown function in a SELECT and an unknown procedure in a PL/SQL block both report an
    // ORA- error.
    const QString inSelect = errorOf(m_db, "select velda.pkg_nada.funcao(1) from dual");
    QVERIFY2(inSelect.startsWith("ORA-"), qPrintable(inSelect));
    const QString inBlock = errorOf(m_db, "BEGIN VELDA.PKG_NADA.PROCEDIMENTO; END;");
    QVERIFY2(inBlock.startsWith("ORA-"), qPrintable(inBlock));
}

void tst_ErpRoutines::noPasswordInClear()
{
    // Only the database files are listed here. Unlike sessionTablePrivate, each one must open.
    for (const QString &file : oralite::databaseFiles(m_fixture->path())) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains(erp::demoPassword().toUtf8()));
        QVERIFY(!bytes.contains(erp::rolePassword().toUtf8()));
        // The password given to the user created in hiddenCompanyNeverListed, which runs earlier.
        QVERIFY(!bytes.contains("s3nha-Forte"));
    }
}

// Builds main with a QCoreApplication and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_ErpRoutines)
#include "tst_erproutines.moc"
