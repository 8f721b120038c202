// What an ERP user's session may not do, what opening a database never does, and the conversion of
// a database of the former layout.
#include "ErpFixture.h"

#include "oralite/OraError.h"
#include "oralite/Tokenizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Lists every entry of the directory, hidden ones included and "." and ".." left out, sorted by
// name. Callers compare two such lists taken before and after a statement, so any file created or
// removed in between shows up; the contents of the files are not compared.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The database rebuilt in the former layout: an empty main file with one file per schema beside it.
void writeFormerLayout(const QString &source, const QString &target)
{
    // Rebuilds the database at source as one file per schema: each schema's tables and indexes are
    // copied under their bare names into a file attached as OLD. Afterwards target is left as a
    // zero-length main file. The source connection is opened read-write, and the copy only reads
    // from it.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
    // Runs one statement and frees SQLite's error message (sqlite3_free of a null pointer does
    // nothing). On failure, the statement and the message go into the failure text, so a rewritten
    // DDL that SQLite rejects can be read from the log.
    auto exec = [&](const QString &sql) {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        QVERIFY2(rc == SQLITE_OK, qPrintable(sql + ": " + text));
    };
    // The schema comes from the last '-'-separated part of the file's base name, upper-cased. For
    // example, a file x-velda_fis.db gives completeBaseName "x-velda_fis", then "velda_fis", then
    // "VELDA_FIS". That is the prefix the main catalogue's names carry.
    for (const QString &file : oralite::formerLayoutFiles(target)) {
        const QString schema = QFileInfo(file).completeBaseName().section(QLatin1Char('-'), -1).toUpper();
        // The same alias OLD is reused for every file, which is why it is detached at the end of
        // each pass.
        exec(QStringLiteral("ATTACH DATABASE %1 AS OLD").arg(oralite::quoteLiteral(file)));
        sqlite3_stmt *list = nullptr;
        // "ORDER BY type = 'index'" sorts false (0) before true (1), so every table is created in
        // OLD before any index that needs it. "sql IS NOT NULL" skips objects SQLite made on its
        // own, which have no DDL to replay.
        sqlite3_prepare_v2(db,
                           QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE sql IS NOT NULL AND "
                                          "name LIKE '%1.%' ORDER BY type = 'index'")
                               .arg(schema)
                               .toUtf8()
                               .constData(),
                           -1, &list, nullptr);
        // The whole listing is read and the statement is finalized before any DDL runs. This means
        // no read of main's catalogue is still pending while OLD's schema changes.
        QList<QPair<QString, QString>> tables;
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 1)))});
        sqlite3_finalize(list);
        for (const auto &[name, sql] : tables) {
            // section(1) keeps everything after the first dot, so "VELDA_FIS.EMPRESA" becomes
            // "EMPRESA".
            const QString bare = name.section(QLatin1Char('.'), 1);
            QString ddl = sql;
            if (ddl.startsWith(QLatin1String("CREATE INDEX"))) {
                // CREATE INDEX "S.IX" ON "S.T" (...) -> CREATE INDEX OLD.IX ON T (...)
                const qsizetype on = ddl.indexOf(QLatin1String(" ON "));
                // The text after " ON " up to '(' is the quoted table, such as "\"S.T\"". mid(1,
                // size - 2) strips the quotes to give S.T, and section 1 keeps T. SQLite wants the
                // index's table unqualified, in the same schema as the index. The column list is
                // taken from the '(' after ON, skipping the parenthesis that the format string
                // adds back as "(%3".
                QString table = ddl.mid(on + 4).section(QLatin1Char('('), 0, 0).trimmed();
                ddl = QStringLiteral("CREATE INDEX OLD.%1 ON %2 (%3")
                          .arg(bare, table.mid(1, table.size() - 2).section(QLatin1Char('.'), 1),
                               ddl.mid(ddl.indexOf(QLatin1Char('('), on) + 1));
                exec(ddl);
                continue;
            }
            // Only the quoted qualified name is swapped for OLD.<bare>, so the columns and
            // constraints stay as in the source. Because of that, the INSERT ... SELECT * below
            // matches columns by position.
            ddl.replace(oralite::quoteIdentifier(name), QStringLiteral("OLD.") + bare);
            exec(ddl);
            exec(QStringLiteral("INSERT INTO OLD.%1 SELECT * FROM main.%2").arg(bare, oralite::quoteIdentifier(name)));
        }
        exec(QStringLiteral("DETACH DATABASE OLD"));
    }
    // QIODevice::WriteOnly creates or truncates target, leaving a main file with zero bytes beside
    // the per-schema files.
    sqlite3_close(db);
    QFile main(target);
    QVERIFY(main.open(QIODevice::WriteOnly)); // the old main file held no table
}

} // namespace

