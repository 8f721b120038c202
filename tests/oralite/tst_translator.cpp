// The Oracle-dialect rewrites, checked on their text; running them is the driver's test.
#include "report/ReportStatements.h"

#include "oralite/Routines.h"
#include "oralite/Tokenizer.h"
#include "oralite/Translator.h"

#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

using namespace oralite;

namespace {

// Collapses every run of whitespace to one space and trims the ends, so "SELECT A\n  FROM T"
// compares equal to "SELECT A FROM T". Spacing that is present or absent, such as the missing
// space in "T(A)", still has to match exactly.
QString squeeze(const QString &s)
{
    return s.simplified();
}

// Puts one '\n' between the lines and none after the last. A "--" comment therefore ends at its
// own line, and the marker comments stand on separate lines, as they do in multi-line statements.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Uses the same tokenizer as the translator, so a colon inside a literal, comment or quoted name
// is not counted as a bind. Duplicates are kept: ":x=:x" yields two entries.
QStringList bindsOf(const QString &sql)
{
    QStringList out;
    for (const Token &t : tokenize(sql).tokens) {
        if (t.type == Token::Type::Bind)
            out.append(t.text);
    }
    // Sorting makes the comparison ignore position. A rewrite that moves a bind, such as ":n"
    // ending up after LIMIT and before OFFSET, still matches its input.
    out.sort();
    return out;
}

// SQLite parses the whole text before it resolves names, so any error but a syntax error means
// the text is valid SQLite (the tables and functions live in the driver's connection).
QString syntaxError(const QString &sql)
{
    // Each call opens a new, empty in-memory database. No table or function can ever resolve
    // there, so only errors raised while reading the text mean anything.
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt *stmt = nullptr;
    // The length passed is the UTF-8 byte count, not the QString's character count. This keeps
    // text with names such as "Código" whole.
    const QByteArray utf8 = sql.toUtf8();
    QString error;
    // Preparing only parses and compiles; nothing is executed. The tail pointer is not requested,
    // so any text after the first statement is not examined here.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        // Only these three messages come from reading the text. Anything else, for example a
        // missing table or function, means the text parsed, and an empty string is returned.
        if (msg.contains(QLatin1String("syntax error")) ||
            msg.contains(QLatin1String("unrecognized token")) ||
            msg.contains(QLatin1String("incomplete input")))
            error = msg;
    }
    // Runs on both paths. Finalizing a null statement handle is a documented no-op in SQLite.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Empty means the text parsed, or failed only on names.
    return error;
}

} // namespace

// QTest runs the private slots in declaration order. Each "_data" slot fills the rows that the
// slot of the same name then runs once per row.
class tst_Translator : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot. It registers the routines and the session table that the
    // data rows expect to resolve.
    void initTestCase();
    void rewrites_data();
    void rewrites();
    void errors_data();
    void errors();
    void blocks_data();
    void blocks();
    void setRole();
    void libraryStatements_data();
    void libraryStatements();
    void cacheFollowsCatalogue();

private:
    // This is built when the test object is constructed, before initTestCase fills the catalogue.
    // The rows still find those routines, and cacheFollowsCatalogue adds one later, so the
    // translator reads the shared catalogue at translate time.
    Translator m_translator{RoutineCatalog::instance()};
};

void tst_Translator::initTestCase()
{
    // The catalogue is a process-wide singleton. Everything added here stays for every later slot,
    // including the routine added in cacheFollowsCatalogue.
    RoutineCatalog &catalog = RoutineCatalog::instance();
    // Names are registered fully qualified and in upper case. The rows call them in mixed or lower
    // case, e.g. "Get_Empresa", and still expect them to resolve.
    for (const char *name :
         {"VELDA.PKG_VELDA.GET_EMPRESA", "VELDA.PERMISSAO_EMPRESA", "VELDA.RETIRA_ENTER_FINAL",
          "VELDA_MAT.DESCRICAO_ALMOXARIFADO", "VELDA.PKG_ERRO.MENSAGEM_ERRO"}) {
        // Only the name is set; the argument bounds keep their defaults. Here the same name is
        // called both with and without arguments.
        ScalarFunction f;
        f.name = QString::fromLatin1(name);
        catalog.add(f);
    }
    // Procedures are what block statements call. The block rows expect each call to become "SELECT
    // schema__package__name(args)".
    for (const char *name : {"VELDA.PKG_VELDA.SET_EMPRESA", "VELDA.SET_NLS_PARAMETERS",
                             "VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
                             "VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"}) {
        Procedure p;
        p.name = QString::fromLatin1(name);
        catalog.add(p);
    }
    // Table functions are the ones accepted inside TABLE(...). That wrapper is removed and the
    // call is emitted as a table-valued function in the FROM list.
    for (const char *name : {"VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO",
                             "VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO"}) {
        TableFunction t;
        t.name = QString::fromLatin1(name);
        catalog.add(t);
    }
    // The column list is given in Oracle types. The rows expect any reference to this table,
    // qualified or not, to come out as temp.VELDA_SESSION.
    catalog.addSessionTable(QStringLiteral("VELDA.VELDA_SESSION"),
                            QStringLiteral("(NAME VARCHAR2(100), C_VALUE VARCHAR2(4000), N_VALUE NUMBER)"));
}

