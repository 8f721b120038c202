// Blocks that write to several schemas are all or nothing: for readers running at the same time and
// after the writer is killed in the middle of its work. The test program is also the writer: run
// with "writer <database> <first key>" it writes blocks until it is killed.
#include "ErpFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

// Keys of every block start here, and kCounts filters on the same 100000 bound, so only rows
// written by blocks are counted and the generated demo rows are left out.
constexpr int firstKey = 100000;

// One block with four statements in three schemas, all bound to the same :n. Each whole block adds
// one row to each of the three tables and sets company 1's cidade to the key, so any part of a
// block alone would show as unequal counts.
const char kBlock[] = "BEGIN\n"
                      "  insert into velda_fis.inconsistencia_contabilizacao (codigo_empresa, chave, descricao_erro)"
                      " values (1, :n, 'bloco');\n"
                      "  insert into velda_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao)"
                      " values (:n, 'bloco');\n"
                      "  update velda_fis.empresa set cidade = :n where codigo_empresa = 1;\n"
                      "  insert into velda_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao)"
                      " values (:n, 1, 'bloco');\n"
                      "END;";

// Rows of the blocks in each schema, and the last key the company row was given, in one statement.
const char kCounts[] = "select (select count(*) from velda_fis.inconsistencia_contabilizacao where chave >= 100000) f,"
                       " (select count(*) from velda_ven.motivo_devolucao_venda"
                       "   where codigo_motivo_devolucao_venda >= 100000) v,"
                       " (select count(*) from velda_mat.almoxarifado where codigo_almoxarifado >= 100000) m,"
                       " (select max(codigo_almoxarifado) from velda_mat.almoxarifado where codigo_almoxarifado >= 100000) k,"
                       " (select cidade from velda_fis.empresa where codigo_empresa = 1) c"
                       " from dual";

// Writer mode runs in a child process with its own connection. It returns 1 on any failure and
// otherwise loops until it is killed, so it never returns 0.
int runWriter(const QString &path, int key)
{
    erp::registerRoutines();
    oralite::registerDriver();
    // The connection name only has to be unique inside this child process.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("writer"));
    db.setDatabaseName(path);
    db.setUserName(erp::demoUser());
    db.setPassword(erp::demoPassword());
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    try {
        erp::enableRole(db);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QSqlQuery q(db);
    // The block is prepared once, so each pass of the loop only rebinds :n and executes.
    if (!q.prepare(QString::fromLatin1(kBlock)))
        return 1;
    // "ready" is printed only after the prepare succeeded, and the parent checks for this text.
    // The flush matters because stdout is a pipe; without it the parent would wait until its
    // timeout.
    std::printf("ready\n");
    std::fflush(stdout);
    for (;; ++key) {
        // The key goes up by one for each block that executes, and a failed execute ends the
        // process. The kept keys are therefore contiguous, for example 100000 to 100007 when eight
        // blocks stayed.
        q.bindValue(QStringLiteral(":n"), double(key));
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return 1;
        }
    }
}

// Begins a transaction through Qt, changes two schemas, says so and waits to be killed.
int runUncommitted(const QString &path)
{
    // This mode has the same setup as runWriter, but it leaves a transaction open instead of
    // committing blocks.
    erp::registerRoutines();
    oralite::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("writer"));
    db.setDatabaseName(path);
    db.setUserName(erp::demoUser());
    db.setPassword(erp::demoPassword());
    if (!db.open())
        return 1;
    try {
        erp::enableRole(db);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QSqlQuery q(db);
    // The transaction begins through Qt before both changes. The || chain skips the later steps
    // once one of them fails.
    if (!db.transaction() ||
        !q.exec(QStringLiteral("insert into velda_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, "
                               "descricao) values (900, 'novo')")) ||
        !q.exec(QStringLiteral("update velda_fis.empresa set cidade = 'Mudada' where codigo_empresa = 1"))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return 1;
    }
    // "written" means both changes are made but not committed. The sleep loop keeps the process,
    // and with it the open transaction, alive until the parent kills it.
    std::printf("written\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

class tst_Atomicity : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeBlocks();
    void killedBeforeCommitLeavesNothing();
};

// A session that began a transaction through Qt and dies before commit() leaves nothing of it.
void tst_Atomicity::killedBeforeCommitLeavesNothing()
{
    erp::DemoSize size = ErpFixture::smallSize();
    // One receipt keeps the generated database small.
    size.receipts = 1;
    ErpFixture fixture(size);
    QSqlDatabase reader = fixture.open(QStringLiteral("reader"));
    QVERIFY2(reader.isOpen(), qPrintable(reader.lastError().text()));
    const QString state = QStringLiteral(
        "select (select count(*) from velda_ven.motivo_devolucao_venda where codigo_motivo_devolucao_venda = "
        "900) n, (select cidade from velda_fis.empresa where codigo_empresa = 1) c from dual");
    const QVariantList before = rowsOf(reader, state).value(0);
    QCOMPARE(before.value(0).toInt(), 0);
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The test binary starts itself again in "uncommitted" mode, which main dispatches on argv.
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("uncommitted"), fixture.path()});
    QByteArray out;
    // waitForReadyRead returns false after 20 s or when the child ends, which stops the loop. The
    // following QVERIFY then fails if "written" never came.
    while (!out.contains("written") && writer.waitForReadyRead(20000))
        out += writer.readAll();
    QVERIFY(out.contains("written"));
    // the open transaction is the writer's alone
    QCOMPARE(rowsOf(reader, state).value(0), before);
    ::kill(pid_t(writer.processId()), SIGKILL);
    // The child must be gone before the reader checks that its changes left nothing behind.
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(rowsOf(reader, state).value(0), before);
    // and the database takes writes again at once
    QSqlQuery q(reader);
    // The update only succeeds if the killed session left no write lock behind.
    QVERIFY2(q.exec(QStringLiteral("update velda_fis.empresa set cidade = 'Depois' where codigo_empresa = 1")),
             qPrintable(q.lastError().databaseText()));
    // The handle is reset first so that no copy of the connection is still alive when close()
    // calls removeDatabase.
    reader = QSqlDatabase();
    ErpFixture::close(QStringLiteral("reader"));
}

