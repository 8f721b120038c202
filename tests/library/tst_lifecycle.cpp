// The library's life in a host process: a host that ends without LibExit, in each way a host may end,
// exits cleanly.

#include "erp/ErpDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_Lifecycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostEndsWithoutLibExit_data();
    void hostEndsWithoutLibExit();
    void eachLifeLeavesNothingBehind();
    void besideALibraryWithOurNames_data();
    void besideALibraryWithOurNames();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void tst_Lifecycle::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("erp.db"));
    erp::DemoSize size;
    size.receipts = 1;
    erp::createDatabase(m_db, size);
}

void tst_Lifecycle::hostEndsWithoutLibExit_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("main returns, report window open") << QStringLiteral("return");
    QTest::newRow("exit() with the QApplication alive") << QStringLiteral("exit");
    QTest::newRow("unloaded without LibExit, report window open") << QStringLiteral("unload");
    QTest::newRow("host without Qt: the library's own QApplication") << QStringLiteral("own-qt");
    QTest::newRow("host without Qt, unloaded without LibExit") << QStringLiteral("own-qt-unload");
}

void tst_Lifecycle::hostEndsWithoutLibExit()
{
    QFETCH(QString, mode);
    QProcess host;
    host.start(QStringLiteral(EST11_BINARY_DIR "/tests/library/lifecycle_host"), {mode, m_db});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(out.contains(QStringLiteral("lifecycle_host: DBSync done")), qPrintable(err));
    QVERIFY2(host.exitStatus() == QProcess::NormalExit, qPrintable(err)); // no crash in the unload
    QVERIFY2(host.exitCode() == 0, qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("Sanitizer")), qPrintable(err));
}

// Three lives in one process, each with a modeless window left open for the unload to destroy: no
// window, Qt SQL connection or translator stays, and the library is really unmapped each time.
void tst_Lifecycle::eachLifeLeavesNothingBehind()
{
    QProcess host;
    host.start(QStringLiteral(EST11_BINARY_DIR "/tests/library/lifecycle_host"), {QStringLiteral("cycles"), m_db});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(err));
    for (int cycle = 1; cycle <= 3; ++cycle)
        QVERIFY2(out.contains(QStringLiteral("lifecycle_host: cycle %1 left nothing behind").arg(cycle)),
                 qPrintable(out + err));
}

void tst_Lifecycle::besideALibraryWithOurNames_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("the other library loaded first") << QStringLiteral("beside-first");
    QTest::newRow("libest11.so loaded first") << QStringLiteral("beside-after");
}

// A host loads libest11.so and another vendor's library that exports F_Erro, DataModule_Library,
// NomeEmpresa... of its own, both with RTLD_GLOBAL: neither takes the other's, and the report is written.
void tst_Lifecycle::besideALibraryWithOurNames()
{
    QFETCH(QString, mode);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("erp.db"));
    const erp::DemoInfo demo = erp::createDatabase(db);
    QVERIFY(!demo.todayReceipts.isEmpty());
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    QProcess host;
    host.start(QStringLiteral(EST11_BINARY_DIR "/tests/library/lifecycle_host"),
               {mode, db, QString::number(demo.todayReceipts.constFirst()), pdf});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(out + err));
    QVERIFY2(out.contains(QStringLiteral("lifecycle_host: both libraries work")), qPrintable(out + err));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    QVERIFY2(QString::fromUtf8(text.readAllStandardOutput())
                 .contains(QString::number(demo.todayReceipts.constFirst())),
             qPrintable(pdf));
}

QTEST_GUILESS_MAIN(tst_Lifecycle)
#include "tst_lifecycle.moc"
