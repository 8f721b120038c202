// The erpdb tool, run as a separate program.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <csignal>

namespace {

// The result of one run of the tool: exit code, or -1 when the process did not end normally, plus
// everything it wrote to each stream.
struct Run
{
    int status = -1;
    QString out, err;
};

// Runs the built erpdb binary with these arguments, writes input to its standard input and closes
// it, then waits up to two minutes; an empty environment keeps the inherited one.
Run erpdb(const QStringList &args, const QByteArray &input = {}, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(QStringLiteral(EST11_BINARY_DIR "/bin/erpdb"), args);
    p.write(input);
    // Closing the channel lets a tool that reads statements from standard input reach end of input
    // instead of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Drives erpdb as a separate process, checking its exit codes, exact output layouts, error
// messages, credentials, clock offset, time zones, read-only files and transaction bounds.
class tst_Erpdb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void help();
    void dual();
    void companyList();
    void divergenceQuery();
    void statementsFromStandardInput();
    void failures_data();
    void failures();
    void usersAndPasswords();
    void clock();
    void datesInAnyZone_data();
    void datesInAnyZone();
    void readOnlyDatabase_data();
    void readOnlyDatabase();
    void scriptIsOneTransaction_data();
    void scriptIsOneTransaction();
    void commitIsWholeForReaders();
    void killedBeforeCommitLeavesNothing();
    void overLongStatementFromStandardInput();

private:
    // A database of its own for the transaction tests, and what a session of the test reads there:
    // the rows of the script's key in one schema and a company's city in another, in one statement.
    QString transactionDb();
    QString state();
    // Puts the transaction database back to reason 900 absent and company 1's city "Antes", so
    // state() reads "0/Antes".
    void resetState();

    // Holds every file of the run and is removed with the test object.
    QTemporaryDir m_dir;
    // The demo database built in initTestCase; the reading tests share it, and usersAndPasswords
    // and clock change its credentials and clock.
    QString m_db;
    // Empty until transactionDb() builds the file; it stays empty if the build failed, so each
    // transaction test fails at its first check.
    QString m_txDb;
};

namespace {

// Two changes in two schemas, each ended by ';': after both, the state reads "1/Mudada".
const char kWritten[] = "insert into velda_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao) "
                        "values (900, 'novo');\n"
                        "update velda_fis.empresa set cidade = 'Mudada' where codigo_empresa = 1;\n";
// Joins the count of reason 900 and company 1's city with '/', for example "0/Antes" before
// kWritten and "1/Mudada" after; a single statement reads both values at one moment.
const char kState[] = "select (select count(*) from velda_ven.motivo_devolucao_venda "
                      "where codigo_motivo_devolucao_venda = 900) || '/' || "
                      "(select cidade from velda_fis.empresa where codigo_empresa = 1) v from dual";

// Registers the routines and the QORALITE driver before adding the connection, and enables the
// role only if the open succeeded; the caller removes the connection by name once its copies are
// gone.
QSqlDatabase openSession(const QString &name, const QString &path)
{
    erp::registerRoutines();
    oralite::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), name);
    db.setDatabaseName(path);
    db.setUserName(erp::demoUser());
    db.setPassword(erp::demoPassword());
    if (db.open())
        erp::enableRole(db);
    return db;
}

// Returns the first column of the first row, or an "<error …>" text that callers compare against
// or detect by its prefix.
QString readOne(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<error %1>").arg(q.lastError().databaseText());
    return q.value(0).toString();
}

} // namespace

// Builds the file on first use with a single receipt, and later calls reuse it.
QString tst_Erpdb::transactionDb()
{
    if (m_txDb.isEmpty()) {
        const QString path = m_dir.filePath("tx.db");
        if (erpdb({"create", path, "--receipts", "1"}).status == 0)
            m_txDb = path;
    }
    return m_txDb;
}

