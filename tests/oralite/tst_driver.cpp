// The embedded driver run for real through Qt SQL on temporary databases: Oracle semantics, types,
// binding, blocks, roles, pipelined functions, sessions, adoption, errors and lazy fetching.
#include "format/DayCount.h"
#include "oralite/Driver.h"
#include "oralite/OraError.h"
#include "oralite/Routines.h"
#include "oralite/Translator.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <sqlite3.h>

using namespace oralite;

namespace {

// The logon and role checks registered below compare against these credentials; the role password
// must never appear in the driver's log.
const QString testUser = QStringLiteral("scott");
const QString testPassword = QStringLiteral("tiger");
const QString rolePassword = QStringLiteral("SEGREDO29");
// Incremented by each call of TESTE.PKG_TESTE.CONTA, so lazyFetch can tell how many rows were
// actually computed.
int g_counted = 0;
// Returned by PPL_CHAVES and read by the streaming replacement in pipelinedJoinByKeyAsScanned;
// each data row of that test sets it first.
QList<QVariantList> g_keyRows;

// Runs sql straight on the SQLite handle after physicalSql translates its names, and returns the
// first column of the first row, or -1 when no row comes. Called from inside a procedure, it sees
// the block's own uncommitted changes, as the expected "depois:2" shows.
int countRows(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, oralite::physicalSql(QString::fromUtf8(sql)).toUtf8().constData(), -1, &statement,
                       nullptr);
    int n = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        n = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return n;
}

// Installs into the catalog singleton the logon and role checks and every routine the tests call;
// initTestCase calls it once before opening any connection.
void registerTestRoutines()
{
    RoutineCatalog &catalog = RoutineCatalog::instance();
    // The user name matches in any case, while the password must match exactly; anything else
    // throws ORA-01017, which logonDenied expects verbatim.
    catalog.logonCheck = [](CallContext &, const QString &user, const QString &password) {
        if (user.compare(testUser, Qt::CaseInsensitive) != 0 || password != testPassword)
            throw OraError(1017, QStringLiteral("invalid username/password; logon denied"));
    };
    // Role name and password are both compared exactly, so only R_TESTE with rolePassword is
    // accepted; setRole's wrong password takes the ORA-01979 path.
    catalog.roleCheck = [](CallContext &, const QString &role, const QString &password) {
        if (role != QLatin1String("R_TESTE") || password != rolePassword)
            throw OraError(1979, QStringLiteral("missing or invalid password for role '%1'").arg(role));
    };
    // Always answers 42; semantics calls it both with and without parentheses, in upper and lower
    // case.
    catalog.add(ScalarFunction{QStringLiteral("TESTE.PKG_TESTE.GET_VALOR"), 0, 0, ColumnType::Number,
                               [](CallContext &, const QVariantList &) { return QVariant(42.0); }});
    // Returns its argument unchanged, so a query's values are untouched while g_counted counts
    // evaluations.
    catalog.add(ScalarFunction{QStringLiteral("TESTE.PKG_TESTE.CONTA"), 1, 1, ColumnType::Number,
                               [](CallContext &, const QVariantList &args) {
                                   ++g_counted;
                                   return args.value(0);
                               }});
    // Always throws; the errors test expects the routine's own ORA-20001 text to reach the caller
    // without change.
    catalog.add(ScalarFunction{QStringLiteral("TESTE.FALHA"), 0, 1, ColumnType::Text,
                               [](CallContext &, const QVariantList &) -> QVariant {
                                   throw OraError(20001, QStringLiteral("Empresa inválida"));
                               }});
    // Logs its argument with the number of rows left in VELDA.T_BLOCO, so the order of a block shows.
    catalog.add(Procedure{
        QStringLiteral("TESTE.PKG_TESTE.REGISTRA"), 1, 1, [](CallContext &context, const QVariantList &args) {
            // Session values persist across calls on one connection, so the list read, extended by
            // "arg:count" and written back grows with each call in a block.
            QStringList log = context.session.values.value(QStringLiteral("log")).toStringList();
            log << QStringLiteral("%1:%2")
                       .arg(args.value(0).toString())
                       .arg(countRows(context.db, "SELECT COUNT(*) FROM VELDA.T_BLOCO"));
            context.session.values.insert(QStringLiteral("log"), log);
        }});
    // Always throws ORA-20002; failedBlockUndoesItsWork uses it to make a block fail after a
    // DELETE.
    catalog.add(
        Procedure{QStringLiteral("TESTE.PKG_TESTE.RECUSA"), 0, 0, [](CallContext &, const QVariantList &) {
                      throw OraError(20002, QStringLiteral("Recepção já fechada"));
                  }});
    // For an argument n it yields the rows (i, 10i) for i from 1 to n; PPL_PESOS(2) gives (1, 10)
    // and (2, 20).
    catalog.add(TableFunction{
        QStringLiteral("TESTE.PKG_TESTE.PPL_PESOS"),
        1,
        {{QStringLiteral("ID"), ColumnType::Number}, {QStringLiteral("PESO"), ColumnType::Number}},
        [](CallContext &, const QVariantList &args) {
            QList<QVariantList> rows;
            for (int i = 1; i <= args.value(0).toInt(); ++i)
                rows.append({double(i), i * 10.0});
            return rows;
        },
        false,
        nullptr});
    // Rows set by each test; the argument only tells one call from another.
    catalog.add(TableFunction{
        QStringLiteral("TESTE.PKG_TESTE.PPL_CHAVES"),
        1,
        {{QStringLiteral("ID"), ColumnType::Number}, {QStringLiteral("NOME"), ColumnType::Text}},
        [](CallContext &, const QVariantList &) { return g_keyRows; },
        true,
        nullptr});
    // A session table: each connection sees only its own rows, as sessionTablesArePrivate checks.
    catalog.addSessionTable(QStringLiteral("TESTE.T_SESSAO"),
                            QStringLiteral("(NAME VARCHAR2(100), C_VALUE VARCHAR2(100))"));
}

} // namespace

class tst_Driver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void semantics_data();
    void semantics();
    void columnTypes();
    void dateColumns();
    void dateComparisons();
    void namedBinding();
    void blockRunsInOrder();
    void failedBlockUndoesItsWork();
    void setRole();
    void pipelinedFunctionWithOuterJoin();
    void pipelinedJoinByKeyAsScanned_data();
    void pipelinedJoinByKeyAsScanned();
    void distinctReadsJoinedTablesDeduplicated_data();
    void distinctReadsJoinedTablesDeduplicated();
    void sysdateIsOnePerStatement();
    void functionRegisteredAgainTakesEffect();
    void errors_data();
    void errors();
    void logonDenied();
    void sessionTablesArePrivate();
    void lazyFetch();
    void forwardOnlyAndScrollableAgree_data();
    void forwardOnlyAndScrollableAgree();
    void transactions();
    void transactionStatementsOutsideATransaction_data();
    void transactionStatementsOutsideATransaction();
    void callerTransactionSpansSchemas_data();
    void callerTransactionSpansSchemas();
    void savepoints();
    void commitIsAtomicForReaders();
    void emptyBlockRuns();
    void implicitNumbersFollowTheSession();
    void oracleAnswers_data();
    void oracleAnswers();
    void corruptPageIsBlockCorruption();

private:
    // Adds a QORALITE connection under name, on the shared database file and with the test
    // credentials. A failed open only warns and still returns the handle, so callers check isOpen
    // themselves.
    QSqlDatabase open(const QString &name);
    // Runs sql on "main" and returns the first column of the first row. Failure returns "<error>"
    // and an empty result returns "<no row>", so a QCOMPARE against the expected value fails and
    // shows the reason.
    QVariant scalar(const QString &sql);

    // The temporary directory is removed with the test object; m_file is the single database file
    // every connection of "main", "second", "other", "nls" and "reader" opens.
    QTemporaryDir m_dir;
    QString m_file;
};

QSqlDatabase tst_Driver::open(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), name);
    db.setDatabaseName(m_file);
    db.setUserName(testUser);
    db.setPassword(testPassword);
    if (!db.open())
        qWarning() << db.lastError().databaseText();
    return db;
}

QVariant tst_Driver::scalar(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().databaseText();
        return QStringLiteral("<error>");
    }
    if (!q.next())
        return QStringLiteral("<no row>");
    return q.value(0);
}

// Registers routines and the driver, opens "main" and builds the tables later tests read. The
// tests rely on this data: three items, two headers, four products and thirteen lines of T_LINHA,
// five lines of T_LINHA_TXT, three rows of T_CONV and twelve weights.
void tst_Driver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("erp.db"));
    registerTestRoutines();
    registerDriver();
    registerDriver(); // idempotent
    QVERIFY(QSqlDatabase::drivers().contains(QStringLiteral("QORALITE")));
    QSqlDatabase db = open(QStringLiteral("main"));
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    // QVERIFY2 prints the driver's error text if the first CREATE fails, which is where a broken
    // open or schema mapping first shows.
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_DATAS (ID NUMBER, D DATE)")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA.T_BLOCO (ID NUMBER)")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_ITEM (ID NUMBER, NOME VARCHAR2(20))")));
    // K NOT NULL and U UNIQUE exist for the errors rows ORA-01400 and ORA-00001.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_FIS.T_TIPOS (N NUMBER, T VARCHAR2(20), B BLOB, "
                                  "K NUMBER NOT NULL, U VARCHAR2(5) UNIQUE)")));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_ITEM (ID, NOME) VALUES (%1, 'item %1')").arg(i)));
    // lines of two headers, products repeated out of order, one product missing
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_CAB (ID NUMBER PRIMARY KEY, NOME VARCHAR2(20))")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_PROD (PROD NUMBER PRIMARY KEY, DESCR VARCHAR2(20))")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_LINHA (ID_CAB NUMBER, PROD NUMBER, QTD NUMBER)")));
    QVERIFY(q.exec(QStringLiteral("CREATE INDEX VELDA_VEN.T_LINHA_CAB ON VELDA_VEN.T_LINHA (ID_CAB)")));
    for (int c : {1, 2})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_CAB VALUES (%1, 'cab %1')").arg(c)));
    for (int p : {10, 20, 30, 40})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_PROD VALUES (%1, 'prod %1')").arg(p)));
    // Pairs of (header, product); product 99 has no T_PROD row, so the outer join case has lines
    // without a product.
    const int lines[][2] = {{1, 30}, {2, 20}, {1, 10}, {1, 30}, {1, 99}, {1, 20}, {2, 10},
                            {1, 10}, {1, 40}, {1, 30}, {2, 20}, {1, 99}, {1, 20}};
    // the same lines keyed by text, as '001': equal to the number 1, not to the text '1'
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_LINHA_TXT (ID_CAB VARCHAR2(5), PROD NUMBER)")));
    QVERIFY(q.exec(QStringLiteral("CREATE INDEX VELDA_VEN.T_LINHA_TXT_CAB ON VELDA_VEN.T_LINHA_TXT (ID_CAB)")));
    for (const char *line : {"'001', 10", "'001', 20", "'02', 10", "'01', 30", "'001', 10"})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_LINHA_TXT VALUES (%1)").arg(QLatin1String(line))));
    // QTD is the running n from 1 to 13, so SUM(QTD) is 13 * 14 / 2 = 91 and AVG is 91 / 13 = 7,
    // as oracleAnswers expects.
    int n = 0;
    for (const auto &l : lines)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_LINHA VALUES (%1, %2, %3)").arg(l[0]).arg(l[1]).arg(++n)));
    // a NUMBER, a VARCHAR2 holding date-shaped text and a DATE, for Oracle's implicit conversions
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_CONV (N NUMBER, T VARCHAR2(20), D DATE)")));
    // Only row 1 has a DATE; the text '31/02/2026' is an impossible date but stays text, and 'abc'
    // is not a number, for the conversion rows of oracleAnswers.
    for (const char *row : {"1, '31/02/2026', DATE '2026-02-15'", "2, '15/08/2024', NULL", "10, 'abc', NULL"})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_CONV VALUES (%1)").arg(QLatin1String(row))));
    // weights of three decimals, whose sums are decimals
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_PESO (P NUMBER)")));
    // Ten weights of 0.1 make 1, and 12.345 + 0.015 make 12.36, so the sum is 13.36; the decimal
    // checks compare against that value.
    for (const char *weight : {"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "12.345", "0.015"})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_PESO VALUES (%1)").arg(QLatin1String(weight))));
    // One file holds every schema: nothing beside it but SQLite's own WAL files.
    QCOMPARE(databaseFiles(m_file), QStringList{m_file});
    // None of the files that formerLayoutFiles names for m_file may exist after the schemas were
    // created.
    for (const QString &file : formerLayoutFiles(m_file))
        QVERIFY2(!QFile::exists(file), qPrintable(file));
}

// Every test's QSqlDatabase copies of "main" are locals that are gone by now, so removing the
// connection finds it unused.
void tst_Driver::cleanupTestCase()
{
    QSqlDatabase::removeDatabase(QStringLiteral("main"));
}

