/*
 * These cases test db::Query, the dataset that runs SQL on an alias, together with its Param and
 * Field accessors, against a fresh DbFixture per slot whose host handle is adopted as "Data_Base".
 * They follow a statement's path: parameter names are parsed from the text, skipping literals,
 * comments and quoted identifiers, and values are bound with their types and survive text changes
 * for names still present. Rows are fetched lazily and kept for moving back, unless the query is
 * unidirectional or has released them, and each value read must match what QSqlQuery returns for
 * the same statement. The default locale is Brazilian Portuguese for the whole run, and the
 * display-text and text-to-number cases depend on it.
 */
#include "DbTestSupport.h"

#include "db/Database.h"
#include "db/Query.h"
#include "format/DayCount.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

using db::DatabaseError;
using db::DataType;
using db::Query;

class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once before every slot, so every case reads and shows numbers with a
    // decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        m_db = std::make_unique<DbFixture>();
        m_alias = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_alias->adopt(m_db->handle);
    }
    void cleanup()
    {
        // The alias is reset before the fixture whose handle it adopted.
        m_alias.reset();
        m_db.reset();
    }

    void parseParams_data();
    void parseParams();
    void paramsPersistAcrossTextChanges();
    void paramsAreBoundTyped();
    void nameUsedTwiceIsOneValue();
    void navigation_data();
    void navigation();
    void opensLazily();
    void keptRowsReadBackAsRead();
    void sameValuesAsQSqlQuery_data();
    void sameValuesAsQSqlQuery();
    void storedDateText_data();
    void storedDateText();
    void otherDriverReadsThroughQSqlQuery();
    void forwardOnce_data();
    void forwardOnce();
    void fieldTypedAccess();
    void textAsFloat_data();
    void textAsFloat();
    void fieldDisplayText_data();
    void fieldDisplayText();
    void dayCountsBeforeDayZero();
    void changingSqlCloses();
    void reopeningRunsThePreparedStatementAgain();
    void beforeAndAfterOpenOrder();
    void serverErrorTextUnchanged();

private:
    std::unique_ptr<DbFixture> m_db;
    std::unique_ptr<db::Database> m_alias;
};

void TestQuery::parseParams_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("plain names in order")
        << "SELECT * FROM T WHERE A = :A AND B = :B_2" << QStringList{"A", "B_2"};
    QTest::newRow("inside a literal is no parameter")
        << "SELECT ':X', 'it''s :Y' FROM T WHERE A = :A" << QStringList{"A"};
    QTest::newRow("inside a line comment is no parameter")
        << "SELECT 1 -- don't :X\nFROM T WHERE A = :A" << QStringList{"A"};
    QTest::newRow("inside a block comment is no parameter")
        << "SELECT /* :X 'quote */ 1 FROM T WHERE A = :A" << QStringList{"A"};
    QTest::newRow("inside a quoted identifier is no parameter")
        << "SELECT \"A:X\" FROM T WHERE A = :A" << QStringList{"A"};
    // A repeated name is listed once.
    QTest::newRow("a name used twice is one parameter")
        << "WHERE D BETWEEN :P_DATA AND :P_DATA + 1" << QStringList{"P_DATA"};
    // Names match without case, and the spelling of the first use is the one kept.
    QTest::newRow("names differing in case are one parameter")
        << "WHERE A = :Empresa OR B = :EMPRESA" << QStringList{"Empresa"};
    QTest::newRow("numbered parameter") << "SELECT * FROM T WHERE A = :1 AND B = :2" << QStringList{"1", "2"};
    // The ":" of the PL/SQL ":=" is followed by '=', not a name, so only :V counts.
    QTest::newRow("PL/SQL assignment is no parameter") << "BEGIN X := 1; Y := :V; END;" << QStringList{"V"};
    // These marker comments can follow edited statements, and they must add no parameter.
    QTest::newRow("marker comments of edited statements") << "SELECT * FROM (\nSELECT :A FROM dual\n)\n"
                                                             "/* Clausula WHERE */\n/* Clausula ORDER BY */"
                                                          << QStringList{"A"};
}

void TestQuery::parseParams()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    // parseParamNames is static and returns the names in the order of their first use.
    QCOMPARE(Query::parseParamNames(sql), names);

    Query query;
    // setSql takes lines. Splitting at '\n' checks that the same names come out when the text is
    // given line by line, so a line comment ends at its own line.
    query.setSql(sql.split(QLatin1Char('\n')));
    QCOMPARE(query.paramCount(), names.size());
    // The lookup is lowercased on purpose: it still finds the parameter, and name() reports the
    // spelling from the text.
    for (const QString &name : names)
        QCOMPARE(query.paramByName(name.toLower()).name(), name);
}