QString tst_Erpdb::state()
{
    QString v;
    {
        // The session lives only in this block so that removeDatabase finds no copy still in use.
        QSqlDatabase db = openSession(QStringLiteral("state"), transactionDb());
        v = readOne(db, QString::fromLatin1(kState));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("state"));
    return v;
}

void tst_Erpdb::resetState()
{
    // Both statements run in one call; the delete changes nothing when reason 900 is absent.
    erpdb({"sql", transactionDb(), "delete velda_ven.motivo_devolucao_venda where codigo_motivo_devolucao_venda = 900",
           "update velda_fis.empresa set cidade = 'Antes' where codigo_empresa = 1"});
}

void tst_Erpdb::initTestCase()
{
    m_db = m_dir.filePath("demo.db");
    // A small database with a fixed seed; the creation message must not echo the demo password.
    const Run r =
        erpdb({"create", m_db, "--receipts", "30", "--products", "2", "--boxes", "3", "--seed", "7"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("Created"));
    QVERIFY(!r.out.contains(erp::demoPassword()));
}

void tst_Erpdb::help()
{
    const Run r = erpdb({"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("Usage: erpdb"));
    // No arguments at all gives status 2, the status that the failures table expects for usage
    // errors.
    QCOMPARE(erpdb({}).status, 2);
}

void tst_Erpdb::dual()
{
    const Run r = erpdb({"sql", m_db, "select * from dual"});
    QCOMPARE(r.status, 0);
    // The layout is the column name, a rule as wide as the column, the value, then the row count.
    QCOMPARE(r.out, QStringLiteral("DUMMY\n-----\nX\n(1 row)\n"));
}

void tst_Erpdb::companyList()
{
    const Run r =
        erpdb({"sql", m_db,
               "SELECT *\nFROM (\nSELECT CODIGO_EMPRESA,\nCODIGO_EMPRESA||' - '||RAZAO_SOCIAL RAZAO_SOCIAL,\n"
               "'('||TO_CHAR(CODIGO_EMPRESA,'09')||') '||RAZAO_SOCIAL EMPRESA\nFROM VELDA_FIS.EMPRESA\n"
               "WHERE VELDA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1\n)\nORDER BY EMPRESA"});
    QCOMPARE(r.status, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Company 4 is left out by velda.permissao_empresa, so three of the four companies are listed.
    QCOMPARE(lines.size(), 2 + 3 + 1); // header, rule, three visible companies, count
    QVERIFY(lines[2].contains("1 - Velda Alimentos Ltda"));
    // TO_CHAR(1,'09') keeps a position for the sign, giving " 01", hence "( 01)".
    QVERIFY(lines[2].contains("( 01) Velda Alimentos Ltda"));
    QVERIFY(!r.out.contains("Distribuidora Paraná")); // the hidden company
    QCOMPARE(lines.last(), QStringLiteral("(3 rows)"));
}

void tst_Erpdb::divergenceQuery()
{
    // The dates are bound as DD/MM/YYYY text for today, and the period column must echo them
    // around " à ".
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    const Run r =
        erpdb({"sql", m_db, "--bind", "P_CODIGO_EMPRESA=1", "--bind", "P_ID_RECEPCAO_PRODUTO=1", "--bind",
               "P_DATA_INICIAL=" + today, "--bind", "P_DATA_FINAL=" + today, "--bind", "PESO_AJUSTE=0.8",
               "SELECT PPL.*,\nTO_CHAR(:P_DATA_INICIAL, 'DD/MM/YYYY') || ' à ' || TO_CHAR(:P_DATA_FINAL, "
               "'DD/MM/YYYY') P_PERIODO\nFROM TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO("
               ":P_CODIGO_EMPRESA,\n:P_ID_RECEPCAO_PRODUTO,\n:P_DATA_INICIAL,\n:P_DATA_FINAL,\n0,\n"
               ":PESO_AJUSTE)) PPL\nORDER BY PPL.NOTA_ENTRADA,\nPPL.SERIE,\nPPL.ID_RECEPCAO_PRODUTO,\n"
               "PPL.CODIGO_MATERIAL"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("ID_RECEPCAO_PRODUTO"));
    QVERIFY(r.out.contains("DIFERENCA_PESO"));
    QVERIFY(r.out.contains(today + QStringLiteral(" à ") + today));
    QVERIFY(r.out.trimmed().endsWith("(2 rows)"));
}

void tst_Erpdb::statementsFromStandardInput()
{
    // A plain statement ended by ';', a PL/SQL block ended by a lone '/', and another statement;
    // the block reports "OK" in place of rows.
    const Run r = erpdb({"sql", m_db}, "select 1 um from dual;\nBEGIN\n  VELDA.SET_NLS_PARAMETERS;\nEND;\n/\n"
                                       "select count(*) n from velda_fis.empresa;\n");
    QCOMPARE(r.status, 0);
    // Numbers are right-aligned to the column width: " 1" under the two-letter heading UM.
    QCOMPARE(r.out, QStringLiteral("UM\n--\n 1\n(1 row)\nOK\nN\n-\n4\n(1 row)\n"));
}

void tst_Erpdb::failures_data()
{
    // Status 1 marks a database or run error and 2 a usage error; "DB" stands for the demo
    // database path.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown table") << QStringList{"sql", "DB", "select * from velda.nada"} << 1
                                   << "ORA-00942: table or view does not exist";
    QTest::newRow("wrong role password")
        << QStringList{"sql", "DB", "SET ROLE VELDA_USER IDENTIFIED BY ERRADA"} << 1
        << "ORA-01979: missing or invalid password for role 'VELDA_USER'";
    QTest::newRow("unknown command") << QStringList{"drop", "DB"} << 2 << "unknown command";
    QTest::newRow("missing database")
        << QStringList{"sql", "/nonexistent/x.db", "select 1 from dual"} << 1 << "database not found";
    QTest::newRow("existing database") << QStringList{"create", "DB"} << 1 << "já existe";
    QTest::newRow("bad size") << QStringList{"create", "new.db", "--receipts", "many"} << 2
                              << "not a whole number";
    // an error at a later row fails the run, after the rows before it
    QTest::newRow("error at the second row")
        << QStringList{"sql", "DB", "select to_number(c) n from (select '1' c from dual union all select 'x' c from dual)"}
        << 1 << "ORA-01722: invalid number";
    QTest::newRow("division by zero") << QStringList{"sql", "DB", "select 1/0 from dual"} << 1
                                      << "ORA-01476: divisor is equal to zero";
    // small input faults: a clear message, nothing done
    QTest::newRow("option without its value") << QStringList{"sql", "DB", "--user"} << 2 << "--user needs a value";
    QTest::newRow("bind without its value") << QStringList{"sql", "DB", "--bind"} << 2 << "--bind needs a value";
    QTest::newRow("empty user") << QStringList{"sql", "DB", "--user", "", "select 1 from dual"} << 2
                                << "--user needs a user name";
    QTest::newRow("empty statement") << QStringList{"sql", "DB", ""} << 2 << "an empty statement";
    QTest::newRow("no companies") << QStringList{"create", "new.db", "--companies", "0"} << 2
                                  << "--companies: not a whole number from 4";
    QTest::newRow("no products") << QStringList{"create", "new.db", "--products", "0"} << 2
                                 << "--products: not a whole number from 1";
    QTest::newRow("no boxes") << QStringList{"create", "new.db", "--boxes", "0"} << 2
                              << "--boxes: not a whole number from 1";
    QTest::newRow("year one") << QStringList{"create", "new.db", "--today", "0001-01-01"} << 2
                              << "--today needs a date";
    QTest::newRow("today without its value") << QStringList{"create", "new.db", "--today"} << 2
                                             << "--today needs a value";
    QTest::newRow("empty path") << QStringList{"sql", "", "select 1 from dual"} << 2 << "database path";
}

void tst_Erpdb::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Only an argument that is exactly "DB" is replaced, so "new.db" and other paths stay as
    // given.
    args.replaceInStrings(QRegularExpression("^DB$"), m_db);
    const Run r = erpdb(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // No refused creation may leave "new.db" in the working folder.
    QVERIFY(!QFile::exists(QStringLiteral("new.db")));
}

void tst_Erpdb::usersAndPasswords()
{
    // The password travels on standard input and never shows.
    Run r = erpdb({"add-user", m_db, "conferente", "--companies", "2"}, "Balanca#2026\n");
    QCOMPARE(r.status, 0);
    QVERIFY(!r.out.contains("Balanca#2026") && !r.err.contains("Balanca#2026"));

    // For a --user session the password is taken from EST11_ERP_PASSWORD.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("EST11_ERP_PASSWORD", "Balanca#2026");
    r = erpdb(
        {"sql", m_db, "--user", "conferente", "select user \"USER\" from dual",
         "select codigo_empresa from velda_fis.empresa where velda.permissao_empresa(codigo_empresa) = 1"},
        {}, env);
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("CONFERENTE"));
    // Only company 2 was granted, so a single right-aligned 2 is listed.
    QVERIFY(r.out.contains(QRegularExpression("\\n +2\\n\\(1 row\\)")));

    // Once the password is changed, the old one from the environment is refused with ORA-01017 and
    // is not echoed.
    QCOMPARE(erpdb({"set-password", m_db, "conferente"}, "Outra#Senha1\n").status, 0);
    r = erpdb({"sql", m_db, "--user", "conferente", "select 1 from dual"}, {}, env);
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("ORA-01017"));
    QVERIFY(!r.err.contains("Balanca#2026"));

    // erpdb sql enables the role with the role password setting, which must follow the change.
    QCOMPARE(erpdb({"set-role-password", m_db}, "NOVAROLE2027\n").status, 0);
    r = erpdb({"sql", m_db, "select 1 from dual"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("ORA-01979: missing or invalid password for role 'VELDA_USER'"), qPrintable(r.err));
    env = QProcessEnvironment::systemEnvironment();
    env.insert("EST11_ROLE_PASSWORD", "NOVAROLE2027");
    QCOMPARE(erpdb({"sql", m_db, "SET ROLE VELDA_USER IDENTIFIED BY NOVAROLE2027"}, {}, env).status, 0);
    // Restores erp::rolePassword() so that later runs against the demo database can enable the
    // role again.
    QCOMPARE(erpdb({"set-role-password", m_db}, (erp::rolePassword() + "\n").toUtf8()).status, 0);
    QCOMPARE(erpdb({"sql", m_db, "select count(*) from velda_fis.empresa"}).status, 0);
    // Changing the password of a user that does not exist fails with status 1.
    QCOMPARE(erpdb({"set-password", m_db, "ninguem"}, "x\n").status, 1);
}

void tst_Erpdb::clock()
{
    // An offset of -36000 seconds sets SYSDATE ten hours back.
    QCOMPARE(erpdb({"set-clock", m_db, "-36000"}).status, 0);
    const Run r = erpdb({"sql", m_db, "select to_char(sysdate, 'YYYY-MM-DD HH24') h from dual"});
    QCOMPARE(r.status, 0);
    const QDateTime expected = QDateTime::currentDateTime().addSecs(-36000);
    // A minute earlier is also accepted, for when the hour changes between the tool's read and the
    // test's.
    QVERIFY2(r.out.contains(expected.toString("yyyy-MM-dd HH")) ||
                 r.out.contains(expected.addSecs(-60).toString("yyyy-MM-dd HH")),
             qPrintable(r.out));
    QCOMPARE(erpdb({"set-clock", m_db, "soon"}).status, 2);
    // offsets that would take SYSDATE out of a DATE's years are refused, the offset set stays
    for (const char *offset : {"400000000000", "-400000000000", "9200000000000000000", "-9200000000000000000"}) {
        const Run refused = erpdb({"set-clock", m_db, offset});
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("between the years 1 and 9999"), qPrintable(refused.err));
    }
    // The -36000 offset set before still holds after the refusals.
    QVERIFY(erpdb({"sql", m_db, "select to_char(sysdate, 'YYYY-MM-DD HH24') h from dual"})
                .out.contains(expected.toString("yyyy-MM-dd")));
}

void tst_Erpdb::datesInAnyZone_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("text"); // DD/MM/YYYY HH24:MI:SS

    // Each text falls on a clock change in its zone: a skipped or a repeated local time.
    QTest::newRow("Sao Paulo, midnight skipped") << "America/Sao_Paulo" << "04/11/2018 00:00:00";
    QTest::newRow("Sao Paulo, hour repeated") << "America/Sao_Paulo" << "17/02/2018 23:30:00";
    QTest::newRow("Berlin, 02:30 skipped") << "Europe/Berlin" << "29/03/2026 02:30:00";
    QTest::newRow("Berlin, 02:30 repeated") << "Europe/Berlin" << "25/10/2026 02:30:00";
}

// A DATE is shown as stored whatever the zone, and a bound date is the one given.
void tst_Erpdb::datesInAnyZone()
{
    QFETCH(QString, zone);
    QFETCH(QString, text);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", zone);
    // A DATE at midnight is shown without its time, e.g. "04/11/2018 00:00:00" appears as
    // "04/11/2018".
    const QString midnight = text.endsWith("00:00:00") ? text.left(10) : text;
    Run r = erpdb({"sql", m_db, QString("select to_date('%1','DD/MM/YYYY HH24:MI:SS') d from dual").arg(text)}, {}, env);
    QCOMPARE(r.status, 0);
    // The value is the third output line, after the heading and the rule.
    QVERIFY2(r.out.split('\n').value(2) == midnight, qPrintable(r.out + r.err));
    r = erpdb({"sql", m_db,
               QString("select to_char(to_date('%1','DD/MM/YYYY HH24:MI:SS'),'DD/MM/YYYY HH24:MI:SS') t from dual")
                   .arg(text)},
              {}, env);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.split('\n').value(2) == text, qPrintable(r.out + r.err));
    r = erpdb({"sql", m_db, "--bind", "D=" + text, "select to_char(:D,'DD/MM/YYYY HH24:MI:SS') t from dual"}, {}, env);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.split('\n').value(2) == text, qPrintable(r.out + r.err));
}