// Each row pairs Oracle input with the exact SQLite text expected after squeeze. For example,
// "a||' - '||b nome" becomes one three-argument call, "ora_concat(A, ' - ', B) NOME", with the
// alias after it.
void tst_Translator::rewrites_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");

    // tokenizer: nothing inside literals, comments or quoted names is touched
    QTest::newRow("colon, (+), || and keywords inside a literal stay")
        << "select 'a :b (+) || from where' x from dual"
        << "SELECT 'a :b (+) || from where' X FROM DUAL";
    // The literal "' '' or 1=1 --'" is a single literal because of the doubled quote. Its "--"
    // therefore does not start a comment, and the concatenation still has exactly two operands.
    QTest::newRow("a doubled quote stays inside its literal")
        << "select 'it''s' || ' '' or 1=1 --' x from dual"
        << "SELECT ora_concat('it''s', ' '' or 1=1 --') X FROM DUAL";
    QTest::newRow("comments vanish with whatever they hold")
        << "select a /* :x || (+) 'q */ from t -- b || 'c\n where x = 1"
        << "SELECT A FROM T WHERE X = 1";
    QTest::newRow("quoted identifiers stay verbatim") << "select \"Código\", \"we\"\"ird\", \"a||b\" from t"
                                                      << "SELECT \"Código\", \"we\"\"ird\", \"a||b\" FROM T";
    QTest::newRow("q-quote and N literals become plain literals") << "select q'[it's]', N'ção' from dual"
                                                                  << "SELECT 'it''s', 'ção' FROM DUAL";
    QTest::newRow("bind variables stay as written") << "select :Empresa, :1 from dual where :x=:x"
                                                    << "SELECT :Empresa, :1 FROM DUAL WHERE :x=:x";
    QTest::newRow("names with # or $ are kept whole") << "select a#b, c$d from t"
                                                      << "SELECT \"A#B\", \"C$D\" FROM T";
    // "1x" splits into the number 1 and the alias X, and "'a'''" ends before "||". In "x-- c\n-1"
    // the comment is dropped, leaving "x -1", which becomes ora_sub(X, 1).
    QTest::newRow("tokens that touch are kept apart") << "select 1x, 'a'''||'b', x-- c\n-1 from dual"
                                                      << "SELECT 1 X, ora_concat('a''', 'b'), ora_sub(X, 1) FROM DUAL";

    // names
    QTest::newRow("unquoted names fold to upper case") << "select razao_social nome from velda_fis.empresa e"
                                                       << "SELECT RAZAO_SOCIAL NOME FROM \"VELDA_FIS.EMPRESA\" E";
    // Bare USER and SYSDATE become calls. The quoted alias "USER" and the qualified column T.USER
    // are left as names.
    QTest::newRow("USER and SYSDATE") << "select user \"USER\", sysdate, t.user from dual t"
                                      << "SELECT ora_user() \"USER\", ora_sysdate(), T.USER FROM DUAL T";
    // A registered function named without parentheses still gets "()". The name is lower-cased and
    // its dots become "__".
    QTest::newRow("package function without parentheses")
        << "select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual"
        << "SELECT velda__pkg_velda__get_empresa() EMPRESA FROM DUAL";
    QTest::newRow("schema function with arguments")
        << "select velda_mat.descricao_almoxarifado(x.c), VELDA.PERMISSAO_EMPRESA(e.codigo) from t x, e"
        << "SELECT velda_mat__descricao_almoxarifado(X.C), velda__permissao_empresa(E.CODIGO) FROM T X, E";
    // One file holds every schema: a table is named "SCHEMA.TABLE" there, and takes its own name as
    // alias so that TABLE.column and SCHEMA.TABLE.column keep naming it.
    QTest::newRow("schema.table.column stays a column")
        << "select velda_fis.empresa.codigo_empresa, empresa.cnpj from velda_fis.empresa"
        << "SELECT EMPRESA.CODIGO_EMPRESA, EMPRESA.CNPJ FROM \"VELDA_FIS.EMPRESA\" AS EMPRESA";
    // Only the schema-qualified table without an alias gains "AS EMPRESA". The second table
    // already has the alias P, so it is only quoted.
    QTest::newRow("schema.table.* stays the table's columns")
        << "select velda_fis.empresa.* from velda_fis.empresa, velda_ven.produto p"
        << "SELECT EMPRESA.* FROM \"VELDA_FIS.EMPRESA\" AS EMPRESA, \"VELDA_VEN.PRODUTO\" P";
    // "VELDA.X" in quotes is one table name whose text contains a dot, so it is neither split nor
    // folded.
    QTest::newRow("a quoted name is never a schema's")
        << "select 1 from \"VELDA.X\", \"VELDA\".y"
        << "SELECT 1 FROM \"VELDA.X\", \"VELDA\".Y";
    // The same dotted shape followed by "(" is a table here because it follows INSERT INTO. The
    // dotted name inside VALUES is a registered function.
    QTest::newRow("a dotted name before a column list stays a table")
        << "insert into velda.t_bloco (id) values (velda.pkg_velda.get_empresa)"
        << "INSERT INTO \"VELDA.T_BLOCO\"(ID) VALUES (velda__pkg_velda__get_empresa())";
    QTest::newRow("a dotted name before REFERENCES' column list stays a table")
        << "create table velda.t (id number references velda.u(id))"
        << "CREATE TABLE \"VELDA.T\"(ID NUMBER REFERENCES \"VELDA.U\"(ID))";
    // The session table is emitted as temp.VELDA_SESSION, with no quoting of the schema form and
    // no alias. Its two-part and three-part column references follow the same rule.
    QTest::newRow("session table goes to TEMP")
        << "select velda_session.name from velda.velda_session where velda.velda_session.n_value = 1"
        << "SELECT VELDA_SESSION.NAME FROM temp.VELDA_SESSION WHERE temp.VELDA_SESSION.N_VALUE = 1";

    // concatenation
    QTest::newRow("|| chain becomes one call, alias after it")
        << "select a||' - '||b nome from t"
        << "SELECT ora_concat(A, ' - ', B) NOME FROM T";
    // "||" binds like + and -, and is evaluated left to right. So "a + b || c" is
    // ora_concat(ora_add(A, B), C), while * still binds tighter: ora_concat(ora_neg(A), ora_mul(B,
    // C)).
    QTest::newRow("|| has the precedence of + and -")
        << "select a || b + c, a + b || c, -a || b * c from t"
        << "SELECT ora_add(ora_concat(A, B), C), ora_concat(ora_add(A, B), C), ora_concat(ora_neg(A), ora_mul(B, C)) "
           "FROM T";
    // A concatenation operand ends at a comparison operator, LIKE, THEN, ELSE or AND. Only the
    // "a||b" pieces are wrapped, never the whole predicate.
    QTest::newRow("|| operands end at comparisons and keywords")
        << "select case when a||b = c then x||y else z end from t where a||b like 'x%' and c is null"
        << "SELECT CASE WHEN ora_concat(A, B) = C THEN ora_concat(X, Y) ELSE Z END FROM T WHERE "
           "ora_concat(A, B) LIKE 'x%' AND C IS NULL";
    QTest::newRow("|| inside function arguments and subqueries")
        << "select f(a||b, (select c||d from u)) from t"
        << "SELECT F(ora_concat(A, B), (SELECT ora_concat(C, D) FROM U)) FROM T";
    // Arithmetic is calls: dates, NLS conversions and Oracle's errors are the functions' work.
    QTest::newRow("division divides as REAL, left to right")
        << "select 1/3, 7 / 2, id/4, x / y / z, a * b / c, -a / (b + c) from t"
        << "SELECT ora_div(1, 3), ora_div(7, 2), ora_div(ID, 4), ora_div(ora_div(X, Y), Z), "
           "ora_div(ora_mul(A, B), C), ora_div(ora_neg(A), (ora_add(B, C))) FROM T";
    // A unary minus on a column becomes ora_neg. A minus before a number literal stays part of the
    // literal, so "a - -1" is ora_sub(A, -1), and unary plus becomes ora_add(0, A).
    QTest::newRow("a signed divisor keeps its sign")
        << "select a / -b, a - -1, +a from t" << "SELECT ora_div(A, ora_neg(B)), ora_sub(A, -1), ora_add(0, A) FROM T";
    // A lone literal with no operator is left as it is.
    QTest::newRow("dates and numbers alike") << "select sysdate + 1, d - :x, 7 from t"
                                             << "SELECT ora_add(ora_sysdate(), 1), ora_sub(D, :x), 7 FROM T";
    // An empty literal becomes NULL wherever it appears, so "x = ''" compares with NULL and is
    // never true, as in Oracle. A literal holding one blank stays text.
    QTest::newRow("empty literal is NULL, a blank is not") << "select '' a, ' ' b from dual where x = ''"
                                                           << "SELECT NULL A, ' ' B FROM DUAL WHERE X = NULL";

    // dates
    QTest::newRow("date literal in comparisons and BETWEEN")
        << "select 1 from t where d >= '01/02/2024' and '29/02/2024 13:05:09' > d and d between '1/3/2024' "
           "and '31/03/2024'"
        << "SELECT 1 FROM T WHERE ora_cmp(D, '01/02/2024') >= 0 AND 0 > ora_cmp(D, '29/02/2024 13:05:09') AND "
           "(ora_cmp(D, '1/3/2024') >= 0 AND ora_cmp(D, '31/03/2024') <= 0)";
    // Text compared with a column, a function call or a number goes through ora_cmp. A
    // whole-number literal against a bare column stays a plain comparison, as do comparisons with
    // a text function such as UPPER or with a concatenation.
    QTest::newRow("text literal against a column, a function, a number; a column against a whole number")
        << "select 1 from t where s = 'X' and length(s) <> '2' and 10 > '9' and n = '2' and n not between '1' and "
           "'2' and upper(s) = '01/02/2024' and s || 'a' = 'b'"
        << "SELECT 1 FROM T WHERE ora_cmp(S, 'X') = 0 AND ora_cmp(LENGTH(S), '2') <> 0 AND ora_cmp(10, '9') > 0 "
           "AND N = '2' AND N NOT BETWEEN '1' AND '2' AND UPPER(S) = '01/02/2024' AND ora_concat(S, 'a') = 'b'";
    // In SET, 'X' stays as it is and the date-shaped '01/02/2024' is stored as '2024-02-01
    // 00:00:00', read day first. Only the WHERE comparison becomes ora_cmp.
    QTest::newRow("UPDATE's SET assigns, it does not compare")
        << "update t set s = 'X', d = '01/02/2024' where s = 'Y'"
        << "UPDATE T SET S = 'X', D = '2024-02-01 00:00:00' WHERE ora_cmp(S, 'Y') = 0";
    // The field keyword becomes an upper-case text argument, so "Month" is passed as 'MONTH'.
    QTest::newRow("EXTRACT")
        << "select extract(year from d), extract(Month from sysdate) from t"
        << "SELECT ora_extract('YEAR', D), ora_extract('MONTH', ora_sysdate()) FROM T";
    // SQLite wants LIMIT before OFFSET, so the two clauses swap places: "offset 5 ... fetch next
    // :n" becomes "LIMIT :n OFFSET 5". The ORDER BY also gains NULLS LAST.
    QTest::newRow("FETCH FIRST and OFFSET")
        << "select x from t order by x offset 5 rows fetch next :n rows only"
        << "SELECT X FROM T ORDER BY X NULLS LAST LIMIT :n OFFSET 5";
    // "rownum < 4" keeps rows 1 to 3, so the LIMIT is 4 - 1 = 3 and the condition leaves the
    // WHERE. In the select list, ROWNUM becomes a window row number.
    QTest::newRow("ROWNUM in WHERE is a LIMIT, in the select list a row number")
        << "select rownum, x from t where x > 1 and rownum < 4"
        << "SELECT row_number() OVER (), X FROM T WHERE X > 1 LIMIT 3";
    // A reversed comparison is read from the other side: "2 >= rownum" is "rownum <= 2", giving
    // LIMIT 2. The rewrite happens inside the subquery, which is where the ROWNUM appears.
    QTest::newRow("ROWNUM alone in WHERE, in a subquery")
        << "select * from (select x from t where 2 >= rownum) order by x"
        << "SELECT * FROM (SELECT X FROM T LIMIT 2) ORDER BY X NULLS LAST";
    // Under OR the condition cannot become a LIMIT, so ROWNUM is replaced in place and the
    // predicate is kept.
    QTest::newRow("ROWNUM where it cannot be a LIMIT stays")
        << "select x from t where rownum <= 2 or x = 1"
        << "SELECT X FROM T WHERE row_number() OVER () <= 2 OR X = 1";
    // Each date-shaped item of an IN list becomes an ISO timestamp read day first: '02/01/2020'
    // becomes 2020-01-02.
    QTest::newRow("date literal in an IN list")
        << "select 1 from t where d not in ('01/01/2020', '02/01/2020')"
        << "SELECT 1 FROM T WHERE D NOT IN ('2020-01-01 00:00:00', '2020-01-02 00:00:00')";
    // LIKE patterns, format masks and operands of text functions are not date conversions. Even
    // '31/02/2020', which is not a real date, passes through without an error.
    QTest::newRow("date-like text stays in LIKE, formats and text functions")
        << "select to_char(d, 'DD/MM/YYYY') from t where d like '01/01/2020' and upper(d) = '01/01/2020' and "
           "upper(d) = '31/02/2020'"
        << "SELECT TO_CHAR(D, 'DD/MM/YYYY') FROM T WHERE D LIKE '01/01/2020' AND UPPER(D) = '01/01/2020' AND "
           "UPPER(D) = '31/02/2020'";
    // The ANSI literal gains a midnight time so it has the same shape as the converted DD/MM/YYYY
    // literals.
    QTest::newRow("ANSI date literal") << "select date '2024-02-01' from dual"
                                       << "SELECT '2024-02-01 00:00:00' FROM DUAL";

    // statements
    QTest::newRow("DELETE without FROM")
        << "delete velda_fis.inconsistencia_contabilizacao where data < sysdate"
        << "DELETE FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" AS INCONSISTENCIA_CONTABILIZACAO WHERE "
           "DATA < ora_sysdate()";
    // The table alias gains AS in DELETE, as it does in UPDATE.
    QTest::newRow("DELETE with alias") << "delete from t x where x.a = 1"
                                       << "DELETE FROM T AS X WHERE X.A = 1";
    QTest::newRow("UPDATE with alias") << "update t x set a = '' where x.b = 1"
                                       << "UPDATE T AS X SET A = NULL WHERE X.B = 1";
    // The input has a space before "(A)" and the output does not. The expected text has to match
    // this exactly, because squeeze only collapses whitespace.
    QTest::newRow("INSERT ... SELECT") << "insert into t (a) select b||c from u"
                                       << "INSERT INTO T(A) SELECT ora_concat(B, C) FROM U";
    // SQLite accepts an expression as a column default only inside parentheses, so the
    // ora_sysdate() call is wrapped.
    QTest::newRow("column default SYSDATE") << "create table t (d date default sysdate)"
                                            << "CREATE TABLE T(D DATE DEFAULT (ora_sysdate()))";
    QTest::newRow("MINUS is EXCEPT") << "select a from t minus select a from u"
                                     << "SELECT A FROM T EXCEPT SELECT A FROM U";

    // ORDER BY
    QTest::newRow("ORDER BY gets Oracle's NULL order")
        << "select a from t order by 2 desc, 1, a asc, b desc nulls last"
        << "SELECT A FROM T ORDER BY 2 DESC NULLS FIRST, 1 NULLS LAST, A ASC NULLS LAST, B DESC NULLS LAST";
    // ORDER BY is handled at every level: the one inside the inline view and the one ending the
    // union both gain NULLS LAST.
    QTest::newRow("ORDER BY of a union and of an inline view")
        << "select * from (select a from t order by a) union all select b from u order by 1"
        << "SELECT * FROM (SELECT A FROM T ORDER BY A NULLS LAST) UNION ALL SELECT B FROM U ORDER BY 1 NULLS "
           "LAST";

    // pipelined functions
    QTest::newRow("TABLE() becomes a table-valued function")
        << "select p.* from table(velda_ven.pkg_recepcao_produto.ppl_ajuste_recepcao(:id, 0)) p"
        << "SELECT P.* FROM velda_ven__pkg_recepcao_produto__ppl_ajuste_recepcao(:id, 0) P";

    // outer joins
    QTest::newRow("(+) on one table") << "select a.x, b.y from a, b where a.id = b.id(+) and a.k = 1"
                                      << "SELECT A.X, B.Y FROM A LEFT JOIN B ON A.ID = B.ID WHERE A.K = 1";
    // Both (+) conditions on B, including the one against the constant 'X', move into B's ON
    // clause. B leaves the comma list and is joined after the remaining tables A and C.
    QTest::newRow("(+) conditions grouped per table, constants included")
        << "select 1 from a, b, c where b.id(+) = a.id and b.s(+) = 'X' and a.c = c.c and c.d > 0"
        << "SELECT 1 FROM A, C LEFT JOIN B ON B.ID = A.ID AND ora_cmp(B.S, 'X') = 0 WHERE A.C = C.C AND C.D > 0";
    // The FROM order c, b, a is rebuilt as A, then B, then C. This way each ON clause names only
    // tables already joined: B's ON uses A, and C's ON uses B.
    QTest::newRow("chained (+) placed so each ON sees its tables")
        << "select 1 from c, b, a where b.k = c.k(+) and a.id = b.id(+)"
        << "SELECT 1 FROM A LEFT JOIN B ON A.ID = B.ID LEFT JOIN C ON B.K = C.K";
    // The table without an alias still gets "AS RECEPCAO_PRODUTO" and stays on the left, while the
    // aliased one, P, becomes the joined side.
    QTest::newRow("(+) with aliases and schema names")
        << "select 1 from velda_ven.pedido p, velda_ven.recepcao_produto where recepcao_produto.seq = "
           "p.seq(+)"
        << "SELECT 1 FROM \"VELDA_VEN.RECEPCAO_PRODUTO\" AS RECEPCAO_PRODUTO LEFT JOIN \"VELDA_VEN.PEDIDO\" P ON "
           "RECEPCAO_PRODUTO.SEQ = P.SEQ";
    // The optional side may be a TABLE() call, which is emitted as the table-valued function under
    // its alias. The bind :i is used twice in the input and twice in the output, which bindsOf
    // checks.
    QTest::newRow("(+) with the optional side a pipelined function")
        << "select 1 from t ip, table(velda_ven.pkg_recepcao_produto.ppl_ajuste_recepcao(:i, :p)) ap "
           "where ip.id = ap.id(+) and ip.r = :i"
        << "SELECT 1 FROM T IP LEFT JOIN velda_ven__pkg_recepcao_produto__ppl_ajuste_recepcao(:i, :p) AP ON "
           "IP.ID = AP.ID "
           "WHERE IP.R = :i";
    // The AND inside BETWEEN is not read as a conjunction, so the range stays whole in WHERE. The
    // join is built before GROUP BY and ORDER BY.
    QTest::newRow("(+) keeps BETWEEN whole and follows GROUP BY")
        << "select a.x, count(*) from a, b where a.d between 1 and 2 and a.id = b.id(+) group by a.x order "
           "by 1"
        << "SELECT A.X, COUNT(*) FROM A LEFT JOIN B ON A.ID = B.ID WHERE A.D BETWEEN 1 AND 2 GROUP BY A.X "
           "ORDER BY 1 NULLS LAST";
    // The (+) inside EXISTS is rewritten within the subquery's own FROM. The outer T is left
    // alone.
    QTest::newRow("(+) in a subquery is the subquery's own")
        << "select 1 from t where exists (select 1 from a, b where a.id = b.id(+) and a.t = t.id)"
        << "SELECT 1 FROM T WHERE EXISTS (SELECT 1 FROM A LEFT JOIN B ON A.ID = B.ID WHERE A.T = T.ID)";
    // Without a table qualifier there is no table to join, so the text is passed on unchanged for
    // SQLite to reject.
    QTest::newRow("(+) on an unqualified column is left for the database")
        << "select 1 from a, b where a.id = x(+)"
        << "SELECT 1 FROM A, B WHERE A.ID = X(+)";
}