void TestQuery::paramsPersistAcrossTextChanges()
{
    Query query;
    query.setSql(QStringList{"SELECT :A, :B FROM dual"});
    query.paramByName("A").setAsFloat(1.5);
    query.paramByName("B").setAsString("kept only while B exists");

    query.clearSql();
    // With no text there are no parameters, so any lookup throws.
    QCOMPARE(query.paramCount(), 0);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.paramByName("A"));
    // The new line uses "a", which is the same parameter as the earlier "A", so its value 1.5 and
    // its Float type come back. C is new, so it is null and of Unknown type.
    query.addLine("SELECT :a, :C FROM dual");

    QCOMPARE(query.paramCount(), 2);
    QCOMPARE(query.paramByName("A").dataType(), DataType::Float);
    QCOMPARE(query.paramByName("a").value(), QVariant(1.5));
    QVERIFY(query.paramByName("C").isNull());
    QCOMPARE(query.paramByName("C").dataType(), DataType::Unknown);
    try {
        query.paramByName("B");
        QFAIL("B is no parameter of the new text");
    } catch (const DatabaseError &error) {
        // The lookup error names the parameter as it was asked for.
        QCOMPARE(error.message(), QStringLiteral("Parameter 'B' not found"));
    }

    // A declared type converts later values; setNull keeps the type.
    db::Param &c = query.paramByName("C");
    // Once the type is declared Float, setting the text "2.25" stores a double, not a string.
    c.setDataType(DataType::Float);
    c.setValue(QStringLiteral("2.25"));
    QCOMPARE(c.value().metaType().id(), QMetaType::Double);
    QCOMPARE(c.asFloat(), 2.25);
    c.setNull();
    QVERIFY(c.isNull());
    QCOMPARE(c.dataType(), DataType::Float);
}

void TestQuery::paramsAreBoundTyped()
{
    m_db->exec("CREATE TABLE VELDA.P (F NUMBER, I NUMBER, D DATE, S VARCHAR2(20))");
    Query insert;
    insert.setSql(QStringList{"INSERT INTO VELDA.P (F, I, D, S)", "VALUES (:F, :I, :D, :S)"});
    insert.paramByName("F").setAsFloat(2.5);
    insert.paramByName("I").setAsInteger(7);
    insert.paramByName("D").setAsDateTime(QDateTime(QDate(2026, 12, 16), QTime(13, 45)));
    insert.paramByName("S").setAsString("text");
    insert.execSQL();
    QCOMPARE(insert.rowsAffected(), 1);
    // Values persist: the same statement again, with one value changed and one set to NULL.
    insert.paramByName("I").setAsInteger(8);
    insert.paramByName("S").setNull();
    insert.execSQL();

    Query query;
    query.setSql(QStringList{"SELECT F, I, D, S FROM VELDA.P WHERE D = :D ORDER BY I"});
    // The same date-time, bound for the comparison, matches both inserted rows.
    query.paramByName("D").setAsDateTime(QDateTime(QDate(2026, 12, 16), QTime(13, 45)));
    query.open();
    QCOMPARE(query.fieldByName("F").asFloat(), 2.5);
    QCOMPARE(query.fieldByName("I").asInteger(), 7);
    // The DATE reads back as the naive value that format::naiveDateTime builds for the same date
    // and time.
    QCOMPARE(query.fieldByName("D").asDateTime(), format::naiveDateTime(QDate(2026, 12, 16), QTime(13, 45)));
    QCOMPARE(query.fieldByName("S").asString(), QStringLiteral("text"));
    query.next();
    QCOMPARE(query.fieldByName("I").asInteger(), 8);
    QCOMPARE(query.fieldByName("F").asFloat(), 2.5);
    // The second row kept F from the first run, and S is NULL.
    QVERIFY(query.fieldByName("S").isNull());
    query.next();
    QVERIFY(query.eof());
}

void TestQuery::nameUsedTwiceIsOneValue()
{
    Query query;
    // :X and :x are one parameter. The quoted ':X' is a literal and the one after -- is a comment,
    // so the count is 1.
    query.setSql(QStringList{"SELECT :X A, :x + 1 B, ':X' C FROM dual -- :X"});
    QCOMPARE(query.paramCount(), 1);
    query.paramByName("X").setAsFloat(41);
    query.open();
    QCOMPARE(query.fieldByName("A").asFloat(), 41.0);
    // One bound value feeds both uses: 41 and 41 + 1 = 42.
    QCOMPARE(query.fieldByName("B").asFloat(), 42.0);
    QCOMPARE(query.fieldByName("C").asString(), QStringLiteral(":X"));
}

void TestQuery::navigation_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("no row: eof and bof at once") << 0;
    QTest::newRow("one row: first is last") << 1;
    QTest::newRow("many rows") << 5;
}

