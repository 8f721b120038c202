// Every statement the library sends, exactly as the library writes it, through db::Query against a
// small generated ERP database: results checked by value, count and order.
#include "ErpFixture.h"
#include "report/ReportStatements.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "format/DayCount.h"

#include <memory>

namespace {

// Opens the query and gathers every row as a list of field values in column order. Rows keep the
// cursor's order, so callers can check order as well as content. The rowsOf call with three
// arguments in raw() is a different function, which reads through the second session.
QList<QVariantList> rowsOf(db::Query &q)
{
    QList<QVariantList> rows;
    q.open();
    // The walk starts from first() whatever the cursor position was before, so calling rowsOf
    // twice on an open query returns the same rows again.
    for (q.first(); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).value();
        rows << row;
    }
    return rows;
}

// Picks one column out of rowsOf's result. row.value(index) yields an invalid QVariant instead of
// failing when a row has fewer fields.
QList<QVariant> column(const QList<QVariantList> &rows, int index)
{
    QList<QVariant> values;
    for (const QVariantList &row : rows)
        values << row.value(index);
    return values;
}

// Wraps text as an SQL string literal and doubles each single quote, so %D'ÁVILA% becomes
// '%D''ÁVILA%' and a typed quote cannot end the literal early.
QString sqlLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

/// The receipt lookup text, built as the report window builds it.
QString receiptLookup(int company, const QString &start, const QString &end)
{
    // The pieces are joined with single spaces, so pieces that carry their own leading or trailing
    // spaces keep them. The company number goes into the text directly and is not bound.
    QStringList pieces = {"SELECT R.ID_RECEPCAO_PRODUTO \"Código\", R.DATA_RECEPCAO DATA ,E.NOME ENTIDADE",
                          "FROM VELDA_VEN.RECEPCAO_PRODUTO R,", "VELDA_VEN.ENTIDADE E",
                          "WHERE R.ID_ENTIDADE = E.ID_ENTIDADE",
                          "AND R.CODIGO_EMPRESA = " + QString::number(company)};
    // The period line is added only when both dates are given. One empty date drops the filter
    // completely, and receiptLookupAndCheck relies on that to list every receipt of the company.
    if (!start.isEmpty() && !end.isEmpty())
        pieces << " AND R.DATA_RECEPCAO BETWEEN " + sqlLiteral(start) + " AND " + sqlLiteral(end);
    // Sorts by the second column (date) newest first, then by the first column (receipt code)
    // ascending; receiptLookupAndCheck checks this pair by pair.
    pieces << "  ORDER BY 2 DESC, 1 ";
    return pieces.join(QLatin1Char(' '));
}

} // namespace

// Every slot shares one ErpFixture database and one library connection named Data_Base, opened in
// initTestCase, plus an independent QSqlDatabase session. Slots change the session's current
// company, role and session table, and each slot puts them back for the slots that follow.
class tst_Statements : public QObject
{
    Q_OBJECT

private slots:
    // Creates the fixture and both sessions once for all slots. cleanupTestCase releases them in
    // the opposite order.
    void initTestCase();
    void cleanupTestCase();

    // Qt runs private slots in declaration order, so this slot's first query is the one that opens
    // the connection and triggers afterConnect.
    void sessionSetUp();
    void handOverRows();
    void sessionLookups();
    void companyList();
    void divergenceListing();
    void receiptHeader_data();
    void receiptHeader();
    void receiptItemsAndTotals_data();
    void receiptItemsAndTotals();
    void receiptLookupAndCheck();
    void errorTranslationAndInconsistencies();
    void wordSearchStatements();
    void multiSelectStatement();
    void classicLookupStatements();
    void titleClickSorting();

private:
    // Each query attaches by the name "Data_Base", the name the db::Database in initTestCase is
    // created with. The returned unique_ptr owns the query, and setSql takes the statement as a
    // list of lines.
    std::unique_ptr<db::Query> query(const QStringList &lines)
    {
        auto q = std::make_unique<db::Query>(nullptr, QStringLiteral("Data_Base"));
        q->setSql(lines);
        return q;
    }
    // Reads through m_raw with plain SQL, so the expected values do not come from db::Query
    // itself. Bind keys carry no colon: key "R" binds ":R" in the text.
    QList<QVariantList> raw(const QString &sql, const QVariantMap &binds = {})
    {
        return ::rowsOf(m_raw, sql, binds);
    }

    // Owned through a raw pointer and deleted last in cleanupTestCase, after both sessions on its
    // database are gone.
    ErpFixture *m_fixture = nullptr;
    // The library's connection object. Its afterConnect hook runs the session set-up when the
    // first query connects.
    std::unique_ptr<db::Database> m_database;
    QSqlDatabase m_raw; // a second session, to read the tables independently
    // Midnight of today. receiptHeader compares DATA_RECEPCAO with it exactly, so receipts dated
    // today must carry a midnight time.
    QDateTime m_today;
    // Today as dd/MM/yyyy. It is used inside SQL text (the lookup's BETWEEN and the LIKE on DATA)
    // and compared with formatted output such as P_PERIODO.
    QString m_todayText;
};