void tst_Erpdb::readOnlyDatabase_data()
{
    QTest::addColumn<bool>("fileReadOnly");
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("read-only file") << true << false;
    QTest::newRow("read-only file in a read-only folder") << true << true;
    QTest::newRow("file in a read-only folder") << false << true;
}

// A database one may not write is read as any other; a write gets Oracle's error for a read-only
// database, and neither the file nor a read-only folder changes.
void tst_Erpdb::readOnlyDatabase()
{
    QFETCH(bool, fileReadOnly);
    QFETCH(bool, folderReadOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath("readonly.db");
    QCOMPARE(erpdb({"create", path, "--receipts", "2"}).status, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Read for everyone; the folder also needs execute so that its entries can still be looked up.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions folderReadable =
        readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (fileReadOnly)
        QVERIFY(file.setPermissions(readable));
    if (folderReadOnly)
        QVERIFY(QFile::setPermissions(dir.path(), folderReadable));
    // Listed beforehand so that a read-only folder can be shown to gain no journal or temporary
    // file.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    const Run read = erpdb({"sql", path, "select count(*) n from velda_fis.empresa",
                            "select velda.permissao_empresa(1) p from dual"});
    const Run write = erpdb({"sql", path, "update velda_fis.empresa set razao_social = razao_social"});
    const Run block = erpdb({"sql", path, "BEGIN delete velda_ven.ajuste_item_recepcao; END;"});
    const QStringList filesAfter = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Write is given back before the checks, so the temporary folder can be removed even when a
    // check below fails and returns.
    QVERIFY(QFile::setPermissions(dir.path(), folderReadable | QFileDevice::WriteOwner));
    QVERIFY(file.setPermissions(readable | QFileDevice::WriteOwner));

    QCOMPARE(read.status, 0);
    QVERIFY2(read.out.contains(QRegularExpression("N\\n-+\\n *4\\n\\(1 row\\)")), qPrintable(read.out + read.err));
    QVERIFY2(read.out.contains(QRegularExpression("P\\n-+\\n *1\\n\\(1 row\\)")), qPrintable(read.out + read.err));
    const QString readOnly = QStringLiteral("ORA-16000: database or pluggable database open for read-only access");
    QCOMPARE(write.status, 1);
    QVERIFY2(write.err.contains(readOnly), qPrintable(write.err));
    QCOMPARE(block.status, 1);
    QVERIFY2(block.err.contains(readOnly), qPrintable(block.err));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must be byte-for-byte what it was before the runs.
    QVERIFY(file.readAll() == before);
    if (folderReadOnly)
        QCOMPARE(filesAfter, files);
}