void TestQuery::navigation()
{
    QFETCH(int, rows);
    // createNumbers fills VELDA.NUMS with IDs 1 to rows, each with the NAME "row n".
    m_db->createNumbers(rows);
    Query query;
    query.setSql(QStringList{"SELECT ID FROM VELDA.NUMS ORDER BY ID"});
    query.open();
    QVERIFY(query.isActive());
    QCOMPARE(query.isEmpty(), rows == 0);
    // bof is set right after opening even when there are rows. recNo counts from 1, and it is 0
    // when the result is empty.
    QVERIFY(query.bof());
    QCOMPARE(query.eof(), rows == 0);
    QCOMPARE(query.recNo(), rows == 0 ? 0 : 1);

    // Walk forward as report code does: while not eof.
    QList<int> seen;
    while (!query.eof()) {
        seen.append(query.fieldByName("ID").asInteger());
        query.next();
    }
    QCOMPARE(seen.size(), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(seen[i], i + 1);
    QCOMPARE(query.recNo(), rows); // next on the last row sets eof and stays there
    query.next();
    QCOMPARE(query.recNo(), rows);

    // eof and bof follow the last move, not only the position. With one row, last() sets eof and
    // clears bof, although that row is also the first.
    query.last();
    QVERIFY(query.eof());
    QCOMPARE(query.bof(), rows == 0);
    QCOMPARE(query.recNo(), rows);

    // And back: prior on the first row sets bof and stays there.
    QList<int> back;
    // With 5 rows the walk starts at row 5: it prepends 5, moves to 4, and so on down to row 1,
    // where prior sets bof and stays. back ends as 1..5. With no rows, bof is already set and the
    // loop does not run.
    while (!query.bof()) {
        if (!query.isEmpty())
            back.prepend(query.fieldByName("ID").asInteger());
        query.prior();
        if (rows == 0)
            break;
    }
    QCOMPARE(back, seen);
    QCOMPARE(query.recNo(), rows == 0 ? 0 : 1);
    QVERIFY(query.bof());
    if (rows > 1)
        QVERIFY(!query.eof());

    query.first();
    QVERIFY(query.bof());
    QCOMPARE(query.eof(), rows == 0);
    if (rows > 2) {
        // seek counts from 0: seek(2) lands on ID 3, which is recNo 3. seek(rows) lies past the
        // end, returns false and leaves the position on ID 3.
        QVERIFY(query.seek(2));
        QCOMPARE(query.fieldByName("ID").asInteger(), 3);
        QVERIFY(!query.seek(rows));
        QCOMPARE(query.recNo(), 3);
    }
    query.close();
    QVERIFY(!query.isActive());
    // Moving a closed query throws instead of doing nothing.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.next());
}

void TestQuery::opensLazily()
{
    // A million rows generated by the statement itself: opening reads the first row only.
    Query query;
    // The recursive CTE makes a million rows, so a query that fetched everything on open would
    // show up at once.
    query.setSql(
        QStringList{"WITH c (n) AS (SELECT 1 FROM dual UNION ALL SELECT n + 1 FROM c WHERE n < 1000000)",
                    "SELECT n FROM c"});
    QSignalSpy fetched(&query, &Query::rowsFetched);
    query.open();
    QCOMPARE(query.fetchedRowCount(), 1);
    QVERIFY(!query.allRowsFetched());
    // 99 moves reach row 100, and exactly 100 rows have been fetched, one per move.
    for (int i = 0; i < 99; ++i)
        query.next();
    QCOMPARE(query.fieldByName("N").asInteger(), 100);
    QCOMPARE(query.fetchedRowCount(), 100);
    query.first();
    QCOMPARE(query.fieldByName("N").asInteger(), 1); // back through the query's row cache
    // fetchMore(50) reads rows 101 to 150 without moving the current row. valueAt counts rows from
    // 0, so index 149 is N = 150, and rowsFetched reports the new total of 150.
    QCOMPARE(query.fetchMore(50), 50);
    QCOMPARE(query.recNo(), 1);
    QCOMPARE(query.valueAt(149, 0).toInt(), 150);
    QCOMPARE(fetched.last().at(0).toInt(), 150);
}

void TestQuery::keptRowsReadBackAsRead()
{
    // Enough rows and text to fill several of the cache's blocks; every kind of value the driver gives.
    m_db->exec("CREATE TABLE VELDA.MIX (ID NUMBER, NAME VARCHAR2(200), WHEN_ DATE, BLANK VARCHAR2(10), "
               "RAW_ BLOB)");
    // The data holds 6000 rows with IDs n * 1.5, names of more than 150 characters, dates that
    // step over 400 days and 86400 seconds, a NULL in every third BLANK, and a two-byte BLOB in
    // every fifth row.
    m_db->generate("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 6000) "
                   "INSERT INTO velda.MIX SELECT n * 1.5, 'ação ' || n || printf('%.150c', 'x'), "
                   "datetime('2018-11-04', '+' || ((n - 1) % 400) || ' days', '+' || ((n - 1) % 86400) || ' seconds'), "
                   "CASE WHEN n % 3 = 0 THEN NULL ELSE 'v' || n END, "
                   "CASE WHEN n % 5 = 0 THEN x'00ff' ELSE NULL END FROM c");
    Query query;
    query.setSql(QStringList{"SELECT ID, NAME, WHEN_, BLANK, RAW_ FROM VELDA.MIX ORDER BY ID"});
    query.open();
    QList<QVariantList> asRead;
    for (; !query.eof(); query.next()) {
        QVariantList row;
        for (int c = 0; c < query.fieldCount(); ++c)
            row << query.field(c).value();
        asRead << row;
    }
    QCOMPARE(asRead.size(), 6000);
    // The stored DATE text reads back as a date-time in UTC, shown with a Z.
    QCOMPARE(asRead[0][2].toDateTime().toString(Qt::ISODate), QStringLiteral("2018-11-04T00:00:00Z"));
    // The seeks jump between the last, first and middle rows in no order. Each kept value must
    // equal the one read walking forward, type included.
    for (int row : {5999, 0, 1, 2999, 4000, 5998}) {
        QVERIFY(query.seek(row));
        for (int c = 0; c < query.fieldCount(); ++c) {
            const QVariant kept = query.field(c).value();
            QCOMPARE(kept.metaType(), asRead[row][c].metaType());
            QCOMPARE(kept, asRead[row][c]);
        }
    }
}

void TestQuery::sameValuesAsQSqlQuery_data()
{
    QTest::addColumn<bool>("uniDirectional");
    QTest::addColumn<QByteArray>("zone"); // empty: the process's own
    QTest::newRow("kept rows") << false << QByteArray();
    QTest::newRow("read once") << true << QByteArray();
    QTest::newRow("kept rows, Sao Paulo") << false << QByteArray("America/Sao_Paulo");
}

// Query reads our driver's rows past QSqlQuery; whatever it reads, on the row or back from the rows it
// keeps, is what QSqlQuery gives for the same statement: value, type and time zone.
void TestQuery::sameValuesAsQSqlQuery()
{
    QFETCH(bool, uniDirectional);
    QFETCH(QByteArray, zone);
    const QByteArray savedZone = qgetenv("TZ");
    // The guard restores TZ on every way out, including a failed check that returns early, so a
    // zone set here never leaks into later cases.
    const auto restoreZone = qScopeGuard([&] {
        if (savedZone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedZone);
        tzset();
    });
    if (!zone.isEmpty()) {
        qputenv("TZ", zone);
        tzset();
    }
    m_db->exec("CREATE TABLE VELDA.MX (ID NUMBER, N NUMBER, T VARCHAR2(30), D DATE, B BLOB, E VARCHAR2(10))");
    // The rows hold a fraction, a row of all NULLs, text of digits, an impossible date 2026-02-31,
    // empty strings, an empty BLOB, and text that looks like a date in a VARCHAR2 column.
    m_db->generate("INSERT INTO velda.MX VALUES "
                   "(1, 1.5, 'ação', '2018-11-04 00:30:00', x'00ff', ''), "
                   "(2, NULL, NULL, NULL, NULL, NULL), "
                   "(3, -3, '12', '2026-12-16', NULL, 'x'), "
                   "(4, 1e300, '', '2026-02-31 00:00:00', x'', NULL), "
                   "(5, 0, '2026-12-16 13:45:10', '2026-12-16 23:59:59', NULL, '0')");
    // Beside the typed columns, columns of expressions, which SQLite gives no declared type.
    const QString sql = "SELECT N, T, D, B, E, CASE WHEN ID > 0 THEN D END DT, N * 2 N2, "
                        "NVL(T, 'none') NT, ID FROM VELDA.MX ORDER BY ID";
    // The reference is read through plain QSqlQuery on the host connection, forward only.
    QSqlQuery qt(m_db->host());
    qt.setForwardOnly(true);
    QVERIFY2(qt.exec(sql), qPrintable(qt.lastError().text()));
    QList<QVariantList> expected;
    while (qt.next()) {
        QVariantList row;
        for (int c = 0; c < qt.record().count(); ++c)
            row << qt.value(c);
        expected << row;
    }
    // finish() releases the reference statement before Query reads the same table.
    qt.finish();
    QCOMPARE(expected.size(), 5);
    QCOMPARE(expected[0][2].metaType().id(), QMetaType::QDateTime); // the fixture has what it means to
    QCOMPARE(expected[0][5].metaType().id(), QMetaType::QDateTime);
    QCOMPARE(expected[4][1].metaType().id(), QMetaType::QString);
    // Row 2's N is NULL, which QSqlQuery hands out as an invalid QVariant.
    QVERIFY(!expected[1][0].isValid());

    Query query;
    query.setUniDirectional(uniDirectional);
    query.setSql(QStringList{sql});
    query.open();
    const int columns = query.fieldCount();
    QCOMPARE(columns, expected[0].size());
    // Type and value must both match. For date-times the time spec must match too, since two
    // QDateTime values can compare equal across specs.
    auto check = [&](int row, const char *how) {
        for (int c = 0; c < columns; ++c) {
            const QVariant got = query.field(c).value();
            const QVariant want = expected[row][c];
            const QByteArray where = QByteArray(how) + " row " + QByteArray::number(row + 1) + " column " +
                                     query.field(c).fieldName().toUtf8();
            QVERIFY2(got.metaType() == want.metaType(), where.constData());
            QVERIFY2(got == want, where.constData());
            if (want.metaType().id() == QMetaType::QDateTime)
                QVERIFY2(got.toDateTime().timeSpec() == want.toDateTime().timeSpec(), where.constData());
        }
    };
    int row = 0;
    for (; !query.eof(); query.next(), ++row) {
        check(row, "on the row");
        // Reading the same row twice must give the same values, whatever the first read left
        // cached.
        check(row, "again on the row");
    }
    QCOMPARE(row, expected.size());
    // A unidirectional query keeps no rows, so there is nothing to read back.
    if (uniDirectional)
        return;
    // At eof the position is still on the last row, so its values stay readable.
    check(row - 1, "at the end");
    for (int back : {0, 3, 1, 4, 2}) {
        QVERIFY(query.seek(back));
        check(back, "kept");
    }
}

void TestQuery::storedDateText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDateTime>("expected"); // invalid: the text is no date and reads as the text
    // Every valid expected value is in UTC, the spec storedDateText checks at the end.
    auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    QTest::newRow("date and time") << "2026-12-16 13:45:10" << at(2026, 12, 16, 13, 45, 10);
    QTest::newRow("date alone") << "2026-12-16" << at(2026, 12, 16);
    QTest::newRow("last second of a day") << "2026-12-16 23:59:59" << at(2026, 12, 16, 23, 59, 59);
    QTest::newRow("leap day") << "2024-02-29 00:00:00" << at(2024, 2, 29);
    QTest::newRow("leap day of a 400th year") << "2000-02-29" << at(2000, 2, 29);
    QTest::newRow("first year") << "0001-01-01 00:00:00" << at(1, 1, 1);
    QTest::newRow("last year") << "9999-12-31 23:59:59" << at(9999, 12, 31, 23, 59, 59);
    QTest::newRow("before 1970") << "1969-12-31 23:59:59" << at(1969, 12, 31, 23, 59, 59);
    // A calendar day that does not exist is no date, and it reads back as the text that was
    // stored.
    QTest::newRow("29 February of a common year") << "2023-02-29 00:00:00" << QDateTime();
    QTest::newRow("29 February of a 100th year") << "1900-02-29" << QDateTime();
    QTest::newRow("31 February") << "2026-02-31 00:00:00" << QDateTime();
    QTest::newRow("year 0") << "0000-01-01" << QDateTime();
    QTest::newRow("month 13") << "2026-13-01" << QDateTime();
    QTest::newRow("day 0") << "2026-12-00" << QDateTime();
    QTest::newRow("hour 24") << "2026-12-16 24:00:00" << QDateTime();
    QTest::newRow("second 60") << "2026-12-16 23:59:60" << QDateTime();
    QTest::newRow("a T between date and time") << "2026-12-16T13:45:10" << QDateTime();
    QTest::newRow("a letter for a digit") << "2026-1a-16" << QDateTime();
    QTest::newRow("a colon for a digit of the year") << "202:-12-16" << QDateTime();
    QTest::newRow("a colon for a digit of the hour") << "2026-12-16 1::45:10" << QDateTime();
    QTest::newRow("a slash for a dash") << "2026/12/16" << QDateTime();
    QTest::newRow("a digit for a colon") << "2026-12-16 13545:10" << QDateTime();
}

