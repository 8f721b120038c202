// The demo-data generator: reproducible, and holding the cases the report and its tests need.
#include "ErpFixture.h"

#include <QCryptographicHash>
#include <QSqlDriver>

#include <sqlite3.h>

namespace {

/// A digest of every row of every table of the database, credential hashes left out (their salts
/// are random by design).
QByteArray digestOf(const QString &path)
{
    // The connection name is derived from the path, and the open and the reads sit in their own
    // block so that no QSqlDatabase copy is left when the connection is removed at the end.
    const QString name = QStringLiteral("digest-%1").arg(qHash(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), name);
        db.setDatabaseName(path);
        db.setUserName(erp::demoUser());
        db.setPassword(erp::demoPassword());
        // A file that cannot be opened gives an empty digest, which the reproducible test rejects
        // before it compares digests.
        if (!db.open())
            return {};
        erp::enableRole(db);
        // The row queries go through the session's own SQLite handle, taken from the driver after
        // the role is enabled, so rows are read as the session sees them.
        sqlite3 *handle = oralite::sqliteHandle(db.driver()->handle().value<void *>());
        // Schemas are hashed in this fixed order and tables by name within each, so two databases
        // with equal content give the same byte stream to the hash.
        for (const char *schema : {"VELDA", "VELDA_FIS", "VELDA_VEN", "VELDA_MAT"}) {
            QStringList tables;
            // The file's catalogue, read beside the session (a session does not see it).
            sqlite3 *file = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt *list = nullptr;
            // SQLite's substr counts from 1, so a start of the schema's length plus two drops the
            // schema and its dot: for VELDA_FIS (nine characters) substr(name, 11) skips the ten
            // characters of "VELDA_FIS." and keeps the table name.
            sqlite3_prepare_v2(file,
                               QStringLiteral("SELECT substr(name, %1) FROM main.sqlite_master "
                                              "WHERE type = 'table' AND name LIKE '%2.%' ORDER BY name")
                                   .arg(qstrlen(schema) + 2)
                                   .arg(QLatin1String(schema))
                                   .toUtf8()
                                   .constData(),
                               -1, &list, nullptr);
            while (sqlite3_step(list) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
            sqlite3_finalize(list);
            sqlite3_close(file);
            for (const QString &table : tables) {
                // Credentials (salted, hence different every time) and the administrator's tables,
                // which a session cannot read.
                if (table == QLatin1String("USUARIO") || table == QLatin1String("PAPEL") ||
                    table == QLatin1String("PERMISSAO_USUARIO_EMPRESA") ||
                    table == QLatin1String("PARAMETRO_SISTEMA"))
                    continue;
                // The qualified name goes in before the rows, so an empty table that appears or
                // vanishes, or rows that move between tables, change the digest.
                hash.addData(QStringLiteral("%1.%2\n").arg(QLatin1String(schema), table).toUtf8());
                sqlite3_stmt *rows = nullptr;
                // Ordering by rowid follows insertion order, so the digest also requires the rows
                // to be generated in the same order, not only the same set.
                sqlite3_prepare_v2(handle,
                                   QStringLiteral("SELECT * FROM \"%1.%2\" ORDER BY rowid")
                                       .arg(QLatin1String(schema), table)
                                       .toUtf8()
                                       .constData(),
                                   -1, &rows, nullptr);
                while (sqlite3_step(rows) == SQLITE_ROW) {
                    for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                        // Each value is taken as bytes whatever its type (SQLite gives numbers in
                        // their text form), and a NULL gives zero bytes.
                        const void *bytes = sqlite3_column_blob(rows, c);
                        hash.addData(
                            QByteArrayView(static_cast<const char *>(bytes), sqlite3_column_bytes(rows, c)));
                        // The separators keep column and row bounds in the stream, so "ab","c" and
                        // "a","bc" hash differently.
                        hash.addData("|");
                    }
                    hash.addData("\n");
                }
                sqlite3_finalize(rows);
            }
        }
        db.close();
    }
    // Once the block has closed, nothing refers to the connection and it can be removed.
    QSqlDatabase::removeDatabase(name);
    return hash.result();
}

} // namespace

// Checks the demo-data generator both on the fixture's shared database, opened under the
// connection name "main", and on fresh files built in temporary folders.
class tst_DemoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reproducible();
    void notableCases();
    void companiesAndLogos();
    void emptyDatabase();
    void existingDatabaseNotReplaced();