// Each row is an expression that semantics evaluates as the single column of a SELECT from DUAL.
// The QVariant's type is part of the expectation: numbers come back as doubles, dates as naive
// date-times, and NULL as an invalid QVariant.
void tst_Driver::semantics_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    const QVariant null;
    // Converts from UTF-8 so accented literals such as 'joão' and 'Devolução' reach the driver
    // intact.
    auto row = [](const char *name, const char *expression, const QVariant &expected) {
        QTest::newRow(name) << QString::fromUtf8(expression) << expected;
    };
    row("NVL replaces NULL", "NVL(NULL, 'x')", QStringLiteral("x"));
    row("NVL keeps a value", "NVL('a', 'x')", QStringLiteral("a"));
    row("NVL treats '' as NULL", "NVL('', 'x')", QStringLiteral("x"));
    row("DECODE matches NULL with NULL", "DECODE(NULL, 1, 'um', NULL, 'nulo', 'outro')",
        QStringLiteral("nulo"));
    row("DECODE takes the default", "DECODE(3, 1, 'um', 2, 'dois', 'outro')", QStringLiteral("outro"));
    row("DECODE without default gives NULL", "DECODE(3, 1, 'um')", null);
    row("DECODE compares text", "DECODE('D', 'E', 'Entrada', 'D', 'Devolução')", QStringLiteral("Devolução"));
    // Oracle reserves one leading position for the sign, so '09' on 5 gives a blank followed by
    // 05.
    row("TO_CHAR 09 keeps a sign position", "TO_CHAR(5, '09')", QStringLiteral(" 05"));
    row("TO_CHAR of a negative number", "TO_CHAR(-5, '999')", QStringLiteral("  -5"));
    row("TO_CHAR FM with group and decimal", "TO_CHAR(1234.5, 'FM9G990D00')", QStringLiteral("1,234.50"));
    row("TO_CHAR FM drops trailing 9 zeros", "TO_CHAR(1.5, 'FM9.99')", QStringLiteral("1.5"));
    // The result is the sign blank, then a blank for the suppressed leading 9, then .50.
    row("TO_CHAR of a fraction with 9", "TO_CHAR(0.5, '9.99')", QStringLiteral("  .50"));
    row("TO_CHAR of a fraction with 0", "TO_CHAR(0.5, '0.99')", QStringLiteral(" 0.50"));
    // A value that does not fit fills the whole width, sign position included, with hashes: '99'
    // plus the sign position gives three.
    row("TO_CHAR overflow gives hashes", "TO_CHAR(123, '99')", QStringLiteral("###"));
    row("TO_CHAR of a number without format", "TO_CHAR(2.50)", QStringLiteral("2.5"));
    row("TO_CHAR of a date",
        "TO_CHAR(TO_DATE('16/12/2026 14:05:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')",
        QStringLiteral("16/12/2026 14:05:09"));
    row("TO_CHAR of a date with names", "TO_CHAR(TO_DATE('16/12/2026', 'DD/MM/YYYY'), 'DD-MON-YY DY')",
        QStringLiteral("16-DEC-26 WED"));
    row("TO_CHAR of a date with 12-hour clock",
        "TO_CHAR(TO_DATE('16/12/2026 14:05', 'DD/MM/YYYY HH24:MI'), 'HH:MI PM')", QStringLiteral("02:05 PM"));
    row("SUBSTR position 0 acts as 1", "SUBSTR('abcdef', 0, 2)", QStringLiteral("ab"));
    row("SUBSTR negative counts from the end", "SUBSTR('abcdef', -3)", QStringLiteral("def"));
    row("SUBSTR negative with length", "SUBSTR('abcdef', -3, 2)", QStringLiteral("de"));
    row("SUBSTR length below 1 is NULL", "SUBSTR('abc', 2, 0)", null);
    row("SUBSTR past the end is NULL", "SUBSTR('abc', 5)", null);
    row("SUBSTR counts characters", "SUBSTR('joão', 3, 1)", QStringLiteral("ã"));
    row("TRIM removes blanks", "TRIM('  a b  ')", QStringLiteral("a b"));
    row("TRIM of blanks is NULL", "TRIM('   ')", null);
    row("|| skips NULL", "'a' || NULL || 'b'", QStringLiteral("ab"));
    row("|| of NULLs is NULL", "NULL || NULL", null);
    row("|| prints numbers as Oracle", "1 || ' - ' || 2.5", QStringLiteral("1 - 2.5"));
    row("|| prints whole numbers as their digits",
        "-42 || '/' || 0 || '/' || (0 - 0) || '/' || 1e14 || '/' || 123456789012345678",
        QStringLiteral("-42/0/0/100000000000000/123456789012345680")); // a NUMBER holds 15 digits here
    row("|| prints fractions as Oracle", "-0.5 || '/' || 1.25e3 || '/' || 2.5e15",
        QStringLiteral("-.5/1250/2500000000000000"));
    row("|| skips '' and reads a text of digits as it is", "'' || '007' || ''", QStringLiteral("007"));
    row("'' is NULL", "CASE WHEN '' IS NULL THEN 'sim' ELSE 'não' END", QStringLiteral("sim"));
    row("LIKE is case-sensitive", "CASE WHEN 'Abc' LIKE 'a%' THEN 1 ELSE 0 END", 0.0);
    row("LIKE with %", "CASE WHEN 'abc' LIKE 'a%' THEN 1 ELSE 0 END", 1.0);
    row("LIKE with _", "CASE WHEN 'abc' LIKE 'a_c' THEN 1 ELSE 0 END", 1.0);
    row("LIKE _ is one character", "CASE WHEN 'ação' LIKE 'a_ão' THEN 1 ELSE 0 END", 1.0);
    row("LIKE with ESCAPE", "CASE WHEN 'a%c' LIKE 'a\\%c' ESCAPE '\\' THEN 1 ELSE 0 END", 1.0);
    row("LIKE with literal asterisks", "CASE WHEN '*BDE*USER' LIKE '*BDE*%' THEN 1 ELSE 0 END", 1.0);
    row("UPPER is Unicode", "UPPER('joão')", QStringLiteral("JOÃO"));
    row("LOWER is Unicode", "LOWER('JOÃO')", QStringLiteral("joão"));
    row("USER is the logged-on user", "USER", QStringLiteral("SCOTT"));
    row("package function without parentheses", "TESTE.PKG_TESTE.GET_VALOR", 42.0);
    row("package function with parentheses", "teste.pkg_teste.get_valor()", 42.0);
    row("integer arithmetic comes back as NUMBER", "7", 7.0);
    // The driver does not divide integers as integers: 1/3 must equal the double 1.0 / 3.
    row("1/3 divides as NUMBER", "1/3", 1.0 / 3);
    row("7/2 keeps its fraction", "7 / 2", 3.5);
    row("division is left to right", "24 / 4 / 5", 1.2);
    // ID is a whole-number column, yet 3 / 4 must give 0.75.
    row("a whole-number column divides as NUMBER", "(SELECT ID / 4 FROM VELDA_VEN.T_ITEM WHERE ID = 3)",
        0.75);
    // dates: arithmetic in days, TRUNC and ROUND
    auto at = [](int y, int m, int d, int h = 0, int mi = 0) {
        return QVariant(format::naiveDateTime(QDate(y, m, d), QTime(h, mi)));
    };
    row("date + 1 is the next day", "TO_DATE('31/12/2026', 'DD/MM/YYYY') + 1", at(2027, 1, 1));
    row("a number + a date", "2 + TO_DATE('31/12/2026', 'DD/MM/YYYY')", at(2027, 1, 2));
    row("a fraction of a day is hours", "TO_DATE('16/12/2026', 'DD/MM/YYYY') + 1/24", at(2026, 12, 16, 1));
    row("date - number crosses a leap day", "TO_DATE('01/03/2024', 'DD/MM/YYYY') - 1", at(2024, 2, 29));
    // 18:00 on the 17th minus midnight on the 16th is one day plus 18/24, which is 1.75.
    row("date - date is days with a fraction",
        "TO_DATE('17/12/2026 18:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('16/12/2026', 'DD/MM/YYYY')", 1.75);
    // Midnight on the 16th minus noon on the 17th is minus one and a half days.
    row("date - date is negative backwards",
        "TO_DATE('16/12/2026', 'DD/MM/YYYY') - TO_DATE('17/12/2026 12:00', 'DD/MM/YYYY HH24:MI')", -1.5);
    // The 17th of December minus 17 days lands on the 30th of November.
    row("TO_CHAR of date arithmetic", "TO_CHAR(TO_DATE('17/12/2026', 'DD/MM/YYYY') - 17, 'DD/MM/YYYY')",
        QStringLiteral("30/11/2026"));
    row("number - number", "7 - 2.5 - 1", 3.5);
    row("whole number - whole number", "10 - 3 - 12", -5.0);
    row("number - a text of digits", "'7' - 2", 5.0);
    row("number - NULL is NULL", "3 - NULL", null);
    // The operand is near the bottom of the 64-bit range and the result lies below it, so the
    // answer must come back as a double, not an overflowed integer.
    row("whole numbers past 64 bits subtract as NUMBER", "-9223372036854775807 - 10", -9223372036854775817.0);
    // The CASE has no ELSE, so a false comparison yields NULL and the compare with "sim" fails.
    row("SYSDATE + 1 is a day later", "CASE WHEN SYSDATE + 1 - SYSDATE = 1 THEN 'sim' END", QStringLiteral("sim"));
    row("TRUNC(SYSDATE) is midnight", "TO_CHAR(TRUNC(SYSDATE), 'HH24:MI:SS')", QStringLiteral("00:00:00"));
    row("TRUNC of a date", "TRUNC(TO_DATE('16/12/2026 14:05', 'DD/MM/YYYY HH24:MI'))", at(2026, 12, 16));
    row("TRUNC to the month", "TRUNC(TO_DATE('16/12/2026 14:05', 'DD/MM/YYYY HH24:MI'), 'MM')", at(2026, 12, 1));
    row("TRUNC to the year", "TRUNC(TO_DATE('16/12/2026', 'DD/MM/YYYY'), 'YYYY')", at(2026, 1, 1));
    row("TRUNC to the hour", "TRUNC(TO_DATE('16/12/2026 14:55', 'DD/MM/YYYY HH24:MI'), 'HH24')",
        at(2026, 12, 16, 14));
    // 17/12/2026 is a Thursday, as the WED of the 16th in the row above implies, so truncating to
    // the ISO week gives Monday the 14th.
    row("TRUNC to the ISO week", "TRUNC(TO_DATE('17/12/2026', 'DD/MM/YYYY'), 'IW')", at(2026, 12, 14));
    // Exactly noon rounds up to the next day, and 11:59 rounds down.
    row("ROUND of a date past noon", "ROUND(TO_DATE('16/12/2026 12:00', 'DD/MM/YYYY HH24:MI'))", at(2026, 12, 17));
    row("ROUND of a date before noon", "ROUND(TO_DATE('16/12/2026 11:59', 'DD/MM/YYYY HH24:MI'))",
        at(2026, 12, 16));
    // Rounding to the month goes up from the 16th, and rounding to the year goes up from the 1st
    // of July.
    row("ROUND to the month from the 16th", "ROUND(TO_DATE('16/12/2026', 'DD/MM/YYYY'), 'MM')", at(2027, 1, 1));
    row("ROUND to the year from July", "ROUND(TO_DATE('01/07/2026', 'DD/MM/YYYY'), 'YYYY')", at(2027, 1, 1));
    // numbers: TRUNC, ROUND, implicit conversion of text, TO_NUMBER with a format
    row("TRUNC of a number", "TRUNC(1.99)", 1.0);
    row("TRUNC to tens", "TRUNC(1234.5, -1)", 1230.0);
    row("ROUND half away from zero", "ROUND(2.5)", 3.0);
    row("ROUND of a negative half", "ROUND(-2.5)", -3.0);
    // The rounding is decimal: 1.005 rounded to two places gives 1.01, whereas the nearest binary
    // double to 1.005 lies just below it.
    row("ROUND to decimals as written", "ROUND(1.005, 2)", 1.01);
    row("text that is a number adds", "'5' + 1", 6.0);
    row("text with blanks multiplies", "' 2.5 ' * 2", 5.0);
    row("arithmetic with NULL is NULL", "NULL + 1", null);
    row("TO_NUMBER with group and decimal", "TO_NUMBER('1,234.50', '9G999D99')", 1234.5);
    row("TO_NUMBER with a sign", "TO_NUMBER('-12.5', '99.9')", -12.5);
    row("TO_NUMBER with a trailing minus", "TO_NUMBER('12-', '99MI')", -12.0);
    // Inside the SQL literal, '' is one quote, so the parameter text is NLS_NUMERIC_CHARACTERS =
    // ',.'. That makes the comma the decimal character and the dot the group separator.
    row("TO_NUMBER with NLS parameters", "TO_NUMBER('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '',.''')",
        1234.5);
    // 'ff' read with the format 'XX' is hexadecimal, which gives 255.
    row("TO_NUMBER of hexadecimal", "TO_NUMBER('ff', 'XX')", 255.0);
}