// Exercises one fixture database through three sessions of the demo user: one whose role is
// enabled, one that never ran SET ROLE, and one whose SET ROLE failed. All statements run against
// the same shared data, so statements that write in the shared sessions are chosen so that they
// change nothing.
class tst_ErpSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sessionLimits_data();
    void sessionLimits();
    void divisionByZero_data();
    void divisionByZero();
    void pipelinedFunctionsRefuseHiddenCompanies();
    void errorAfterFirstRowReachesCaller();
    void hostileValuesAndSizes_data();
    void hostileValuesAndSizes();
    void openingNeverWrites_data();
    void openingNeverWrites();
    void formerLayoutIsConvertedWhole();
    void objectsThroughTheRole_data();
    void objectsThroughTheRole();
    void failingSetRoleDisablesTheRole();

private:
    // Created in initTestCase and deleted in cleanupTestCase; it owns the database directory every
    // session opens.
    ErpFixture *m_fixture = nullptr;
    // The session expected to run every ERP statement without error; every data-driven test also
    // uses it to confirm that a refused statement left the data intact.
    QSqlDatabase m_db;
    QSqlDatabase m_noRole;    // logged on, SET ROLE never run
    QSqlDatabase m_wrongRole; // logged on, SET ROLE with a wrong password
};

void tst_ErpSafety::initTestCase()
{
    m_fixture = new ErpFixture;
    m_db = m_fixture->open(QStringLiteral("user"));
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
    m_noRole = m_fixture->open(QStringLiteral("no-role"), erp::demoUser(), erp::demoPassword(),
                               ErpFixture::Role::NotEnabled);
    QVERIFY2(m_noRole.isOpen(), qPrintable(m_noRole.lastError().text()));
    m_wrongRole = m_fixture->open(QStringLiteral("wrong-role"), erp::demoUser(), erp::demoPassword(),
                                  ErpFixture::Role::NotEnabled);
    QVERIFY2(m_wrongRole.isOpen(), qPrintable(m_wrongRole.lastError().text()));
    // Appending 'X' makes the role password wrong. This failed SET ROLE has to happen here, before
    // objectsThroughTheRole relies on m_wrongRole being a session whose SET ROLE failed.
    QCOMPARE(errorOf(m_wrongRole, erp::setRoleStatement(erp::rolePassword() + QLatin1Char('X'))),
             QStringLiteral("ORA-01979: missing or invalid password for role 'VELDA_USER'"));
}

void tst_ErpSafety::cleanupTestCase()
{
    // The members' copies of the connections are dropped before the fixture closes them by name,
    // so no handle is alive when its connection goes away. The fixture itself is deleted last.
    m_db = QSqlDatabase();
    m_noRole = QSqlDatabase();
    m_wrongRole = QSqlDatabase();
    ErpFixture::close(QStringLiteral("user"));
    ErpFixture::close(QStringLiteral("no-role"));
    ErpFixture::close(QStringLiteral("wrong-role"));
    delete m_fixture;
}