// Each row must translate without error into exactly one statement. Its squeezed text must equal
// the expected one, and the translator must not add, drop or rename binds.
void tst_Translator::rewrites()
{
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    const Translation t = m_translator.translate(oracle);
    // The error is dereferenced only when it is set. A failing row prints the translator's
    // message.
    QVERIFY2(!t.error, qPrintable(t.error ? t.error->message() : QString()));
    QCOMPARE(t.statements.size(), 1);
    QCOMPARE(squeeze(t.statements[0].sql), squeeze(sqlite));
    QCOMPARE(bindsOf(t.statements[0].sql), bindsOf(oracle));
}

// The expected message is compared as a prefix. Rows can therefore stop before the detail lines
// that follow the first one.
void tst_Translator::errors_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("message");

    // "1" followed by 1001 copies of "+1" makes 1001 operators, one more than the 1000 named in
    // the message.
    QTest::newRow("a chain of more than 1,000 operators") << "select 1" + QString("+1").repeated(1001) + " from dual"
                                                          << "ORA-03001: unimplemented feature (an expression of more than 1000 operators)";
    // The same limit is checked for a chain of "*", so a long product is rejected just as a long
    // sum is.
    QTest::newRow("a product of more than 1,000 operators") << "select 1" + QString("*1").repeated(1001) + " from dual"
                                                            << "ORA-03001: unimplemented feature (an expression of more than 1000 operators)";
    // One predicate names two outer-joined tables, B and C.
    QTest::newRow("(+) on two tables in one condition")
        << "select 1 from a, b, c where a.id = b.id(+) + c.id(+)"
        << "ORA-01468: a predicate may reference only one outer-joined table";
    QTest::newRow("(+) with OR") << "select 1 from a, b where a.id = b.id(+) or a.k = 1"
                                 << "ORA-01719: outer join operator (+) not allowed in operand of OR or IN";
    // OR is found even inside parentheses under an AND.
    QTest::newRow("(+) with OR inside parentheses")
        << "select 1 from a, b where (a.id = b.id(+) or a.k = 1) and a.z = 2"
        << "ORA-01719: outer join operator (+) not allowed in operand of OR or IN";
    // B is optional to A and A is optional to B, which is a cycle.
    QTest::newRow("two tables outer-joined to each other")
        << "select 1 from a, b where a.id = b.id(+) and b.k = a.k(+)"
        << "ORA-01416: two tables cannot be outer-joined to each other";
    // compared with a date, text that cannot be one fails as Oracle's implicit conversion does
    QTest::newRow("impossible day") << "select 1 from t where d in ('32/12/2026', '31/12/2027')"
                                    << "ORA-01847: day of month must be between 1 and last day of month";
    // 2027 is not divisible by 4, so it has no 29 February.
    QTest::newRow("impossible leap day") << "select 1 from t where d in ('29/02/2027')"
                                         << "ORA-01839: date not valid for month specified";
    // Dates are read day first, so 13 in the middle is the month.
    QTest::newRow("impossible month") << "select 1 from t where d in ('01/13/2026')"
                                      << "ORA-01843: not a valid month";
    QTest::newRow("impossible hour") << "select 1 from t where d in ('01/12/2026 24:00:00')"
                                     << "ORA-01850: hour must be between 0 and 23";
    // The month field "1x" contains a letter.
    QTest::newRow("letters for digits") << "select 1 from t where d in ('01/1x/2026')"
                                        << "ORA-01858: a non-numeric character was found where a numeric was expected";
    QTest::newRow("unterminated literal") << "select 'abc from dual"
                                          << "ORA-01756: quoted string not properly terminated";
    QTest::newRow("unterminated quoted name") << "select \"abc from dual"
                                              << "ORA-01740: missing double quote in identifier";
    // SQLite would read square brackets as a quoted identifier, which Oracle does not.
    QTest::newRow("characters SQLite reads otherwise") << "select [a] from t"
                                                       << "ORA-00911: invalid character";
    // "?" is a SQLite positional parameter and is rejected, so only named or numbered ":" binds
    // get through.
    QTest::newRow("positional parameter") << "select ? from t"
                                          << "ORA-00911: invalid character";
    // Outside a block only one statement per text is accepted. A semicolon ends the text as an
    // error rather than starting a second statement.
    QTest::newRow("a second statement") << "select 1 from dual; delete t"
                                        << "ORA-00911: invalid character";
    QTest::newRow("a semicolon inside parentheses") << "select (1; delete t) from dual"
                                                    << "ORA-00911: invalid character";
    // The NUL is rejected even inside a literal.
    QTest::newRow("a NUL character, also inside a literal")
        << QStringLiteral("select 'a") + QChar(0) + "' from dual"
        << "ORA-00911: invalid character";
    // 500 nested parentheses are deeper than the translator recurses. It reports this as an
    // unimplemented feature rather than failing.
    QTest::newRow("nesting deeper than the translator recurses")
        << "select " + QString(500, QLatin1Char('(')) + "1" + QString(500, QLatin1Char(')')) + " from dual"
        << "ORA-03001: unimplemented feature";
    // An unregistered dotted name is reported with every part quoted and upper-cased.
    QTest::newRow("unknown package function")
        << "select velda.pkg_nada.funcao(1) from dual"
        << "ORA-00904: \"VELDA\".\"PKG_NADA\".\"FUNCAO\": invalid identifier";
    // Two names are unknown, and the one reported is X.Y inside TABLE(), which comes first in the
    // text.
    QTest::newRow("unknown function in a condition and in TABLE()")
        << "select * from table(x.y(1)) p where velda.nao_existe(p.a) = 1"
        << "ORA-00904: \"X\".\"Y\": invalid identifier";
    QTest::newRow("unknown function in a block's DML")
        << "BEGIN\n  UPDATE t SET a = velda.pkg_nada.funcao(1);\nEND;"
        << "ORA-06550: line 2, column 20:\nPL/SQL: ORA-00904: \"VELDA\".\"PKG_NADA\".\"FUNCAO\": invalid "
           "identifier\nORA-06550: line 2, column 3:\nPL/SQL: SQL Statement ignored";
    // "BEGIN " fills 6 columns and "velda.pkg_velda.set_empresa(" fills 28 more, so the argument
    // starts at column 35. The argument of a procedure call is reported with PLS-00201 rather than
    // ORA-00904.
    QTest::newRow("unknown function among a call's arguments")
        << "BEGIN velda.pkg_velda.set_empresa(velda.nada(1)); END;"
        << "ORA-06550: line 1, column 35:\nPLS-00201: identifier 'VELDA.NADA' must be declared\nORA-06550: "
           "line 1, column 35:\nPL/SQL: Statement ignored";
    QTest::newRow("missing right parenthesis") << "select (1 from dual"
                                               << "ORA-00907: missing right parenthesis";
    // A text holding only a comment has no statement at all.
    QTest::newRow("empty text") << "  -- nothing\n"
                                << "ORA-00900: invalid SQL statement";
    // The text is 31 characters long, so end-of-file is met at column 32.
    QTest::newRow("block without END")
        << "BEGIN velda.set_nls_parameters;"
        << "ORA-06550: line 1, column 32:\nPLS-00103: Encountered the symbol \"end-of-file\"";
    QTest::newRow("block with a missing semicolon")
        << "BEGIN\n  velda.set_nls_parameters\nEND;"
        << "ORA-06550: line 3, column 1:\nPLS-00103: Encountered the symbol \"END\"";
    // After "END;" and one space, "delete" starts at column 38.
    QTest::newRow("text after the block")
        << "BEGIN velda.set_nls_parameters; END; delete t"
        << "ORA-06550: line 1, column 38:\nPLS-00103: Encountered the symbol \"DELETE\"";
    QTest::newRow("empty block") << "BEGIN END;"
                                 << "ORA-06550: line 1, column 7:\nPLS-00103: Encountered the symbol \"END\"";
    // Control flow is rejected before anything is emitted, pointing at its first statement, column
    // 7.
    QTest::newRow("control flow is not run half") << "BEGIN IF 1 = 1 THEN NULL; END IF; END;"
                                                  << "ORA-06550: line 1, column 7:\nPLS-00999";
    QTest::newRow("SELECT without INTO in a block") << "BEGIN select 1 from dual; END;"
                                                    << "ORA-06550: line 1, column 7:\nPLS-00428";
}

