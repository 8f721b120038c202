// Session lookups of U_VELDA over the library's connection, adopted from a host connection.

#include "HostTestSupport.h"

#include "db/DatabaseError.h"
#include "format/DayCount.h"
#include "library/U_Library.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_VELDA.h"

#include <QBuffer>
#include <QImage>

// Each slot reads company rows 901 to 904, inserted once in initTestCase; slots that change the
// current company or the library connection leave later slots depending on what they restore.
class tst_VELDA : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void nomeEmpresa_data();
    void nomeEmpresa();
    void nomeEmpresaRunsNoQueryForAllCompanies();
    void logotipoEmpresa_data();
    void logotipoEmpresa();
    void logotipoEmpresaSwallowsDatabaseFailure();
    void empresaAtual();
    void usuarioBanco();
    void dataHoraServidorIsTheServerClock();

private:
    void setCompany(const QVariant &code);
    // Created after loadLibrary and released only after LibExit, so the fixture outlives every
    // library call.
    std::unique_ptr<ErpFixture> m_erp;
};

void tst_VELDA::initTestCase()
{
    est11::loadLibrary();
    m_erp = std::make_unique<ErpFixture>();

    // One 40x20 dark blue picture is encoded twice; only the BMP copy is expected back as a logo,
    // at this size and colour.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(logo.save(&buffer, "BMP"));
    // The same picture as a real PNG: a readable image, but not a Windows bitmap.
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    QVERIFY(logo.save(&pngBuffer, "PNG"));

    const QString insert = QStringLiteral(
        "insert into VELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) values (:P1, :P2, :P3)");
    // Company 901 has a lowercase accented name and a null logo; 903 holds text that merely starts
    // like a GIF header.
    m_erp->exec(insert, {901, QStringLiteral("indústria de pesos água ltda"), QVariant()});
    m_erp->exec(insert, {902, QStringLiteral("Com Logotipo"), bmp});
    m_erp->exec(insert, {903, QStringLiteral("Logotipo GIF"), QByteArray("GIF89a: not a Windows bitmap")});
    m_erp->exec(insert, {904, QStringLiteral("Logotipo PNG"), png});

    // Called again at the end of each test that points Database1 at a missing file, so later slots
    // run on the host connection once more.
    DBSync(nullptr, m_erp->handle(), nullptr);
}

void tst_VELDA::cleanupTestCase()
{
    LibExit();
    m_erp.reset();
}

void tst_VELDA::setCompany(const QVariant &code)
{
    // A null parameter leaves the session with no current company, which the last logo row and
    // empresaAtual rely on.
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;"));
    // An invalid QVariant means no company; otherwise the code goes out as a float, e.g.
    // QVariant(902) becomes 902.0.
    if (code.isValid())
        query.paramByName(QStringLiteral("empresa")).setAsFloat(code.toDouble());
    else
        query.paramByName(QStringLiteral("empresa")).setNull();
    query.execSQL();
}

void tst_VELDA::nomeEmpresa_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("expected");
    // Codes of 0 or below answer the literal <Todas>; 0.5 is above zero, so it is looked up and,
    // matching no row, gives an empty string.
    QTest::newRow("zero is every company") << 0.0 << QStringLiteral("<Todas>");
    QTest::newRow("negative is every company") << -1.0 << QStringLiteral("<Todas>");
    QTest::newRow("0.5 is positive and matches nothing") << 0.5 << QString();
    // Row 901 was stored in lower case, so this checks that ú and á are upper-cased as well.
    QTest::newRow("accented letters get capitals too")
        << 901.0 << QStringLiteral("INDÚSTRIA DE PESOS ÁGUA LTDA");
    QTest::newRow("unknown company") << 9999.0 << QString();
}

void tst_VELDA::nomeEmpresa()
{
    QFETCH(double, code);
    QFETCH(QString, expected);
    QCOMPARE(NomeEmpresa(code), expected);
}