// The text SQLite holds for a DATE is read as the date it is; text that is no date stays text.
void TestQuery::storedDateText()
{
    QFETCH(QString, stored);
    QFETCH(QDateTime, expected);
    m_db->exec("CREATE TABLE VELDA.SD (D DATE)");
    // The text goes in as a literal through the host connection, so no date conversion happens on
    // the way in.
    m_db->generate(QStringLiteral("INSERT INTO velda.SD VALUES ('%1')").arg(stored));
    Query query;
    query.setSql(QStringList{"SELECT D FROM VELDA.SD"});
    query.open();
    const QVariant value = query.field(0).value();
    if (!expected.isValid()) {
        // Text that is no date keeps QString as its type and comes back unchanged.
        QCOMPARE(value.metaType().id(), QMetaType::QString);
        QCOMPARE(value.toString(), stored);
        return;
    }
    QCOMPARE(value.metaType().id(), QMetaType::QDateTime);
    QCOMPARE(value.toDateTime(), expected);
    QCOMPARE(value.toDateTime().timeSpec(), Qt::UTC);
}

// Any other driver is read through QSqlQuery as before: the same values, its typed NULLs made invalid,
// rows kept for going back.
void TestQuery::otherDriverReadsThroughQSqlQuery()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    db::Session &session = db::Session::defaultSession();
    // A plain QSQLITE connection in a temporary folder, owned by the default session. The guard
    // closes it when the slot ends.
    const db::Handle handle =
        session.open("QSQLITE", dir.filePath("plain.db"), QString(), QString(), "plain");
    const auto closeSession = qScopeGuard([&] { session.close(handle); });
    QSqlQuery setup(session.connection(handle));
    QVERIFY(setup.exec("CREATE TABLE T (ID INTEGER, NAME TEXT, AMOUNT REAL)"));
    QVERIFY(setup.exec("INSERT INTO T VALUES (1, 'ação', 2.5), (2, NULL, NULL), (3, 'c', -1)"));
    QList<QVariantList> expected;
    QVERIFY(setup.exec("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID"));
    while (setup.next())
        expected << QVariantList{setup.value(0), setup.value(1), setup.value(2)};
    setup.finish();
    QCOMPARE(expected.size(), 3);
    QVERIFY(expected[1][1].isValid()); // the driver's NULL is typed...

    {
        // The inner scope destroys the alias and the query before the guard closes the handle they
        // use.
        db::Database plain("Plain");
        plain.adopt(handle);
        Query query(nullptr, "Plain");
        query.setSql(QStringList{"SELECT ID, NAME, AMOUNT FROM T ORDER BY ID"});
        query.open();
        auto check = [&](int row) {
            for (int c = 0; c < 3; ++c) {
                // QSqlQuery's typed NULL is turned into an invalid QVariant, which is what Query
                // must hand out.
                const QVariant want = expected[row][c].isNull() ? QVariant() : expected[row][c];
                QCOMPARE(query.field(c).value(), want);
                QCOMPARE(query.field(c).value().metaType(), want.metaType());
            }
        };
        int row = 0;
        for (; !query.eof(); query.next(), ++row)
            check(row);
        QCOMPARE(row, 3);
        // At eof the position is still on row 3, whose NAME is 'c'.
        QVERIFY(!query.fieldByName("NAME").isNull());
        // seek(1) is the second row, whose NAME is NULL.
        QVERIFY(query.seek(1));
        check(1); // ...and read as NULL, also from the rows kept
        QVERIFY(query.fieldByName("NAME").isNull());
        query.first();
        check(0);
    }
}