// A failed translation must carry an error whose message starts with the expected one, and must
// yield no statements at all.
void tst_Translator::errors()
{
    QFETCH(QString, oracle);
    QFETCH(QString, message);
    const Translation t = m_translator.translate(oracle);
    QVERIFY(t.error);
    QVERIFY2(t.error->message().startsWith(message), qPrintable(t.error->message()));
    QVERIFY(t.statements.isEmpty());
}

// Each row lists, in order, the squeezed SQL statements expected from one PL/SQL block. Each
// procedure call becomes a SELECT of its mapped function and each DML statement is translated on
// its own.
void tst_Translator::blocks_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("sqlite");

    QTest::newRow("procedure without arguments")
        << "BEGIN VELDA.SET_NLS_PARAMETERS; END;" << QStringList{"SELECT velda__set_nls_parameters()"};
    QTest::newRow("procedure with a bind variable")
        << "BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;"
        << QStringList{"SELECT velda__pkg_velda__set_empresa(:empresa)"};
    // The pieces are concatenated with no newline. The statements are therefore separated only by
    // semicolons, and "...CONTABILIZACAO;END;" has no space at all.
    QTest::newRow("lines joined without separator")
        << QStringLiteral("BEGIN") + "  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
               "  DELETE VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;"
        << QStringList{"SELECT velda_fis__pkg_inconsistencia_contabil__zera_inconsistencia()",
                       "DELETE FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" AS INCONSISTENCIA_CONTABILIZACAO"};
    // NULL; produces no statement, and the semicolon inside 'x;y' does not split the UPDATE. The
    // label after END and the trailing "/" line are accepted, and '' becomes NULL.
    QTest::newRow("NULL statement, label, DML with literals")
        << "begin\n  null;\n  update t set a = 'x;y' where b = '';\n  velda.pkg_velda.set_empresa(1);\nend "
           "blk;\n/"
        << QStringList{"UPDATE T SET A = 'x;y' WHERE B = NULL", "SELECT velda__pkg_velda__set_empresa(1)"};
    // "#" would end an identifier in SQLite, so the mapped routine name is quoted.
    QTest::newRow("a routine name SQLite would split is quoted")
        << "BEGIN velda.pkg#x(:a); END;" << QStringList{"SELECT \"velda__pkg#x\"(:a)"};
    // A block holding only NULL translates to an empty list and no error.
    QTest::newRow("only NULL") << "BEGIN NULL; END;" << QStringList{};
}

