// DATE values are naive (a date and a time of day, no zone): whatever the host's time zone, a value
// reads back exactly as stored, also on days when the local clock skips or repeats an hour.
#include "DbTestSupport.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <memory>

using db::Param;
using db::Query;

namespace {

void setZone(const QByteArray &zone)
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestDates : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<DbFixture>();
        m_alias = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_alias->adopt(m_db->handle);
        m_db->exec(QStringLiteral("CREATE TABLE VELDA.DATES (ID NUMBER, D DATE)"));
    }
    void cleanup()
    {
        m_alias.reset();
        m_db.reset();
        setZone(m_savedZone);
    }
    void initTestCase() { m_savedZone = qgetenv("TZ"); }

    void readBackAsStored_data();
    void readBackAsStored();

private:
    QByteArray m_savedZone;
    std::unique_ptr<DbFixture> m_db;
    std::unique_ptr<db::Database> m_alias;
};

void TestDates::readBackAsStored_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text"); // DD/MM/YYYY HH24:MI:SS
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    // Brazilian summer time began at midnight: that midnight never happened on the local clock.
    QTest::newRow("Sao Paulo, 04/11/2018, midnight skipped")
        << QByteArray("America/Sao_Paulo") << "04/11/2018 00:00:00" << QDate(2018, 11, 4) << QTime(0, 0);
    QTest::newRow("Sao Paulo, 15/10/2017, midnight skipped")
        << QByteArray("America/Sao_Paulo") << "15/10/2017 00:00:00" << QDate(2017, 10, 15) << QTime(0, 0);
    QTest::newRow("Sao Paulo, 16/10/2016, skipped hour")
        << QByteArray("America/Sao_Paulo") << "16/10/2016 00:30:00" << QDate(2016, 10, 16) << QTime(0, 30);
    // ... and ended at midnight: 23:00 to 24:00 of 17/02/2018 happened twice.
    QTest::newRow("Sao Paulo, 17/02/2018, midnight")
        << QByteArray("America/Sao_Paulo") << "17/02/2018 00:00:00" << QDate(2018, 2, 17) << QTime(0, 0);
    QTest::newRow("Sao Paulo, 17/02/2018, repeated hour")
        << QByteArray("America/Sao_Paulo") << "17/02/2018 23:30:00" << QDate(2018, 2, 17) << QTime(23, 30);
    QTest::newRow("Berlin, 29/03/2026 02:30, skipped")
        << QByteArray("Europe/Berlin") << "29/03/2026 02:30:00" << QDate(2026, 3, 29) << QTime(2, 30);
    QTest::newRow("Berlin, 25/10/2026 02:30, repeated")
        << QByteArray("Europe/Berlin") << "25/10/2026 02:30:00" << QDate(2026, 10, 25) << QTime(2, 30);
    QTest::newRow("no zone set, 04/11/2018")
        << QByteArray() << "04/11/2018 00:00:00" << QDate(2018, 11, 4) << QTime(0, 0);
}

void TestDates::readBackAsStored()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    setZone(zone);
    const QString format = QStringLiteral("DD/MM/YYYY HH24:MI:SS");

    // Written three ways: a literal through TO_DATE, a bound date-time, and (at midnight) a bound date.
    Query insert;
    insert.setSql(QStringList{"INSERT INTO VELDA.DATES (ID, D) VALUES (1, TO_DATE(:T, 'DD/MM/YYYY HH24:MI:SS'))"});
    insert.paramByName("T").setAsString(text);
    insert.execSQL();
    insert.setSql(QStringList{"INSERT INTO VELDA.DATES (ID, D) VALUES (:ID, :D)"});
    insert.paramByName("ID").setAsInteger(2);
    insert.paramByName("D").setAsDateTime(QDateTime(date, time, Qt::UTC));
    insert.execSQL();
    if (time == QTime(0, 0)) {
        insert.paramByName("ID").setAsInteger(3);
        insert.paramByName("D").setAsDate(date);
        insert.execSQL();
    }
    const int rows = time == QTime(0, 0) ? 3 : 2;

    // Read back through Query: a DATE value, the stored date and time, in TO_CHAR and on display.
    Query query;
    query.setSql(QStringList{"SELECT ID, D, TO_CHAR(D, 'DD/MM/YYYY HH24:MI:SS') T FROM VELDA.DATES ORDER BY ID"});
    query.open();
    int read = 0;
    for (; !query.eof(); query.next(), ++read) {
        const QVariant value = query.fieldByName("D").value();
        QCOMPARE(value.metaType().id(), int(QMetaType::QDateTime));
        const QDateTime d = query.fieldByName("D").asDateTime();
        QCOMPARE(d.date(), date);
        QCOMPARE(d.time(), time);
        QCOMPARE(query.fieldByName("T").asString(), text);
        const QString shown = date.toString(QStringLiteral("dd/MM/yyyy")) +
                              (time == QTime(0, 0) ? QString() : time.toString(QStringLiteral(" hh:mm:ss")));
        QCOMPARE(query.fieldByName("D").displayText(), shown);
    }
    QCOMPARE(read, rows);

    // Navigation back reads the same value.
    query.prior();
    QCOMPARE(query.fieldByName("D").asDateTime().time(), time);

    // Compared in SQL with a literal, with the value a read handed out bound back, and by day.
    const QDateTime readValue = query.fieldByName("D").asDateTime();
    for (const char *condition :
         {"D = TO_DATE(:T, 'DD/MM/YYYY HH24:MI:SS')", "D = :D", "D >= :D AND D <= :D",
          "TO_CHAR(D, 'DD/MM/YYYY') = :DAY"}) {
        Query compare;
        compare.setSql(QStringList{"SELECT COUNT(*) N FROM VELDA.DATES WHERE " + QString::fromLatin1(condition)});
        if (Param *p = compare.findParam("T"))
            p->setAsString(text);
        if (Param *p = compare.findParam("D"))
            p->setAsDateTime(readValue);
        if (Param *p = compare.findParam("DAY"))
            p->setAsString(text.left(10));
        compare.open();
        QVERIFY2(compare.fieldByName("N").asInteger() == rows, condition);
    }

    // A DATE made in the statement is a date, not text.
    Query dual;
    dual.setSql(QStringList{"SELECT TO_DATE(:T, 'DD/MM/YYYY HH24:MI:SS') D, "
                            "TO_CHAR(TO_DATE(:T, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS') T FROM DUAL"});
    dual.paramByName("T").setAsString(text);
    dual.open();
    QCOMPARE(dual.fieldByName("D").value().metaType().id(), int(QMetaType::QDateTime));
    QCOMPARE(dual.fieldByName("D").asDateTime().date(), date);
    QCOMPARE(dual.fieldByName("D").asDateTime().time(), time);
    QCOMPARE(dual.fieldByName("T").asString(), text);
}

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