private:
    // Created in initTestCase and deleted in cleanupTestCase; info() and path() describe the
    // shared database.
    ErpFixture *m_fixture = nullptr;
    QSqlDatabase m_db;
};

// Opens the shared database once for every slot; if it fails, the database's own error text is the
// failure message.
void tst_DemoData::initTestCase()
{
    m_fixture = new ErpFixture;
    m_db = m_fixture->open(QStringLiteral("main"));
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().databaseText()));
}

void tst_DemoData::cleanupTestCase()
{
    // The handle is dropped before ErpFixture::close so that the connection can be closed and
    // removed with no copy left in use.
    m_db = QSqlDatabase();
    ErpFixture::close(QStringLiteral("main"));
    delete m_fixture;
}

// Two files built with the same size, seed and pinned day must hash alike, and a third built with
// the seed plus one must differ.
void tst_DemoData::reproducible()
{
    QTemporaryDir dir;
    erp::DemoSize size = ErpFixture::smallSize();
    // The day is pinned so that all three files are built for the same day even if the run crosses
    // midnight.
    size.today = QDate(2026, 3, 2);
    const QString a = dir.filePath("a.db"), b = dir.filePath("b.db"), c = dir.filePath("c.db");
    erp::createDatabase(a, size);
    erp::createDatabase(b, size);
    // Only the seed differs for c, so a different digest shows that the seed drives the content.
    size.seed += 1;
    erp::createDatabase(c, size);
    const QByteArray first = digestOf(a);
    // Guards against two failed opens that would compare equal as empty digests.
    QVERIFY(!first.isEmpty());
    QCOMPARE(digestOf(b), first);
    QVERIFY(digestOf(c) != first);
}

void tst_DemoData::notableCases()
{
    // info holds the ids of the special receipts that the generator planted, and the checks below
    // look each one up.
    const erp::DemoInfo &info = m_fixture->info();
    // Receipts of every type, and company 1 has receipts dated today.
    QCOMPARE(rowsOf(m_db, "select tipo_recepcao from velda_ven.recepcao_produto group by tipo_recepcao "
                          "order by tipo_recepcao")
                 .size(),
             3);
    // Both bounds are the same start of today, so only receipts stamped exactly at today's
    // midnight count; company 1 must have at least four of them.
    QVERIFY(rowsOf(m_db,
                   "select count(*) from velda_ven.recepcao_produto where codigo_empresa = 1 "
                   "and data_recepcao between :d and :d",
                   {{"d", QDate::currentDate().startOfDay()}})[0][0]
                .toDouble() >= 4);

    const QString receipt =
        QStringLiteral("select tipo_recepcao, placa_veiculo, observacao, integrado_contabil, "
                       "codigo_motivo_devolucao_venda from velda_ven.recepcao_produto "
                       "where id_recepcao_produto = :r");
    // The first receipt carries a plate and an observation that ends in CRLF and holds accented
    // characters.
    const QVariantList first = rowsOf(m_db, receipt, {{"r", double(info.firstReceipt)}})[0];
    QVERIFY(!first[1].toString().isEmpty());
    QVERIFY(first[2].toString().endsWith("\r\n"));
    QVERIFY(first[2].toString().contains(QStringLiteral("às")) &&
            first[2].toString().contains(QStringLiteral("ê")));
    // The accounting-error receipt is marked 'N', and the count that follows requires it to be the
    // only such receipt.
    QCOMPARE(rowsOf(m_db, receipt, {{"r", double(info.accountingErrorReceipt)}})[0][3].toString(),
             QStringLiteral("N"));
    QCOMPARE(
        rowsOf(m_db, "select count(*) from velda_ven.recepcao_produto where integrado_contabil = 'N'")[0][0]
            .toDouble(),
        1.0);
    QVERIFY(rowsOf(m_db, receipt, {{"r", double(info.withoutPlateReceipt)}})[0][1].isNull());
    // The return receipt has type 'D' and a return-reason code.
    const QVariantList returned = rowsOf(m_db, receipt, {{"r", double(info.returnReceipt)}})[0];
    QCOMPARE(returned[0].toString(), QStringLiteral("D"));
    QVERIFY(!returned[4].isNull());

    // The materials-only receipt has material items and no product items.
    const QVariantMap m{{"r", double(info.materialsOnlyReceipt)}};
    QVERIFY(rowsOf(m_db,
                   "select count(*) from velda_ven.item_recepcao_material where id_recepcao_produto = :r",
                   m)[0][0]
                .toDouble() > 0);
    QCOMPARE(rowsOf(m_db,
                    "select count(*) from velda_ven.item_recepcao_produto where id_recepcao_produto = :r",
                    m)[0][0]
                 .toDouble(),
             0.0);

    // Boxes as sized; every product has a net weight; stored adjustments and pending inconsistencies exist.
    const double boxes = rowsOf(m_db,
                                "select count(*) from velda_ven.item_recepcao_produto where "
                                "id_recepcao_produto = :r",
                                {{"r", double(info.firstReceipt)}})[0][0]
                             .toDouble();
    // The first receipt holds twelve product items, three times four.
    QCOMPARE(boxes, 3.0 * 4.0);
    QCOMPARE(
        rowsOf(m_db, "select count(*) from velda_ven.produto where peso_liquido is null")[0][0].toDouble(),
        0.0);
    QVERIFY(rowsOf(m_db, "select count(*) from velda_ven.ajuste_item_recepcao")[0][0].toDouble() > 0);
    // Exactly three pending inconsistencies are generated.
    QCOMPARE(rowsOf(m_db, "select count(*) from velda_fis.inconsistencia_pendente")[0][0].toDouble(), 3.0);
    // Complementary and return invoices exist beside the entry invoices.
    QCOMPARE(rowsOf(m_db, "select tipo_nota from velda_fis.nota_fiscal_entrada group by tipo_nota order by 1")
                 .size(),
             3);
}