// A failing statement makes scalar return "<error>", which no expected value equals, so such a row
// fails.
void tst_Driver::semantics()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    const QVariant actual = scalar(QStringLiteral("SELECT %1 V FROM DUAL").arg(expression));
    QCOMPARE(actual, expected);
}

// Binds a double, a null QString and three raw bytes, then reads them back. Checks the record's
// types: NUMBER columns and N * 2 are Double, VARCHAR2 is QString, BLOB is QByteArray. 'a'
// concatenated with the NULL T must give just 'a'.
void tst_Driver::columnTypes()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO VELDA_FIS.T_TIPOS (N, T, B, K) VALUES (:N, :T, :B, 1)")));
    q.bindValue(QStringLiteral(":N"), 3.0);
    q.bindValue(QStringLiteral(":T"), QString()); // empty text is NULL
    // The explicit length of 3 keeps the leading zero byte, which the BLOB must store and return
    // unchanged.
    q.bindValue(QStringLiteral(":B"), QByteArray("\x00\x01\xff", 3));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QCOMPARE(q.numRowsAffected(), 1);

    QVERIFY(q.exec(QStringLiteral("SELECT N, T, B, N * 2 X, 'a' || T Y FROM VELDA_FIS.T_TIPOS")));
    const QSqlRecord record = q.record();
    QCOMPARE(record.fieldName(0), QStringLiteral("N"));
    QCOMPARE(record.field(0).metaType().id(), QMetaType::Double);
    QCOMPARE(record.field(1).metaType().id(), QMetaType::QString);
    QCOMPARE(record.field(2).metaType().id(), QMetaType::QByteArray);
    QCOMPARE(record.field(3).metaType().id(), QMetaType::Double);
    QVERIFY(q.next());
    QCOMPARE(q.value(0), QVariant(3.0));
    QVERIFY(q.isNull(1));
    QCOMPARE(q.value(2).toByteArray(), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(q.value(3), QVariant(6.0));
    QCOMPARE(q.value(4), QVariant(QStringLiteral("a")));
    QVERIFY(!q.next());
    // -1 is what QSqlQuery reports when the size of a result is not known.
    QCOMPARE(q.size(), -1);
}

// Clears T_DATAS and inserts four naive date-times. A DATE must stay a QDateTime whether read
// straight, through a subquery column or through NVL with SYSDATE. dateComparisons calls this to
// get the same four rows.
void tst_Driver::dateColumns()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("DELETE VELDA_VEN.T_DATAS")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO VELDA_VEN.T_DATAS (ID, D) VALUES (:ID, :D)")));
    // DATE values carry no zone: they read back as naive date-times, whatever TZ says.
    const QList<QDateTime> dates{format::naiveDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                 format::naiveDateTime(QDate(2026, 12, 16), QTime(0, 0)),
                                 format::naiveDateTime(QDate(2026, 12, 16), QTime(10, 0)),
                                 format::naiveDateTime(QDate(2026, 12, 17), QTime(0, 0))};
    for (int i = 0; i < dates.size(); ++i) {
        q.bindValue(QStringLiteral(":ID"), double(i + 1));
        q.bindValue(QStringLiteral(":D"), dates[i]);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    const QStringList queries{
        QStringLiteral("SELECT D FROM VELDA_VEN.T_DATAS ORDER BY ID"),
        QStringLiteral("SELECT X.D FROM (SELECT ID, D FROM VELDA_VEN.T_DATAS) X ORDER BY X.ID"),
        QStringLiteral("SELECT NVL(D, SYSDATE) D FROM VELDA_VEN.T_DATAS ORDER BY ID"),
    };
    for (const QString &sql : queries) {
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QCOMPARE(q.record().field(0).metaType().id(), QMetaType::QDateTime);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).metaType().id(), QMetaType::QDateTime);
        // The first row in ID order is the 1st of December at midnight, in all three queries.
        QCOMPARE(q.value(0).toDateTime(), dates[0]);
    }
    // MAX over the DATE column must also return a QDateTime, the 17th.
    QVERIFY(q.exec(QStringLiteral("SELECT MAX(D) FROM VELDA_VEN.T_DATAS")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0), QVariant(dates[3]));
}

void tst_Driver::dateComparisons()
{
    dateColumns(); // the four dates
    // The texts become dates at midnight, so the 1st of December and the 16th at 00:00 count. The
    // 16th at 10:00 and the 17th fall outside, which gives 2.
    QCOMPARE(scalar(QStringLiteral(
                 "SELECT COUNT(*) FROM VELDA_VEN.T_DATAS WHERE D BETWEEN '01/12/2026' AND '16/12/2026'")),
             QVariant(2.0)); // the end day only at midnight, as Oracle
    // Upper of a DATE turns it into text in the session's date format, so all four dates match
    // '%12/2026%'.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT D \"DATA\" FROM VELDA_VEN.T_DATAS) "
                                   "WHERE Upper(\"DATA\") LIKE '%12/2026%'")),
             QVariant(4.0));
    // Row 3 is 10:00 on the 16th, yet the text has no time part, so the session's date format is
    // DD/MM/YYYY.
    QCOMPARE(scalar(QStringLiteral("SELECT UPPER(D) FROM VELDA_VEN.T_DATAS WHERE ID = 3")),
             QVariant(QStringLiteral("16/12/2026")));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    // Both parameters are bound as QDateTime and formatted by TO_CHAR; the literal ' à ' checks
    // that accented text passes through concatenation.
    QVERIFY(q.prepare(QStringLiteral("SELECT TO_CHAR(:P_DATA_INICIAL, 'DD/MM/YYYY') || ' à ' || "
                                     "TO_CHAR(:P_DATA_FINAL, 'DD/MM/YYYY') P_PERIODO FROM DUAL")));
    q.bindValue(QStringLiteral(":P_DATA_INICIAL"), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    q.bindValue(QStringLiteral(":P_DATA_FINAL"), QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("01/12/2026 à 16/12/2026"));
}

void tst_Driver::namedBinding()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    // One name used twice is one value; names with or without ':', in any case.
    QVERIFY(q.prepare(QStringLiteral("SELECT :valor + :VALOR, :outro, :1 FROM DUAL")));
    // Binding "VALOR" without a colon fills both :valor and :VALOR, so the sum is 2 + 2 = 4. The
    // quote in o'x passes through because the value is bound, not spliced into the text.
    q.bindValue(QStringLiteral("VALOR"), 2.0);
    q.bindValue(QStringLiteral(":outro"), QStringLiteral("o'x"));
    q.bindValue(QStringLiteral(":1"), QStringLiteral("um"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0), QVariant(4.0));
    QCOMPARE(q.value(1), QVariant(QStringLiteral("o'x")));
    QCOMPARE(q.value(2), QVariant(QStringLiteral("um")));
    // Values persist between executions until changed; an unbound name is NULL.
    QVERIFY(q.prepare(QStringLiteral("SELECT NVL(:X, 'vazio') FROM DUAL")));
    QVERIFY(q.exec());
    QVERIFY(q.next());
    QCOMPARE(q.value(0), QVariant(QStringLiteral("vazio")));
}

// Fills T_BLOCO with IDs 1 to 3 and runs a block that logs, deletes ID 2 and logs again. The log
// must read antes:3 then depois:2, which proves the statements ran in written order.
void tst_Driver::blockRunsInOrder()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("DELETE VELDA.T_BLOCO")));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (%1)").arg(i)));
    // sessionState reaches the same session values that REGISTRA writes through its CallContext.
    SessionState *session = sessionState(db.driver()->handle().value<void *>());
    QVERIFY(session);
    // Drops any log left by an earlier run, so only this block's two entries are compared.
    session->values.remove(QStringLiteral("log"));
    QVERIFY(q.prepare(
        QStringLiteral("BEGIN\n  TESTE.PKG_TESTE.REGISTRA(:ANTES);\n  DELETE VELDA.T_BLOCO WHERE ID = :ID;\n"
                       "  TESTE.PKG_TESTE.REGISTRA(:DEPOIS);\nEND;")));
    q.bindValue(QStringLiteral(":ANTES"), QStringLiteral("antes"));
    q.bindValue(QStringLiteral(":ID"), 2.0);
    q.bindValue(QStringLiteral(":DEPOIS"), QStringLiteral("depois"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QCOMPARE(session->values.value(QStringLiteral("log")).toStringList(),
             (QStringList{QStringLiteral("antes:3"), QStringLiteral("depois:2")}));
}

// Outside a transaction the failed block's DELETE is undone, so the single row stays. Inside the
// application's transaction, the insert of 2 survives the failed block and the commit leaves two
// rows.
void tst_Driver::failedBlockUndoesItsWork()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("DELETE VELDA.T_BLOCO")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (1)")));
    // The block's DELETE runs before RECUSA throws, so the row survives only if the whole block is
    // undone.
    QVERIFY(!q.exec(QStringLiteral("BEGIN\n  DELETE VELDA.T_BLOCO;\n  TESTE.PKG_TESTE.RECUSA;\nEND;")));
    QCOMPARE(q.lastError().databaseText(), QStringLiteral("ORA-20002: Recepção já fechada"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VELDA.T_BLOCO")), QVariant(1.0));
    // Inside the application's own transaction only the block is undone.
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (2)")));
    QVERIFY(!q.exec(QStringLiteral("BEGIN DELETE VELDA.T_BLOCO; TESTE.PKG_TESTE.RECUSA; END;")));
    QVERIFY(db.commit());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VELDA.T_BLOCO")), QVariant(2.0));
}

namespace {
// The message handler below is a lambda without captures, as qInstallMessageHandler needs, so it
// collects into this global.
QStringList g_logged;
}

// A wrong role password must fail with ORA-01979 and leave the role disabled, and the right one
// must enable it. While this runs, debug logging for the driver's categories is on, and no
// collected line may hold either password or the word IDENTIFIED.
void tst_Driver::setRole()
{
    // The driver's debug log is on and collected: no password may show in it.
    g_logged.clear();
    // The filter rule turns on debug output for every category whose name starts with
    // est11.oralite.
    QLoggingCategory::setFilterRules(QStringLiteral("est11.oralite*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { g_logged << message; });
    // Restores the previous handler and turns the debug output off again even when a QVERIFY
    // returns early.
    auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("est11.oralite*.debug=false"));
    });
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    SessionState *session = sessionState(db.driver()->handle().value<void *>());
    QSqlQuery q(db);
    QVERIFY(!q.exec(QStringLiteral("SET ROLE R_TESTE IDENTIFIED BY ERRADA")));
    QCOMPARE(q.lastError().databaseText(),
             QStringLiteral("ORA-01979: missing or invalid password for role 'R_TESTE'"));
    // The error text names the role but must not echo the password that was tried.
    QVERIFY(!q.lastError().text().contains(QLatin1String("ERRADA")));
    QVERIFY(!session->enabledRoles.contains(QLatin1String("R_TESTE")));
    QVERIFY2(q.exec(QStringLiteral("SET ROLE R_TESTE IDENTIFIED BY ") + rolePassword),
             qPrintable(q.lastError().text()));
    QVERIFY(session->enabledRoles.contains(QLatin1String("R_TESTE")));
    QVERIFY(q.exec(QStringLiteral("SELECT 1 FROM DUAL")));
    QVERIFY(!g_logged.isEmpty()); // the log was on
    // Both passwords and the keyword are searched in every collected line, the keyword in any
    // case, so neither form of the SET ROLE statement appears in the log.
    for (const QString &line : std::as_const(g_logged)) {
        QVERIFY2(!line.contains(rolePassword) && !line.contains(QLatin1String("ERRADA")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive), qPrintable(line));
    }
}

// PPL_PESOS(2) yields IDs 1 and 2 with weights 10 and 20. With the (+) outer join, item 3 must
// still appear, with a NULL weight.
void tst_Driver::pipelinedFunctionWithOuterJoin()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    QVERIFY(q.prepare(
        QStringLiteral("SELECT I.ID, P.PESO FROM VELDA_VEN.T_ITEM I, "
                       "TABLE(TESTE.PKG_TESTE.PPL_PESOS(:N)) P WHERE I.ID = P.ID(+) ORDER BY I.ID")));
    q.bindValue(QStringLiteral(":N"), 2.0);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QList<QVariantList> rows;
    while (q.next())
        rows.append({q.value(0), q.value(1)});
    const QList<QVariantList> expected{{1.0, 10.0}, {2.0, 20.0}, {3.0, QVariant()}};
    QCOMPARE(rows, expected);
}

