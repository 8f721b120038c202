/*
 * Checks the pure text builders in lookup that turn an operator word, a typed value and a column
 * name into SQL fragments, and that edit a wrapped statement held as a list of lines. Each
 * data-driven pair feeds one row through one builder and compares exact strings, trailing blanks
 * included. The wrapped tests fix the list layout: the caller's query between "SELECT * FROM ("
 * and ")", then WhereMarker with its condition line, then OrderByMarker with one ORDER BY line.
 * The classic tests cover a second form that rewrites a plain statement's tail and toggles ASC and
 * DESC.
 */
#include "lookup/LookupStatement.h"

#include <QTest>

using namespace lookup;

// QtTest runs each test slot once per row added by its _data slot, and QFETCH reads that row's
// columns by name.
class TestLookupStatement : public QObject
{
    Q_OBJECT

private slots:
    void predicadoTexts_data();
    void predicadoTexts();
    void searchConditionCases_data();
    void searchConditionCases();
    void searchesReplaceTheirCondition();
    void sortReplacesOrderAndKeepsCondition();
    void classicSort_data();
    void classicSort();
    void classicPatterns_data();
    void classicPatterns();
};

void TestLookupStatement::predicadoTexts_data()
{
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("expected");
    // "Contendo" wraps the literal in %...%, "Iniciado" appends %, "Finalizado" prepends %, and
    // any other operator is copied in front of the quoted literal; every result ends with one
    // blank.
    QTest::newRow("contains") << "Contendo"
                              << "abc"
                              << "LIKE '%abc%' ";
    QTest::newRow("starts") << "Iniciado"
                            << "abc"
                            << "LIKE 'abc%' ";
    QTest::newRow("ends") << "Finalizado"
                          << "abc"
                          << "LIKE '%abc' ";
    QTest::newRow("comparison") << ">="
                                << "10"
                                << ">= '10' ";
    // Leading and trailing blanks, tabs and line breaks are removed while inner blanks stay, so "
    // \t x y \r\n" becomes 'x y'.
    QTest::newRow("blanks and control characters trimmed") << "="
                                                           << " \t x y \r\n"
                                                           << "= 'x y' ";
    // Each single quote is doubled, so the four quotes typed become eight and the whole text stays
    // one literal.
    QTest::newRow("quote doubled, cannot end the literal") << "Contendo"
                                                           << "x' OR '1'='1"
                                                           << "LIKE '%x'' OR ''1''=''1%' ";
    // Typed _ and % are not escaped, so "a_b%" plus the % that "Iniciado" appends gives a_b%%.
    QTest::newRow("wildcards typed stay wildcards") << "Iniciado"
                                                    << "a_b%"
                                                    << "LIKE 'a_b%%' ";
    // An empty value gives '%%', which LIKE matches on every non-null value.
    QTest::newRow("empty value matches every non-null") << "Contendo"
                                                        << ""
                                                        << "LIKE '%%' ";
    // With no operator the blank that separates it from the literal is still written, giving " 'x'
    // ".
    QTest::newRow("empty operator") << ""
                                    << "x"
                                    << " 'x' ";
}

void TestLookupStatement::predicadoTexts()
{
    QFETCH(QString, operador);
    QFETCH(QString, valor);
    QFETCH(QString, expected);
    QCOMPARE(predicado(operador, valor), expected);
}

void TestLookupStatement::searchConditionCases_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The column NO"ME is quoted with its inner quote doubled; Upper and Lower wrap the column in
    // the SQL function and convert the typed text the same way, accented letters included, while
    // Identical leaves both as they are.
    QTest::newRow("upper changes accented letters too") << int(CaseMode::Upper) << "joão"
                                                        << "WHERE Upper(\"NO\"\"ME\") LIKE '%JOÃO%' ";
    QTest::newRow("lower") << int(CaseMode::Lower) << "ÁVILA"
                           << "WHERE Lower(\"NO\"\"ME\") LIKE '%ávila%' ";
    QTest::newRow("identical keeps the text") << int(CaseMode::Identical) << "JoÃo"
                                              << "WHERE \"NO\"\"ME\" LIKE '%JoÃo%' ";
}

void TestLookupStatement::searchConditionCases()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // Only the mode and the typed text vary; CaseMode is rebuilt from the int that the data column
    // holds.
    QCOMPARE(searchCondition(QStringLiteral("NO\"ME"), QStringLiteral("Contendo"), typed, CaseMode(mode)),
             expected);
}