void tst_ErpSafety::sessionLimits_data()
{
    // An empty expected error means any ORA- error is accepted; otherwise the error text must
    // contain the given one.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    const QString noTable = QStringLiteral("ORA-00942: table or view does not exist");
    const QString noPrivilege = QStringLiteral("ORA-01031: insufficient privileges");
    // credentials, grants and the server's settings are the administrator's
    QTest::newRow("read hashes") << "select senha_salt, senha_hash from velda.usuario" << noTable;
    QTest::newRow("read by the table's file name") << "select * from \"VELDA.USUARIO\"" << noTable;
    QTest::newRow("read the role") << "select senha_hash from velda.papel" << noTable;
    QTest::newRow("in a subquery") << "select (select count(*) from velda.usuario) from dual" << noTable;
    QTest::newRow("rewrite a hash") << "update velda.usuario set senha_hash = 'x'" << noTable;
    QTest::newRow("blank the role's hash") << "update velda.papel set senha_hash = null" << noTable;
    QTest::newRow("slow logons") << "update velda.usuario set senha_iteracoes = 2000000000" << noTable;
    QTest::newRow("grant oneself a company")
        << "insert into velda.permissao_usuario_empresa (username, codigo_empresa) values ('DEMO', 4)" << noTable;
    QTest::newRow("move the clock") << "update velda.parametro_sistema set n_valor = 1" << noTable;
    QTest::newRow("inside a block") << "BEGIN delete velda.usuario; END;" << noTable;
    // objects and files are the administrator's
    QTest::newRow("create") << "create table velda.t (a number)" << noPrivilege;
    QTest::newRow("drop") << "drop table velda_fis.empresa" << noPrivilege;
    QTest::newRow("alter") << "alter table velda_fis.empresa add x number" << noPrivilege;
    QTest::newRow("create index") << "create index velda.ix on velda_fis.empresa (cnpj)" << noPrivilege;
    QTest::newRow("attach") << "attach database 'anexo.db' as anexo" << noPrivilege;
    QTest::newRow("vacuum into") << "vacuum into 'copia.db'" << noPrivilege;
    QTest::newRow("pragma") << "pragma journal_mode = delete" << noPrivilege;
    // These two rows only require a refusal; its wording is not pinned.
    QTest::newRow("pragma in a block") << "BEGIN pragma journal_mode = delete; END;" << QString();
    QTest::newRow("a pragma's table") << "select * from pragma_table_info('VELDA.USUARIO')" << QString();
    // the private tables do not exist for a session by any path
    QTest::newRow("a column the table lacks") << "update velda.usuario set nao_existe = 1" << noTable;
    QTest::newRow("insert into a column it lacks") << "insert into velda.papel (nao_existe) values (1)" << noTable;
    QTest::newRow("read a column it lacks") << "select nao_existe from velda.usuario" << noTable;
    // SQLite's catalogue under each of its names, and dbstat, must look absent, so a session
    // cannot read the private tables' DDL or page layout either.
    QTest::newRow("the catalogue's DDL") << "select sql from sqlite_master where name like 'VELDA.USUARIO%'"
                                         << noTable;
    QTest::newRow("the catalogue by its other name") << "select count(*) from main.sqlite_schema" << noTable;
    QTest::newRow("the catalogue in a subquery")
        << "select (select max(sql) from sqlite_master) from dual" << noTable;
    QTest::newRow("the temporary catalogue") << "select count(*) from sqlite_temp_master" << noTable;
    QTest::newRow("the file's pages") << "select name from dbstat" << noTable;
    // SQLite's own functions that reach into the engine are no functions of the session's
    QTest::newRow("a tokenizer's address") << "select fts3_tokenizer('simple') from dual"
                                           << "ORA-00904: \"FTS3_TOKENIZER\": invalid identifier";
    QTest::newRow("the engine's options") << "select sqlite_compileoption_get(0) from dual"
                                          << "ORA-00904: \"SQLITE_COMPILEOPTION_GET\": invalid identifier";
    QTest::newRow("loading code") << "select load_extension('x') from dual"
                                  << "ORA-00904: \"LOAD_EXTENSION\": invalid identifier";
}

void tst_ErpSafety::sessionLimits()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    // The directory listing is taken before the statement, so an ATTACH, VACUUM INTO or journal
    // change that created a file beside the database would fail the comparison below.
    const QStringList before = filesIn(m_fixture->dir());
    const QString got = errorOf(m_db, sql);
    if (error.isEmpty())
        QVERIFY2(got.startsWith(QLatin1String("ORA-")), qPrintable(got)); // refused, in any words
    else
        QVERIFY2(got.contains(error), qPrintable(got));
    QCOMPARE(filesIn(m_fixture->dir()), before);
    // The relative names 'anexo.db' and 'copia.db' in the ATTACH and VACUUM INTO rows would
    // resolve against the process's working directory, not the fixture's, so that directory is
    // checked too.
    QVERIFY(QDir::current().entryList({QStringLiteral("anexo.db"), QStringLiteral("copia.db")}).isEmpty());
    // and the table the statement aimed at is still there for the routines
    QCOMPARE(rowsOf(m_db, QStringLiteral("select count(*) from velda_fis.empresa")).value(0).value(0).toInt(),
             ErpFixture::smallSize().companies);
}

void tst_ErpSafety::divisionByZero_data()
{
    QTest::addColumn<QString>("sql");
    // An invalid QVariant means ORA-01476 is expected; any other value is compared as a double.
    QTest::addColumn<QVariant>("value"); // invalid: ORA-01476 expected
    QTest::newRow("literal zero") << "select 1 / 0 from dual" << QVariant();
    // codigo_empresa - codigo_empresa is 0 on every row, so the divisor comes from a column rather
    // than a literal.
    QTest::newRow("zero column") << "select codigo_empresa / (codigo_empresa - codigo_empresa) from velda_fis.empresa"
                                 << QVariant();
    // -0.0 must count as zero too.
    QTest::newRow("signed zero") << "select 5 / -0.0 from dual" << QVariant();
    QTest::newRow("in WHERE") << "select 1 from dual where 2 / 0 > 1" << QVariant();
    QTest::newRow("NULL divisor is NULL") << "select nvl(1 / null, -1) from dual" << QVariant(-1.0);
    // Plain SQLite divides two integers to 3; the expected 3.5 shows that division follows
    // Oracle's numeric rules.
    QTest::newRow("ordinary division") << "select 7 / 2 from dual" << QVariant(3.5);
}