void tst_Driver::pipelinedJoinByKeyAsScanned_data()
{
    QTest::addColumn<QList<QVariantList>>("functionRows");
    QTest::addColumn<QString>("join");
    QTest::addColumn<QList<QVariantList>>("expected"); // empty: only the same as scanned
    // Items have IDs 1 to 3; the (+) keeps items without a matching function row.
    const QString outer = QStringLiteral("I.ID = P.ID(+)");
    // Keys 1 and 2 appear twice in the order a, d and b, f. The NULL key and 3.5 match no item.
    const QList<QVariantList> repeated{{1.0, "a"}, {2.0, "b"}, {QVariant(), "c"},
                                       {1.0, "d"}, {3.5, "e"}, {2.0, "f"}};
    // The expected rows come in item order, with a key's rows in the function's order; item 3 has
    // no key and gets NULLs.
    QTest::newRow("repeated keys keep the function's order")
        << repeated << outer
        << QList<QVariantList>{{1.0, 1.0, "a"},
                               {1.0, 1.0, "d"},
                               {2.0, 2.0, "b"},
                               {2.0, 2.0, "f"},
                               {3.0, QVariant(), QVariant()}};
    QTest::newRow("inner join") << repeated << QStringLiteral("P.ID = I.ID")
                                << QList<QVariantList>{
                                       {1.0, 1.0, "a"}, {1.0, 1.0, "d"}, {2.0, 2.0, "b"}, {2.0, 2.0, "f"}};
    // Keys of other C++ types: qlonglong 3, int 1 and bool true. True matches item 1 as the key 1,
    // and P.ID reads back as 1.0.
    QTest::newRow("integer keys") << QList<QVariantList>{{qlonglong(3), "a"}, {1, "b"}, {true, "c"}} << outer
                                  << QList<QVariantList>{{1.0, 1.0, "b"},
                                                         {1.0, 1.0, "c"},
                                                         {2.0, QVariant(), QVariant()},
                                                         {3.0, 3.0, "a"}};
    // A text key and a date key have no expected list: only the rule that keyed reads equal a full
    // scan is checked.
    QTest::newRow("a text key") << QList<QVariantList>{{1.0, "a"}, {QStringLiteral("2"), "b"}, {3.0, "c"}}
                                << outer << QList<QVariantList>{};
    QTest::newRow("a date key") << QList<QVariantList>{{QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "a"},
                                                       {3.0, "c"}}
                                << outer << QList<QVariantList>{};
    // With no function rows, every item survives the outer join with NULLs.
    QTest::newRow("no rows") << QList<QVariantList>{} << outer
                             << QList<QVariantList>{{1.0, QVariant(), QVariant()},
                                                    {2.0, QVariant(), QVariant()},
                                                    {3.0, QVariant(), QVariant()}};
}

// A join on a column of a function's rows reads the rows of each key from an index: the same rows in the
// same order as a scan of every row (a piped function's rows are always scanned).
void tst_Driver::pipelinedJoinByKeyAsScanned()
{
    // The rows go into the global that both the registered function and the streaming replacement
    // return.
    QFETCH(QList<QVariantList>, functionRows);
    QFETCH(QString, join);
    QFETCH(QList<QVariantList>, expected);
    g_keyRows = functionRows;
    static int call = 0; // a new argument each time, so no row reused from another case
    ++call;
    // Runs the join with this case's argument and returns every row. A failing statement only
    // warns and yields an empty list, which then differs from the expected rows.
    const auto rowsOf = [&]() -> QList<QVariantList> {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
        if (!q.exec(QStringLiteral("SELECT I.ID, P.ID, P.NOME FROM VELDA_VEN.T_ITEM I, "
                                   "TABLE(TESTE.PKG_TESTE.PPL_CHAVES(%1)) P WHERE %2")
                        .arg(call)
                        .arg(join)))
            qWarning() << q.lastError().text();
        QList<QVariantList> rows;
        while (q.next())
            rows.append({q.value(0), q.value(1), q.value(2)});
        return rows;
    };
    const QList<QVariantList> keyed = rowsOf();
    const QList<QVariantList> keyedAgain = rowsOf(); // from the rows kept for the call

    RoutineCatalog &catalog = RoutineCatalog::instance();
    // Takes a copy of the registered function. The guard re-registers the untouched copy when the
    // test returns, so later rows and tests get the original back.
    TableFunction piped = *catalog.tableFunction(QStringLiteral("TESTE.PKG_TESTE.PPL_CHAVES"));
    const TableFunction kept = piped;
    const auto restore = qScopeGuard([kept] { RoutineCatalog::instance().add(kept); });
    // The replacement streams g_keyRows row by row and answers false at the end. Each call gets
    // its own counter starting at 0, so repeated scans start from the first row.
    piped.reusable = false;
    piped.stream = [](CallContext &, const QVariantList &) {
        return [next = qsizetype(0)](QVariantList &row) mutable {
            if (next >= g_keyRows.size())
                return false;
            row = g_keyRows.at(next++);
            return true;
        };
    };
    catalog.add(piped);
    const QList<QVariantList> scanned = rowsOf();

    // The keyed reads, first and repeated, must equal the scan in content and order; the fixed
    // expectation is checked only when the row gives one.
    QCOMPARE(keyed, scanned);
    QCOMPARE(keyedAgain, scanned);
    if (!expected.isEmpty())
        QCOMPARE(keyed, expected);
}

// sql is a DISTINCT query; deduplicated predicts whether the translated statement reads a joined
// table through a nested SELECT DISTINCT.
void tst_Driver::distinctReadsJoinedTablesDeduplicated_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("deduplicated"); // whether the lines are read deduplicated
    // Joins header :ID to its lines and products; the first row runs this twice under UNION ALL.
    const QString branch = QStringLiteral("SELECT C.ID, C.NOME, P.DESCR FROM VELDA_VEN.T_LINHA L, VELDA_VEN.T_PROD P, "
                                          "VELDA_VEN.T_CAB C WHERE C.ID = :ID AND C.ID = L.ID_CAB AND L.PROD = P.PROD");
    QTest::newRow("a DISTINCT over a UNION ALL of joins")
        << "SELECT DISTINCT X.*, X.NOME || '!' MARCA, USER U FROM (" + branch + " UNION ALL " + branch + ") X" << true;
    QTest::newRow("a DISTINCT join") << QStringLiteral("SELECT DISTINCT P.DESCR FROM VELDA_VEN.T_LINHA L, VELDA_VEN.T_PROD P "
                                                       "WHERE L.ID_CAB = :ID AND L.PROD = P.PROD")
                                     << true;
    QTest::newRow("an outer join, products missing")
        << QStringLiteral("SELECT DISTINCT C.NOME, P.DESCR FROM VELDA_VEN.T_CAB C, VELDA_VEN.T_LINHA L, VELDA_VEN.T_PROD P "
                          "WHERE C.ID = L.ID_CAB AND L.PROD = P.PROD(+) AND C.ID = :ID")
        << true;
    QTest::newRow("lines keyed by text, the header by number")
        << QStringLiteral("SELECT DISTINCT C.NOME, P.DESCR FROM VELDA_VEN.T_CAB C, VELDA_VEN.T_LINHA_TXT L, "
                          "VELDA_VEN.T_PROD P WHERE C.ID = L.ID_CAB AND L.PROD = P.PROD AND C.ID = :ID")
        << true;
    // The rows below expect no deduplicated read: a line column is selected, the select is a
    // COUNT, a column lacks its table, the lines have no constant condition, or the query has no
    // DISTINCT.
    QTest::newRow("a column of the lines shown")
        << QStringLiteral("SELECT DISTINCT L.QTD, P.DESCR FROM VELDA_VEN.T_LINHA L, VELDA_VEN.T_PROD P "
                          "WHERE L.ID_CAB = :ID AND L.PROD = P.PROD")
        << false;
    QTest::newRow("a count") << QStringLiteral("SELECT DISTINCT COUNT(*) FROM VELDA_VEN.T_LINHA L, VELDA_VEN.T_PROD P "
                                               "WHERE L.ID_CAB = :ID AND L.PROD = P.PROD")
                             << false;
    QTest::newRow("a column without its table")
        << QStringLiteral("SELECT DISTINCT DESCR FROM VELDA_VEN.T_LINHA L, VELDA_VEN.T_PROD P "
                          "WHERE L.ID_CAB = :ID AND L.PROD = P.PROD")
        << false;
    QTest::newRow("no constant for the lines")
        << QStringLiteral("SELECT DISTINCT P.DESCR FROM VELDA_VEN.T_LINHA L, VELDA_VEN.T_PROD P "
                          "WHERE L.PROD = P.PROD AND P.PROD > :ID")
        << false;
    QTest::newRow("no DISTINCT") << "SELECT X.* FROM (" + branch + ") X" << false;
}

// Under a DISTINCT, a table that gives only the columns it is joined on is read deduplicated: the same
// rows in the same order as the plain join (a subquery in the WHERE keeps the plain join).
void tst_Driver::distinctReadsJoinedTablesDeduplicated()
{
    // Translates without running to inspect the first statement's SQL, then runs it and compares
    // the rows against the same query with a subquery added to its WHERE.
    QFETCH(QString, sql);
    QFETCH(bool, deduplicated);
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    // A fresh Translator over the catalog gives the same translation the driver runs, so the check
    // of the nested SELECT DISTINCT matches the statement actually executed.
    const Translation translated = Translator(RoutineCatalog::instance()).translate(sql);
    QVERIFY(!translated.error);
    QCOMPARE(translated.statements.value(0).sql.contains(QLatin1String("(SELECT DISTINCT")), deduplicated);

    // Binds :ID to 1 and collects every column of every row, so any change in content or order
    // shows.
    const auto rowsOf = [&](const QString &text) {
        QSqlQuery r(db);
        r.prepare(text);
        r.bindValue(QStringLiteral(":ID"), 1);
        if (!r.exec())
            qWarning() << r.lastError().text();
        QList<QVariantList> rows;
        while (r.next()) {
            QVariantList row;
            for (int c = 0; c < r.record().count(); ++c)
                row.append(r.value(c));
            rows.append(row);
        }
        return rows;
    };
    const QList<QVariantList> rows = rowsOf(sql);
    QVERIFY(!rows.isEmpty());
    QString plain = sql;
    // Every :ID, both in the UNION row, becomes ':ID AND EXISTS (SELECT 1 FROM DUAL)'. By the rule
    // stated above, that subquery keeps the plain join. replace changes plain, which is a copy of
    // sql.
    QCOMPARE(rows, rowsOf(plain.replace(QLatin1String(":ID"), QLatin1String(":ID AND EXISTS (SELECT 1 FROM DUAL)"))));
}

void tst_Driver::sysdateIsOnePerStatement()
{
    // A server clock that moves a second at every reading: one reading per statement.
    int readings = 0;
    // Readings start at 08:00:00 and each one adds a second. The first statement takes reading 0
    // for every row and both columns. The next SYSDATE takes 1, the COUNT takes none, so readings
    // is 2, and the last SYSDATE takes 2.
    RoutineCatalog::instance().clock = [&readings](CallContext &) {
        return QDateTime(QDate(2026, 12, 16), QTime(8, 0)).addSecs(readings++);
    };
    // The clock refers to this frame: gone with it, also when a comparison below fails.
    const auto restoreClock = qScopeGuard([] { RoutineCatalog::instance().clock = nullptr; });
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    QVERIFY(q.exec(QStringLiteral("SELECT SYSDATE \"Data\", SYSDATE B FROM VELDA_VEN.T_ITEM")));
    QSet<QDateTime> seen;
    while (q.next()) {
        seen << q.value(0).toDateTime() << q.value(1).toDateTime();
        QCOMPARE(q.value(0).metaType().id(), QMetaType::QDateTime);
    }
    // The quoted alias keeps its case, "Data", while the other column's name is taken as written.
    QCOMPARE(q.record().fieldName(0), QStringLiteral("Data"));
    // Three item rows times two SYSDATE columns, all one value.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(*seen.begin(), format::naiveDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    QVERIFY(q.exec(QStringLiteral("SELECT SYSDATE FROM DUAL")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDateTime(), format::naiveDateTime(QDate(2026, 12, 16), QTime(8, 0, 1)));
    // A statement that does not ask for it leaves the clock alone (the ERP's clock is a query).
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM VELDA_VEN.T_ITEM")));
    QVERIFY(q.next());
    QCOMPARE(readings, 2);
    QVERIFY(q.exec(QStringLiteral("SELECT SYSDATE FROM DUAL")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDateTime(), format::naiveDateTime(QDate(2026, 12, 16), QTime(8, 0, 2)));
}

// A prepared statement must see a re-registered function on its next exec, without a new prepare.
// Once the name is re-registered as a procedure, the same statement must fail with ORA-00904.
void tst_Driver::functionRegisteredAgainTakesEffect()
{
    // The same prepared statement, on an open connection, before and after a new registration.
    RoutineCatalog &catalog = RoutineCatalog::instance();
    const auto registerValue = [&catalog](double value) {
        catalog.add(ScalarFunction{QStringLiteral("TESTE.PKG_TESTE.VERSAO"), 0, 0, ColumnType::Number,
                                   [value](CallContext &, const QVariantList &) { return QVariant(value); }});
    };
    registerValue(1);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    QVERIFY(q.prepare(QStringLiteral("SELECT TESTE.PKG_TESTE.VERSAO FROM DUAL")));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toDouble(), 1.0);
    registerValue(2);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toDouble(), 2.0);
    // Now a procedure: as a function the name is unknown.
    catalog.add(Procedure{QStringLiteral("TESTE.PKG_TESTE.VERSAO"), 0, 0,
                          [](CallContext &, const QVariantList &) {}});
    // The failure may come from exec or from the first fetch, so either one failing is accepted.
    QVERIFY(!q.exec() || !q.next());
    QVERIFY2(q.lastError().text().contains(QLatin1String("ORA-00904")), qPrintable(q.lastError().text()));
}

