// The localizer's file format and the language dispatcher's catalogues.

#include "framework/LanguageDispatcher.h"
#include "framework/Localizer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Checks how the localizer parses a translation text made of sections, and which catalogues the
// language dispatcher picks. Each parse row loads one text, chooses a language by index, activates
// the localizer and looks up one pair of context and source. The file rows make loading fail, then
// read the exception's message in the dispatcher's language. The dispatcher rows set a language
// number and compare the application's own lookup with Qt's.
class tst_Localizer : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void unreadableFileThrows_data();
    void unreadableFileThrows();
    void dispatcherLanguages_data();
    void dispatcherLanguages();
};

void tst_Localizer::parse_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // null: not translated
    // Each bracketed header opens one language, and a key is a class name, a dot and the source
    // text; the rows look keys up as class|text. The first line comes before any header, blanks
    // around key and value are trimmed, and the backslash-n in the text becomes a line break.
    const QString three =
        QStringLiteral("junk before any section=ignored\n"
                       "[Português]\nTDateEdit.Hoje=Hoje\n"
                       "# comment\n[Español]\n  TDateEdit.Hoje  =  Hoy  \nTGrid.Linhas=Líneas\\nTotal\n"
                       "TGrid.Sem ponto=ok\nsemclasse=x\n[English]\nTDateEdit.Hoje=Today\n");
    const QStringList names{QStringLiteral("Português"), QStringLiteral("Español"),
                            QStringLiteral("English")};
    // Index 1 is the second header, Español, so this index counts from zero, while the
    // dispatcher's numbers below start at 1.
    QTest::newRow("index 1 selects the second language")
        << three << 1 << names << QStringLiteral("TDateEdit|Hoje") << QStringLiteral("Hoy");
    QTest::newRow("escaped line break")
        << three << 1 << names << QStringLiteral("TGrid|Linhas") << QStringLiteral("Líneas\nTotal");
    QTest::newRow("built-in text with blanks")
        << three << 1 << names << QStringLiteral("TGrid|Sem ponto") << QStringLiteral("ok");
    // Today is English's translation, not a source key in Español, so nothing matches and a null
    // string comes back.
    QTest::newRow("other language not asked")
        << three << 1 << names << QStringLiteral("TDateEdit|Today") << QString();
    // 7 is past the three sections, so the last one, English, is used.
    QTest::newRow("index clamped to the last language")
        << three << 7 << names << QStringLiteral("TDateEdit|Hoje") << QStringLiteral("Today");
    // This text has no header, so languages() is empty and even a matching key stays untranslated.
    QTest::newRow("no languages translate nothing")
        << QStringLiteral("TDateEdit.Hoje=Hoy\n") << 1 << QStringList() << QStringLiteral("TDateEdit|Hoje")
        << QString();
}

void tst_Localizer::parse()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QStringList, languages);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Localizer localizer;
    localizer.loadFromText(file);
    localizer.setLanguageIndex(index);
    QCOMPARE(localizer.languages(), languages);
    // For TGrid|Sem ponto this gives context TGrid and source Sem ponto; the second section call
    // takes everything after the first bar.
    const QByteArray context = key.section(QLatin1Char('|'), 0, 0).toUtf8();
    const QByteArray source = key.section(QLatin1Char('|'), 1).toUtf8();
    QVERIFY(localizer.translate(context, source).isNull()); // inactive until activated
    localizer.setActive(true);
    QCOMPARE(localizer.translate(context, source), expected);
}

void tst_Localizer::unreadableFileThrows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("starts"); // the message, in the session's language
    QTest::newRow("Portuguese") << 1 << QStringLiteral("Não foi possível ler o arquivo de tradução ");
    QTest::newRow("Spanish") << 2 << QStringLiteral("No se pudo leer el archivo de traducción ");
    QTest::newRow("English") << 3 << QStringLiteral("Cannot read the translation file ");
}

void tst_Localizer::unreadableFileThrows()
{
    QFETCH(int, language);
    QFETCH(QString, starts);
    LanguageDispatcher dispatcher;
    // The expected prefix is in language number `language`, so the dispatcher is switched before
    // any load is tried.
    dispatcher.setActiveLanguage(language);
    QTemporaryDir dir;
    Localizer localizer;
    // A directory and a missing file both count as unreadable, and the same localizer is used
    // again after the first failure.
    for (const QString &path : {dir.path(), dir.filePath(QStringLiteral("none.ini"))}) {
        QString message;
        try {
            localizer.loadFromFile(path);
        } catch (const std::runtime_error &e) {
            message = QString::fromUtf8(e.what());
        }
        // If nothing is thrown, message stays empty and the check fails; the message is printed to
        // help diagnose the failure.
        QVERIFY2(message.startsWith(starts + path), qPrintable(message));
    }
}

void tst_Localizer::dispatcherLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("print"); // the print dialog's button, from Qt's own catalogue
    QTest::newRow("Portuguese") << 1 << 1 << QStringLiteral("&Yes") << QStringLiteral("&Imprimir");
    QTest::newRow("Spanish") << 2 << 2 << QStringLiteral("&Sí") << QStringLiteral("Im&primir");
    QTest::newRow("English") << 3 << 3 << QStringLiteral("&Yes") << QStringLiteral("&Print");
    // Numbers outside 1 to 3, such as 4 and 0, fall back to number 1, Portuguese.
    QTest::newRow("out of range gives Portuguese") << 4 << 1 << QStringLiteral("&Yes") << QStringLiteral("&Imprimir");
    QTest::newRow("zero gives Portuguese") << 0 << 1 << QStringLiteral("&Yes") << QStringLiteral("&Imprimir");
}

void tst_Localizer::dispatcherLanguages()
{
    QFETCH(int, language);
    QFETCH(int, active);
    QFETCH(QString, yes);
    QFETCH(QString, print);
    LanguageDispatcher dispatcher;
    // A new dispatcher starts at 1, so asking for 1 again is no change.
    QCOMPARE(dispatcher.activeLanguage(), 1);
    QSignalSpy changed(&dispatcher, &LanguageDispatcher::languageChanged);
    dispatcher.setActiveLanguage(language);
    QCOMPARE(dispatcher.activeLanguage(), active);
    // languageChanged fires once when the number moves off 1; a number that falls back to 1 emits
    // nothing.
    QCOMPARE(changed.size(), active == 1 ? 0 : 1);
    // Both lookups go through QCoreApplication::translate, so they only see the translators
    // installed for the chosen language.
    QCOMPARE(QCoreApplication::translate("Messages", "&Yes"), yes);
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "&Print"), print);
}

QTEST_MAIN(tst_Localizer)
#include "tst_localizer.moc"