void tst_ErpSafety::divisionByZero()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    if (!value.isValid()) {
        QCOMPARE(errorOf(m_db, sql), QStringLiteral("ORA-01476: divisor is equal to zero"));
    } else {
        // The statement is run once to show it raised nothing and a second time to read its value.
        QCOMPARE(errorOf(m_db, sql), QString());
        QCOMPARE(rowsOf(m_db, sql).value(0).value(0).toDouble(), value.toDouble());
    }
}

void tst_ErpSafety::pipelinedFunctionsRefuseHiddenCompanies()
{
    // The fixture provides a company the demo user may not see. permissao_empresa must answer 0
    // for it, and both pipelined functions must refuse it with ORA-20003. The divergence message
    // must also name the company's number.
    const int hidden = m_fixture->info().hiddenCompany;
    QVERIFY(hidden > 0);
    QCOMPARE(rowsOf(m_db, QStringLiteral("select velda.permissao_empresa(:e) from dual"), {{"e", hidden}})
                 .value(0)
                 .value(0)
                 .toDouble(),
             0.0);
    const QString divergence =
        errorOf(m_db,
                QStringLiteral("select * from table(velda_ven.pkg_recepcao_produto.ppl_divergencia_recepcao("
                               ":e, 0, null, null, 0, 0))"),
                {{"e", hidden}});
    QVERIFY2(divergence.startsWith(QLatin1String("ORA-20003: ")) && divergence.contains(QString::number(hidden)),
             qPrintable(divergence));
    // the adjustments of a receipt of that company likewise
    const QList<QVariantList> receipt =
        rowsOf(m_db, QStringLiteral("select min(id_recepcao_produto) from velda_ven.recepcao_produto "
                                    "where codigo_empresa = :e"),
               {{"e", hidden}});
    QVERIFY(!receipt.value(0).value(0).isNull());
    const QString adjustment =
        errorOf(m_db,
                QStringLiteral("select * from table(velda_ven.pkg_recepcao_produto.ppl_ajuste_recepcao(:r, 0.5))"),
                {{"r", receipt[0][0]}});
    QVERIFY2(adjustment.startsWith(QLatin1String("ORA-20003: ")), qPrintable(adjustment));
    // a visible company still gets its rows
    QVERIFY(!m_fixture->info().todayReceipts.isEmpty());
    // Company 1 with one of today's receipts must run without error, so the refusals above come
    // from the hidden company and not from the functions failing for everyone.
    QCOMPARE(errorOf(m_db,
                     QStringLiteral("select * from table(velda_ven.pkg_recepcao_produto.ppl_divergencia_recepcao("
                                    "1, :r, null, null, 0, 0))"),
                     {{"r", m_fixture->info().todayReceipts.first()}}),
             QString());
}