// Each row is a statement that must fail and the error text it must produce.
void tst_Driver::errors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // the whole text, or its beginning when it ends with "..."
    QTest::newRow("missing table") << "SELECT * FROM VELDA.NAO_EXISTE"
                                   << "ORA-00942: table or view does not exist";
    QTest::newRow("missing column") << "SELECT COLUNA_X FROM DUAL"
                                    << "ORA-00904: \"COLUNA_X\": invalid identifier";
    QTest::newRow("missing column written quoted, in ORDER BY") << "SELECT DUMMY FROM DUAL ORDER BY \"X\""
                                                                << "ORA-00904: \"X\": invalid identifier";
    QTest::newRow("missing column written quoted, in a lookup filter")
        << "SELECT * FROM (SELECT DUMMY FROM DUAL) WHERE Upper(\"X\") LIKE '%a%'"
        << "ORA-00904: \"X\": invalid identifier";
    QTest::newRow("missing function") << "SELECT NAO_EXISTE_FN(1) FROM DUAL"
                                      << "ORA-00904: \"NAO_EXISTE_FN\": invalid identifier";
    // Column 7 is where the call starts, after the six characters of "BEGIN ".
    QTest::newRow("missing procedure in a block")
        << "BEGIN TESTE.NAO_EXISTE_PROC; END;"
        << "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'TESTE.NAO_EXISTE_PROC' must be declared\n"
           "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored";
    QTest::newRow("missing table in a block")
        << "BEGIN\n  DELETE VELDA.NAO_EXISTE;\nEND;"
        << "ORA-06550: line 2, column 3:\nPL/SQL: ORA-00942: table or view does not exist\n"
           "ORA-06550: line 2, column 3:\nPL/SQL: SQL Statement ignored";
    QTest::newRow("missing package function")
        << "select velda.pkg_nada.funcao(1) from dual"
        << "ORA-00904: \"VELDA\".\"PKG_NADA\".\"FUNCAO\": invalid identifier";
    // The first error is at column 33, where velda starts inside the UPDATE; the second is at
    // column 3, where the statement starts.
    QTest::newRow("missing package function in a block's DML")
        << "BEGIN\n  UPDATE VELDA.T_BLOCO SET ID = velda.pkg_nada.funcao(1);\nEND;"
        << "ORA-06550: line 2, column 33:\nPL/SQL: ORA-00904: \"VELDA\".\"PKG_NADA\".\"FUNCAO\": invalid "
           "identifier\nORA-06550: line 2, column 3:\nPL/SQL: SQL Statement ignored";
    QTest::newRow("routine error unchanged") << "SELECT TESTE.FALHA(1) FROM DUAL"
                                             << "ORA-20001: Empresa inválida";
    // errors() runs this insert once first, so the second run violates the UNIQUE on U.
    QTest::newRow("unique constraint") << "INSERT INTO VELDA_FIS.T_TIPOS (K, U) VALUES (1, 'a')"
                                       << "ORA-00001: unique constraint ...";
    // K is NOT NULL and this insert leaves it out; the text is matched only up to the constraint
    // name.
    QTest::newRow("not null") << "INSERT INTO VELDA_FIS.T_TIPOS (U) VALUES ('b')"
                              << "ORA-01400: cannot insert NULL into ...";
    QTest::newRow("too many values") << "INSERT INTO VELDA.T_BLOCO (ID) VALUES (1, 2)"
                                     << "ORA-00913: too many values";
    QTest::newRow("day out of range") << "SELECT TO_DATE('32/12/2026', 'DD/MM/YYYY') FROM DUAL"
                                      << "ORA-01847: day of month must be between 1 and last day of month";
    QTest::newRow("text that is no date") << "SELECT TO_DATE('amanhã', 'DD/MM/YYYY') FROM DUAL"
                                          << "ORA-01858: a non-numeric character was found where a numeric "
                                             "was expected";
    QTest::newRow("text that ends before its date") << "SELECT TO_DATE('12/', 'DD/MM/YYYY') FROM DUAL"
                                                    << "ORA-01861: literal does not match format string";
    QTest::newRow("text that is no number") << "SELECT TO_NUMBER('abc') FROM DUAL"
                                            << "ORA-01722: invalid number";
    QTest::newRow("unknown number format") << "SELECT TO_CHAR(5, 'XYZ') FROM DUAL"
                                           << "ORA-01481: invalid number format model";
    QTest::newRow("unknown statement") << "FROBNICATE THE DATABASE"
                                       << "ORA-00900: invalid SQL statement";
    // The session's decimal character is a dot by default, so '0,5' is no number;
    // implicitNumbersFollowTheSession shows the other case.
    QTest::newRow("text that is no number under the session's NLS") << "SELECT '0,5' + 1 FROM DUAL"
                                                                   << "ORA-01722: invalid number";
    QTest::newRow("text that is no number multiplied") << "SELECT 'abc' * 2 FROM DUAL"
                                                       << "ORA-01722: invalid number";
    QTest::newRow("TO_NUMBER of more digits than the format")
        << "SELECT TO_NUMBER('123', '99') FROM DUAL" << "ORA-01722: invalid number";
    // A text bound compared with a DATE column is converted, and an impossible day fails the whole
    // statement.
    QTest::newRow("impossible date compared with a date")
        << "SELECT * FROM VELDA_VEN.T_DATAS WHERE D BETWEEN '32/12/2026' AND '31/12/2027'"
        << "ORA-01847: day of month must be between 1 and last day of month";
    QTest::newRow("date + date") << "SELECT SYSDATE + SYSDATE FROM DUAL" << "ORA-00975: date + date not allowed";
    QTest::newRow("number - date") << "SELECT 1 - SYSDATE FROM DUAL"
                                   << "ORA-00932: inconsistent datatypes: expected NUMBER got DATE";
    QTest::newRow("date times a number") << "SELECT SYSDATE * 2 FROM DUAL"
                                         << "ORA-00932: inconsistent datatypes: expected NUMBER got DATE";
    // Ten million days is about 27,000 years, far past the year 9999.
    QTest::newRow("date past year 9999") << "SELECT SYSDATE + 10000000 FROM DUAL"
                                         << "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
    QTest::newRow("unknown date unit") << "SELECT TRUNC(SYSDATE, 'XX') FROM DUAL"
                                       << "ORA-01821: date format not recognized";
}

// Runs the statement, which must fail, and compares the error's database text, either whole or,
// for rows ending in "...", by prefix.
void tst_Driver::errors()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    // The result of this first run is ignored; it only puts in the row the second run collides
    // with.
    if (sql.contains(QLatin1String("UNIQUE")) || sql.contains(QLatin1String("(K, U)")))
        q.exec(sql); // the first one goes in
    QVERIFY(!q.exec(sql));
    const QString text = q.lastError().databaseText();
    if (expected.endsWith(QLatin1String("...")))
        QVERIFY2(text.startsWith(expected.chopped(3)), qPrintable(text));
    else
        QCOMPARE(text, expected);
    // text() must equal databaseText(), so the driver adds nothing to the Oracle message.
    QCOMPARE(q.lastError().text(), text);
}

// The inner scope destroys the QSqlDatabase handle before removeDatabase, which otherwise warns
// that the connection is still in use.
void tst_Driver::logonDenied()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("denied"));
        db.setDatabaseName(m_file);
        db.setUserName(testUser);
        db.setPassword(QStringLiteral("wrong"));
        QVERIFY(!db.open());
        QCOMPARE(db.lastError().databaseText(),
                 QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("denied"));
}

// A session-table row inserted through "main" must be invisible to a second connection on the same
// file, which still shares the permanent tables. A driver adopting main's handle is open at once
// and shares main's session: it sees the row and deletes it. "main" then also counts 0 and stays
// open after both other connections are removed.
void tst_Driver::sessionTablesArePrivate()
{
    QSqlDatabase first = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(first);
    QVERIFY2(
        q.exec(QStringLiteral("INSERT INTO TESTE.T_SESSAO (NAME, C_VALUE) VALUES ('*BDE*LANGUAGE', '2')")),
        qPrintable(q.lastError().text()));
    // The native handle of "main"; sqliteHandle must find an SQLite connection behind it.
    void *handle = first.driver()->handle().value<void *>();
    QVERIFY(sqliteHandle(handle));
    {
        QSqlDatabase second = open(QStringLiteral("second"));
        QVERIFY(second.isOpen());
        QSqlQuery other(second);
        QVERIFY(other.exec(QStringLiteral("SELECT COUNT(*) FROM TESTE.T_SESSAO")));
        QVERIFY(other.next());
        QCOMPARE(other.value(0), QVariant(0.0));
        // The permanent tables are shared.
        QVERIFY(other.exec(QStringLiteral("SELECT COUNT(*) FROM VELDA_VEN.T_ITEM")));
        QVERIFY(other.next());
        QCOMPARE(other.value(0), QVariant(3.0));

        // createAdoptingDriver builds a driver around an existing handle; the connection made from
        // it has no driver name and reports that same handle.
        QSqlDatabase adopted =
            QSqlDatabase::addDatabase(createAdoptingDriver(handle), QStringLiteral("adopted"));
        QVERIFY(adopted.isOpen());
        QVERIFY(adopted.driverName().isEmpty());
        QCOMPARE(adopted.driver()->handle().value<void *>(), handle);
        QSqlQuery shared(adopted);
        QVERIFY(shared.exec(QStringLiteral("SELECT C_VALUE FROM TESTE.T_SESSAO WHERE NAME LIKE '*BDE*%'")));
        QVERIFY(shared.next());
        QCOMPARE(shared.value(0), QVariant(QStringLiteral("2")));
        QVERIFY(shared.exec(QStringLiteral("DELETE TESTE.T_SESSAO WHERE NAME LIKE '*BDE*%'")));
        QCOMPARE(shared.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("adopted")); // deletes the adopting driver only
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
    QVERIFY(first.isOpen());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM TESTE.T_SESSAO")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0), QVariant(0.0));

    // A handle that no open connection gave out: the driver must report itself not open, with
    // ORA-03114. No QSqlDatabase owns it, so the test deletes it.
    QSqlDriver *stray = createAdoptingDriver(reinterpret_cast<void *>(0x1234));
    QVERIFY(!stray->isOpen());
    QCOMPARE(stray->lastError().databaseText(), QStringLiteral("ORA-03114: not connected to ORACLE"));
    delete stray;
}

// The recursive query would produce a million rows, each through CONTA. After the first next at
// most 2 calls may have happened, so rows are computed as fetched. seek(9) may add about ten more.
// seek(2) goes back through the result's cache, so the count stays at 11 or below.
void tst_Driver::lazyFetch()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    g_counted = 0;
    QVERIFY2(q.exec(QStringLiteral(
                 "WITH N (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT X + 1 FROM N WHERE X < 1000000) "
                 "SELECT TESTE.PKG_TESTE.CONTA(X) X FROM N")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0), QVariant(1.0));
    QVERIFY2(g_counted <= 2, qPrintable(QString::number(g_counted))); // not a million
    QVERIFY(q.seek(9));
    QCOMPARE(q.value(0), QVariant(10.0));
    QVERIFY(q.seek(2)); // backwards, from the result's own cache
    QCOMPARE(q.value(0), QVariant(3.0));
    QVERIFY(g_counted <= 11);
}

// Each row's statement is run both scrollable and forward-only.
void tst_Driver::forwardOnlyAndScrollableAgree_data()
{
    QTest::addColumn<QString>("sql");
    // Relies on the three T_DATAS rows inserted in the test itself: a NULL date, a fixed date-time
    // and SYSDATE.
    QTest::newRow("table columns") << "SELECT ID, D, TO_CHAR(ID) T, NULL Z FROM VELDA_VEN.T_DATAS ORDER BY ID";
    QTest::newRow("expressions") << "SELECT 1 N, 'a' T, TO_DATE('04/11/2018','DD/MM/YYYY') D, NULL Z FROM DUAL "
                                    "UNION ALL SELECT 2.5, '', TO_DATE('17/02/2018 23:30:00','DD/MM/YYYY "
                                    "HH24:MI:SS'), NULL FROM DUAL";
    QTest::newRow("no rows") << "SELECT * FROM DUAL WHERE 1 = 0";
}