// As in Oracle's command-line tool: the script's changes, in two schemas, are one transaction.
void tst_Erpdb::scriptIsOneTransaction_data()
{
    // after is appended to kWritten on standard input; status and state are the expected exit code
    // and the kState reading.
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("state");
    QTest::newRow("rolled back") << "rollback;\n" << 0 << "0/Antes";
    QTest::newRow("rolled back, then committed") << "rollback;\ncommit;\n" << 0 << "0/Antes";
    QTest::newRow("committed") << "commit;\n" << 0 << "1/Mudada";
    QTest::newRow("committed, then rolled back") << "commit;\nrollback;\n" << 0 << "1/Mudada";
    QTest::newRow("left open at a normal end") << "" << 0 << "1/Mudada";
    QTest::newRow("a block's rollback") << "BEGIN\n  ROLLBACK;\nEND;\n/\n" << 0 << "0/Antes";
    // The failing statement ends the run before its commit, so neither change stays.
    QTest::newRow("a failing statement") << "select * from velda.nada;\ncommit;\n" << 1 << "0/Antes";
    QTest::newRow("a later change rolled back")
        << "commit;\nupdate velda_fis.empresa set cidade = 'Outra' where codigo_empresa = 1;\nrollback;\n" << 0
        << "1/Mudada";
}