void tst_ErpSafety::errorAfterFirstRowReachesCaller()
{
    QSqlQuery q(m_db);
    // exec succeeds because the second row, to_number('x'), is only converted when it is fetched.
    // The first next() yields 1, and the second must return false with ORA-01722 in lastError, so
    // a failure part-way through cannot be mistaken for the end of the rows.
    QVERIFY(q.exec(QStringLiteral("select to_number(c) n from (select '1' c from dual union all "
                                  "select 'x' c from dual)")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 1.0);
    QVERIFY(!q.next());
    QVERIFY2(q.lastError().databaseText().startsWith(QLatin1String("ORA-01722")),
             qPrintable(q.lastError().databaseText()));
}

// Values and sizes a hostile or unlucky user may send: Oracle's result or Oracle's error, at once,
// and nothing undefined (the sanitizer build runs these too).
void tst_ErpSafety::hostileValuesAndSizes_data()
{
    QTest::addColumn<QString>("sql");
    // A value starting with ORA- is a prefix the error must start with. Otherwise no error is
    // allowed and the first column of the first row, as text, must equal it.
    QTest::addColumn<QString>("result"); // the first value as text, or the error's start
    // ±1e300 lies far outside any 64-bit integer. The start or length must still give Oracle's
    // answer: NULL for a start outside the string or a negative length, and the rest of the string
    // for a huge length.
    QTest::newRow("SUBSTR far past the end") << "select nvl(substr('abc', 1e300), 'nulo') from dual" << "nulo";
    QTest::newRow("SUBSTR far before the start") << "select nvl(substr('abc', -1e300), 'nulo') from dual" << "nulo";
    QTest::newRow("SUBSTR of a huge length") << "select substr('abc', 2, 1e300) from dual" << "bc";
    QTest::newRow("SUBSTR of a NaN-like length") << "select nvl(substr('abc', 1, -1e300), 'nulo') from dual"
                                                 << "nulo";
    // An out-of-range company number is answered like any company the user may not see: 0, not an
    // error.
    QTest::newRow("routine argument 1e300") << "select velda.permissao_empresa(1e300) from dual" << "0";
    QTest::newRow("routine argument -1e300") << "select velda.permissao_empresa(-1e300) from dual" << "0";
    // The selection argument is validated, and the message echoes it as the double 1e+300.
    QTest::newRow("selection 1e300")
        << "select * from table(velda_ven.pkg_recepcao_produto.ppl_divergencia_recepcao(1, 0, null, null, 1e300, 0))"
        << "ORA-20002: Opção de linhas inválida: 1e+300";
    // Even 199 levels are refused, so the nesting limit lies below 199. Each row names a count
    // only to show the kind of nesting.
    QTest::newRow("199 nested parentheses")
        << "select " + QString(199, u'(') + "1" + QString(199, u')') + " from dual" << "ORA-03001";
    QTest::newRow("201 nested parentheses")
        << "select " + QString(201, u'(') + "1" + QString(201, u')') + " from dual" << "ORA-03001";
    QString subqueries = QStringLiteral("select 1 x from dual");
    QString cases = QStringLiteral("1");
    // Each pass wraps the previous text once. After the first pass the two strings are "select *
    // from (select 1 x from dual)" and "case when 1 = 1 then 1 end"; after 201 passes the nesting
    // is 201 deep.
    for (int level = 0; level < 201; ++level) {
        subqueries = "select * from (" + subqueries + ")";
        cases = "case when 1 = 1 then " + cases + " end";
    }
    QTest::newRow("201 nested subqueries") << subqueries << "ORA-03001";
    QTest::newRow("201 nested CASE") << "select " + cases + " from dual" << "ORA-03001";
    // Depths of 40,000 and 100,000 must end in the same ORA-03001 as 201 levels, promptly and
    // without the process crashing.
    QTest::newRow("40,000 nested CASE")
        << "select " + QStringLiteral("case when 1=1 then ").repeated(40000) + "1" +
               QStringLiteral(" end").repeated(40000) + " from dual"
        << "ORA-03001";
    QTest::newRow("100,000 nested parentheses")
        << "select " + QString(100000, u'(') + "1" + QString(100000, u')') + " from dual" << "ORA-03001";
    QTest::newRow("100,000 nested subquery parentheses")
        << "select * from " + QString(100000, u'(') + "select 1 from dual" + QString(100000, u')') << "ORA-03001";
    // no statement allocates without bound, however short
    QTest::newRow("a 45-byte statement asking for 800 MB")
        << "select length(hex(randomblob(400000000))) from dual" << "ORA-01489: result is too long";
    QTest::newRow("a blob past the value limit") << "select length(zeroblob(20000000)) from dual"
                                                 << "ORA-01489: result is too long";
    // hex(zeroblob(5000000)) is 10,000,000 zeros. Replacing each with 'ab' asks for 20,000,000
    // characters.
    QTest::newRow("text past the value limit") << "select length(replace(hex(zeroblob(5000000)), '0', 'ab')) from dual"
                                               << "ORA-01489: result is too long";
    // Each operand is 8,000,000 characters, so the whole concatenation would be 24,000,000.
    QTest::newRow("concatenation past the value limit")
        << "select length(hex(zeroblob(4000000)) || hex(zeroblob(4000000)) || hex(zeroblob(4000000))) from dual"
        << "ORA-01489: result is too long";
    // hex(randomblob(1000000)) is 2,000,000 characters, and a value of that length must still
    // pass.
    QTest::newRow("values within the limit")
        << "select case when length(hex(randomblob(1000000))) = 2000000 then 'sim' end from dual" << "sim";
    // 1 + 2 + 1 + 2 + 1 + 0 + 1 (abs, length, coalesce, instr, max, round, trunc) gives 8. The
    // value-size limits must not break ordinary functions.
    QTest::newRow("ordinary functions") << "select abs(-1) + length('ab') + coalesce(null, 1) + instr('ab', 'b') "
                                           "+ max(1) + round(0.4) + trunc(1.5) from dual"
                                        << "8";
    // A block returns no rows. value(0) on the empty list gives an invalid QVariant, whose text is
    // the expected empty string.
    QTest::newRow("an empty block") << "BEGIN NULL; END;" << "";
    QTest::newRow("a 10 MB statement")
        << "select '" + QString(10 * 1024 * 1024, u'x') + "' from dual"
        << "ORA-03001: unimplemented feature (a statement longer than";
}

void tst_ErpSafety::hostileValuesAndSizes()
{
    QFETCH(QString, sql);
    QFETCH(QString, result);
    const QString error = errorOf(m_db, sql);
    if (result.startsWith(QLatin1String("ORA-"))) {
        // Failure messages are cut to 300 characters because several statements here run to
        // megabytes.
        QVERIFY2(error.startsWith(result), qPrintable(error.left(300)));
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error.left(300)));
        QCOMPARE(rowsOf(m_db, sql).value(0).value(0).toString(), result);
    }
}