// Values handed out from the statement's row (forward-only) and from the row cache (scrollable)
// are the same values, also at the last row and when going back.
void tst_Driver::forwardOnlyAndScrollableAgree()
{
    QFETCH(QString, sql);
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery fill(db);
    QVERIFY(fill.exec(QStringLiteral("DELETE VELDA_VEN.T_DATAS")));
    QVERIFY(fill.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_DATAS (ID, D) VALUES (1, NULL)")));
    QVERIFY(fill.exec(QStringLiteral(
        "INSERT INTO VELDA_VEN.T_DATAS (ID, D) VALUES (2, TO_DATE('29/03/2026 02:30', 'DD/MM/YYYY HH24:MI'))")));
    QVERIFY(fill.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_DATAS (ID, D) VALUES (3, SYSDATE)")));

    // Records each column's value and isNull flag, so a NULL read differently on the two paths
    // shows.
    auto rowOf = [](const QSqlQuery &q) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c) << q.isNull(c);
        return row;
    };
    QList<QVariantList> scrolled, forward;
    QSqlQuery scrollable(db);
    QVERIFY2(scrollable.exec(sql), qPrintable(scrollable.lastError().text()));
    while (scrollable.next())
        scrolled << rowOf(scrollable);
    QSqlQuery once(db);
    // The second run must take the forward-only path and still give the same record and rows.
    once.setForwardOnly(true);
    QVERIFY(once.exec(sql));
    QCOMPARE(once.record(), scrollable.record());
    while (once.next())
        forward << rowOf(once);
    QCOMPARE(forward, scrolled);
    QVERIFY(!once.lastError().isValid());

    // With no rows there is nothing to seek.
    if (scrolled.isEmpty())
        return;
    QVERIFY(scrollable.seek(0));
    QCOMPARE(rowOf(scrollable), scrolled.first());
    QVERIFY(scrollable.last());
    QCOMPARE(rowOf(scrollable), scrolled.last());
    // A forward-only query may move ahead to its last row; after last, next must return false.
    QVERIFY(once.exec(sql));
    QVERIFY(once.next());
    QVERIFY(once.last());
    QCOMPARE(rowOf(once), scrolled.last());
    QVERIFY(!once.next());
}

// An insert rolled back must not be counted, and the same insert committed must be.
void tst_Driver::transactions()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (99)")));
    QVERIFY(db.rollback());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VELDA.T_BLOCO WHERE ID = 99")), QVariant(0.0));
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (99)")));
    QVERIFY(db.commit());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VELDA.T_BLOCO WHERE ID = 99")), QVariant(1.0));
}

// Qt's convention, as its Oracle driver has it: without transaction() each statement commits by
// itself, and COMMIT or ROLLBACK with nothing to end is no error.
void tst_Driver::transactionStatementsOutsideATransaction_data()
{
    // Each statement runs twice with nothing open, then again after an update that committed by
    // itself.
    QTest::addColumn<QString>("statement");
    QTest::newRow("COMMIT") << "COMMIT";
    QTest::newRow("ROLLBACK") << "ROLLBACK";
    QTest::newRow("COMMIT WORK") << "commit work";
    QTest::newRow("ROLLBACK WORK") << "rollback work";
    QTest::newRow("COMMIT in a block") << "BEGIN COMMIT; END;";
    QTest::newRow("ROLLBACK in a block") << "BEGIN ROLLBACK; END;";
}

void tst_Driver::transactionStatementsOutsideATransaction()
{
    QFETCH(QString, statement);
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    // Running the statement twice shows it is no error even when the first run already found
    // nothing to end.
    QVERIFY2(q.exec(statement), qPrintable(q.lastError().databaseText()));
    QVERIFY2(q.exec(statement), qPrintable(q.lastError().databaseText()));
    QVERIFY(q.exec(QStringLiteral("UPDATE VELDA_VEN.T_ITEM SET NOME = 'auto' WHERE ID = 3")));
    QVERIFY2(q.exec(statement), qPrintable(q.lastError().databaseText()));
    // the update had committed by itself
    QCOMPARE(scalar(QStringLiteral("SELECT NOME FROM VELDA_VEN.T_ITEM WHERE ID = 3")), QVariant("auto"));
    // Puts back the item name other tests compare against.
    QVERIFY(q.exec(QStringLiteral("UPDATE VELDA_VEN.T_ITEM SET NOME = 'item 3' WHERE ID = 3")));
}

// After transaction(), DML in two schemas is one transaction, invisible to another session until it
// ends, and ended by commit()/rollback() or by the statements.
void tst_Driver::callerTransactionSpansSchemas_data()
{
    // end names how the transaction is closed; kept says whether its changes must survive.
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("kept");
    QTest::newRow("commit()") << "commit()" << true;
    QTest::newRow("rollback()") << "rollback()" << false;
    QTest::newRow("COMMIT statement") << "COMMIT" << true;
    QTest::newRow("ROLLBACK statement") << "ROLLBACK" << false;
    QTest::newRow("ROLLBACK in a block") << "BEGIN ROLLBACK; END;" << false;
}

// Inside transaction(), an insert into VELDA and an update in VELDA_VEN are seen by "main" but not
// by "other" until the chosen end. After it, both connections see the same outcome. The final
// commit() finds nothing open and must still succeed.
void tst_Driver::callerTransactionSpansSchemas()
{
    QFETCH(QString, end);
    QFETCH(bool, kept);
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlDatabase other = open(QStringLiteral("other"));
    QVERIFY(other.isOpen());
    const auto cleanup = qScopeGuard([&] {
        // Releasing this copy first lets removeDatabase find the connection unused; the statements
        // that follow restore main's data for later tests.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QSqlQuery(db).exec(QStringLiteral("DELETE VELDA.T_BLOCO WHERE ID = 77"));
        QSqlQuery(db).exec(QStringLiteral("UPDATE VELDA_VEN.T_ITEM SET NOME = 'item 1' WHERE ID = 1"));
    });
    // Reads both schemas in one statement: the count of ID 77, a slash and item 1's name, for
    // example "1/mudado".
    const QString both = QStringLiteral("SELECT (SELECT COUNT(*) FROM VELDA.T_BLOCO WHERE ID = 77) || '/' || "
                                        "(SELECT NOME FROM VELDA_VEN.T_ITEM WHERE ID = 1) FROM DUAL");
    // Returns the combined text, or the error text inside "<error ...>", so a failure shows in the
    // comparison.
    auto seen = [&](QSqlDatabase &c) {
        QSqlQuery r(c);
        if (!r.exec(both) || !r.next())
            return QStringLiteral("<error %1>").arg(r.lastError().databaseText());
        return r.value(0).toString();
    };
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (77)")),
             qPrintable(q.lastError().databaseText()));
    QVERIFY(q.exec(QStringLiteral("UPDATE VELDA_VEN.T_ITEM SET NOME = 'mudado' WHERE ID = 1")));
    QCOMPARE(seen(db), QStringLiteral("1/mudado")); // the session sees its own changes
    QCOMPARE(seen(other), QStringLiteral("0/item 1"));
    if (end == QLatin1String("commit()"))
        QVERIFY(db.commit());
    else if (end == QLatin1String("rollback()"))
        QVERIFY(db.rollback());
    else
        QVERIFY2(q.exec(end), qPrintable(q.lastError().databaseText()));
    const QString expected = kept ? QStringLiteral("1/mudado") : QStringLiteral("0/item 1");
    QCOMPARE(seen(other), expected);
    QCOMPARE(seen(db), expected);
    // Qt's convention ends with commit()/rollback(): one with nothing open is no error
    QVERIFY(db.commit());
}

// Outside a transaction a SAVEPOINT succeeds, but the automatic commit ends it, so rolling back to
// it fails with ORA-01086 and the name in uppercase. Inside a transaction, rolling back to the
// savepoint undoes only 62, so after commit the sum of IDs 61 and 62 is 61.
void tst_Driver::savepoints()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    // outside a transaction each statement commits, and the savepoint with it
    QVERIFY(q.exec(QStringLiteral("SAVEPOINT antes")));
    QVERIFY(!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT antes")));
    QCOMPARE(q.lastError().databaseText(),
             QStringLiteral("ORA-01086: savepoint 'ANTES' never established in this session or is invalid"));
    QVERIFY(db.transaction());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (61)")));
    QVERIFY(q.exec(QStringLiteral("SAVEPOINT antes")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_BLOCO (ID) VALUES (62)")));
    // The short form ROLLBACK TO without the word SAVEPOINT must also work.
    QVERIFY2(q.exec(QStringLiteral("ROLLBACK TO antes")), qPrintable(q.lastError().databaseText()));
    QVERIFY(db.commit());
    QCOMPARE(scalar(QStringLiteral("SELECT SUM(ID) FROM VELDA.T_BLOCO WHERE ID IN (61, 62)")), QVariant(61.0));
    QVERIFY(q.exec(QStringLiteral("DELETE VELDA.T_BLOCO WHERE ID IN (61, 62)")));
}

// A reader in another session never sees one schema's half of a committed transaction.
void tst_Driver::commitIsAtomicForReaders()
{
    // A second thread reads the difference between the counters of two schemas, over and over,
    // while the main thread raises both in 3000 transactions. Any nonzero difference would mean a
    // reader saw half a commit.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("main"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_VEN.T_CONTA (N NUMBER)")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA_FIS.T_CONTA (N NUMBER)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_VEN.T_CONTA VALUES (0)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA_FIS.T_CONTA VALUES (0)")));
    // Shared between the two threads; done stops the reader once the writer has finished.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, halves{0}, errors{0};
    // The file name is captured by value; the rest is captured by reference and stays alive until
    // reader->wait returns.
    const QString file = m_file;
    QThread *reader = QThread::create([&, file] {
        {
            // Qt SQL connections belong to the thread that creates them, so the reader makes and
            // removes its own one. The inner scope destroys r and s before removeDatabase.
            QSqlDatabase r = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("reader"));
            r.setDatabaseName(file);
            r.setUserName(testUser);
            r.setPassword(testPassword);
            if (!r.open()) {
                ++errors;
                return;
            }
            QSqlQuery s(r);
            s.setForwardOnly(true);
            while (!done) {
                if (!s.exec(QStringLiteral("SELECT (SELECT N FROM VELDA_VEN.T_CONTA) - (SELECT N FROM "
                                           "VELDA_FIS.T_CONTA) FROM DUAL")) ||
                    !s.next()) {
                    ++errors;
                    continue;
                }
                // A nonzero difference means one schema's update was visible without the other's.
                if (s.value(0).toDouble() != 0)
                    ++halves;
                ++reads;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    });
    reader->start();
    constexpr int rounds = 3000;
    for (int i = 0; i < rounds; ++i) {
        QVERIFY(db.transaction());
        QVERIFY2(q.exec(QStringLiteral("UPDATE VELDA_VEN.T_CONTA SET N = N + 1")),
                 qPrintable(q.lastError().databaseText()));
        QVERIFY(q.exec(QStringLiteral("UPDATE VELDA_FIS.T_CONTA SET N = N + 1")));
        // Odd rounds end with commit() and even rounds with a COMMIT statement, so both ways of
        // ending are checked.
        if (i % 2)
            QVERIFY(db.commit());
        else
            QVERIFY2(q.exec(QStringLiteral("COMMIT")), qPrintable(q.lastError().databaseText()));
    }
    // Nothing is open after the last round; this commit() must still succeed.
    QVERIFY(db.commit());
    done = true;
    reader->wait();
    delete reader;
    qInfo("%d commits, %d reads while committing, %d half-applied", rounds, reads.load(), halves.load());
    QCOMPARE(errors.load(), 0);
    QCOMPARE(halves.load(), 0);
    QVERIFY(reads > 0);
    // Every round committed, so the counter equals the number of rounds.
    QCOMPARE(scalar(QStringLiteral("SELECT N FROM VELDA_FIS.T_CONTA")), QVariant(double(rounds)));
    QVERIFY(q.exec(QStringLiteral("DROP TABLE VELDA_VEN.T_CONTA")));
    QVERIFY(q.exec(QStringLiteral("DROP TABLE VELDA_FIS.T_CONTA")));
}

// Blocks made only of NULL statements must run, in any case and over several lines, and produce no
// result set.
void tst_Driver::emptyBlockRuns()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    QVERIFY2(q.exec(QStringLiteral("BEGIN NULL; END;")), qPrintable(q.lastError().databaseText()));
    QVERIFY2(q.exec(QStringLiteral("begin\n  null;\n  null;\nend;")), qPrintable(q.lastError().databaseText()));
    QVERIFY(!q.isSelect());
}

// Text becomes a number under the session's decimal character, as Oracle converts it.
void tst_Driver::implicitNumbersFollowTheSession()
{
    {
        // A connection of its own keeps the changed NLS setting away from "main". With a comma as
        // decimal character, '0,5' + 1 is 1.5 and TO_NUMBER('2,25') is 2.25, while '0.5' now fails
        // with ORA-01722.
        QSqlDatabase db = open(QStringLiteral("nls"));
        QVERIFY(db.isOpen());
        SessionState *session = sessionState(db.driver()->handle().value<void *>());
        QVERIFY(session);
        session->values.insert(QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral(",."));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT '0,5' + 1, TO_NUMBER('2,25') FROM DUAL")),
                 qPrintable(q.lastError().databaseText()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0), QVariant(1.5));
        QCOMPARE(q.value(1), QVariant(2.25));
        QVERIFY(!q.exec(QStringLiteral("SELECT '0.5' + 1 FROM DUAL")));
        QCOMPARE(q.lastError().databaseText(), QStringLiteral("ORA-01722: invalid number"));
    }
    // Runs after the inner scope has destroyed the handle, so the connection is unused when it is
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("nls"));
}