void tst_Erpdb::scriptIsOneTransaction()
{
    QFETCH(QString, after);
    QFETCH(int, status);
    QFETCH(QString, state);
    QVERIFY(!transactionDb().isEmpty());
    resetState();
    // Precondition: the reset took effect before the script runs.
    QCOMPARE(this->state(), QStringLiteral("0/Antes"));
    const Run r = erpdb({"sql", transactionDb()}, QByteArray(kWritten) + after.toUtf8());
    QVERIFY2(r.status == status, qPrintable(r.err));
    // ORA-00600 is Oracle's internal-error code and must not appear whatever the outcome.
    QVERIFY2(!r.err.contains("ORA-00600"), qPrintable(r.err));
    QCOMPARE(this->state(), state);
}

// A reader never sees one schema's half of what a COMMIT makes visible.
void tst_Erpdb::commitIsWholeForReaders()
{
    QVERIFY(!transactionDb().isEmpty());
    resetState();
    QVERIFY(erpdb({"sql", transactionDb(),
                   "insert into velda_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao) "
                   "values (901, 'a')",
                   "update velda_fis.empresa set cidade = 'a' where codigo_empresa = 1"})
                .status == 0);
    // Both values start at 'a'; each round adds an x to both and commits, so a whole read sees
    // equal lengths (difference 0), and a half-applied commit shows 1 or -1.
    constexpr int rounds = 2000;
    QByteArray script;
    for (int i = 0; i < rounds; ++i)
        script += "update velda_ven.motivo_devolucao_venda set descricao = descricao || 'x' "
                  "where codigo_motivo_devolucao_venda = 901;\n"
                  "update velda_fis.empresa set cidade = cidade || 'x' where codigo_empresa = 1;\ncommit;\n";
    int reads = 0, halves = 0;
    {
        QSqlDatabase reader = openSession(QStringLiteral("reader"), transactionDb());
        const QString both = QStringLiteral(
            "select (select length(descricao) from velda_ven.motivo_devolucao_venda where "
            "codigo_motivo_devolucao_venda = 901) - (select length(cidade) from velda_fis.empresa where "
            "codigo_empresa = 1) from dual");
        QProcess writer;
        writer.start(QStringLiteral(EST11_BINARY_DIR "/bin/erpdb"), {"sql", transactionDb()});
        writer.write(script);
        writer.closeWriteChannel();
        // The reader polls while the writer runs; waitForFinished(1) waits at most a millisecond
        // between reads.
        while (writer.state() != QProcess::NotRunning) {
            const QString d = readOne(reader, both);
            QVERIFY2(!d.startsWith(QLatin1String("<error")), qPrintable(d));
            if (d.toDouble() != 0)
                ++halves;
            ++reads;
            writer.waitForFinished(1);
        }
        QCOMPARE(writer.exitCode(), 0);
        // After 2000 commits the city holds the starting 'a' plus 2000 x's, length 2001.
        QCOMPARE(readOne(reader, QStringLiteral("select length(cidade) from velda_fis.empresa where codigo_empresa = 1")),
                 QString::number(rounds + 1));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    qInfo("%d commits, %d reads while committing, %d half-applied", rounds, reads, halves);
    QCOMPARE(halves, 0);
    // More than ten reads shows that the reader really overlapped the commits.
    QVERIFY(reads > 10);
    // Removes reason 901; the lengthened city is put back by the next resetState.
    erpdb({"sql", transactionDb(), "delete velda_ven.motivo_devolucao_venda where codigo_motivo_devolucao_venda = 901"});
}

// Killed after its changes ran and before COMMIT, the tool leaves nothing of them.
void tst_Erpdb::killedBeforeCommitLeavesNothing()
{
    QVERIFY(!transactionDb().isEmpty());
    resetState();
    QProcess writer;
    writer.start(QStringLiteral(EST11_BINARY_DIR "/bin/erpdb"), {"sql", transactionDb()});
    // The write channel stays open, so the tool keeps waiting for more input and never reaches its
    // end of input.
    writer.write(kWritten);
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    // Waits until both changes have reported OK, or at most 20 seconds.
    while (out.count("OK\n") < 2 && waited.elapsed() < 20000) {
        writer.waitForReadyRead(100);
        out += writer.readAllStandardOutput();
    }
    QCOMPARE(out, QByteArray("OK\nOK\n")); // both changes made, the script not ended
    ::kill(pid_t(writer.processId()), SIGKILL);
    // SIGKILL gives the tool no chance to end its script, so the uncommitted changes must vanish.
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(state(), QStringLiteral("0/Antes"));
}

// Read from standard input, a statement past the longest taken is refused as one given as an
// argument is, and nothing before it stays.
void tst_Erpdb::overLongStatementFromStandardInput()
{
    QVERIFY(!transactionDb().isEmpty());
    resetState();
    QByteArray script = kWritten;
    script += "select 1 from dual where 1 = 1";
    const QByteArray line = "\n and 1 = 1";
    // One statement of more than 3 MiB is built from short lines after the two changes of
    // kWritten.
    while (script.size() < 3 * 1024 * 1024)
        script += line;
    script += ";\n";
    const Run r = erpdb({"sql", transactionDb()}, script);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("ORA-03001"), qPrintable(r.err));
    // The refusal also discards the two changes made before it.
    QCOMPARE(state(), QStringLiteral("0/Antes"));
}

QTEST_GUILESS_MAIN(tst_Erpdb)
#include "tst_erpdb.moc"