void tst_Statements::initTestCase()
{
    m_fixture = new ErpFixture;
    m_today = format::naiveDateTime(QDate::currentDate(), QTime(0, 0));
    m_todayText = m_today.toString("dd/MM/yyyy");
    m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    // DEFAULT COMPANY is read back inside afterConnect to choose the session's company, so every
    // session starts on company 1.
    m_database->setParams({"SERVER NAME=" + m_fixture->path(), "USER NAME=" + erp::demoUser(),
                           "PASSWORD=" + erp::demoPassword(), "DEFAULT COMPANY=1"});
    // The library's after-connect set-up, statement by statement.
    m_database->afterConnect = [](db::Database &database) {
        // The set-up runs in the library's order: first the role, then the session formats, then
        // the current company. Without the role the ERP tables read as nonexistent, as
        // sessionSetUp shows with ORA-00942.
        db::Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql("SET ROLE VELDA_USER IDENTIFIED BY " + erp::rolePassword());
        q.execSQL();
        q.setSql("BEGIN VELDA.SET_NLS_PARAMETERS; END;");
        q.execSQL();
        q.setSql("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;");
        // The parameter is text and is bound as a float, so "1" becomes 1.0. This is why
        // Get_Empresa later comes back as the double 1.0.
        q.paramByName("empresa").setAsFloat(database.param("DEFAULT COMPANY").toDouble());
        q.execSQL();
    };
    // A separate session named "raw". Session-private data such as velda_session stays invisible
    // to it, and its reads bypass db::Query.
    m_raw = m_fixture->open(QStringLiteral("raw"));
    QVERIFY(m_raw.isOpen());
}

void tst_Statements::cleanupTestCase()
{
    // The library connection goes first. Then the raw handle is emptied before ErpFixture::close
    // removes the "raw" connection, and the fixture goes last because both sessions use its
    // database.
    m_database.reset();
    m_raw = QSqlDatabase();
    ErpFixture::close(QStringLiteral("raw"));
    delete m_fixture;
}

void tst_Statements::sessionSetUp()
{
    // The first query connects by itself and runs the set-up: company 1 is current.
    auto q = query({"select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual"});
    // This is the first query of the run, so it opens the connection, and afterConnect has already
    // made company 1 current.
    QCOMPARE(rowsOf(*q), QList<QVariantList>({{1.0}}));
    auto set = query({"BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;"});
    set->paramByName("empresa").setAsFloat(3);
    set->execSQL();
    // q is still open, so open() inside rowsOf does not run the query again and the switch to
    // company 3 is not seen. Only after close() does the next open run again and return 3.0.
    QCOMPARE(rowsOf(*q), QList<QVariantList>({{1.0}})); // still open: nothing re-runs
    q->close();
    QCOMPARE(rowsOf(*q), QList<QVariantList>({{3.0}}));
    // Puts company 1 back, because later slots share this session and expect company 1.
    set->paramByName("empresa").setAsFloat(1);
    set->execSQL();

    // A wrong role password fails with Oracle's error, and leaves the session without the role.
    auto role = query({"SET ROLE VELDA_USER IDENTIFIED BY ERRADA"});
    // A wrong role password raises db::DatabaseError whose message is the Oracle text unchanged.
    try {
        role->execSQL();
        QFAIL("SET ROLE with a wrong password succeeded");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("ORA-01979: missing or invalid password for role 'VELDA_USER'"));
    }
    // After the failed SET ROLE the session has lost the role, so an ERP table cannot be read.
    auto companies = query({"select count(*) from velda_fis.empresa"});
    try {
        companies->open();
        QFAIL("an ERP table was read without the role");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    }
    // setSql replaces the failed text on the same query object. The library's own role statement
    // restores access for the later slots.
    role->setSql({erp::setRoleStatement()});
    role->execSQL();
    QCOMPARE(rowsOf(*companies).size(), 1);
}

void tst_Statements::handOverRows()
{
    // Writes the session rows the library hands over. Names use the '*BDE*' prefix, one row has a
    // null c_value, and one row lies outside the prefix.
    auto insert = query({"insert into velda.velda_session (name, c_value, n_value) values (:n, :c, :v)"});
    const QList<QVariantList> rows = {{"*BDE*USER NAME", "DEMO", 2.0},
                                      {"*BDE*LANGUAGE", "2", 1.0},
                                      {"*BDE**BDE*TWICE", QVariant(), 3.0},
                                      {"OTHER USE", "keep", 0.0}};
    for (const QVariantList &row : rows) {
        insert->paramByName("n").setAsString(row[0].toString());
        // An invalid QVariant in the table means SQL null, which is bound with setNull instead of
        // an empty string.
        if (row[1].isValid())
            insert->paramByName("c").setAsString(row[1].toString());
        else
            insert->paramByName("c").setNull();
        insert->paramByName("v").setAsFloat(row[2].toDouble());
        insert->execSQL();
    }
    // Only prefixed names are read, ordered by n_value: LANGUAGE (1), USER NAME (2), TWICE (3).
    auto read = query({"select * from velda.velda_session where name like '*BDE*%' order by n_value"});
    read->open();
    QStringList lines;
    for (read->first(); !read->eof(); read->next())
        lines << read->fieldByName("name").asString().remove("*BDE*") + "=" +
                     read->fieldByName("c_value").asString();
    QCOMPARE(lines, QStringList({"LANGUAGE=2", "USER NAME=DEMO", "TWICE="}));
    // setSql turns the same query into a DELETE. Only prefixed rows go, so "OTHER USE" remains.
    read->setSql(QStringList{"delete velda.velda_session where name like '*BDE*%'"});
    read->execSQL();
    auto rest = query({"select name from velda.velda_session"});
    QCOMPARE(rowsOf(*rest), QList<QVariantList>({{"OTHER USE"}}));
    // Private to the session: the other connection sees none of it.
    QVERIFY(raw("select name from velda.velda_session").isEmpty());
    // Empties the session table so no row is left for later slots.
    auto clear = query({"delete velda.velda_session"});
    clear->execSQL();
}

