// The data module's creation: the localizer and "traducaodevexpress.ini" beside the host's executable.
// This test runs from a folder of its own, so the file it writes there is seen by no other test.

#include "framework/Application.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Localizer.h"
#include "framework/Messages.h"
#include "session/U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

// Each slot creates a fresh TDataModule_Library after writing or removing the translation file
// beside the executable. It then checks whether the localizer is active, which messages were
// raised and what a translated text reads.
class tst_DataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void noTranslationFile();
    void translationFileActivatesLocalizer_data();
    void translationFileActivatesLocalizer();
    void unreadableTranslationFile();
    void localizerWinsOverCatalogue();

private:
    QString m_path;
    QList<Messages::Box> m_boxes;
};

void tst_DataModule::initTestCase()
{
    Application::create();
    // Captures message boxes instead of showing them and answers each with Ok, so the slots can
    // count the error raised for an unreadable file.
    Messages::setInterceptor([this](const Messages::Box &box) {
        m_boxes.append(box);
        return Messages::Answer::Ok;
    });
    m_path = TDataModule_Library::translationFilePath();
    // The file must sit in the executable's folder; cleanup deletes whatever is at this path after
    // each slot.
    QCOMPARE(QFileInfo(m_path).absolutePath(), QCoreApplication::applicationDirPath());
}

void tst_DataModule::cleanup()
{
    m_boxes.clear();
    // QFile::remove fails on a folder and rmdir fails on a file, so calling both clears what
    // either kind of slot left behind.
    QFile::remove(m_path);
    QDir().rmdir(m_path);
}

void tst_DataModule::noTranslationFile()
{
    TDataModule_Library module;
    QVERIFY(!module.cxLocalizer->active());
    QVERIFY(m_boxes.isEmpty());
    // Without the file the text comes back as built in, untranslated.
    QCOMPARE(QCoreApplication::translate("TDateEdit", "Hoje"), QStringLiteral("Hoje"));
}

void tst_DataModule::translationFileActivatesLocalizer_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // Three sections: the second one, Spanish, is read. The spaces around "=" in its line do not
    // end up in the text, giving "Hoy".
    QTest::newRow("language index 1 of three")
        << QByteArray(
               "; texts of the controls\n[Português]\nTDateEdit.Hoje=Hoje!\n[Español]\nTDateEdit.Hoje = Hoy\n"
               "[English]\nTDateEdit.Hoje=Today\n")
        << QStringLiteral("Hoy");
    // With a single section, the language index falls back to that one.
    QTest::newRow("index clamped to the only language")
        << QByteArray("[English]\nTDateEdit.Hoje=Today\n") << QStringLiteral("Today");
    // Sections that lack the key leave the built-in text, even though the localizer is active.
    QTest::newRow("text the file lacks stays built in")
        << QByteArray("[A]\n[B]\nTGrid.Vazio=Empty\n") << QStringLiteral("Hoje");
}

void tst_DataModule::translationFileActivatesLocalizer()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QFile out(m_path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    TDataModule_Library module;
    QVERIFY(module.cxLocalizer->active());
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(QCoreApplication::translate("TDateEdit", "Hoje"), expected);
}

void tst_DataModule::unreadableTranslationFile()
{
    // A folder of that name exists but cannot be read as a file.
    QVERIFY(QDir().mkdir(m_path));
    TDataModule_Library module;
    QVERIFY(!module.cxLocalizer->active());
    // Creation goes on past the unreadable file, and exactly one error box names the file.
    QVERIFY(module.Database1); // the module is created all the same
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().kind, Messages::Kind::Error);
    QVERIFY(m_boxes.first().text.contains(QStringLiteral("traducaodevexpress.ini")));
}

void tst_DataModule::localizerWinsOverCatalogue()
{
    QFile out(m_path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("[pt]\n[es]\nMessages.Warning=Cuidado\n");
    out.close();

    TDataModule_Library module;
    // With Spanish active, the file's second section gives the warning title. The confirmation
    // title, which the file lacks, comes from the built-in catalogue.
    module.siLangDispatcher_Main->setActiveLanguage(LanguageDispatcher::Spanish);
    QCOMPARE(Messages::defaultTitle(Messages::Kind::Warning), QStringLiteral("Cuidado"));
    QCOMPARE(Messages::defaultTitle(Messages::Kind::Confirmation), QStringLiteral("Confirmar"));
}

QTEST_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