void tst_ErpSafety::openingNeverWrites_data()
{
    QTest::addColumn<QString>("kind");
    // kind chooses how erp.db is prepared, and cause is a phrase the ORA-12154 text must contain.
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing") << "missing" << "database file not found";
    QTest::newRow("empty file") << "empty" << "an empty database";
    QTest::newRow("text file") << "text" << "file is not a database";
    QTest::newRow("another SQLite database") << "foreign" << "another database";
    QTest::newRow("directory") << "directory" << "not a database file";
    QTest::newRow("former layout") << "former" << "erpdb upgrade";
}

void tst_ErpSafety::openingNeverWrites()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    // Each row gets its own temporary directory. For "missing", nothing is written at all.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    if (kind == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("not a database, just text\n").repeated(200));
    } else if (kind == QLatin1String("foreign")) {
        sqlite3 *db = nullptr;
        // A valid SQLite database holding an unrelated table, so opening must reject it by its
        // content, not by its format.
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE notas (id INTEGER); INSERT INTO notas VALUES (1)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("erp.db")));
    } else if (kind == QLatin1String("former")) {
        // The former layout is built from the fixture's database. Opening it must refuse and point
        // to the upgrade without converting anything.
        writeFormerLayout(m_fixture->path(), path);
    }
    // Records each entry's name with a hash of its bytes; a directory or unreadable entry hashes
    // as empty. A comparison then catches new files, removed files and changed contents alike.
    auto snapshot = [&] {
        QStringList state;
        for (const QString &name : filesIn(dir.path())) {
            const QFileInfo info(dir.filePath(name));
            QFile f(info.filePath());
            const QByteArray bytes = info.isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            state << name + QLatin1Char(' ') + QString::number(qHash(bytes));
        }
        return state;
    };
    const QStringList before = snapshot();

    // A connection of its own name is used. It is emptied before removeDatabase so no copy is
    // still in use when it is removed, and the error text is copied out first.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("opening"));
    db.setDatabaseName(path);
    db.setUserName(erp::demoUser());
    db.setPassword(erp::demoPassword());
    QVERIFY(!db.open());
    const QString text = db.lastError().databaseText();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("opening"));
    QVERIFY2(text.startsWith(QLatin1String("ORA-12154")) && text.contains(cause), qPrintable(text));
    // Taken after the connection is gone, so nothing written while opening or closing escapes the
    // check.
    QCOMPARE(snapshot(), before);
}

void tst_ErpSafety::formerLayoutIsConvertedWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("antigo.db"));
    // The former layout is written into a fresh directory from the fixture's database. The
    // expected counts come from the fixture through m_db, so they cover tables in three different
    // schemas.
    writeFormerLayout(m_fixture->path(), path);
    const QString count = QStringLiteral("select (select count(*) from velda_ven.item_recepcao_produto), "
                                         "(select count(*) from velda_fis.empresa), "
                                         "(select count(*) from velda.mensagem_erro) from dual");
    const QList<QVariantList> expected = rowsOf(m_db, count);

    // upgradeDatabase's return value must exceed 10. Afterwards the directory must hold nothing
    // but the converted file.
    QCOMPARE(erp::upgradeDatabase(path) > 10, true);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("antigo.db")});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("converted"));
        db.setDatabaseName(path);
        db.setUserName(erp::demoUser());
        db.setPassword(erp::demoPassword());
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        // The role is enabled because the ERP's tables are visible only through it.
        erp::enableRole(db);
        QCOMPARE(rowsOf(db, count), expected);
        // indexes came along, under their schema's names
        // (the catalogue is the file's, read beside the session: sessions do not see it)
        sqlite3 *file = nullptr;
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *index = nullptr;
        sqlite3_prepare_v2(file,
                           "select count(*) from sqlite_master where type = 'index' and "
                           "name = 'VELDA_VEN.RECEPCAO_PRODUTO_EMPRESA_DATA'",
                           -1, &index, nullptr);
        // Step result and count are read before the statement is finalized and checked after the
        // handle is closed, so a failing check leaves no open handle.
        const int step = sqlite3_step(index);
        const int indexes = sqlite3_column_int(index, 0);
        sqlite3_finalize(index);
        sqlite3_close(file);
        QCOMPARE(step, SQLITE_ROW);
        QCOMPARE(indexes, 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("converted"));
    // a database of the present layout is not converted again
    QVERIFY_THROWS_EXCEPTION(oralite::OraError, erp::upgradeDatabase(path));
}

