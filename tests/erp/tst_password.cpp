// Stored password hashes: hashes written before the hashing moved to OpenSSL still verify, and new
// hashes verify with their own password only.
#include "erp/Password.h"

#include <QTest>

class tst_Password : public QObject
{
    Q_OBJECT

private slots:
    void storedHashesStillVerify_data();
    void storedHashesStillVerify();
    void newHashVerifiesOnlyItsPassword();
};

void tst_Password::storedHashesStillVerify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QString>("hash");
    // Written by the former hand-made PBKDF2 over QMessageAuthenticationCode, as databases hold them.
    QTest::newRow("a demo logon") << "velda"
                                  << "000102030405060708090a0b0c0d0e0f" << 12000
                                  << "37a155b7323cacf055a3b7016cb9de06b8e90aab0f45095abe47ed55842e3f3e";
    QTest::newRow("accents, as UTF-8")
        << QStringLiteral("Senha çom acento") << "a1b2c3d4e5f60718293a4b5c6d7e8f90" << 12000
        << "53320d5f8214796675130f68519b970b255d4d7697c0d6af27c3b8ab087d1b4e";
    // RFC 7914's PBKDF2-HMAC-SHA256 vector (its first 32 bytes).
    QTest::newRow("published vector")
        << "passwd"
        << "73616c74" << 1 << "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    QTest::newRow("empty password") << ""
                                    << "00000000000000000000000000000000" << 1
                                    << "c8c2ef93624f53f746ad5664441f9e04f1dde6c84f8f0a06689d9f4ef61ec1bd";
}

void tst_Password::storedHashesStillVerify()
{
    QFETCH(QString, password);
    QFETCH(QString, salt);
    QFETCH(int, iterations);
    QFETCH(QString, hash);
    QVERIFY(erp::verifyPassword(password, {salt, hash, iterations}));
    QVERIFY(!erp::verifyPassword(password + QLatin1Char('x'), {salt, hash, iterations}));
    QVERIFY(!erp::verifyPassword(password, {salt, hash, iterations + 1}));
}

void tst_Password::newHashVerifiesOnlyItsPassword()
{
    const erp::PasswordHash stored = erp::hashPassword(QStringLiteral("segredo"));
    QCOMPARE(stored.iterations, 12000);
    QCOMPARE(stored.salt.size(), 32);
    QCOMPARE(stored.hash.size(), 64);
    QVERIFY(erp::verifyPassword(QStringLiteral("segredo"), stored));
    QVERIFY(!erp::verifyPassword(QStringLiteral("Segredo"), stored));
    // A fresh salt every time: the same password never gives the same stored hash.
    QVERIFY(erp::hashPassword(QStringLiteral("segredo")).hash != stored.hash);
}

QTEST_GUILESS_MAIN(tst_Password)
#include "tst_password.moc"