// Statements whose Oracle answers are known: the first column of the first row, "<no row>", or the
// error Oracle gives (its beginning, when it ends with "...").
void tst_Driver::oracleAnswers_data()
{
    // oracleAnswers treats an expected value whose text starts with ORA- as an error that the
    // statement must raise.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    auto row = [](const char *name, const char *sql, const QVariant &expected) {
        QTest::newRow(name) << QString::fromUtf8(sql) << expected;
    };
    // Wraps an error text as a QVariant string, so rows can expect either a value or an error.
    auto error = [](const char *text) { return QVariant(QString::fromUtf8(text)); };
    const QVariant invalidNumber = error("ORA-01722: invalid number");
    // text meeting a number becomes a number, or fails
    row("arithmetic = text", "SELECT COUNT(*) FROM VELDA_VEN.T_ITEM WHERE ID + 0 = '1'", 1.0);
    // LENGTH('item n') is 6 for all three items, so all three match.
    row("LENGTH = text", "SELECT COUNT(*) FROM VELDA_VEN.T_ITEM WHERE LENGTH(NOME) = '6'", 3.0);
    // The text becomes a number: as texts, '10' would sort before '9'.
    row("number > text", "SELECT COUNT(*) FROM DUAL WHERE 10 > '9'", 1.0);
    row("text < number", "SELECT COUNT(*) FROM DUAL WHERE '9' < 10", 1.0);
    row("number = text with blanks and a fraction", "SELECT COUNT(*) FROM VELDA_VEN.T_ITEM WHERE ID = ' 2.0 '", 1.0);
    row("NUMBER column = text of digits", "SELECT COUNT(*) FROM VELDA_VEN.T_ITEM WHERE ID = '2'", 1.0);
    // N values 1 and 2 fall between 1 and 9.5, and 10 does not.
    row("NUMBER column BETWEEN texts", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE N BETWEEN '1' AND '9.5'", 2.0);
    row("number = text that is none", "SELECT COUNT(*) FROM DUAL WHERE 1 = 'a'", invalidNumber);
    row("NUMBER column = text that is none", "SELECT COUNT(*) FROM VELDA_VEN.T_ITEM WHERE ID = 'abc'",
        invalidNumber);
    row("NUMBER column < text that is none", "SELECT COUNT(*) FROM VELDA_VEN.T_ITEM WHERE ID < 'abc'",
        invalidNumber);
    row("a lookup's number column, Identical to text that is none",
        "SELECT * FROM (SELECT ID \"CODIGO\", NOME FROM VELDA_VEN.T_ITEM)\nWHERE \"CODIGO\" = 'abc' ",
        invalidNumber);
    // text meeting text stays text, whatever its shape
    row("VARCHAR2 = impossible date-shaped text", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE T = '31/02/2026'",
        1.0);
    row("VARCHAR2 = date-shaped text", "SELECT N FROM VELDA_VEN.T_CONV WHERE '15/08/2024' = T", 2.0);
    // Compared as text: '31/02/2026' and 'abc' sort after '20/01/2000', while '15/08/2024' sorts
    // before it, which gives 2.
    row("VARCHAR2 > date-shaped text", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE T > '20/01/2000'", 2.0);
    // As text, '15/08/2024' lies between '01/01/2024' and '20/01/2024', so row 2 matches even
    // though its date is in August.
    row("VARCHAR2 BETWEEN date-shaped texts",
        "SELECT N FROM VELDA_VEN.T_CONV WHERE T BETWEEN '01/01/2024' AND '20/01/2024'", 2.0);
    // The stored keys '001', '02' and '01' never equal the text '1'.
    row("VARCHAR2 = a text of digits compares texts", "SELECT COUNT(*) FROM VELDA_VEN.T_LINHA_TXT WHERE ID_CAB = '1'",
        0.0);
    // text meeting a DATE becomes a date, or fails as Oracle's conversion does
    row("DATE = date text", "SELECT N FROM VELDA_VEN.T_CONV WHERE D = '15/02/2026'", 1.0);
    row("DATE > date text", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE D > '14/02/2026'", 1.0);
    // The session's date format has no time part, so the extra time is left unconverted and the
    // comparison fails.
    row("DATE = text longer than the session's date format",
        "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE D > '14/02/2026 23:59:59'",
        error("ORA-01830: date format picture ends before converting entire input string"));
    row("DATE = impossible date", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE D = '31/02/2026'",
        error("ORA-01839: date not valid for month specified"));
    row("DATE = day 32", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE D <> '32/01/2026'",
        error("ORA-01847: day of month must be between 1 and last day of month"));
    row("DATE >= letters for digits", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE D >= '01/1x/2026'",
        error("ORA-01858: a non-numeric character was found where a numeric was expected"));
    row("DATE BETWEEN an impossible leap day", "SELECT COUNT(*) FROM VELDA_VEN.T_CONV WHERE D BETWEEN '29/02/2027' AND '01/01/2028'",
        error("ORA-01839: date not valid for month specified"));
    row("SYSDATE > date text", "SELECT COUNT(*) FROM DUAL WHERE SYSDATE > '01/01/2000'", 1.0);
    row("SYSDATE = text that is no date", "SELECT COUNT(*) FROM DUAL WHERE SYSDATE = 'abc'",
        error("ORA-01858: a non-numeric character was found where a numeric was expected"));
    row("TO_DATE of an impossible date", "SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL",
        error("ORA-01839: date not valid for month specified"));
    // the functions ERP statements commonly use
    auto day = [](int y, int m, int d) { return QVariant(format::naiveDateTime(QDate(y, m, d), QTime(0, 0))); };
    // January 31 plus one month is the last day of February 2024, the 29th; from a last day, the
    // result is the next month's last day.
    row("ADD_MONTHS to a shorter month", "SELECT ADD_MONTHS(DATE '2024-01-31', 1) FROM DUAL", day(2024, 2, 29));
    row("ADD_MONTHS from a last day", "SELECT ADD_MONTHS(DATE '2024-02-29', 1) FROM DUAL", day(2024, 3, 31));
    row("ADD_MONTHS backwards", "SELECT ADD_MONTHS(DATE '2024-01-15', -1) FROM DUAL", day(2023, 12, 15));
    row("MONTHS_BETWEEN last days", "SELECT MONTHS_BETWEEN(DATE '2024-03-31', DATE '2024-02-29') FROM DUAL", 1.0);
    // One whole month plus 14 days over 31 gives 1.451613 after rounding to six places.
    row("MONTHS_BETWEEN with days",
        "SELECT ROUND(MONTHS_BETWEEN(DATE '2024-02-15', DATE '2024-01-01'), 6) FROM DUAL", 1.451613);
    row("LAST_DAY", "SELECT LAST_DAY(DATE '2024-02-10') FROM DUAL", day(2024, 2, 29));
    row("EXTRACT YEAR", "SELECT EXTRACT(YEAR FROM DATE '2024-08-15') FROM DUAL", 2024.0);
    row("EXTRACT MONTH of a column", "SELECT EXTRACT(month FROM D) FROM VELDA_VEN.T_CONV WHERE N = 1", 2.0);
    row("EXTRACT HOUR of a DATE", "SELECT EXTRACT(HOUR FROM SYSDATE) FROM DUAL",
        error("ORA-30076: invalid extract field for extract source"));
    row("NVL2 of NULL", "SELECT NVL2(NULL, 'a', 'b') FROM DUAL", QStringLiteral("b"));
    row("NVL2 of a value", "SELECT NVL2(1, 'a', 'b') FROM DUAL", QStringLiteral("a"));
    row("LPAD with zeros", "SELECT LPAD(7, 3, '0') FROM DUAL", QStringLiteral("007"));
    row("LPAD cuts", "SELECT LPAD('abcdef', 3) FROM DUAL", QStringLiteral("abc"));
    row("RPAD repeats its pad", "SELECT RPAD('ab', 5, 'xy') FROM DUAL", QStringLiteral("abxyx"));
    row("LPAD to 0 is NULL", "SELECT NVL(LPAD('x', 0), 'nulo') FROM DUAL", QStringLiteral("nulo"));
    // A letter after a blank or a hyphen is uppercased, and the rest are lowercased.
    row("INITCAP", "SELECT INITCAP('joão DA silva-souza') FROM DUAL", QStringLiteral("João Da Silva-Souza"));
    row("GREATEST of numbers", "SELECT GREATEST(1, 3, 2) FROM DUAL", 3.0);
    // The first argument decides the type: 10 against '9' compares numbers, while '10' against 9
    // compares texts, where '9' is greater.
    row("GREATEST converts to the first's type", "SELECT GREATEST(10, '9') FROM DUAL", 10.0);
    row("GREATEST of texts", "SELECT GREATEST('10', 9) FROM DUAL", QStringLiteral("9"));
    row("LEAST of texts", "SELECT LEAST('b', 'a', 'c') FROM DUAL", QStringLiteral("a"));
    row("GREATEST with NULL", "SELECT NVL(GREATEST(1, NULL), -1) FROM DUAL", -1.0);
    // The text '01/01/2020' becomes a date because the first argument is a DATE.
    row("LEAST of dates", "SELECT LEAST(DATE '2024-08-15', SYSDATE, '01/01/2020') FROM DUAL", day(2020, 1, 1));
    row("CHR", "SELECT CHR(65) || CHR(50089) FROM DUAL", QStringLiteral("Aé"));
    row("REPLACE with two arguments", "SELECT REPLACE('banana', 'a') FROM DUAL", QStringLiteral("bnn"));
    row("REPLACE", "SELECT REPLACE('banana', 'an', 'AN') FROM DUAL", QStringLiteral("bANANa"));
    // 'an' occurs in banana at 2 and 4; from position -1 the search runs backwards and first finds
    // 4.
    row("INSTR occurrence", "SELECT INSTR('banana', 'an', 1, 2) FROM DUAL", 4.0);
    row("INSTR from the end", "SELECT INSTR('banana', 'an', -1) FROM DUAL", 4.0);
    // Position -3 starts the backward search at 4, so the first occurrence is 4 and the second 2.
    row("INSTR backwards, second", "SELECT INSTR('banana', 'an', -3, 2) FROM DUAL", 2.0);
    // Positions count characters: j, o, ã, then the second o at 4.
    row("INSTR of characters", "SELECT INSTR('joão', 'o', 3) FROM DUAL", 4.0);
    row("INSTR occurrence 0", "SELECT INSTR('banana', 'a', 1, 0) FROM DUAL",
        error("ORA-01428: argument '0' is out of range"));
    // Month pads to the longest month name's width, so Agosto takes three blanks and the format's
    // own blank makes four.
    row("TO_CHAR Month in Portuguese",
        "SELECT TO_CHAR(DATE '2024-08-15', 'DD \"de\" Month YYYY', 'NLS_DATE_LANGUAGE = PORTUGUESE') FROM DUAL",
        QStringLiteral("15 de Agosto    2024"));
    // February is padded with one blank to the same width.
    row("TO_CHAR Month is padded", "SELECT TO_CHAR(DATE '2024-02-10', 'Month') || '|' FROM DUAL",
        QStringLiteral("February |"));
    row("TO_CHAR MON in American",
        "SELECT TO_CHAR(DATE '2024-08-15', 'MON', 'NLS_DATE_LANGUAGE = AMERICAN') FROM DUAL", QStringLiteral("AUG"));
    // 30 December 2024 is the Monday of the first ISO week of 2025.
    row("TO_CHAR IW", "SELECT TO_CHAR(DATE '2024-12-30', 'IW') FROM DUAL", QStringLiteral("01"));
    // The leading blank is the sign position.
    row("TO_CHAR of a number with NLS",
        "SELECT TO_CHAR(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = '',.''') FROM DUAL",
        QStringLiteral(" 1.234,50"));
    row("TO_DATE with NLS",
        "SELECT TO_DATE('15/AGO/2024', 'DD/MON/YYYY', 'NLS_DATE_LANGUAGE = PORTUGUESE') FROM DUAL", day(2024, 8, 15));
    row("TO_DATE with a language this database lacks",
        "SELECT TO_DATE('15/08/2024', 'DD/MM/YYYY', 'NLS_DATE_LANGUAGE = KLINGON') FROM DUAL",
        error("ORA-12702: invalid NLS parameter string used in SQL function"));
    row("TO_DATE with letters for the day", "SELECT TO_DATE('ab/01/2024', 'DD/MM/YYYY') FROM DUAL",
        error("ORA-01858: a non-numeric character was found where a numeric was expected"));
    row("FETCH FIRST", "SELECT ID FROM VELDA_VEN.T_ITEM ORDER BY ID DESC FETCH FIRST 1 ROWS ONLY", 3.0);
    row("OFFSET and FETCH NEXT", "SELECT ID FROM VELDA_VEN.T_ITEM ORDER BY ID OFFSET 1 ROWS FETCH NEXT 1 ROW ONLY",
        2.0);
    // Lines with QTD above 2 are the 3rd to the 13th, and ROWNUM stops after four of them.
    row("ROWNUM <= n", "SELECT COUNT(*) FROM (SELECT PROD FROM VELDA_VEN.T_LINHA WHERE QTD > 2 AND ROWNUM <= 4)", 4.0);
    row("ROWNUM < n, first", "SELECT COUNT(*) FROM (SELECT PROD FROM VELDA_VEN.T_LINHA WHERE ROWNUM < 3 AND QTD > 2)", 2.0);
    // ROWNUM counts only rows that pass the other conditions, so the first item with an ID above 1
    // is item 2.
    row("ROWNUM = 1", "SELECT NOME FROM VELDA_VEN.T_ITEM WHERE ROWNUM = 1 AND ID > 1", QStringLiteral("item 2"));
    // The first candidate gets ROWNUM 1 and fails, so the next candidate gets 1 as well, and no
    // row is ever kept.
    row("ROWNUM = 2 is never true", "SELECT COUNT(*) FROM (SELECT ID FROM VELDA_VEN.T_ITEM WHERE ROWNUM = 2)", 0.0);
    row("ROWNUM > 1 is never true", "SELECT COUNT(*) FROM (SELECT ID FROM VELDA_VEN.T_ITEM WHERE 1 < ROWNUM)", 0.0);
    row("ROWNUM in the select list", "SELECT MAX(N) FROM (SELECT ROWNUM N FROM VELDA_VEN.T_ITEM)", 3.0);
    // ROWNUM is numbered before the ORDER BY, so item 1 keeps 1 even though it sorts last.
    row("ROWNUM numbers before ORDER BY",
        "SELECT R FROM (SELECT ID, ROWNUM R FROM VELDA_VEN.T_ITEM ORDER BY ID DESC) WHERE ID = 1", 1.0);
    row("a function not supported", "SELECT REGEXP_COUNT('a', 'a') FROM DUAL",
        error("ORA-00904: \"REGEXP_COUNT\": invalid identifier"));
    // bounded work: errors the statement caused, at once
    row("printf of a huge repetition", "SELECT PRINTF('%.*c', 2000000000, 'x') FROM DUAL", error("ORA-01489: result is too long..."));
    row("printf of a huge width", "SELECT PRINTF('%2000000000d', 1) FROM DUAL", error("ORA-01489: result is too long..."));
    // Follows the printf behaviour of SQLite: %.3c repeats the character three times, and %,d
    // groups thousands with commas.
    row("printf as SQLite's", "SELECT PRINTF('%5.2f|%-3d|%s|%.3c|%,d|%%', 3.14159, 7, 'ab', 'x', 1234567) FROM DUAL",
        QStringLiteral(" 3.14|7  |ab|xxx|1,234,567|%"));
    // 201 arguments in all, past the limit of a function call.
    QByteArray greatest = "SELECT GREATEST(1";
    for (int i = 0; i < 200; ++i)
        greatest += ", 1";
    row("too many arguments", (greatest + ") FROM DUAL").constData(), error("ORA-00939: too many arguments for function"));
    // 601 SELECTs joined by UNION ALL.
    QByteArray compound = "SELECT 1 FROM DUAL";
    for (int i = 0; i < 600; ++i)
        compound += " UNION ALL SELECT 1 FROM DUAL";
    row("too many queries in a compound", compound.constData(), error("ORA-03001: unimplemented feature..."));
    row("a BLOB in JSON", "SELECT JSON_OBJECT('a', ZEROBLOB(1)) FROM DUAL",
        error("ORA-00932: inconsistent datatypes: expected - got BLOB"));
    // a text is never a DATE because of its shape
    row("a date-shaped literal stays text", "SELECT '2024-08-15 00:00:00' FROM DUAL",
        QStringLiteral("2024-08-15 00:00:00"));
    row("TO_CHAR of a DATE stays text", "SELECT TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') X FROM VELDA_VEN.T_CONV WHERE N = 1",
        QStringLiteral("2026-02-15 00:00:00"));
    row("a date-shaped concatenation stays text", "SELECT '2024-08-15' || ' 00:00:00' AS X FROM DUAL",
        QStringLiteral("2024-08-15 00:00:00"));
    row("a DATE column is a date", "SELECT D FROM VELDA_VEN.T_CONV WHERE N = 1",
        QVariant(format::naiveDateTime(QDate(2026, 2, 15), QTime(0, 0))));
    // DUAL is read-only: its one row stays
    const QVariant insufficient = error("ORA-01031: insufficient privileges");
    row("DELETE FROM DUAL", "DELETE FROM DUAL", insufficient);
    row("DELETE DUAL", "delete dual where dummy = 'X'", insufficient);
    row("INSERT INTO DUAL", "INSERT INTO DUAL VALUES ('Y')", insufficient);
    row("UPDATE DUAL", "UPDATE DUAL SET DUMMY = 'Y'", insufficient);
    row("DUAL keeps its one row", "SELECT COUNT(*) || DUMMY FROM DUAL GROUP BY DUMMY", QStringLiteral("1X"));
    // Oracle's math
    const QVariant outOfRange = error("ORA-01428: argument '...");
    // MOD by 0 returns the dividend, and the result takes the dividend's sign: -7 mod 3 is -1.
    row("MOD by 0 is the dividend", "SELECT MOD(7, 0) FROM DUAL", 7.0);
    row("MOD keeps the dividend's sign", "SELECT MOD(-7, 3) FROM DUAL", -1.0);
    row("MOD of fractions", "SELECT MOD(7.5, 2) FROM DUAL", 1.5);
    row("MOD of text", "SELECT MOD('7', '2') FROM DUAL", 1.0);
    row("MOD of NULL", "SELECT NVL(MOD(NULL, 2), -1) FROM DUAL", -1.0);
    row("SQRT", "SELECT SQRT(2.25) FROM DUAL", 1.5);
    row("SQRT of a negative", "SELECT SQRT(-1) FROM DUAL", error("ORA-01428: argument '-1' is out of range"));
    row("LN of 0", "SELECT LN(0) FROM DUAL", error("ORA-01428: argument '0' is out of range"));
    row("LOG of a negative", "SELECT LOG(10, -1) FROM DUAL", error("ORA-01428: argument '-1' is out of range"));
    // A logarithm base of 1 is out of range, like a negative argument.
    row("LOG base 1", "SELECT LOG(1, 5) FROM DUAL", outOfRange);
    row("LOG", "SELECT LOG(2, 8) FROM DUAL", 3.0);
    row("POWER", "SELECT POWER(2, 10) FROM DUAL", 1024.0);
    row("POWER past NUMBER", "SELECT POWER(10, 400) FROM DUAL", error("ORA-01426: numeric overflow"));
    // A negative base with a fractional exponent has no real result.
    row("POWER of a negative to a fraction", "SELECT POWER(-8, 0.5) FROM DUAL", outOfRange);
    row("EXP past NUMBER", "SELECT EXP(1000) FROM DUAL", error("ORA-01426: numeric overflow"));
    // NUMBER is decimal (to 15 digits)
    const QVariant yes = QStringLiteral("sim");
    row("0.1 + 0.2 = 0.3", "SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'sim' ELSE 'não' END FROM DUAL", yes);
    row("1.1 * 3 = 3.3", "SELECT CASE WHEN 1.1 * 3 = 3.3 THEN 'sim' ELSE 'não' END FROM DUAL", yes);
    row("0.3 - 0.1 = 0.2", "SELECT CASE WHEN 0.3 - 0.1 = 0.2 THEN 'sim' ELSE 'não' END FROM DUAL", yes);
    row("text + number is decimal", "SELECT CASE WHEN '0.1' + 0.2 = 0.3 THEN 'sim' ELSE 'não' END FROM DUAL", yes);
    // TO_CHAR prints a fraction without a leading zero, so 0.3 shows as .3.
    row("0.1 + 0.2 prints as 0.3", "SELECT TO_CHAR(0.1 + 0.2) FROM DUAL", QStringLiteral(".3"));
    row("SUM of weights is their decimal", "SELECT SUM(P) FROM VELDA_VEN.T_PESO", 13.36);
    row("SUM of weights compares as a decimal",
        "SELECT CASE WHEN SUM(P) = 13.36 AND SUM(P) - 13.36 = 0 THEN 'sim' ELSE 'não' END FROM VELDA_VEN.T_PESO", yes);
    row("SUM over a window", "SELECT MAX(S) FROM (SELECT SUM(P) OVER (ORDER BY P) S FROM VELDA_VEN.T_PESO)", 13.36);
    // The running QTD of the thirteen lines: a sum of 91 and an average of 7.
    row("SUM of whole numbers", "SELECT SUM(QTD) FROM VELDA_VEN.T_LINHA", 91.0);
    row("AVG", "SELECT AVG(QTD) FROM VELDA_VEN.T_LINHA", 7.0);
    row("SUM of nothing is NULL", "SELECT NVL(SUM(P), -1) FROM VELDA_VEN.T_PESO WHERE P > 100", -1.0);
    row("SUM of text that is no number", "SELECT SUM(NOME) FROM VELDA_VEN.T_ITEM", invalidNumber);
    // MOD(1, 0) is 1, and dividing that by 0 raises ORA-01476.
    row("MOD(1, 0) / 0", "SELECT MOD(1, 0) / 0 FROM DUAL", error("ORA-01476: divisor is equal to zero"));
}

// Runs the statement and checks the first column of the first row, or "<no row>", or the error it
// must raise.
void tst_Driver::oracleAnswers()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main")));
    const bool ran = q.exec(sql);
    // A numeric expectation such as 1.0 turns into text without the ORA- prefix, so only error
    // rows take the error branch.
    const QString wanted = expected.toString();
    if (wanted.startsWith(QLatin1String("ORA-"))) {
        // If a statement meant to fail ran, the message shows the value it gave instead.
        QVERIFY2(!ran, qPrintable(q.next() ? q.value(0).toString() : QStringLiteral("<no row>")));
        const QString text = q.lastError().databaseText();
        if (wanted.endsWith(QLatin1String("...")))
            QVERIFY2(text.startsWith(wanted.chopped(3)), qPrintable(text));
        else
            QCOMPARE(text, wanted);
        return;
    }
    QVERIFY2(ran, qPrintable(q.lastError().databaseText()));
    QCOMPARE(q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>")), expected);
}

// A damaged page is Oracle's block corruption, whoever reads it: never an internal error.
void tst_Driver::corruptPageIsBlockCorruption()
{
    // Fills a separate database file with 2000 rows of 200-character text and closes it. It then
    // overwrites 64 bytes with 0xff at regular offsets and reads the table again through a new
    // connection. Reading must stop with ORA-01578 rather than any other error.
    const QString file = m_dir.filePath(QStringLiteral("corrupt.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("corrupt"));
        db.setDatabaseName(file);
        db.setUserName(testUser);
        db.setPassword(testPassword);
        QVERIFY2(db.open(), qPrintable(db.lastError().databaseText()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE VELDA.T_MUITAS (ID NUMBER, TEXTO VARCHAR2(200))")));
        // If the GENERATE_SERIES form fails, a recursive query of 1 to 2000 fills the same rows.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO VELDA.T_MUITAS SELECT VALUE, RPAD('x', 200, 'y') FROM "
                                      "GENERATE_SERIES(1, 2000)")) ||
                q.exec(QStringLiteral("INSERT INTO VELDA.T_MUITAS WITH N(I) AS (SELECT 1 FROM DUAL UNION ALL "
                                      "SELECT I + 1 FROM N WHERE I < 2000) SELECT I, RPAD('x', 200, 'y') FROM N")));
        db.close();
    }
    // The connection is closed and removed, so nothing holds the file open while its bytes are
    // changed.
    QSqlDatabase::removeDatabase(QStringLiteral("corrupt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The writes start 3 * 4096 bytes in and repeat every 4 * 4096 bytes up to the end of the
        // file, so the first 12288 bytes stay intact.
        const qint64 page = 4096;
        for (qint64 at = 3 * page; at < f.size(); at += 4 * page) {
            f.seek(at);
            f.write(QByteArray(64, char(0xff)));
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("corrupt"));
        db.setDatabaseName(file);
        db.setUserName(testUser);
        db.setPassword(testPassword);
        // The damage lies beyond the first 12288 bytes, and the test requires the open to succeed.
        QVERIFY2(db.open(), qPrintable(db.lastError().databaseText()));
        QSqlQuery q(db);
        // Fetches until the end or an error; the damage may surface at exec or at any fetch, and
        // lastError must hold it either way.
        bool failed = !q.exec(QStringLiteral("SELECT ID, TEXTO FROM VELDA.T_MUITAS"));
        while (!failed && q.next()) {
        }
        QVERIFY(q.lastError().isValid());
        QVERIFY2(q.lastError().databaseText().startsWith(QLatin1String("ORA-01578: ORACLE data block corrupted")),
                 qPrintable(q.lastError().databaseText()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("corrupt"));
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, since these tests need no widgets.
QTEST_GUILESS_MAIN(tst_Driver)
#include "tst_driver.moc"