// The ERP's tables and routines are granted to the role VELDA_USER: a session that has not enabled it
// (or failed to) finds none of them, in Oracle's words for an object one may not see.
void tst_ErpSafety::objectsThroughTheRole_data()
{
    QTest::addColumn<QString>("sql");
    // An empty refusal means the statement must run in every session.
    QTest::addColumn<QString>("refusal"); // the error without the role; with it, the statement runs
    const QString noTable = QStringLiteral("ORA-00942: table or view does not exist");
    // These four tables are skipped because even the role-enabled session may not reach them, and
    // this test requires m_db to run every row.
    const QStringList privateTables = {"VELDA.USUARIO", "VELDA.PAPEL", "VELDA.PERMISSAO_USUARIO_EMPRESA",
                                       "VELDA.PARAMETRO_SISTEMA"};
    // every table of the file, read and written
    sqlite3 *file = nullptr;
    // The fixture file is listed through a separate read-only handle, since sessions cannot read
    // the catalogue.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_fixture->path()).constData(), &file, SQLITE_OPEN_READONLY,
                             nullptr),
             SQLITE_OK);
    sqlite3_stmt *list = nullptr;
    sqlite3_prepare_v2(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &list,
                       nullptr);
    int tables = 0;
    while (sqlite3_step(list) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
        if (privateTables.contains(table))
            continue;
        ++tables;
        QTest::addRow("read %s", qPrintable(table)) << "select count(*) from " + table << noTable;
        // "where 1 = 0" makes each write touch no row, so running it successfully in the shared
        // m_db leaves the data unchanged for the other tests.
        QTest::addRow("write %s", qPrintable(table)) << "delete " + table + " where 1 = 0" << noTable;
    }
    sqlite3_finalize(list);
    sqlite3_close(file);
    // At least 15 listed tables guard against an empty listing passing the test trivially.
    QVERIFY(tables >= 15);
    QTest::newRow("read the session table") << "select count(*) from velda.velda_session" << noTable;
    QTest::newRow("write the session table")
        << "insert into velda.velda_session (name) values ('x')" << noTable;
    QTest::newRow("a table in a subquery")
        << "select (select count(*) from velda_fis.empresa) from dual" << noTable;
    // Inside a block the same refusal is wrapped as a PL/SQL compile error positioned at the
    // statement.
    QTest::newRow("a table in a block")
        << "BEGIN update velda_fis.empresa set razao_social = razao_social where 1 = 0; END;"
        << "ORA-06550: line 1, column 7:\nPL/SQL: ORA-00942: table or view does not exist";
    // routines: an unknown name, as the parser reports one
    QTest::newRow("a function") << "select velda.permissao_empresa(1) from dual"
                                << "ORA-00904: \"VELDA\".\"PERMISSAO_EMPRESA\": invalid identifier";
    QTest::newRow("a packaged function in WHERE")
        << "select 1 from dual where velda.pkg_velda.get_empresa() is null"
        << "ORA-00904: \"VELDA\".\"PKG_VELDA\".\"GET_EMPRESA\": invalid identifier";
    QTest::newRow("a procedure")
        << "BEGIN VELDA.PKG_VELDA.SET_EMPRESA(1); END;"
        << "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'VELDA.PKG_VELDA.SET_EMPRESA' must be declared";
    QTest::newRow("the NLS procedure")
        << "BEGIN VELDA.SET_NLS_PARAMETERS; END;"
        << "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'VELDA.SET_NLS_PARAMETERS' must be declared";
    QTest::newRow("a pipelined function")
        << "select * from table(velda_ven.pkg_recepcao_produto.ppl_divergencia_recepcao(1, :r, null, null, 0, 0))"
        << "ORA-00904: \"VELDA_VEN\".\"PKG_RECEPCAO_PRODUTO\".\"PPL_DIVERGENCIA_RECEPCAO\": invalid identifier";
    QTest::newRow("a pipelined function counted")
        << "select count(*) from table(velda_ven.pkg_recepcao_produto.ppl_ajuste_recepcao(:r, 0.5))"
        << "ORA-00904: \"VELDA_VEN\".\"PKG_RECEPCAO_PRODUTO\".\"PPL_AJUSTE_RECEPCAO\": invalid identifier";
    // what is not the ERP's is there without the role
    QTest::newRow("dual") << "select user, sysdate, upper('a') from dual" << QString();
}