void TestQuery::forwardOnce_data()
{
    QTest::addColumn<bool>("uniDirectional");
    QTest::addColumn<int>("releaseBefore"); // -1: none
    QTest::newRow("unidirectional") << true << -1;
    QTest::newRow("released behind row 10") << false << 10;
}

void TestQuery::forwardOnce()
{
    QFETCH(bool, uniDirectional);
    QFETCH(int, releaseBefore);
    m_db->createNumbers(25);
    Query query;
    query.setUniDirectional(uniDirectional);
    query.setSql(QStringList{"SELECT ID, NAME FROM VELDA.NUMS ORDER BY ID"});
    query.open();
    // releaseRowsBefore(10) drops the kept rows with index 0 to 9, counted from 0.
    if (releaseBefore >= 0)
        query.releaseRowsBefore(releaseBefore);
    int sum = 0;
    for (; !query.eof(); query.next())
        sum += query.fieldByName("ID").asInteger();
    // The IDs 1 to 25 add up to 25 * 26 / 2 = 325, so every row was read exactly once.
    QCOMPARE(sum, 25 * 26 / 2);
    // The last row stays readable at eof when only rows behind were released; a unidirectional
    // query holds nothing past it, and says so.
    QCOMPARE(query.recNo(), 25);
    if (uniDirectional)
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.fieldByName("NAME").asString());
    else
        QCOMPARE(query.fieldByName("NAME").asString(), QStringLiteral("row 25"));
    // Both setups have lost row 0 by now, so first() throws.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.first());
    if (uniDirectional) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.prior());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.valueAt(23, 0));
    } else {
        // Index 9 was released and throws. seek(11) is ID 12, and prior moves to index 10, ID 11.
        // A further prior would reach released index 9, so it throws.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.seek(releaseBefore - 1));
        QVERIFY(query.seek(releaseBefore + 1));
        query.prior();
        QCOMPARE(query.fieldByName("ID").asInteger(), releaseBefore + 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.prior());
        QCOMPARE(query.valueAt(24, 1).toString(), QStringLiteral("row 25"));
    }

    // last() on a query that keeps nothing still lands on a whole last row.
    query.close();
    query.open();
    if (releaseBefore >= 0)
        query.releaseRowsBefore(releaseBefore);
    // last() reads forward to the end, as next() would, so it works even on a unidirectional
    // query.
    query.last();
    QVERIFY(query.eof());
    QCOMPARE(query.fieldByName("ID").asInteger(), 25);
    QCOMPARE(query.fieldByName("NAME").asString(), QStringLiteral("row 25"));
    // and keeps nothing behind it: last() moves forward only, as next() does
    if (uniDirectional)
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.valueAt(23, 0));
    else
        QCOMPARE(query.valueAt(23, 1).toString(), QStringLiteral("row 24"));
}