void tst_Statements::sessionLookups()
{
    // Company 3 finds its name. Then 0.5, bound as a float, matches no code, and the result is
    // empty rather than an error.
    auto name = query({"select RAZAO_SOCIAL NOME from VELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    name->paramByName("empresa").setAsFloat(3);
    name->open();
    QCOMPARE(name->fieldByName("NOME").asString(), QStringLiteral("Indústria de Laticínios Jacuí Ltda"));
    name->close();
    name->paramByName("empresa").setAsFloat(0.5);
    name->open();
    QVERIFY(name->isEmpty());

    auto logo = query(
        {"SELECT LOGOTIPO FROM VELDA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = VELDA.PKG_VELDA.GET_EMPRESA"});
    logo->open();
    // The blob of the current company, chosen through Get_Empresa and so company 1 after
    // sessionSetUp's reset, must begin with the bytes "BM".
    QVERIFY(logo->fieldByName("LOGOTIPO").asBlob().startsWith("BM"));

    auto user = query({"select user \"USER\" from dual"});
    user->open();
    // The session user is the one from the USER NAME connection parameter.
    QCOMPARE(user->fieldByName("USER").asString(), erp::demoUser());

    auto current = query({"select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual"});
    current->open();
    QCOMPARE(current->fieldByName("EMPRESA").asInteger(), 1);

    auto clock = query({"select SYSDATE \"Data\" from DUAL"});
    clock->open();
    // The server clock is compared with the local clock, made naive the same way. The absolute
    // difference in seconds must stay under 120.
    QVERIFY(qAbs(clock->fieldByName("Data").asDateTime().secsTo(
                format::naiveDateTime(QDateTime::currentDateTime()))) < 120);
}

void tst_Statements::companyList()
{
    // Codes come back in ascending order as 1, 2, 3, 5. Code 4 is left out even though the table
    // holds it (titleClickSorting reads five codes).
    auto q = query(report::statements::qEmpresa());
    const QList<QVariantList> rows = rowsOf(*q);
    QCOMPARE(column(rows, 0), (QList<QVariant>{1.0, 2.0, 3.0, 5.0}));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("1 - Velda Alimentos Ltda"));
    // In the third column the code sits in parentheses as a space and two digits: 1 gives "( 01)"
    // and 5 gives "( 05)".
    QCOMPARE(rows[0][2].toString(), QStringLiteral("( 01) Velda Alimentos Ltda"));
    QCOMPARE(rows[3][2].toString(), QStringLiteral("( 05) Comercial Agropecuária Cerrado Ltda"));
    QCOMPARE(q->fieldNames(), QStringList({"CODIGO_EMPRESA", "RAZAO_SOCIAL", "EMPRESA"}));
}

void tst_Statements::divergenceListing()
{
    auto q = query(report::statements::qRelatorio());
    // The statement has five named parameters, and each one is set before open().
    QCOMPARE(q->paramCount(), 5);
    q->paramByName("P_CODIGO_EMPRESA").setAsFloat(1);
    q->paramByName("P_ID_RECEPCAO_PRODUTO").setAsFloat(1);
    q->paramByName("P_DATA_INICIAL").setAsDateTime(m_today);
    q->paramByName("P_DATA_FINAL").setAsDateTime(m_today);
    q->paramByName("PESO_AJUSTE").setAsFloat(0.8);
    q->open();
    QList<double> materials;
    int rows = 0;
    for (q->first(); !q->eof(); q->next(), ++rows) {
        QCOMPARE(q->fieldByName("ID_RECEPCAO_PRODUTO").asFloat(), 1.0);
        QCOMPARE(q->fieldByName("P_PERIODO").asString(), m_todayText + QStringLiteral(" à ") + m_todayText);
        materials << q->fieldByName("CODIGO_MATERIAL").asFloat();
        // DIFERENCA_PESO is recomputed from the row's own columns: received weight minus entry
        // adjustments plus exit adjustments, minus the invoiced weight (invoice plus complement
        // minus return). For example, 100 − 2 + 1 − (95 + 3 − 1) = 2. The 0.002 tolerance absorbs
        // floating-point rounding.
        const double expected =
            q->fieldByName("PESO_RECEPCAO").asFloat() - q->fieldByName("AJUSTE_ENTRADA").asFloat() +
            q->fieldByName("AJUSTE_SAIDA").asFloat() -
            (q->fieldByName("PESO_NOTA").asFloat() + q->fieldByName("PESO_NF_COMPLEMENTO").asFloat() -
             q->fieldByName("PESO_NF_DEVOLUCAO").asFloat());
        QVERIFY(qAbs(q->fieldByName("DIFERENCA_PESO").asFloat() - expected) < 0.002);
    }
    // Receipt 1 gives three rows, and the materials must come out in ascending order.
    QCOMPARE(rows, 3);
    QList<double> sorted = materials;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(materials, sorted);

    // A receipt of another company, or outside the period, gives an empty listing.
    q->close();
    // Receipt 1 belongs to company 1, so asking for it under company 2 gives no rows.
    q->paramByName("P_CODIGO_EMPRESA").setAsFloat(2);
    q->open();
    QVERIFY(q->isEmpty());
    q->close();
    q->paramByName("P_CODIGO_EMPRESA").setAsFloat(1);
    // A period that ends yesterday leaves out the receipt dated today.
    q->paramByName("P_DATA_INICIAL").setAsDateTime(m_today.addDays(-10));
    q->paramByName("P_DATA_FINAL").setAsDateTime(m_today.addDays(-1));
    q->open();
    QVERIFY(q->isEmpty());
}

void tst_Statements::receiptHeader_data()
{
    // Receipts 1, 3 and 4 cover the three TIPO_RECEPCAO texts: products, materials only, and
    // return.
    QTest::addColumn<int>("receipt");
    QTest::addColumn<QString>("type");
    QTest::newRow("entry of products") << 1 << QStringLiteral("Entrada Produtos");
    QTest::newRow("materials only") << 3 << QStringLiteral("Entrada Materiais");
    QTest::newRow("return without plate nor order") << 4 << QStringLiteral("Devolução");
}

void tst_Statements::receiptHeader()
{
    QFETCH(int, receipt);
    QFETCH(QString, type);
    auto q = query(report::statements::qRRecepcao());
    q->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(receipt);
    const QList<QVariantList> rows = rowsOf(*q);
    // The column order of qRRecepcao is checked by name.
    QCOMPARE(q->fieldNames(), QStringList({"ID_RECEPCAO_PRODUTO",
                                           "EMPRESA",
                                           "TIPO_RECEPCAO",
                                           "ENTIDADE",
                                           "NUMERO_PEDIDO",
                                           "PLACA_VEICULO",
                                           "TRANSPORTADORA",
                                           "OBSERVACAO",
                                           "NUMERO_NOTA_ENTRADA",
                                           "SERIE",
                                           "ORDEM_COMPRA",
                                           "DATA_RECEPCAO",
                                           "MOTIVO_DEVOLUCAO",
                                           "CODIGO_ALMOXARIFADO",
                                           "PRODUTO",
                                           "SEQUENCIAL_PRODUTO",
                                           "ESPECIE_VOLUME",
                                           "CODIGO_UNIDADE_MEDIDA",
                                           "ALMOXARIFADO",
                                           "USUARIO"}));
    // A materials receipt gives one header row per distinct material, any other receipt one per
    // distinct product. Both counts are read through the raw session.
    const bool materials = type == QLatin1String("Entrada Materiais");
    const QVariantMap r{{"R", double(receipt)}};
    const double expectedRows =
        materials ? raw("select count(distinct codigo_material) from velda_ven.item_recepcao_material "
                        "where id_recepcao_produto = :R",
                        r)[0][0]
                        .toDouble()
                  : raw("select count(distinct sequencial_produto) from velda_ven.item_recepcao_produto "
                        "where id_recepcao_produto = :R",
                        r)[0][0]
                        .toDouble();
    QCOMPARE(double(rows.size()), expectedRows);
    const QVariantList header =
        raw("select r.placa_veiculo, r.observacao, r.codigo_almoxarifado, r.ano_ordem_compra, "
            "r.numero_ordem_compra, r.codigo_motivo_devolucao_venda from "
            "velda_ven.recepcao_produto r where r.id_recepcao_produto = :R",
            r)[0];
    for (q->first(); !q->eof(); q->next()) {
        QCOMPARE(q->fieldByName("EMPRESA").asString(), QStringLiteral("(1) Velda Alimentos Ltda"));
        QCOMPARE(q->fieldByName("TIPO_RECEPCAO").asString(), type);
        QCOMPARE(q->fieldByName("USUARIO").asString(), erp::demoUser());
        QCOMPARE(q->fieldByName("DATA_RECEPCAO").asDateTime(), m_today);
        QCOMPARE(q->fieldByName("PLACA_VEICULO").value(), header[0]);
        // The expected observation has trailing line breaks cut off, one at a time, because the
        // statement returns the text without them.
        QString observation = header[1].toString();
        while (observation.endsWith('\n') || observation.endsWith('\r'))
            observation.chop(1);
        QCOMPARE(q->fieldByName("OBSERVACAO").asString(), observation);
        // Expected as the code, " - ", then the storeroom description cut to 40 characters.
        QCOMPARE(q->fieldByName("ALMOXARIFADO").asString(),
                 QString::number(header[2].toInt()) + " - " +
                     raw("select descricao from velda_mat.almoxarifado where codigo_almoxarifado = :A",
                         {{"A", header[2]}})[0][0]
                         .toString()
                         .left(40));
        if (materials) {
            // Material rows carry a single space as ESPECIE_VOLUME and a SEQUENCIAL_PRODUTO above
            // 50000 instead of a product's sequence.
            QCOMPARE(q->fieldByName("ESPECIE_VOLUME").asString(), QStringLiteral(" "));
            QVERIFY(q->fieldByName("SEQUENCIAL_PRODUTO").asFloat() > 50000);
        } else {
            QCOMPARE(q->fieldByName("ESPECIE_VOLUME").asString(),
                     raw("select especie_volume from velda_ven.produto where sequencial_produto = :P",
                         {{"P", q->fieldByName("SEQUENCIAL_PRODUTO").asFloat()}})[0][0]
                         .toString());
        }
        if (receipt == 1) {
            QVERIFY(!q->fieldByName("NUMERO_PEDIDO").isNull());
            // ORDEM_COMPRA joins the year and number columns with "-": year 24 and number 15 give
            // "24-15".
            QCOMPARE(q->fieldByName("ORDEM_COMPRA").asString(),
                     QString::number(header[3].toInt()) + "-" + QString::number(header[4].toInt()));
            // With no return reason the field is just the separator " - ", with an empty code and
            // description on either side.
            QCOMPARE(q->fieldByName("MOTIVO_DEVOLUCAO").asString(), QStringLiteral(" - "));
        }
        if (receipt == 4) {
            QVERIFY(q->fieldByName("NUMERO_PEDIDO").isNull());
            QVERIFY(q->fieldByName("PLACA_VEICULO").isNull());
            // Receipt 4 has no plate and no order number. Its reason starts with the return-reason
            // code followed by " - ".
            QVERIFY(q->fieldByName("MOTIVO_DEVOLUCAO")
                        .asString()
                        .startsWith(QString::number(header[5].toInt()) + " - "));
        }
    }
}

void tst_Statements::receiptItemsAndTotals_data()
{
    // The same receipt is run with tares of 0, 0.8 and 3 kg per box. At 3 kg at least one box must
    // fall under the product's net weight.
    QTest::addColumn<int>("receipt");
    QTest::addColumn<double>("kg");
    QTest::newRow("no adjustment") << 1 << 0.0;
    QTest::newRow("tare of 0.8 kg per box") << 1 << 0.8;
    QTest::newRow("a large tare puts boxes below the net weight") << 1 << 3.0;
}

void tst_Statements::receiptItemsAndTotals()
{
    QFETCH(int, receipt);
    QFETCH(double, kg);
    // The header rows drive the item query: for each product of the receipt, items is bound again
    // and run.
    auto header = query(report::statements::qRRecepcao());
    header->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(receipt);
    header->open();
    auto items = query(report::statements::qRItemRecepcao());
    double totalWeight = 0, totalPieces = 0, boxes = 0;
    int below = 0;
    for (header->first(); !header->eof(); header->next()) {
        // Closing first lets rowsOf's open() run the query again with the new parameters instead
        // of keeping the old result.
        items->close();
        items->paramByName("ID_RECEPCAO_PRODUTO")
            .setAsFloat(header->fieldByName("ID_RECEPCAO_PRODUTO").asFloat());
        items->paramByName("CHAVE_MATERIA").setAsFloat(header->fieldByName("SEQUENCIAL_PRODUTO").asFloat());
        items->paramByName("PESO_AJUSTE").setAsFloat(kg);
        const QList<QVariantList> rows = rowsOf(*items);
        const QVariantMap key{{"R", double(receipt)},
                              {"P", header->fieldByName("SEQUENCIAL_PRODUTO").asFloat()}};
        const QList<QVariantList> boxesOf =
            raw("select i.peso, i.quantidade, p.peso_liquido, (select sum(case a.tipo_ajuste when 'E' then "
                "a.peso_ajuste else -a.peso_ajuste end) from velda_ven.ajuste_item_recepcao a where "
                "a.id_item_recepcao_produto = i.id_item_recepcao_produto) from "
                "velda_ven.item_recepcao_produto i, "
                "velda_ven.produto p where p.sequencial_produto = i.sequencial_produto and "
                "i.id_recepcao_produto = :R "
                "and i.sequencial_produto = :P order by i.id_item_recepcao_produto",
                key);
        QCOMPARE(rows.size(), boxesOf.size());
        QMultiMap<double, double> expected, got; // adjusted weight -> pieces
        for (const QVariantList &b : boxesOf) {
            // Adjusted weight is the box weight minus (tare + adjustments): 20.5 − (0.8 + 0.2) =
            // 19.5. The box counts as below if that is under the net weight, with 1e-9 of slack.
            const double adjusted = b[0].toDouble() - (kg + b[3].toDouble());
            const bool below = adjusted < b[2].toDouble() - 1e-9;
            // Keyed by weight rounded to three decimals, with pieces negated for boxes below net
            // weight, so a box reported in the wrong column changes the map. A multimap keeps
            // boxes of equal weight apart, and comparing the maps ignores row order.
            expected.insert(std::round(adjusted * 1000) / 1000, below ? -b[1].toDouble() : b[1].toDouble());
            totalWeight += adjusted;
            totalPieces += b[1].toDouble();
        }
        for (const QVariantList &row : rows) {
            // Column 0 must be 1.0 in every item row.
            QCOMPARE(row[0].toDouble(), 1.0);
            const double weight = std::round(row[1].toDouble() * 1000) / 1000;
            // A row is below when its columns 3 and 4 are not zero. Its pieces and weight must
            // then repeat there; otherwise they must repeat in columns 5 and 6.
            const bool isBelow = row[3].toDouble() != 0 || row[4].toDouble() != 0;
            QCOMPARE(isBelow ? row[4].toDouble() : row[6].toDouble(), row[1].toDouble());
            QCOMPARE(isBelow ? row[3].toDouble() : row[5].toDouble(), row[2].toDouble());
            got.insert(weight, isBelow ? -row[2].toDouble() : row[2].toDouble());
            below += isBelow;
        }
        QCOMPARE(got, expected);
        boxes += rows.size();
    }

    // Only the 3 kg tare requires at least one box below the net weight.
    if (kg >= 3.0)
        QVERIFY(below > 0);

    auto totals = query(report::statements::qTotalRecepcao());
    totals->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(receipt);
    totals->paramByName("PESO_AJUSTE").setAsFloat(kg);
    totals->open();
    // The box count equals the item rows summed over all products. Weight is compared within 0.01,
    // because the total was added up box by box.
    QCOMPARE(totals->fieldByName("t_quantidade_caixa").asFloat(), boxes);
    QVERIFY(qAbs(totals->fieldByName("t_peso").asFloat() - totalWeight) < 0.01);
    QCOMPARE(totals->fieldByName("t_quantidade_peca").asFloat(), totalPieces);
    // The mean per box is the total weight divided by the boxes: 195 kg over 10 boxes gives 19.5.
    QVERIFY(qAbs(totals->fieldByName("m_caixa").asFloat() - totalWeight / boxes) < 0.001);

    // A receipt without product items: every total is null.
    totals->close();
    // A receipt with only materials has no product items. The box count may come back as null or
    // 0, and the summed weight is null.
    totals->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(m_fixture->info().materialsOnlyReceipt);
    totals->open();
    QVERIFY(totals->fieldByName("t_quantidade_caixa").isNull() ||
            totals->fieldByName("t_quantidade_caixa").asFloat() == 0);
    QVERIFY(totals->fieldByName("t_peso").isNull());
}

void tst_Statements::receiptLookupAndCheck()
{
    // With the period: company 1's receipts of today, newest first, then by number.
    auto lookup = query({receiptLookup(1, m_todayText, m_todayText)});
    const QList<QVariantList> rows = rowsOf(*lookup);
    // Field names come from the aliases. The quoted "Código" keeps its case and accent; the others
    // come back upper-cased.
    QCOMPARE(lookup->fieldNames(), QStringList({"Código", "DATA", "ENTIDADE"}));
    QList<QVariant> expected;
    for (const QVariantList &row : raw("select id_recepcao_produto from velda_ven.recepcao_produto where "
                                       "codigo_empresa = 1 and data_recepcao = :d order by 1",
                                       {{"d", m_today}}))
        expected << row[0];
    // Ordering the raw rows by id alone matches here because every row has today's date, so the
    // second sort key, the code, decides.
    QCOMPARE(column(rows, 0), expected);
    // The fixture puts at least five of company 1's receipts on today.
    QVERIFY(expected.size() >= 5);

    // Without the period: every receipt of the company, newest date first.
    auto all = query({receiptLookup(1, QString(), QString())});
    const QList<QVariantList> every = rowsOf(*all);
    // Without the period the lookup returns every receipt of company 1.
    QCOMPARE(
        double(every.size()),
        raw("select count(*) from velda_ven.recepcao_produto where codigo_empresa = 1")[0][0].toDouble());
    for (int i = 1; i < every.size(); ++i) {
        const QDateTime a = every[i - 1][1].toDateTime(), b = every[i][1].toDateTime();
        // Checked pair by pair: the date strictly decreases, or the dates are equal and the code
        // increases.
        QVERIFY(a > b || (a == b && every[i - 1][0].toDouble() < every[i][0].toDouble()));
    }

    // The receipt check, with and without the period line.
    const QStringList head = {"SELECT ENTIDADE",
                              "  FROM(",
                              "    SELECT E.NOME ENTIDADE",
                              "      FROM VELDA_VEN.RECEPCAO_PRODUTO R,",
                              "           VELDA_VEN.ENTIDADE E",
                              "     WHERE R.ID_ENTIDADE = E.ID_ENTIDADE",
                              "       AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                              "       AND R.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO"};
    // The check statement with the period line added inside the subquery, before the closing
    // parenthesis.
    auto check =
        query(head + QStringList{"     AND R.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND :DATA_FINAL", ")"});
    // Closes the query, binds again and opens. The period is bound only when from is valid,
    // because the unbounded text has no such parameters. No row gives an empty string.
    auto run = [&](db::Query &q, double company, double receipt, const QDateTime &from, const QDateTime &to) {
        q.close();
        q.paramByName("CODIGO_EMPRESA").setAsFloat(company);
        q.paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(receipt);
        if (from.isValid()) {
            q.paramByName("DATA_INICIAL").setAsDateTime(from);
            q.paramByName("DATA_FINAL").setAsDateTime(to);
        }
        q.open();
        return q.isEmpty() ? QString() : q.fieldByName("ENTIDADE").asString();
    };
    const QString entity = raw("select e.nome from velda_ven.entidade e, velda_ven.recepcao_produto r where "
                               "r.id_entidade = e.id_entidade and r.id_recepcao_produto = 1")[0][0]
                               .toString();
    QCOMPARE(run(*check, 1, 1, m_today, m_today), entity);
    // Company 2 gives nothing for receipt 1. A period before today gives nothing either.
    QCOMPARE(run(*check, 2, 1, m_today, m_today), QString());
    QCOMPARE(run(*check, 1, 1, m_today.addDays(-5), m_today.addDays(-1)), QString());
    auto unbounded = query(head + QStringList{")"});
    QCOMPARE(run(*unbounded, 1, 1, {}, {}), entity);
    // A receipt number that does not exist gives an empty string, not an error.
    QCOMPARE(run(*unbounded, 1, 999999, {}, {}), QString());
}

void tst_Statements::errorTranslationAndInconsistencies()
{
    // The placeholder ":1" is reached by the name "1". The package turns an Oracle message into
    // Portuguese text.
    auto translate = query({"select velda.pkg_erro.mensagem_erro(:1) mensagem from dual"});
    translate->paramByName("1").setAsString("ORA-00942: table or view does not exist");
    translate->open();
    QVERIFY(translate->fieldByName("mensagem")
                .asString()
                .startsWith(QStringLiteral("Tabela ou visão inexistente")));

    // The accounting-flagged receipt makes the listing fail with the integration's error.
    auto listing = query(report::statements::qRelatorio());
    listing->paramByName("P_CODIGO_EMPRESA").setAsFloat(1);
    listing->paramByName("P_ID_RECEPCAO_PRODUTO").setAsFloat(m_fixture->info().accountingErrorReceipt);
    listing->paramByName("P_DATA_INICIAL").setAsDateTime(m_today);
    listing->paramByName("P_DATA_FINAL").setAsDateTime(m_today);
    listing->paramByName("PESO_AJUSTE").setAsFloat(0);
    // message stays empty if open() does not throw, and then QVERIFY2 fails and shows the empty
    // text.
    QString message;
    try {
        listing->open();
    } catch (const db::DatabaseError &e) {
        message = e.message();
    }
    QVERIFY2(message.contains("CTB_ONLINE"), qPrintable(message));
    // A failed open leaves the query inactive.
    QVERIFY(!listing->isActive());

    auto record = query({"BEGIN"
                         "  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
                         "END;"});
    // Fills the inconsistency table that the listing below reads.
    record->execSQL();
    auto list = query({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                       "  from velda_fis.inconsistencia_contabilizacao i", "order by i.data,",
                       "         i.especie", " "});
    list->open();
    QStringList kinds;
    for (list->first(); !list->eof(); list->next()) {
        kinds << list->fieldByName("ESPECIE").asString();
        QCOMPARE(list->fieldByName("CODIGO_EMPRESA").asFloat(), 1.0);
        // DESCRICAO is the first 250 characters of DESCRICAO_ERRO, taken with substr.
        QCOMPARE(list->fieldByName("DESCRICAO").asString(),
                 list->fieldByName("DESCRICAO_ERRO").asString().left(250));
    }
    // Exactly three kinds, in ORDER BY order, all for company 1.
    QCOMPARE(kinds, QStringList({"ESTOQUE", "NF ENTRADA", "RECEPCAO"}));
    list->last();
    // The last row's error is longer than 250 characters, so the cut really takes effect.
    QVERIFY(list->fieldByName("DESCRICAO_ERRO").asString().size() > 250);
    list->close();

    auto reset = query({"BEGIN"
                        "  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                        "  DELETE VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;"
                        "END;"});
    // Clears the inconsistency table, so reopening the listing closed above returns no rows.
    reset->execSQL();
    list->open();
    QVERIFY(list->isEmpty());
}

void tst_Statements::wordSearchStatements()
{
    const QString caller = receiptLookup(1, QString(), QString());
    // The word search wraps the caller's text and adds its WHERE after the first marker and its
    // ORDER BY after the second.
    const QStringList base = {"SELECT * FROM (", caller, ")", "/* Clausula WHERE */",
                              "/* Clausula ORDER BY */"};
    auto q = query(base);
    const QList<QVariantList> all = rowsOf(*q);
    QVERIFY(all.size() > 5);

    // "Contendo" on the date column matches the date as the session's format writes it.
    q->setSql(QStringList{"SELECT * FROM (", caller, ")", "/* Clausula WHERE */",
                          "WHERE Upper(\"DATA\") LIKE " + sqlLiteral("%" + m_todayText + "%") + " ",
                          "/* Clausula ORDER BY */"});
    // DATA is compared as text in the session's date format, which is why the dd/MM/yyyy text
    // finds today's receipts.
    const QList<QVariantList> today = rowsOf(*q);
    QCOMPARE(double(today.size()),
             raw("select count(*) from velda_ven.recepcao_produto where codigo_empresa = 1 "
                 "and data_recepcao = :d",
                 {{"d", m_today}})[0][0]
                 .toDouble());

    // "=" on the code column, and an order field on the entity.
    q->setSql(QStringList{"SELECT * FROM (", caller, ")", "/* Clausula WHERE */",
                          "WHERE \"Código\" = " + sqlLiteral("1") + " ", "/* Clausula ORDER BY */"});
    // The quoted '1' is compared with a numeric code and matches only receipt 1.
    QCOMPARE(column(rowsOf(*q), 0), (QList<QVariant>{1.0}));
    // Only an ORDER BY line after the second marker: the same rows, sorted by entity.
    q->setSql(base + QStringList{"ORDER BY \"ENTIDADE\""});
    const QList<QVariant> entities = column(rowsOf(*q), 2);
    QCOMPARE(entities.size(), all.size());
    for (int i = 1; i < entities.size(); ++i)
        QVERIFY(entities[i - 1].toString() <= entities[i].toString());

    // A typed quote is found literally and never breaks the statement.
    q->setSql(QStringList{"SELECT * FROM (", caller, ")", "/* Clausula WHERE */",
                          "WHERE Upper(\"ENTIDADE\") LIKE " + sqlLiteral("%D'ÁVILA%") + " ",
                          "/* Clausula ORDER BY */"});
    // sqlLiteral doubles the typed quote, so the statement stays valid and simply finds no entity.
    QVERIFY(rowsOf(*q).isEmpty());
    // Maiúsculas: "irmãos" is sent as "IRMãOS" (only a to z change), which Unicode UPPER never matches.
    q->setSql(QStringList{"SELECT * FROM (", caller, ")", "/* Clausula WHERE */",
                          "WHERE Upper(\"ENTIDADE\") LIKE " + sqlLiteral("%IRMãOS%") + " ",
                          "/* Clausula ORDER BY */"});
    QVERIFY(rowsOf(*q).isEmpty());
    // Without Upper the LIKE is case-sensitive, so it returns a subset of all rows, ordered by
    // code.
    q->setSql(QStringList{"SELECT * FROM (", caller, ")", "/* Clausula WHERE */",
                          "WHERE \"ENTIDADE\" LIKE " + sqlLiteral("%a%") + " ", "/* Clausula ORDER BY */",
                          "ORDER BY \"Código\""});
    const QList<QVariantList> withA = rowsOf(*q);
    QVERIFY(!withA.isEmpty() && withA.size() <= all.size());
}

void tst_Statements::multiSelectStatement()
{
    // SEL is always 0, and ATIVO is 1 only for unit 'UN', using DECODE.
    const QString caller =
        QStringLiteral("SELECT 0 SEL, CODIGO_MATERIAL, NOME, DECODE(CODIGO_UNIDADE_MEDIDA, 'UN', 1, "
                       "0) ATIVO FROM VELDA_MAT.MATERIAL WHERE CODIGO_MATERIAL < 60000");
    // "AND ATIVO = 1" after the ORDER BY marker extends the WHERE line. LIKE '%%' keeps every
    // non-null name.
    auto q = query({"SELECT T.*  FROM (", caller, ") T ", "/* Clausula WHERE */",
                    "WHERE Upper(\"NOME\") LIKE " + sqlLiteral("%%") + " ", "/* Clausula ORDER BY */",
                    "AND ATIVO = 1"});
    const QList<QVariantList> active = rowsOf(*q);
    QCOMPARE(q->fieldNames(), QStringList({"SEL", "CODIGO_MATERIAL", "NOME", "ATIVO"}));
    QCOMPARE(double(active.size()),
             raw("select count(*) from velda_mat.material where codigo_material < 60000 and "
                 "codigo_unidade_medida = 'UN'")[0][0]
                 .toDouble());
    q->setSql(QStringList{"SELECT T.*  FROM (", caller, ") T ", "/* Clausula WHERE */",
                          "WHERE Upper(\"NOME\") LIKE " + sqlLiteral("%%") + " ", "/* Clausula ORDER BY */",
                          ""});
    // With an empty last line the ATIVO filter is gone, and 12 materials below 60000 come back.
    QCOMPARE(rowsOf(*q).size(), 12);
}

void tst_Statements::classicLookupStatements()
{
    // F_PesquisaGlobal: the caller's statement with the bound WordSearch parameter.
    auto q =
        query({"SELECT CODIGO_MATERIAL, NOME FROM VELDA_MAT.MATERIAL WHERE UPPER(NOME) LIKE :WordSearch"});
    // WordSearch is bound as the pattern, and only one material matches "%FITA%".
    q->paramByName("WordSearch").setAsString("%FITA%");
    QCOMPARE(rowsOf(*q), QList<QVariantList>({{50002.0, QStringLiteral("Fita adesiva transparente 48 mm")}}));

    // Its title click rewrites the whole text: ascending, then descending, keeping the parameter.
    q->setSql(QStringList{
        "SELECT CODIGO_MATERIAL, NOME FROM VELDA_MAT.MATERIAL  where UPPER(NOME) LIKE :WordSearch "
        "order by \"NOME\" ASC /* ORDER ASC */"});
    q->paramByName("WordSearch").setAsString("%A%");
    const QList<QVariant> up = column(rowsOf(*q), 1);
    // The descending text opens without binding WordSearch again, so the value set for the
    // ascending text must survive setSql.
    q->setSql(QStringList{
        "SELECT CODIGO_MATERIAL, NOME FROM VELDA_MAT.MATERIAL  where UPPER(NOME) LIKE :WordSearch "
        "order by \"NOME\" DESC /* ORDER DESC */"});
    QList<QVariant> down = column(rowsOf(*q), 1);
    QVERIFY(up.size() > 3);
    std::reverse(down.begin(), down.end());
    // Reversed, the descending list must equal the ascending one.
    QCOMPARE(down, up);
}

void tst_Statements::titleClickSorting()
{
    // A consult query without markers gains the two markers and the ORDER BY line.
    const QStringList base = {"SELECT CODIGO_EMPRESA CODIGO, RAZAO_SOCIAL", "FROM VELDA_FIS.EMPRESA"};
    // A query without markers gets both markers followed by the ORDER BY line, sorting by the
    // alias.
    auto q = query(
        base + QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"RAZAO_SOCIAL\""});
    const QList<QVariant> names = column(rowsOf(*q), 1);
    QCOMPARE(names.first().toString(), QStringLiteral("Comercial Agropecuária Cerrado Ltda"));
    q->setSql(base + QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""});
    // Sorting by the CODIGO alias lists all five codes, including 4, which qEmpresa leaves out.
    QCOMPARE(column(rowsOf(*q), 0), (QList<QVariant>{1.0, 2.0, 3.0, 4.0, 5.0}));

    // A query with its own ORDER BY and no marker gets a second ORDER BY, which the database rejects.
    q->setSql(QStringList{"SELECT CODIGO_EMPRESA CODIGO FROM VELDA_FIS.EMPRESA ORDER BY 1",
                          "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""});
    // Opening fails with an Oracle error; only the "ORA-" prefix is checked.
    try {
        q->open();
        QFAIL("a second ORDER BY was accepted");
    } catch (const db::DatabaseError &e) {
        QVERIFY2(e.message().startsWith("ORA-"), qPrintable(e.message()));
    }
}

// Builds main() without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Statements)
#include "tst_statements.moc"