void tst_DemoData::companiesAndLogos()
{
    const QList<QVariantList> rows =
        rowsOf(m_db, "select codigo_empresa, razao_social, logotipo from velda_fis.empresa order by 1");
    // Five companies in code order: the first has a logo with the BMP signature "BM", the second
    // has none, and the third has a logo in another format.
    QCOMPARE(rows.size(), 5);
    QVERIFY(rows[0][2].toByteArray().startsWith("BM"));
    QVERIFY(rows[1][2].isNull());
    QVERIFY(!rows[2][2].isNull() && !rows[2][2].toByteArray().startsWith("BM"));
    QVERIFY(rows[2][1].toString().contains(QStringLiteral("ú"))); // an accented u for the name lookup
    // Company 4 is the hidden one, and velda.permissao_empresa gives 0 for it in this session.
    QCOMPARE(m_fixture->info().hiddenCompany, 4);
    QCOMPARE(rowsOf(m_db, "select velda.permissao_empresa(4) from dual")[0][0].toDouble(), 0.0);
}

// With no receipts asked for, the database has no companies and no receipts but still carries more
// than ten error messages.
void tst_DemoData::emptyDatabase()
{
    QTemporaryDir dir;
    erp::DemoSize size;
    size.receipts = 0;
    const erp::DemoInfo info = erp::createDatabase(dir.filePath("empty.db"), size);
    QCOMPARE(info.receipts, 0);
    const QString name = QStringLiteral("empty");
    {
        // The connection lives in its own block so that it can be removed once the last copy is
        // gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), name);
        db.setDatabaseName(dir.filePath("empty.db"));
        db.setUserName(erp::demoUser());
        db.setPassword(erp::demoPassword());
        QVERIFY2(db.open(), qPrintable(db.lastError().databaseText()));
        erp::enableRole(db);
        QCOMPARE(rowsOf(db, "select count(*) from velda_fis.empresa")[0][0].toDouble(), 0.0);
        QCOMPARE(rowsOf(db, "select count(*) from velda_ven.recepcao_produto")[0][0].toDouble(), 0.0);
        QVERIFY(rowsOf(db, "select count(*) from velda.mensagem_erro")[0][0].toDouble() > 10);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void tst_DemoData::existingDatabaseNotReplaced()
{
    // Creating over the fixture's file must throw, and its receipt count stays at the 40 it holds.
    QVERIFY_THROWS_EXCEPTION(std::exception, erp::createDatabase(m_fixture->path(), ErpFixture::smallSize()));
    QVERIFY(rowsOf(m_db, "select count(*) from velda_ven.recepcao_produto")[0][0].toDouble() == 40);
}

QTEST_GUILESS_MAIN(tst_DemoData)
#include "tst_demodata.moc"