void TestQuery::textAsFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected"); // NaN: refused
    // The session is Brazilian (initTestCase).
    QTest::newRow("a point is a decimal point, never thousands") << "1.234" << 1.234;
    QTest::newRow("the session's decimal comma") << "1,5" << 1.5;
    QTest::newRow("blanks around") << " 12 " << 12.0;
    QTest::newRow("a negative fraction") << "-14627.5" << -14627.5;
    // "1.234,5" mixes the two separators and is refused, not read as 1234.5.
    QTest::newRow("grouped digits are refused") << "1.234,5" << qQNaN();
    QTest::newRow("not a number") << "doze" << qQNaN();
}

void TestQuery::textAsFloat()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    m_db->exec("CREATE TABLE VELDA.FT (T VARCHAR2(20))");
    // The text is stored through the host connection, so Query meets it as a plain VARCHAR2 value.
    QSqlQuery insert(m_db->host());
    QVERIFY(insert.prepare("INSERT INTO VELDA.FT (T) VALUES (:T)"));
    insert.bindValue(":T", text);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));

    Query query;
    query.setSql(QStringList{"SELECT T FROM VELDA.FT"});
    query.open();
    // NaN in the data marks a case where asFloat must throw.
    if (qIsNaN(expected))
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.fieldByName("T").asFloat());
    else
        QCOMPARE(query.fieldByName("T").asFloat(), expected);
}