void tst_Atomicity::killedWriterLeavesWholeBlocks()
{
    erp::DemoSize size = ErpFixture::smallSize();
    size.receipts = 1; // the companies, and next to nothing else
    ErpFixture fixture(size);
    QSqlDatabase reader = fixture.open(QStringLiteral("reader"));
    QVERIFY2(reader.isOpen(), qPrintable(reader.lastError().text()));

    // key carries over between rounds, so each writer starts just after the last block that stayed
    // and never collides with kept rows.
    int key = firstKey;
    int readsWhileWriting = 0;
    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("writer"), fixture.path(), QString::number(key)});
        // The first output the child prints must contain "ready" before any reading starts.
        QVERIFY(writer.waitForReadyRead(20000));
        QVERIFY(writer.readAll().contains("ready"));

        // Readers see whole blocks while the writer works, then it dies at a random moment.
        const qint64 lifeMs = QRandomGenerator::global()->bounded(5, 60);
        // The writer lives 5 to 59 ms, since bounded excludes its upper end, counted from after
        // "ready".
        QElapsedTimer alive;
        alive.start();
        while (alive.elapsed() < lifeMs) {
            // The three counts come from one statement, so they are read at a single point in
            // time. r[0], r[1] and r[2] are f, v and m.
            const QList<QVariantList> rows = rowsOf(reader, QString::fromLatin1(kCounts));
            QCOMPARE(rows.size(), 1);
            const QVariantList &r = rows[0];
            QVERIFY2(r[0] == r[1] && r[1] == r[2], qPrintable(QStringLiteral("half a block seen: %1 %2 %3")
                                                                  .arg(r[0].toInt())
                                                                  .arg(r[1].toInt())
                                                                  .arg(r[2].toInt())));
            ++readsWhileWriting;
        }
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(10000));

        // The same check runs after the kill, which is what catches a block cut in the middle.
        const QList<QVariantList> rows = rowsOf(reader, QString::fromLatin1(kCounts));
        QCOMPARE(rows.size(), 1);
        const QVariantList &r = rows[0];
        QVERIFY2(r[0] == r[1] && r[1] == r[2], qPrintable(QStringLiteral("round %1: %2 %3 %4")
                                                              .arg(round)
                                                              .arg(r[0].toInt())
                                                              .arg(r[1].toInt())
                                                              .arg(r[2].toInt())));
        // The company row carries the key of the last block that stayed.
        if (!r[3].isNull()) {
            // r[3] is the largest kept key and r[4] is the company's cidade, compared as numbers.
            // If blocks 100000 to 100007 stayed, both are 100007 and the next writer starts at
            // 100008. r[3] is null while no block has stayed, and then key is left unchanged.
            QCOMPARE(r[4].toString().toDouble(), r[3].toDouble());
            key = r[3].toInt() + 1;
        }
    }
    // Because kept keys are contiguous from firstKey, key - firstKey is the number of blocks kept.
    qInfo("%d blocks kept over %d killed writers, %d reads while writing", key - firstKey, rounds,
          readsWhileWriting);
    // Keeping more blocks than there were writers shows that on average each writer committed more
    // than one block.
    QVERIFY(key - firstKey > rounds); // the writers really wrote
    reader = QSqlDatabase();
    ErpFixture::close(QStringLiteral("reader"));
}

// "writer <db> <key>" (argc 4) and "uncommitted <db>" (argc 3) select a child mode. Any other
// arguments run the tests. Each branch creates its QCoreApplication before any Qt SQL use.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "writer") == 0) {
        QCoreApplication app(argc, argv);
        // A key that is not a number parses as 0.
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]).toInt());
    }
    if (argc == 3 && qstrcmp(argv[1], "uncommitted") == 0) {
        QCoreApplication app(argc, argv);
        return runUncommitted(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_Atomicity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atomicity.moc"