void tst_ErpSafety::objectsThroughTheRole()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    QVariantMap binds;
    // Only the statements naming :r get a bind, and they get the first of today's receipts from
    // the fixture.
    if (sql.contains(QLatin1String(":r"))) {
        QVERIFY(!m_fixture->info().todayReceipts.isEmpty());
        binds.insert(QStringLiteral("r"), m_fixture->info().todayReceipts.first());
    }
    // Both kinds of session without the role must give the same refusal. A failure names the
    // connection, so it shows which of the two misbehaved.
    for (const QSqlDatabase &session : {m_noRole, m_wrongRole}) {
        const QString error = errorOf(session, sql, binds);
        if (refusal.isEmpty())
            QVERIFY2(error.isEmpty(), qPrintable(error));
        else
            QVERIFY2(error.startsWith(refusal), qPrintable(session.connectionName() + ": " + error));
    }
    // The role-enabled session must run the same statement, so each refusal above comes from the
    // missing role, not from a broken statement.
    const QString error = errorOf(m_db, sql, binds);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// As in Oracle, SET ROLE names the roles a session has from then on: a failing one disables the role,
// also for a statement prepared while it was enabled; the right password enables it again.
void tst_ErpSafety::failingSetRoleDisablesTheRole()
{
    const QString name = QStringLiteral("role-toggle");
    {
        // A new connection is used so that switching the role off and on leaves the shared
        // sessions' state alone. The fixture's default open enables the role, as the first runs
        // below show.
        QSqlDatabase session = m_fixture->open(name);
        QVERIFY(session.isOpen());
        QSqlQuery prepared(session);
        // Both statements are prepared while the role is enabled, to show they are checked again
        // on every execution.
        QVERIFY(prepared.prepare(QStringLiteral("select count(*) from velda_fis.empresa")));
        QSqlQuery function(session);
        QVERIFY(function.prepare(QStringLiteral("select velda.permissao_empresa(1) from dual")));
        QVERIFY(prepared.exec() && prepared.next());
        QCOMPARE(prepared.value(0).toInt(), ErpFixture::smallSize().companies);
        QVERIFY(function.exec() && function.next());
        QCOMPARE(function.value(0).toDouble(), 1.0);

        QCOMPARE(errorOf(session, QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ERRADA123")),
                 QStringLiteral("ORA-01979: missing or invalid password for role 'VELDA_USER'"));
        QCOMPARE(errorOf(session, QStringLiteral("select count(*) from velda_fis.empresa")),
                 QStringLiteral("ORA-00942: table or view does not exist"));
        // prepared while the role was enabled: checked again, and refused when it runs
        QVERIFY(!prepared.exec());
        QCOMPARE(prepared.lastError().databaseText(), QStringLiteral("ORA-01031: insufficient privileges"));
        QVERIFY(!function.exec());
        QCOMPARE(function.lastError().databaseText(),
                 QStringLiteral("ORA-00904: \"VELDA\".\"PERMISSAO_EMPRESA\": invalid identifier"));
        // a role that does not exist fails as well, and enables nothing
        QCOMPARE(errorOf(session, QStringLiteral("SET ROLE DBA")), QStringLiteral("ORA-01919: role 'DBA' does not exist"));
        QCOMPARE(errorOf(session, QStringLiteral("select count(*) from velda_fis.empresa")),
                 QStringLiteral("ORA-00942: table or view does not exist"));

        // setRoleStatement() with no argument carries the right password, and afterwards the
        // queries prepared earlier run again without being prepared anew.
        QCOMPARE(errorOf(session, erp::setRoleStatement()), QString());
        QVERIFY2(prepared.exec() && prepared.next(), qPrintable(prepared.lastError().databaseText()));
        QCOMPARE(prepared.value(0).toInt(), ErpFixture::smallSize().companies);
        QVERIFY2(function.exec() && function.next(), qPrintable(function.lastError().databaseText()));
        QCOMPARE(function.value(0).toDouble(), 1.0);
        // the other sessions kept their own state
        QCOMPARE(errorOf(m_noRole, QStringLiteral("select count(*) from velda_fis.empresa")),
                 QStringLiteral("ORA-00942: table or view does not exist"));
        QCOMPARE(errorOf(m_db, QStringLiteral("select count(*) from velda_fis.empresa")), QString());
    }
    // The block above has already destroyed the queries and the connection handle, so no copy is
    // in use when the fixture closes the connection by name.
    ErpFixture::close(name);
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(tst_ErpSafety)
#include "tst_erpsafety.moc"