void TestQuery::fieldTypedAccess()
{
    m_db->exec("CREATE TABLE VELDA.F (N NUMBER, T VARCHAR2(20), D DATE, B BLOB)");
    m_db->exec(
        "INSERT INTO VELDA.F VALUES (2.5, '12', TO_DATE('16/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), "
        "NULL)");
    m_db->exec("INSERT INTO VELDA.F (N) VALUES (NULL)");
    QSqlQuery blob(m_db->host());
    QVERIFY(blob.prepare("UPDATE VELDA.F SET B = :B WHERE N = 2.5"));
    // The length is given as 4 because the bytes begin with a zero byte, and a byte array built
    // from the bare pointer would stop there.
    blob.bindValue(":B", QByteArray("\x00\x01BM", 4));
    QVERIFY2(blob.exec(), qPrintable(blob.lastError().text()));

    Query query;
    // NULLS LAST puts the row with values first and the all-NULL row second.
    query.setSql(QStringList{"SELECT N, T, D, B FROM VELDA.F ORDER BY N NULLS LAST"});
    query.open();
    QCOMPARE(query.fieldCount(), 4);
    QCOMPARE(query.fieldByName("n").fieldName(), QStringLiteral("N"));
    QCOMPARE(query.fieldByName("N").dataType(), DataType::Float);
    QCOMPARE(query.fieldByName("T").dataType(), DataType::String);
    QCOMPARE(query.fieldByName("D").dataType(), DataType::DateTime);
    QCOMPARE(query.fieldByName("N").asFloat(), 2.5);
    QCOMPARE(query.fieldByName("N").asInteger(), 2); // rounds half to even, as the platform does
    // The text '12' converts to a number.
    QCOMPARE(query.fieldByName("T").asInteger(), 12);
    QCOMPARE(query.fieldByName("T").asFloat(), 12.0);
    QCOMPARE(query.fieldByName("D").asDateTime(),
             format::naiveDateTime(QDate(2026, 12, 16), QTime(13, 45, 10)));
    // Read as a float, a DATE gives the platform's day number that format::toDelphiDateTime
    // computes.
    QCOMPARE(query.fieldByName("D").asFloat(),
             format::toDelphiDateTime(QDateTime(QDate(2026, 12, 16), QTime(13, 45, 10))));
    QCOMPARE(query.fieldByName("B").asBlob(), QByteArray("\x00\x01BM", 4));
    QCOMPARE(query.fieldByName("N").value(), QVariant(2.5));
    QVERIFY(!query.fieldByName("N").isNull());

    query.next();
    // Every column of the second row is NULL, the BLOB included.
    for (const char *name : {"N", "T", "D", "B"}) {
        QVERIFY(query.fieldByName(name).isNull());
        QVERIFY(!query.fieldByName(name).value().isValid()); // NULL is an invalid QVariant
    }
    // A NULL reads as zero, an empty string, or an invalid date-time, without throwing.
    QCOMPARE(query.fieldByName("N").asFloat(), 0.0);
    QCOMPARE(query.fieldByName("N").asInteger(), 0);
    QCOMPARE(query.fieldByName("T").asString(), QString());
    QVERIFY(!query.fieldByName("D").asDateTime().isValid());

    QCOMPARE(query.fieldByName("T").displayName(), QStringLiteral("T"));
    query.fieldByName("T").setDisplayLabel("Texto");
    QCOMPARE(query.fieldByName("T").displayName(), QStringLiteral("Texto"));
    // findField returns null for a missing name, while fieldByName throws with this exact message.
    QVERIFY(!query.findField("NOPE"));
    try {
        query.fieldByName("NOPE");
        QFAIL("a missing field must throw");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), QStringLiteral("Field 'NOPE' not found"));
    }
}

void TestQuery::fieldDisplayText_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number without decimals") << "1234"
                                                   << "1234";
    QTest::newRow("decimal comma, no thousands separator") << "1234.5"
                                                           << "1234,5";
    QTest::newRow("negative fraction") << "-0.25"
                                       << "-0,25";
    // 1/3 is shown with 15 significant digits and the session's decimal comma.
    QTest::newRow("fifteen significant digits") << "1.0 / 3"
                                                << "0,333333333333333";
    QTest::newRow("date at midnight shows the date only") << "TO_DATE('16/12/2026', 'DD/MM/YYYY')"
                                                          << "16/12/2026";
    QTest::newRow("date with time shows the time")
        << "TO_DATE('05/01/2026 08:30:05', 'DD/MM/YYYY HH24:MI:SS')"
        << "05/01/2026 08:30:05";
    QTest::newRow("text as it is") << "'Devolução'"
                                   << "Devolução";
    QTest::newRow("null is empty") << "NULL"
                                   << "";
}

void TestQuery::fieldDisplayText()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    Query query;
    query.setSql(QStringList{"SELECT " + expression + " X FROM dual"});
    query.open();
    QCOMPARE(query.fieldByName("X").displayText(), text);
    // asString gives the same text that displayText shows.
    QCOMPARE(query.fieldByName("X").asString(), text);
}