// Every statement from a block must be plain SQL that returns no rows. The squeezed texts must
// match the expected list in order.
void tst_Translator::blocks()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, sqlite);
    const Translation t = m_translator.translate(oracle);
    QVERIFY2(!t.error, qPrintable(t.error ? t.error->message() : QString()));
    QStringList got;
    for (const TranslatedStatement &s : t.statements) {
        QCOMPARE(s.kind, TranslatedStatement::Kind::Sql);
        QVERIFY(!s.returnsRows);
        got.append(squeeze(s.sql));
    }
    QCOMPARE(got, sqlite);
}

// SET ROLE is not turned into SQL. It becomes a statement of its own kind, carrying the role and
// the password as fields, and the password must not appear in its SQL text.
void tst_Translator::setRole()
{
    const QString password = QStringLiteral("7K5FQ5FO8H0X1E7E2X0B5K3P3K9L0");
    Translation t = m_translator.translate("SET ROLE VELDA_USER IDENTIFIED BY " + password);
    QVERIFY(!t.error);
    QCOMPARE(t.statements.size(), 1);
    QCOMPARE(t.statements[0].kind, TranslatedStatement::Kind::SetRole);
    QCOMPARE(t.statements[0].role, QStringLiteral("VELDA_USER"));
    QCOMPARE(t.statements[0].password, password);
    QVERIFY(!t.statements[0].sql.contains(password));

    // Quoted values keep their case and inner spaces: the role stays "Mixed" and the password
    // stays "p w".
    t = m_translator.translate(QStringLiteral("set role \"Mixed\" identified by \"p w\""));
    QCOMPARE(t.statements.value(0).role, QStringLiteral("Mixed"));
    QCOMPARE(t.statements.value(0).password, QStringLiteral("p w"));

    // a malformed statement never echoes the password
    t = m_translator.translate(QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY secret words"));
    // Two unquoted words after IDENTIFIED BY make the statement malformed. The error must carry
    // the checked numeric code and must not contain the password words.
    QVERIFY(t.error);
    QVERIFY(!t.error->message().contains(QLatin1String("secret")));
    QCOMPARE(t.error->code(), 988);
}

// The rows are statements the application and its reports send. The integer is how many SQL
// statements each must produce.
void tst_Translator::libraryStatements_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<int>("statements");

    // A consult query with a BETWEEN of two literal dates and an ORDER BY on column positions, one
    // of them DESC.
    const QString receiptLookup =
        QStringLiteral("SELECT R.ID_RECEPCAO_PRODUTO  \"Código\" , R.DATA_RECEPCAO DATA ,E.NOME ENTIDADE ") +
        "FROM VELDA_VEN.RECEPCAO_PRODUTO R, VELDA_VEN.ENTIDADE E " +
        "WHERE R.ID_ENTIDADE = E.ID_ENTIDADE AND R.CODIGO_EMPRESA = 1 " +
        " AND R.DATA_RECEPCAO BETWEEN '16/12/2026' AND '16/12/2026' " + "  ORDER BY 2 DESC, 1 ";
    const QStringList wrapped{"SELECT * FROM (", receiptLookup, ")", "/* Clausula WHERE */",
                              "/* Clausula ORDER BY */"};

    QTest::newRow("hand-over read")
        << "select * from velda.velda_session where name like '*BDE*%' order by n_value" << 1;
    QTest::newRow("hand-over delete") << "delete velda.velda_session where name like '*BDE*%'" << 1;
    QTest::newRow("session NLS") << "BEGIN VELDA.SET_NLS_PARAMETERS; END;" << 1;
    QTest::newRow("session company") << "BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;" << 1;
    QTest::newRow("NomeEmpresa")
        << "select RAZAO_SOCIAL NOME from VELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa" << 1;
    QTest::newRow("LogotipoEmpresa") << joined({"SELECT LOGOTIPO FROM VELDA_FIS.EMPRESA",
                                                " WHERE CODIGO_EMPRESA = VELDA.PKG_VELDA.GET_EMPRESA"})
                                     << 1;
    QTest::newRow("UsuarioBanco") << "select user \"USER\" from dual" << 1;
    QTest::newRow("EmpresaAtual") << "select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual" << 1;
    QTest::newRow("DataHoraServidor") << "select SYSDATE \"Data\" from DUAL" << 1;
    QTest::newRow("message translation") << "select velda.pkg_erro.mensagem_erro(:1) mensagem from dual" << 1;
    QTest::newRow("inconsistencies recorded")
        << QStringLiteral("BEGIN") + "  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;"
        << 1;
    // A block with a procedure call and a DELETE, hence two statements.
    QTest::newRow("inconsistencies reset")
        << QStringLiteral("BEGIN") + "  VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
               "  DELETE VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;"
        << 2;
    QTest::newRow("Q_Inconsistencia")
        << joined({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                   "  from velda_fis.inconsistencia_contabilizacao i", "order by i.data,",
                   "         i.especie", " "})
        << 1;
    QTest::newRow("receipt lookup, wrapped") << joined(wrapped) << 1;
    QTest::newRow("receipt check") << joined({"SELECT ENTIDADE", "  FROM(", "    SELECT E.NOME ENTIDADE",
                                              "      FROM VELDA_VEN.RECEPCAO_PRODUTO R,",
                                              "           VELDA_VEN.ENTIDADE E",
                                              "     WHERE R.ID_ENTIDADE = E.ID_ENTIDADE",
                                              "       AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                                              "       AND R.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO", ")"})
                                   << 1;
    QTest::newRow("receipt check in a period")
        << joined({"SELECT ENTIDADE", "  FROM(", "    SELECT E.NOME ENTIDADE",
                   "      FROM VELDA_VEN.RECEPCAO_PRODUTO R,", "           VELDA_VEN.ENTIDADE E",
                   "     WHERE R.ID_ENTIDADE = E.ID_ENTIDADE",
                   "       AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                   "       AND R.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO",
                   "     AND R.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND :DATA_FINAL", ")"})
        << 1;
    // The report queries come from the report module and are joined into one text before being
    // translated.
    QTest::newRow("Q_Empresa") << report::statements::joined(report::statements::qEmpresa()) << 1;
    QTest::newRow("Q_Relatorio") << report::statements::joined(report::statements::qRelatorio()) << 1;
    QTest::newRow("Q_RRecepcao") << report::statements::joined(report::statements::qRRecepcao()) << 1;
    QTest::newRow("Q_RItemRecepcao") << report::statements::joined(report::statements::qRItemRecepcao()) << 1;
    QTest::newRow("Q_TotalRecepcao") << report::statements::joined(report::statements::qTotalRecepcao()) << 1;

    // title-click sorting of a consult screen: both markers, then the ORDER BY line
    QTest::newRow("title click on a consult query")
        << joined({"SELECT CODIGO_EMPRESA CODIGO, RAZAO_SOCIAL FROM VELDA_FIS.EMPRESA",
                   "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""})
        << 1;
    // word-search dialog: wrapper, outer ORDER BY, search conditions of every operator and case
    QTest::newRow("lookup wrapper with OrderField")
        << joined(QStringList(wrapped) << "ORDER BY \"DATA\"") << 1;
    // The search conditions cover LIKE with Upper and Lower, a doubled quote, a quoted non-ASCII
    // column, a date-shaped literal and each comparison operator against text.
    const QStringList conditions{"WHERE Upper(\"DATA\") LIKE '%16/12%' ",
                                 "WHERE Upper(\"ENTIDADE\") LIKE 'JO''AO%' ",
                                 "WHERE Lower(\"ENTIDADE\") LIKE '%silva' ",
                                 "WHERE \"DATA\" = '16/12/2026' ",
                                 "WHERE \"Código\" < '10' ",
                                 "WHERE \"Código\" <= '10' ",
                                 "WHERE \"Código\" > '10' ",
                                 "WHERE \"Código\" >= '10' ",
                                 "WHERE \"ENTIDADE\" <> 'X' "};
    for (const QString &c : conditions) {
        // The row takes the first four wrapper lines, ending at the WHERE marker, then the
        // condition, the ORDER BY marker and an outer ORDER BY.
        QTest::addRow("search %s", qPrintable(c.trimmed()))
            << joined(QStringList(wrapped.mid(0, 4)) << c << "/* Clausula ORDER BY */"
                                                     << "ORDER BY \"ENTIDADE\"")
            << 1;
    }
    // multi-select dialog: its own wrapper and the active-flag line after the ORDER BY marker
    for (const char *flag : {"AND ATIVO = 1", "AND ATIVO = 0", ""}) {
        // With the empty flag, the text ends in an empty line after the ORDER BY marker.
        QTest::addRow("multi-select search %s", flag)
            << joined({"SELECT T.*  FROM (",
                       "SELECT 0 SEL, CODIGO_EMPRESA, RAZAO_SOCIAL NOME, 1 ATIVO FROM VELDA_FIS.EMPRESA",
                       ") T ", "/* Clausula WHERE */", "WHERE Upper(\"NOME\") LIKE '%A%' ",
                       "/* Clausula ORDER BY */", flag})
            << 1;
    }
    // classic dialog: bound search word, then the sorting that rewrites the statement in one line
    const QString classic = "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM VELDA_FIS.EMPRESA WHERE "
                            "UPPER(RAZAO_SOCIAL) LIKE :WordSearch";
    QTest::newRow("classic lookup") << classic << 1;
    // Sorting rewrites the statement on one line, and the ORDER BY is followed by a trailing
    // marker comment that must also disappear.
    QTest::newRow("classic lookup sorted ascending")
        << "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM VELDA_FIS.EMPRESA  where UPPER(RAZAO_SOCIAL) LIKE "
           ":WordSearch "
           "order by \"RAZAO_SOCIAL\" ASC /* ORDER ASC */"
        << 1;
    QTest::newRow("classic lookup sorted descending")
        << "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM VELDA_FIS.EMPRESA  where UPPER(RAZAO_SOCIAL) LIKE "
           ":WordSearch "
           "order by \"RAZAO_SOCIAL\" DESC /* ORDER DESC */"
        << 1;
    // The classic query with its bind becomes the inline view. The outer WHERE compares a column
    // with the text '7'.
    QTest::newRow("classic second dialog wrapper")
        << joined({"SELECT * FROM (", classic, ")", "/* Clausula WHERE */", "WHERE \"CODIGO_EMPRESA\" = '7' ",
                   "/* Clausula ORDER BY */", "ORDER BY \"RAZAO_SOCIAL\""})
        << 1;
}

// Each text must produce the expected number of plain SQL statements with no Oracle-only
// constructs left, and SQLite must read them without a syntax error. The set of bind names must be
// preserved, and translating the same text again must give the same SQL.
void tst_Translator::libraryStatements()
{
    QFETCH(QString, oracle);
    QFETCH(int, statements);
    const Translation t = m_translator.translate(oracle);
    QVERIFY2(!t.error, qPrintable(t.error ? t.error->message() : QString()));
    QCOMPARE(t.statements.size(), statements);
    QStringList inBinds, outBinds;
    inBinds = bindsOf(oracle);
    for (const TranslatedStatement &s : t.statements) {
        QCOMPARE(s.kind, TranslatedStatement::Kind::Sql);
        // These checks are plain substring searches, so they would also match inside a literal or
        // a quoted name.
        QVERIFY2(!s.sql.contains(QLatin1String("(+)")), qPrintable(s.sql));
        QVERIFY2(!s.sql.contains(QLatin1String("||")), qPrintable(s.sql));
        QVERIFY2(!s.sql.contains(QLatin1String("TABLE(")), qPrintable(s.sql));
        QVERIFY2(!s.sql.contains(QLatin1String("/*")), qPrintable(s.sql));
        // Only syntax is checked here. Unknown tables and functions are expected, since the
        // in-memory database is empty.
        const QString error = syntaxError(s.sql);
        QVERIFY2(error.isEmpty(), qPrintable(error + "\n" + s.sql));
        outBinds << bindsOf(s.sql);
    }
    // The out list merges binds from several statements, so it is sorted again; inBinds is already
    // sorted by bindsOf.
    outBinds.sort();
    // The lists are compared as sets of names. A bind may occur a different number of times after
    // rewriting, or be split across a block's statements.
    inBinds.removeDuplicates();
    outBinds.removeDuplicates();
    QCOMPARE(outBinds, inBinds);
    // the same text a second time comes from the cache, unchanged
    const Translation again = m_translator.translate(oracle);
    QCOMPARE(again.statements.size(), t.statements.size());
    for (int n = 0; n < t.statements.size(); ++n)
        QCOMPARE(again.statements[n].sql, t.statements[n].sql);
}

void tst_Translator::cacheFollowsCatalogue()
{
    // The routine is not registered yet, so this first translation has to fail.
    const QString sql = QStringLiteral("select velda.pkg_tardio.valor(1) from dual");
    const Translation before = m_translator.translate(sql);
    QVERIFY(before.error);
    // This is the unknown-identifier code seen in the "unknown package function" rows.
    QCOMPARE(before.error->code(), 904);
    ScalarFunction f;
    f.name = QStringLiteral("VELDA.PKG_TARDIO.VALOR");
    // The bounds admit exactly the one argument used in the query.
    f.minArgs = f.maxArgs = 1;
    // The routine goes into the same singleton the translator reads. The same text must now
    // translate, so the earlier failure cannot be served from the cache.
    RoutineCatalog::instance().add(f);
    QCOMPARE(squeeze(m_translator.translate(sql).statements.value(0).sql),
             QStringLiteral("SELECT velda__pkg_tardio__valor(1) FROM DUAL"));
}

// The test runs without an application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_APPLESS_MAIN(tst_Translator)
#include "tst_translator.moc"