void TestLookupStatement::searchesReplaceTheirCondition()
{
    // The order field " A " is trimmed and double-quoted on the last line; no condition line
    // exists yet, only the two markers.
    QStringList lines = wrappedStatement(QStringLiteral("SELECT A FROM T"), QStringLiteral(" A "));
    QCOMPARE(lines, (QStringList{"SELECT * FROM (", "SELECT A FROM T", ")", WhereMarker, OrderByMarker,
                                 "ORDER BY \"A\""}));
    // The first call inserts its condition right after WhereMarker and the second replaces it
    // instead of adding a line, so only "WHERE 2" remains.
    replaceSearchCondition(lines, QStringLiteral("WHERE 1"));
    replaceSearchCondition(lines, QStringLiteral("WHERE 2"));
    QCOMPARE(lines, (QStringList{"SELECT * FROM (", "SELECT A FROM T", ")", WhereMarker, "WHERE 2",
                                 OrderByMarker, "ORDER BY \"A\""}));
}

void TestLookupStatement::sortReplacesOrderAndKeepsCondition()
{
    QStringList lines = wrappedStatement(QStringLiteral("SELECT A, B FROM T"), QStringLiteral("A"));
    replaceSearchCondition(lines, QStringLiteral("WHERE 1"));
    // Calling replaceOrder twice with the same column leaves a single ORDER BY "B" line and does
    // not toggle direction, unlike classicSortedStatement.
    replaceOrder(lines, QStringLiteral("B"));
    replaceOrder(lines, QStringLiteral("B"));
    QCOMPARE(lines, (QStringList{"SELECT * FROM (", "SELECT A, B FROM T", ")", WhereMarker, "WHERE 1",
                                 OrderByMarker, "ORDER BY \"B\""}));
    // A search after a sort keeps the sort.
    replaceSearchCondition(lines, QStringLiteral("WHERE 2"));
    // mid(3) skips the three lines that wrap the caller's query.
    QCOMPARE(lines.mid(3), (QStringList{WhereMarker, "WHERE 2", OrderByMarker, "ORDER BY \"B\""}));
}

void TestLookupStatement::classicSort_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // The result is the head before any WHERE or ORDER BY, then a blank, the condition in lower
    // case, and a new order by with a direction comment that marks the state for the next call.
    QTest::newRow("neither: only the order is added")
        << "SELECT A FROM T"
        << "A"
        << "SELECT A FROM T\n order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("condition kept, order replaced")
        << "SELECT A FROM T\nWHERE A > 1\nORDER BY B"
        << "A"
        << "SELECT A FROM T\n where A > 1 order by \"A\" ASC /* ORDER ASC */";
    // The same column with an ASC comment flips to DESC; the kept head already ends in a blank, so
    // one more blank is added each pass.
    QTest::newRow("same column again: descending")
        << "SELECT A FROM T\n where A > 1 order by \"A\" ASC /* ORDER ASC */"
        << "A"
        << "SELECT A FROM T\n  where A > 1 order by \"A\" DESC /* ORDER DESC */"; // the head keeps its blank
    QTest::newRow("descending again: ascending") << "SELECT A FROM T\n order by \"A\" DESC /* ORDER DESC */"
                                                 << "A"
                                                 << "SELECT A FROM T\n  order by \"A\" ASC /* ORDER ASC */";
    // A different column always starts ascending and drops the previous order entirely.
    QTest::newRow("another column drops the first")
        << "SELECT A, B FROM T\n order by \"A\" ASC /* ORDER ASC */"
        << "B"
        << "SELECT A, B FROM T\n  order by \"B\" ASC /* ORDER ASC */";
    // The field X"Y is written as "X""Y", so an embedded quote cannot close the identifier.
    QTest::newRow("quoted name doubles its quotes")
        << "SELECT 1 \"X\"\"Y\" FROM T"
        << "X\"Y"
        << "SELECT 1 \"X\"\"Y\" FROM T\n order by \"X\"\"Y\" ASC /* ORDER ASC */";
}

void TestLookupStatement::classicSort()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(classicSortedStatement(sql, field), expected);
}

void TestLookupStatement::classicPatterns_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The typed text is trimmed and upper-cased, accented letters included, before % is placed by
    // the mode: " joão " gives "%JOÃO%".
    QTest::newRow("contains, upper case with accents") << int(PatternMode::Contains) << " joão "
                                                       << "%JOÃO%";
    QTest::newRow("starts") << int(PatternMode::StartsWith) << "ab"
                            << "AB%";
    QTest::newRow("ends") << int(PatternMode::EndsWith) << "ab"
                          << "%AB";
    // An empty text still gets both wildcards.
    QTest::newRow("empty") << int(PatternMode::Contains) << ""
                           << "%%";
}

void TestLookupStatement::classicPatterns()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(classicPattern(typed, PatternMode(mode)), expected);
}

QTEST_GUILESS_MAIN(TestLookupStatement)
#include "tst_lookupstatement.moc"