// The platform's day numbers before 30/12/1899: the whole part counts days back, the fraction is still
// the time of day counted forward.
void TestQuery::dayCountsBeforeDayZero()
{
    Query query;
    query.setSql(QStringList{"SELECT -1.25 N, TO_DATE('29/12/1899 06:00:00', 'DD/MM/YYYY HH24:MI:SS') D "
                             "FROM dual"});
    query.open();
    // -1.25 splits into -1, one day back from 30/12/1899 to the 29th, and .25, which counts
    // forward to 06:00. It does not mean 18:00 on the 28th.
    QCOMPARE(query.fieldByName("N").asDateTime(), format::naiveDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    QCOMPARE(query.fieldByName("D").asFloat(), -1.25);
}

void TestQuery::changingSqlCloses()
{
    Query query;
    query.setSql(QStringList{"SELECT 1 X FROM dual"});
    QSignalSpy closed(&query, &Query::closed);
    query.open();
    QVERIFY(query.isActive());
    // Any change to the text closes the query, emits closed once and clears the fields.
    query.addLine("/* Clausula ORDER BY */");
    QVERIFY(!query.isActive());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(query.fieldCount(), 0);

    query.open();
    query.setSql(query.sql()); // any assignment of the text closes, as on the platform
    QVERIFY(!query.isActive());
    query.open();
    query.clearSql();
    QVERIFY(!query.isActive());
    // Three closes: addLine, setSql and clearSql.
    QCOMPARE(closed.size(), 3);
}

void TestQuery::reopeningRunsThePreparedStatementAgain()
{
    m_db->createNumbers(10);
    Query query;
    query.setSql(QStringList{"SELECT NAME FROM VELDA.NUMS WHERE ID = :ID"});
    // The helper closes, rebinds and reopens for each ID, and returns a null string when no row
    // matches.
    auto nameFor = [&query](const QVariant &id) {
        query.close();
        query.paramByName("ID").setValue(id);
        query.open();
        return query.isEmpty() ? QString() : query.field(0).asString();
    };
    QCOMPARE(nameFor(3), QStringLiteral("row 3"));
    QCOMPARE(nameFor(7), QStringLiteral("row 7"));
    // A failure of the statement run again is the statement's own, and the next run is sound.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, nameFor(QStringLiteral("x")));
    QVERIFY(!query.isActive());
    QCOMPARE(nameFor(5), QStringLiteral("row 5"));

    // The table changed under the kept statement: the next run sees the new columns.
    query.close();
    m_db->exec("DROP TABLE VELDA.NUMS");
    m_db->exec("CREATE TABLE VELDA.NUMS (ID NUMBER, NAME VARCHAR2(40), EXTRA NUMBER)");
    m_db->exec("INSERT INTO VELDA.NUMS VALUES (5, 'five', 1)");
    // The table was rebuilt with an extra column, and the rerun picks up the new layout and the
    // new row.
    QCOMPARE(nameFor(5), QStringLiteral("five"));

    // The connection goes and another comes: the kept statement goes with the first, quietly.
    query.close();
    // From here any warning fails the test, so closing the alias under a kept statement must stay
    // silent.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_alias->close();
    // The alias adopts the same handle again, and the query prepares its statement afresh on it.
    m_alias->adopt(m_db->handle);
    QCOMPARE(nameFor(5), QStringLiteral("five"));
}

void TestQuery::beforeAndAfterOpenOrder()
{
    Query query;
    query.setSql(QStringList{"SELECT :V X FROM dual"});
    QStringList events;
    query.beforeOpen = [&](Query &q) {
        events << "beforeOpen";
        QVERIFY(!q.isActive());
        q.paramByName("V").setAsFloat(99); // bound after this handler
    };
    connect(&query, &Query::opened, this, [&] { events << "opened"; });
    query.afterOpen = [&](Query &q) {
        events << "afterOpen";
        QVERIFY(q.isActive());
        QCOMPARE(q.fieldByName("X").asFloat(), 99.0);
    };
    query.open();
    // beforeOpen runs while the query is still closed, then the opened signal fires, then
    // afterOpen runs on the active query.
    QCOMPARE(events, (QStringList{"beforeOpen", "opened", "afterOpen"}));
    query.open(); // already open: nothing runs again
    QCOMPARE(events.size(), 3);

    // An exception in beforeOpen leaves the query closed.
    query.close();
    // An exception from beforeOpen stops open() and reaches the caller.
    query.beforeOpen = [](Query &) { throw DatabaseError("stop"); };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
    QVERIFY(!query.isActive());
}

void TestQuery::serverErrorTextUnchanged()
{
    Query query;
    query.setObjectName("Q_Empresa");
    query.setSql(QStringList{"SELECT * FROM VELDA.NO_SUCH_TABLE"});
    try {
        query.open();
        QFAIL("the statement must fail");
    } catch (const DatabaseError &error) {
        // The message is the server's text unchanged, and oracleCode() extracts 942 from it.
        // what() carries the same text.
        QCOMPARE(error.message(), QStringLiteral("ORA-00942: table or view does not exist"));
        QCOMPARE(error.oracleCode(), 942);
        QCOMPARE(QString::fromStdString(error.what()), error.message());
    }
    QVERIFY(!query.isActive());
    // A query whose open failed is not listed among the alias's datasets.
    QVERIFY(m_alias->datasets().isEmpty());

    query.setSql(QStringList{"DELETE VELDA.NO_SUCH_TABLE WHERE 1 = 1"});
    try {
        query.execSQL();
        QFAIL("the statement must fail");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    }

    // The same query works once its text is fixed.
    query.setSql(QStringList{"SELECT 1 X FROM dual"});
    query.open();
    QCOMPARE(query.fieldByName("X").asInteger(), 1);

    // A query on an alias nobody declared.
    Query orphan(nullptr, "Elsewhere");
    orphan.setSql(QStringList{"SELECT 1 FROM dual"});
    // No Database declares "Elsewhere", so opening has no alias to run on and throws.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, orphan.open());
}

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