void tst_VELDA::nomeEmpresaRunsNoQueryForAllCompanies()
{
    // GIVEN a library connection that cannot be made
    db::Database *database = DataModule_Library->Database1;
    // Any real query on this connection throws db::DatabaseError, so the connected() check proves
    // the 0 and -1 answers never opened it.
    database->close();
    database->setParams({QStringLiteral("SERVER NAME=/nonexistent/erp.db")});
    // THEN codes of 0 or less answer without touching the database
    QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
    QCOMPARE(NomeEmpresa(-1), QStringLiteral("<Todas>"));
    QVERIFY(!database->connected());
    // (a positive code does need the database, which fails here)
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, NomeEmpresa(5));
    DBSync(nullptr, m_erp->handle(), nullptr);
}

void tst_VELDA::logotipoEmpresa_data()
{
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<bool>("hasLogo");
    QTest::newRow("a bitmap") << QVariant(902) << true;
    QTest::newRow("null logo") << QVariant(901) << false;
    QTest::newRow("no company row") << QVariant(4242) << false;
    QTest::newRow("bytes that are not a bitmap") << QVariant(903) << false;
    // A valid PNG of the same picture still yields no logo: only bitmap bytes are accepted.
    QTest::newRow("a real PNG picture") << QVariant(904) << false;
    QTest::newRow("no current company") << QVariant() << false;
}

void tst_VELDA::logotipoEmpresa()
{
    QFETCH(QVariant, company);
    QFETCH(bool, hasLogo);
    setCompany(company);
    const std::unique_ptr<QImage> logo = LogotipoEmpresa();
    QCOMPARE(logo != nullptr, hasLogo);
    if (hasLogo) {
        // Size and one pixel are compared to prove the BMP bytes were decoded, not merely that
        // some image came back.
        QCOMPARE(logo->size(), QSize(40, 20));
        QCOMPARE(logo->pixelColor(5, 5), QColor(Qt::darkBlue));
    }
}

void tst_VELDA::logotipoEmpresaSwallowsDatabaseFailure()
{
    db::Database *database = DataModule_Library->Database1;
    database->close();
    database->setParams({QStringLiteral("SERVER NAME=/nonexistent/erp.db")});
    std::unique_ptr<QImage> logo;
    try {
        logo = LogotipoEmpresa();
    } catch (...) {
        QFAIL("LogotipoEmpresa let an error out");
    }
    QVERIFY(!logo);
    DBSync(nullptr, m_erp->handle(), nullptr);
}

void tst_VELDA::empresaAtual()
{
    setCompany(QVariant());
    QVariant company = EmpresaAtual();
    // With no current company the answer is still an Int 0, not a null QVariant.
    QCOMPARE(company.typeId(), QMetaType::Int);
    QCOMPARE(company.toInt(), 0);

    // Set through the data module rather than the package call in setCompany; EmpresaAtual must
    // see both.
    DataModule_Library->SetEmpresa(902);
    company = EmpresaAtual();
    QCOMPARE(company.typeId(), QMetaType::Int);
    QCOMPARE(company.toInt(), 902);
}

void tst_VELDA::usuarioBanco()
{
    QCOMPARE(UsuarioBanco(), erp::demoUser().toUpper());
}

void tst_VELDA::dataHoraServidorIsTheServerClock()
{
    // Moves the server clock five hours back, so an answer taken from the local clock would miss
    // by about 18000 seconds.
    erp::setClockOffsetSeconds(m_erp->path(), -5 * 3600);
    const QDateTime expected = format::naiveDateTime(QDateTime::currentDateTime()).addSecs(-5 * 3600);
    const QDateTime server = DataHoraServidor();
    // Reset before the comparison, so a failed check leaves no offset behind for later tests.
    erp::setClockOffsetSeconds(m_erp->path(), 0);
    // Five seconds cover the time between computing expected and the call; on failure the message
    // shows the server's time.
    QVERIFY2(qAbs(server.secsTo(expected)) <= 5, qPrintable(server.toString(Qt::ISODate)));
}

QTEST_MAIN(tst_VELDA)
#include "tst_velda.moc"
