/*
 * These cases test db::Database, the named alias that Query objects look up by name, against a
 * DbFixture that supplies a host connection and its handle. Each slot gets a fresh fixture from
 * init, and cleanup drops it, so no table or connection carries over from one case to the next.
 * The cases cover the parameter list that ignores case, the process-wide alias registry, adopting
 * a host handle versus connecting from the alias's own parameters, the afterConnect hook, the
 * error text of a failed connect, and closing only the datasets of one alias. A Query built
 * without an alias name attaches to "Data_Base", which is why every case declares that name.
 */
#include "DbTestSupport.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QSignalSpy>

#include <memory>

using db::Database;
using db::DatabaseError;
using db::Query;

namespace {

// What the host sees through its own connection, the library's alias being no part of it.
int hostCount(const DbFixture &fixture, const QString &table)
{
    // The count runs on the fixture's host connection, not through the alias, so it shows what the
    // host session itself sees. It returns -1 when the statement fails or yields no row, a value
    // no real count can take.
    QSqlQuery query(fixture.host());
    if (!query.exec("SELECT COUNT(*) FROM " + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Each slot builds a new fixture here, and cleanup resets it after the slot.
    void init() { m_db = std::make_unique<DbFixture>(); }
    void cleanup() { m_db.reset(); }

    void paramsMatchNamesWithoutCase();
    void registryByAlias();
    void adoptAndDropNeverCloseTheHostConnection();
    void handleOfAnotherSessionIsRefused();
    void connectsByItselfAndRunsAfterConnectOnce();
    void failingAfterConnectLeavesTheConnectionOpen();
    void failedConnectShowsNoPassword();
    void closeDatasetsClosesOnlyItsOwnQueries();

private:
    std::unique_ptr<DbFixture> m_db;
};

void TestDatabase::paramsMatchNamesWithoutCase()
{
    Database database("Data_Base");
    // Entries are NAME=VALUE and are matched on the name without regard to case. "NOEQUALS" has no
    // '=' and so is no parameter, while "EMPTY=" exists with an empty value. "URL=a=b" splits at
    // its first '='. The blank after the '=' in "Default Company = 7" stays in the value, which is
    // why the read below trims it.
    database.setParams(
        {"SERVER NAME=erp", "user name=VELDA", "Default Company = 7", "EMPTY=", "NOEQUALS", "URL=a=b"});
    QCOMPARE(database.param("Server Name"), QStringLiteral("erp"));
    QCOMPARE(database.param("USER NAME"), QStringLiteral("VELDA"));
    QCOMPARE(database.param("DEFAULT COMPANY").trimmed(), QStringLiteral("7"));
    QCOMPARE(database.param("url"), QStringLiteral("a=b")); // the value runs from the first '='
    QVERIFY(database.hasParam("empty"));
    QVERIFY(database.param("empty").isEmpty());
    QVERIFY(!database.hasParam("LANGUAGE"));
    QVERIFY(database.param("LANGUAGE").isEmpty());
    QVERIFY(!database.hasParam("NOEQUALS"));

    database.setParam("default company", "9");
    // setParam rewrites the existing entry in place and keeps its name text as written, blank
    // included. Only the part after '=' changes, from " 7" to "9".
    QCOMPARE(database.params().at(2), QStringLiteral("Default Company =9"));
    database.setParam("LANGUAGE", "2");
    // A name the list does not hold is appended as a new entry at the end.
    QCOMPARE(database.params().last(), QStringLiteral("LANGUAGE=2"));
    // No driver was set, so this is the name the alias reports by default.
    QCOMPARE(database.driverName(), QStringLiteral("QORALITE"));
}

void TestDatabase::registryByAlias()
{
    QVERIFY(!Database::byAlias("Data_Base"));
    {
        Database database("Data_Base");
        // The registry matches aliases without case, so "data_base" finds the object declared as
        // "Data_Base".
        QCOMPARE(Database::byAlias("data_base"), &database);
        // While the first object lives, declaring the same alias in any case throws instead of
        // replacing the entry.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database("DATA_BASE"));
    }
    // Leaving the scope destroys the object and removes its entry, so the lookup returns null
    // rather than a pointer to a dead object.
    QVERIFY(!Database::byAlias("Data_Base"));
}

void TestDatabase::adoptAndDropNeverCloseTheHostConnection()
{
    m_db->exec("CREATE TABLE VELDA.T (ID NUMBER)");
    auto database = std::make_unique<Database>("Data_Base");
    int setUps = 0;
    // The counter shows whether adopting counts as connecting. The last check expects zero.
    database->afterConnect = [&](Database &) { ++setUps; };
    QSignalSpy connectedChanged(database.get(), &Database::connectedChanged);

    // Adopting takes the fixture's live handle: the alias reports itself connected and adopted,
    // and it hands back the very same handle.
    database->adopt(m_db->handle);
    QVERIFY(database->connected());
    QVERIFY(database->adopted());
    QCOMPARE(database->handle(), m_db->handle);

    // The library's statements run on the host's connection: the host sees them at once.
    Query insert;
    insert.setSql(QStringList{"INSERT INTO VELDA.T (ID) VALUES (:ID)"});
    insert.paramByName("ID").setAsFloat(1);
    insert.execSQL();
    // The host sees the row at once, with no commit in between, because the insert ran on the
    // host's own connection.
    QCOMPARE(hostCount(*m_db, "VELDA.T"), 1);

    Query query;
    query.setSql(QStringList{"SELECT ID FROM VELDA.T"});
    query.open();
    // Dropping the handle closes the alias's open datasets and disconnects the alias, but leaves
    // the host connection open.
    database->dropHandle();
    QVERIFY(!query.isActive()); // dropping closes the datasets first
    QVERIFY(!database->connected());
    QCOMPARE(hostCount(*m_db, "VELDA.T"), 1); // the host's connection still works
    m_db->exec("INSERT INTO VELDA.T (ID) VALUES (2)");

    // Without a handle and without parameters the alias would connect by itself; adopt again instead.
    database->adopt(m_db->handle);
    query.open();
    // The open query's first row carries the ID 1 that the library inserted.
    QCOMPARE(query.fieldByName("ID").asInteger(), 1);
    database.reset(); // destroying the database forgets the handle
    QVERIFY(!query.isActive());
    // A count of 2 means the host's own insert went through and its connection outlived the
    // destruction.
    QCOMPARE(hostCount(*m_db, "VELDA.T"), 2);
    m_db->exec("INSERT INTO VELDA.T (ID) VALUES (3)");
    QCOMPARE(hostCount(*m_db, "VELDA.T"), 3);

    QCOMPARE(setUps, 0); // adopting is no connecting: the host's session is used as it is
    // There are four changes: adopt makes it true, dropHandle false, the second adopt true, and
    // the destruction false.
    QCOMPARE(connectedChanged.size(), 4);
}

void TestDatabase::handleOfAnotherSessionIsRefused()
{
    // A second Session opens its own connection on the same database file. owns() tells which
    // session a handle belongs to.
    db::Session other;
    const db::Handle foreign =
        other.open("QORALITE", m_db->path, "VELDA", "velda", QStringLiteral("other-session"));
    QVERIFY(other.owns(foreign));
    QVERIFY(!db::Session::defaultSession().owns(foreign));

    Database database("Data_Base");
    try {
        database.adopt(foreign);
        QFAIL("a handle of another session must be refused");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains("session"), qPrintable(error.message()));
    }
    QVERIFY(!database.connected());
    int notAHandle = 0;
    // The address of an int is no handle of the default session, and neither is nullptr. Both are
    // refused with DatabaseError, and the alias stays disconnected.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, database.adopt(&notAHandle));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, database.adopt(nullptr));
    QVERIFY(!database.connected());

    // The other session's connection is untouched.
    QSqlQuery query(other.connection(foreign));
    QVERIFY(query.exec("SELECT 1 FROM dual"));
}

void TestDatabase::connectsByItselfAndRunsAfterConnectOnce()
{
    m_db->exec("CREATE TABLE VELDA.LOG (WHAT VARCHAR2(20))");
    Database database("Data_Base");
    // SERVER NAME is the fixture's database file, so the alias can open its own connection when a
    // query needs it.
    database.setParams({"SERVER NAME=" + m_db->path, "USER NAME=VELDA", "PASSWORD=velda"});
    int setUps = 0;
    // The hook runs inside the first connect, before the query that asked for the connection runs.
    // The hook's own Query uses the alias, which is already connected at that point.
    database.afterConnect = [&](Database &sender) {
        ++setUps;
        QCOMPARE(&sender, &database);
        Query setUp; // the set-up runs its own one-off query on the alias
        setUp.setSql(QStringList{"INSERT INTO VELDA.LOG (WHAT) VALUES ('set-up')"});
        setUp.execSQL();
    };

    Query first;
    first.setSql(QStringList{"SELECT COUNT(*) N FROM VELDA.LOG"});
    first.open(); // the first query makes the alias connect
    QVERIFY(database.connected());
    QVERIFY(!database.adopted());
    QVERIFY(db::Session::defaultSession().owns(database.handle()));
    // N is 1 because the set-up insert ran before this SELECT.
    QCOMPARE(first.fieldByName("N").asInteger(), 1);
    Query second;
    second.setSql(first.sql());
    second.open();
    first.close();
    second.close();
    QVERIFY(database.connected()); // stays connected with no dataset open
    // The second open reused the connection, so the set-up ran only once.
    QCOMPARE(setUps, 1);

    // Closed and needed again: it connects again and sets the session up again.
    database.close();
    QVERIFY(!database.connected());
    first.open();
    QCOMPARE(setUps, 2);
    // The reconnect ran the hook again and logged a second row, so N is now 2.
    QCOMPARE(first.fieldByName("N").asInteger(), 2);
}

void TestDatabase::failingAfterConnectLeavesTheConnectionOpen()
{
    Database database("Data_Base");
    database.setParams({"SERVER NAME=" + m_db->path, "USER NAME=VELDA", "PASSWORD=velda"});
    QStringList ran;
    // The set-up calls a procedure that does not exist. The server error escapes execSQL, leaves
    // the hook and reaches query.open().
    database.afterConnect = [&](Database &) {
        Query setUp;
        setUp.setSql(QStringList{"BEGIN VELDA.NO_SUCH_PROC; END;"});
        ran << "first";
        setUp.execSQL();
        ran << "second"; // never reached
    };
    Query query;
    query.setSql(QStringList{"SELECT 1 X FROM dual"});
    try {
        query.open();
        QFAIL("the set-up error must reach the query that needed the connection");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith("ORA-"), qPrintable(error.message()));
    }
    QVERIFY(!query.isActive());
    // The failure in afterConnect does not undo the connect: the connection stays open.
    QVERIFY(database.connected());
    query.open(); // the connection is open: no set-up again
    QCOMPARE(query.fieldByName("X").asInteger(), 1);
    // Only "first" was recorded, so the hook stopped at the failing statement and the second open
    // did not run it again.
    QCOMPARE(ran, QStringList{"first"});
}

void TestDatabase::failedConnectShowsNoPassword()
{
    Database database("Data_Base");
    // The folder does not exist, so connecting fails. The password is distinctive, so its absence
    // from the message can be checked.
    database.setParams({"SERVER NAME=/no/such/folder/erp.db", "USER NAME=VELDA", "PASSWORD=S3cretPw"});
    try {
        database.open();
        QFAIL("connecting to a missing folder must fail");
    } catch (const DatabaseError &error) {
        QVERIFY(!error.message().isEmpty());
        QVERIFY2(!error.message().contains("S3cretPw"), qPrintable(error.message()));
    }
    QVERIFY(!database.connected());
    // A failed connect leaves no handle behind.
    QVERIFY(!database.handle());
}

void TestDatabase::closeDatasetsClosesOnlyItsOwnQueries()
{
    Database database("Data_Base");
    // Both aliases adopt the same host handle, so they share one connection.
    database.adopt(m_db->handle);
    Database other("Other");
    other.adopt(m_db->handle);

    // a and b name no alias and so use "Data_Base"; c is tied to "Other".
    Query a, b, c(nullptr, "Other");
    for (Query *query : {&a, &b, &c}) {
        query->setSql(QStringList{"SELECT 1 X FROM dual"});
        query->open();
    }
    // datasets() lists only this alias's open queries: a and b, not c.
    QCOMPARE(database.datasets().size(), 2);
    // Only this alias's queries close. Its connection stays up, and the query on "Other" stays
    // active on the shared handle.
    database.closeDatasets();
    QVERIFY(!a.isActive());
    QVERIFY(!b.isActive());
    QVERIFY(c.isActive());
    QVERIFY(database.connected());
    QVERIFY(database.datasets().isEmpty());
    a.open(); // still usable on the same connection
    QCOMPARE(a.fieldByName("X").asInteger(), 1);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
