// The export operations of the print form base as the user meets them: the questions and messages,
// the growing writer workbook, the PDF file and its name, the overwrite question, the programs tried
// to show a spreadsheet.

#include "ExportTestSupport.h"
#include "OutputTargets.h"
#include "XlsxReadBack.h"

#include "framework/Application.h"
#include "framework/DesktopApplications.h"
#include "framework/C_Print_Form5.h"
#include "framework/ExportActions.h"
#include "framework/LanguageDispatcher.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QUrl>

using namespace exporttest;

namespace {

// These texts are compared verbatim, including their spacing and line breaks, so they must match
// what the form shows.
const QString writerError = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString exported = QStringLiteral("Relatório exportado com sucesso");
const QString overwrite =
    QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString noProgram = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o "
                                         "OpenOffice.\nVerifique se algum destes softwares estão instalado!");

// If QVERIFY fails it leaves only this helper; the failure is still recorded and the calling test
// goes on.
void writeFile(const QString &name, const QByteArray &content)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A missing or unreadable file reads as empty.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The owner's execute bit lets the shell run the script when it is found on PATH.
void writeScript(const QString &name, const QByteArray &content)
{
    writeFile(name, content);
    QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::ExeOwner);
}

/// A desktop of its own in a folder: XDG folders where "planilha-teste.desktop" is registered for
/// spreadsheets (or nothing is), and a bin folder first on PATH for stand-in programs.
struct StandInDesktop
{
    // The folder and everything written in it are removed when this object is destroyed.
    QTemporaryDir dir;
    // PATH is saved here and put back by the destructor; the XDG variables are not restored, so
    // tests that install their own desktop call the suite's install(true) again afterwards.
    QByteArray savedPath = qgetenv("PATH");

    QString bin() const { return dir.filePath(QStringLiteral("bin")); }
    QString log() const { return dir.filePath(QStringLiteral("programs.log")); }

    void install(bool registered)
    {
        QDir().mkpath(bin());
        const QString data = dir.filePath(registered ? QStringLiteral("data") : QStringLiteral("empty"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        if (registered)
            writeFile(data + QStringLiteral("/applications/planilha-teste.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Planilha de Teste\n"
                      "Exec=planilha-teste --abrir %f\n"
                      "MimeType=text/csv;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("system"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("system-config"))));
        qunsetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", QFile::encodeName(bin()) + ":/usr/bin:/bin");
    }
    ~StandInDesktop() { qputenv("PATH", savedPath); }

    /// A stand-in that logs its name and arguments, then exits with `status` ("running": stays up).
    void program(const QString &name, const QString &status)
    {
        // The script appends its own name and all its arguments to the log, for example "xdg-open
        // /tmp/x/itens.xlsx".
        QByteArray script = "#!/bin/sh\nprintf '%s %s\\n' \"$(basename \"$0\")\" \"$*\" >> '" +
                            QFile::encodeName(log()) + "'\n";
        // "running" stays alive for 3 seconds, longer than a 1000 ms wait; any other status is
        // used as the exit code, so "3" gives "exit 3".
        script += status == QLatin1String("running") ? "exec sleep 3\n" : "exit " + status.toLatin1() + "\n";
        writeScript(bin() + QLatin1Char('/') + name, script);
    }
    QStringList ran() const
    {
        // One entry per launch, with empty lines dropped; a log that was never written gives an
        // empty list.
        QStringList lines = QString::fromUtf8(readFile(log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }
};

} // namespace

class tst_ExportActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Application::create();
        // The desktop has a spreadsheet application registered, whatever this machine has.
        m_desktop = std::make_unique<StandInDesktop>();
        m_desktop->install(true);
    }
    void cleanupTestCase() { m_desktop.reset(); }
    // Before each test: fresh logs hooked in again, a new temporary folder, the items table, and a
    // new print form.
    void init()
    {
        m_messages = MessageLog();
        m_messages.install();
        m_launches = LaunchLog();
        m_launches.install();
        m_dir = std::make_unique<QTemporaryDir>();
        m_items = std::make_unique<ItemsFixture>();
        m_form = std::make_unique<TF_Print_Form5>();
    }
    // The form goes before the items fixture; the interceptor and the launcher are removed, so
    // nothing calls into these logs between tests.
    void cleanup()
    {
        m_form.reset();
        m_items.reset();
        Messages::setInterceptor({});
        setProgramLauncher({});
    }

    void writerAsksToShowTheSpreadsheet_data();
    void writerAsksToShowTheSpreadsheet();
    void writerWorkbookGrowsWithEveryExport();
    void writerFailureShowsItsMessageOnly();
    void programsTriedInOrder_data();
    void programsTriedInOrder();
    void desktopEntryCommands_data();
    void desktopEntryCommands();
    void registeredApplicationsInTheirOrder();
    void standInProgramsFallBackAndWarn_data();
    void standInProgramsFallBackAndWarn();
    void pdfNamesTheFile_data();
    void pdfNamesTheFile();
    void existingFileAsksBeforeOverwriting_data();
    void existingFileAsksBeforeOverwriting();
    void outputTargets_data();
    void outputTargets();
    void fullDisk_data();
    void fullDisk();

private:
    // Pdf uses exportar_pdf, ProgramWorkbook uses exportar_excel with 0, and WriterWorkbook uses
    // exportar_excel2.
    enum class Writer { Pdf, ProgramWorkbook, WriterWorkbook };
    /// Runs one export the way the form offers it; the error it let through, if any.
    QString exportTo(Writer writer, const QString &fileName);

    QString file(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir; // a fresh folder per test
    MessageLog m_messages;
    LaunchLog m_launches;
    std::unique_ptr<ItemsFixture> m_items;
    std::unique_ptr<TF_Print_Form5> m_form;
    std::unique_ptr<StandInDesktop> m_desktop;
};

void tst_ExportActions::writerAsksToShowTheSpreadsheet_data()
{
    QTest::addColumn<bool>("show");
    QTest::newRow("Yes opens the file") << true;
    QTest::newRow("No leaves it") << false;
}

void tst_ExportActions::writerAsksToShowTheSpreadsheet()
{
    QFETCH(bool, show);
    // The first launch succeeds; the queued answer replies to the "show the spreadsheet?"
    // question.
    m_launches.starts = {true};
    m_messages.answers << (show ? Messages::Answer::Yes : Messages::Answer::No);
    const QString name = file(QStringLiteral("itens.xlsx"));

    m_form->exportar_excel2(*m_items->query, name);

    QCOMPARE(m_messages.boxes.size(), 1);
    const Messages::Box &box = m_messages.boxes.first();
    QCOMPARE(box.text, QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"));
    QCOMPARE(box.title, QStringLiteral(".:: Processo Concluído ::."));
    QCOMPARE(box.kind, Messages::Kind::Confirmation);
    QCOMPARE(box.buttons, Messages::Buttons::YesNo);
    QVERIFY(QFileInfo::exists(name));
    // Yes starts only xdg-open, with the file's path as its one argument; No starts nothing.
    QCOMPARE(m_launches.programs, show ? QStringList{QStringLiteral("xdg-open")} : QStringList{});
    if (show)
        QCOMPARE(m_launches.arguments.first(), QStringList{name});
}

// The form keeps its workbook between calls and each export adds a sheet. The first file has
// "Relatório" and "Sheet2", the second adds "Sheet3". Its four rows are the header plus three
// items; row 3, column 3 is the NOME of CODIGO 3.
void tst_ExportActions::writerWorkbookGrowsWithEveryExport()
{
    // GIVEN one print form exporting twice (as while the export dialog stays open)
    m_messages.answers << Messages::Answer::No << Messages::Answer::No;
    m_form->exportar_excel2(*m_items->query, file(QStringLiteral("first.xlsx")));
    m_form->exportar_excel2(*m_items->query, file(QStringLiteral("second.xlsx")));

    // THEN the first file holds the data sheet and one empty sheet, the second two empty sheets
    const xlsxtest::Workbook first = xlsxtest::read(file(QStringLiteral("first.xlsx")));
    const xlsxtest::Workbook second = xlsxtest::read(file(QStringLiteral("second.xlsx")));
    QVERIFY2(first.ok && second.ok, qPrintable(first.error + second.error));
    QCOMPARE(first.sheetNames, (QStringList{"Relatório", "Sheet2"}));
    QCOMPARE(second.sheetNames, (QStringList{"Relatório", "Sheet2", "Sheet3"}));
    QCOMPARE(second.rows.size(), 4);
    QCOMPARE(second.rows.at(3).at(3).value.toString(), QStringLiteral("Arruela"));

    // AND a new print form starts again with one empty sheet
    TF_Print_Form5 other;
    // The second form's workbook is its own, so its file again has two sheets.
    m_messages.answers << Messages::Answer::No;
    other.exportar_excel2(*m_items->query, file(QStringLiteral("third.xlsx")));
    QCOMPARE(xlsxtest::read(file(QStringLiteral("third.xlsx"))).sheetNames.size(), 2);
}

void tst_ExportActions::writerFailureShowsItsMessageOnly()
{
    // The folder does not exist, so the writer cannot create the file.
    const QString name = file(QStringLiteral("no such folder/itens.xlsx"));
    m_form->exportar_excel2(*m_items->query, name); // nothing escapes

    // The only box is the writer's own message, shown as information, and the file is not created.
    QCOMPARE(m_messages.texts(), QStringList{writerError});
    QCOMPARE(m_messages.boxes.first().kind, Messages::Kind::Information);
    QVERIFY(!QFileInfo::exists(name));
    QVERIFY(QApplication::overrideCursor() == nullptr); // the hourglass is gone
}

void tst_ExportActions::programsTriedInOrder_data()
{
    QTest::addColumn<QList<bool>>("starts");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("warned");
    // `starts` answers the launch calls by index: {false, true} means xdg-open fails and
    // planilha-teste starts, with nothing tried after it.
    QTest::newRow("the desktop's program opens it") << QList<bool>{true} << QStringList{"xdg-open"} << false;
    QTest::newRow("else the registered application itself")
        << QList<bool>{false, true} << QStringList{"xdg-open", "planilha-teste"} << false;
    QTest::newRow("else LibreOffice Calc")
        << QList<bool>{false, false, true} << QStringList{"xdg-open", "planilha-teste", "libreoffice"} << false;
    // When gnumeric fails as well, the warning follows.
    QTest::newRow("none opens it: the warning")
        << QList<bool>{false, false, false, false}
        << QStringList{"xdg-open", "planilha-teste", "libreoffice", "gnumeric"} << true;
}

void tst_ExportActions::programsTriedInOrder()
{
    QFETCH(QList<bool>, starts);
    QFETCH(QStringList, tried);
    QFETCH(bool, warned);
    m_launches.starts = starts;
    m_messages.answers << Messages::Answer::Yes;
    const QString name = file(QStringLiteral("itens.xlsx"));

    m_form->exportar_excel2(*m_items->query, name);

    QCOMPARE(m_launches.programs, tried);
    // xdg-open gets only the path, the registered application gets "--abrir" from its Exec line,
    // and LibreOffice gets "--calc".
    QCOMPARE(m_launches.arguments.first(), QStringList{name});
    if (tried.size() > 1)
        QCOMPARE(m_launches.arguments.at(1), (QStringList{QStringLiteral("--abrir"), name}));
    if (tried.size() > 2)
        QCOMPARE(m_launches.arguments.at(2), (QStringList{QStringLiteral("--calc"), name}));
    // The question always comes first; the warning is a second box.
    QCOMPARE(m_messages.boxes.size(), warned ? 2 : 1);
    if (warned) {
        const Messages::Box &box = m_messages.boxes.last();
        QCOMPARE(box.text, noProgram);
        QCOMPARE(box.title, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(box.kind, Messages::Kind::Warning);
        QCOMPARE(box.buttons, Messages::Buttons::Ok);
    }
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ExportActions::desktopEntryCommands_data()
{
    QTest::addColumn<QString>("exec");
    // FILE and URL are replaced in the loop below by the real path and its file URL.
    QTest::addColumn<QStringList>("command"); // FILE: the file's path, URL: its file URL
    QTest::newRow("the file's path for %f") << "calc %f" << QStringList{"calc", "FILE"};
    QTest::newRow("quoted program and argument, %F")
        << R"("/opt/Minha Planilha/calc" "--titulo=a b" %F)"
        << QStringList{"/opt/Minha Planilha/calc", "--titulo=a b", "FILE"};
    QTest::newRow("the file's URL for %U") << "calc --url=%U" << QStringList{"calc", "--url=URL"};
    // %c becomes the entry's Name, %% becomes %, and %i gives nothing; without a file code the
    // path is added as a last argument.
    QTest::newRow("no file code: the path appended; %c and %%")
        << "calc --nome=%c --cem=100%% %i" << QStringList{"calc", "--nome=Planilha X", "--cem=100%", "FILE"};
    QTest::newRow("escapes inside quotes") << R"(calc "diz \"oi\" \\ fim" %f)"
                                           << QStringList{"calc", R"(diz "oi" \ fim)", "FILE"};
    // An unclosed quote gives an empty command rather than a guessed one.
    QTest::newRow("broken quoting: no command") << R"(calc "aberto %f)" << QStringList{};
}

void tst_ExportActions::desktopEntryCommands()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, command);
    StandInDesktop desktop;
    // The empty data folder means only the entry written here exists.
    desktop.install(false);
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/planilha-x.desktop");
    QString escaped = exec;
    // Backslashes are doubled because the desktop file's value escaping is undone before the Exec
    // quoting rules apply, so the quoting rules see the original text.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")); // the value's own escaping
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Planilha X\nExec=" + escaped.toUtf8() + "\n");
    const QString path = file(QStringLiteral("dados de maio.xlsx"));
    for (QString &argument : command) {
        argument.replace(QStringLiteral("FILE"), path);
        // The URL is fully encoded, so the spaces in "dados de maio.xlsx" become %20.
        argument.replace(QStringLiteral("URL"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    }
    QCOMPARE(desktop::commandFor(QStringLiteral("planilha-x.desktop"), path), command);
    // Puts back the suite's XDG folders that install(false) replaced; PATH comes back through the
    // local desktop's destructor.
    m_desktop->install(true);
}

void tst_ExportActions::registeredApplicationsInTheirOrder()
{
    // GIVEN entries for spreadsheets, a user's default, a removed one, one needing a terminal, a hidden one
    StandInDesktop desktop;
    desktop.install(false);
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/");
    const QByteArray type = spreadsheetMimeType().toUtf8();
    for (const char *name : {"a-calc", "b-calc", "c-calc", "d-terminal", "e-oculto"}) {
        QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\nExec=" + name +
                           " %f\nMimeType=" + type + ";\n";
        if (QByteArray(name) == "d-terminal")
            entry += "Terminal=true\n";
        if (QByteArray(name) == "e-oculto")
            entry += "Hidden=true\n";
        writeFile(apps + QString::fromLatin1(name) + QStringLiteral(".desktop"), entry);
    }
    QDir().mkpath(desktop.dir.filePath(QStringLiteral("config")));
    // mimeapps.list in XDG_CONFIG_HOME names b-calc as the default and c-calc as removed.
    writeFile(desktop.dir.filePath(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\n" + type + "=b-calc.desktop;\n[Removed Associations]\n" + type +
                  "=c-calc.desktop;\n");

    // THEN the default comes first, the others after it; removed, terminal and hidden ones never
    QCOMPARE(desktop::applicationsFor(spreadsheetMimeType()), (QStringList{"b-calc.desktop", "a-calc.desktop"}));
    // A type that no entry claims gives an empty list.
    QCOMPARE(desktop::applicationsFor(QStringLiteral("text/x-nada")), QStringList{});
    m_desktop->install(true);
}

void tst_ExportActions::standInProgramsFallBackAndWarn_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("registered");
    // Each status is an exit code or "running", given in launch order.
    QTest::addColumn<QStringList>("statuses"); // xdg-open, planilha-teste, libreoffice; gnumeric absent
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<QString>("title");
    const QString portuguese = noProgram;
    const QString english = QStringLiteral("Microsoft Excel or OpenOffice could not be started.\n"
                                           "Check that one of these programs is installed!");
    // xdg-open exits 3, so it failed; planilha-teste exits 0 and opens the file, so LibreOffice
    // never runs.
    QTest::newRow("xdg-open fails: the registered application opens it")
        << 1 << true << QStringList{"3", "0", "0"} << QStringList{"xdg-open", "planilha-teste --abrir"}
        << QString() << QString();
    // A program still alive when the 1000 ms wait ends counts as started.
    QTest::newRow("still running when the wait ends: it opened the file")
        << 1 << true << QStringList{"4", "running", "0"} << QStringList{"xdg-open", "planilha-teste --abrir"}
        << QString() << QString();
    // With no application registered, xdg-open is skipped and LibreOffice is the first program
    // launched.
    QTest::newRow("nothing registered: xdg-open is not asked, LibreOffice is")
        << 1 << false << QStringList{"0", "0", "0"} << QStringList{"libreoffice --calc"} << QString() << QString();
    QTest::newRow("every program fails: the warning in Portuguese")
        << 1 << true << QStringList{"4", "1", "1"}
        << QStringList{"xdg-open", "planilha-teste --abrir", "libreoffice --calc"} << portuguese
        << QStringLiteral(".:: Advertência ::.");
    // Exit code 77 is a failure too; both the warning and its title come in English.
    QTest::newRow("every program fails: the warning in English")
        << 3 << true << QStringList{"2", "1", "77"}
        << QStringList{"xdg-open", "planilha-teste --abrir", "libreoffice --calc"} << english
        << QStringLiteral(".:: Warning ::.");
}

void tst_ExportActions::standInProgramsFallBackAndWarn()
{
    QFETCH(int, language);
    QFETCH(bool, registered);
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, ran);
    QFETCH(QString, warning);
    QFETCH(QString, title);
    // GIVEN stand-ins for the programs, run for real, each waited for a moment
    StandInDesktop desktop;
    desktop.install(registered);
    desktop.program(QStringLiteral("xdg-open"), statuses.at(0));
    desktop.program(QStringLiteral("planilha-teste"), statuses.at(1));
    desktop.program(QStringLiteral("libreoffice"), statuses.at(2));
    // Real processes this time, each waited for at most 1000 ms.
    setProgramLauncher([](const QString &program, const QStringList &arguments) {
        return runAndWait(program, arguments, 1000);
    });
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    m_messages.answers << Messages::Answer::Yes;
    const QString name = file(QStringLiteral("itens.xlsx"));

    // WHEN the clerk exports and asks to see the spreadsheet
    m_form->exportar_excel2(*m_items->query, name);
    // The suite's desktop is put back right after the export, before any check, so a failing
    // comparison cannot leave this test's XDG folders in place.
    m_desktop->install(true);

    // THEN the programs ran in order until one opened the file, and the warning came only when none did
    QStringList expected;
    // Each log line is the program, its arguments, and the file, as in "planilha-teste --abrir
    // /tmp/.../itens.xlsx".
    for (const QString &program : ran)
        expected << program + QLatin1Char(' ') + name;
    QCOMPARE(desktop.ran(), expected);
    QCOMPARE(m_messages.boxes.size(), warning.isEmpty() ? 1 : 2);
    if (!warning.isEmpty()) {
        QCOMPARE(m_messages.boxes.last().text, warning);
        QCOMPARE(m_messages.boxes.last().title, title);
        QCOMPARE(m_messages.boxes.last().kind, Messages::Kind::Warning);
    }
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ExportActions::pdfNamesTheFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("without extension: .pdf appended") << "divergencias"
                                                      << "divergencias.pdf";
    QTest::newRow("with .pdf: kept") << "divergencias.pdf"
                                     << "divergencias.pdf";
    QTest::newRow("with .PDF: kept") << "divergencias.PDF"
                                     << "divergencias.PDF";
    QTest::newRow("with .xlsx: replaced by .pdf") << "divergencias.xlsx"
                                                  << "divergencias.pdf";
}

void tst_ExportActions::pdfNamesTheFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    auto report = oneLabelReport();

    m_form->exportar_pdf(*report, file(typed));

    QVERIFY(pdfText(file(written)).contains(QStringLiteral("Divergencias exportadas")));
    // Only the written name is in the folder: nothing is left under the typed name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(m_messages.texts(), QStringList{exported});
    QCOMPARE(m_messages.boxes.first().kind, Messages::Kind::Information);
    // The PDF device type stays set after the export, and the print dialog is switched back on.
    QCOMPARE(report->settings().deviceType, engine::DeviceType::PdfFile); // kept afterwards
    QVERIFY(report->settings().showPrintDialog); // the next print asks for the printer again
}

void tst_ExportActions::existingFileAsksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<bool>("yes");
    QTest::newRow("PDF, No: nothing written") << true << false;
    QTest::newRow("PDF, Yes: overwritten") << true << true;
    QTest::newRow("program workbook, No: nothing written") << false << false;
    QTest::newRow("program workbook, Yes: overwritten") << false << true;
}

void tst_ExportActions::existingFileAsksBeforeOverwriting()
{
    QFETCH(bool, pdf);
    QFETCH(bool, yes);
    // An old file is already at the path, so the export must ask first.
    const QString name = file(pdf ? QStringLiteral("old.pdf") : QStringLiteral("old.xlsx"));
    writeFile(name, "old content");
    m_messages.answers << (yes ? Messages::Answer::Yes : Messages::Answer::No);
    auto report = oneLabelReport();

    if (pdf)
        m_form->exportar_pdf(*report, name);
    else
        m_form->exportar_excel(*m_items->query, name, 0);

    QCOMPARE(m_messages.boxes.first().text, overwrite);
    QCOMPARE(m_messages.boxes.first().kind, Messages::Kind::Warning);
    QCOMPARE(m_messages.boxes.first().buttons, Messages::Buttons::YesNo);
    // After No, the old file stays byte for byte and no other box follows.
    if (!yes) {
        QCOMPARE(m_messages.boxes.size(), 1);
        QCOMPARE(readFile(name), QByteArray("old content"));
        return;
    }
    QCOMPARE(m_messages.texts().last(), exported);
    if (pdf) {
        QVERIFY(pdfText(name).contains(QStringLiteral("Divergencias exportadas")));
    } else {
        const xlsxtest::Workbook book = xlsxtest::read(name);
        QVERIFY2(book.ok, qPrintable(book.error));
        // Four rows: the header and the three items.
        QCOMPARE(book.rows.size(), 4);
    }
}

// Lets a standard exception through as its text; empty when nothing escaped the export.
QString tst_ExportActions::exportTo(Writer writer, const QString &fileName)
{
    try {
        switch (writer) {
        case Writer::Pdf: {
            auto report = oneLabelReport();
            m_form->exportar_pdf(*report, fileName);
            break;
        }
        case Writer::ProgramWorkbook:
            m_form->exportar_excel(*m_items->query, fileName, 0);
            break;
        case Writer::WriterWorkbook:
            m_form->exportar_excel2(*m_items->query, fileName);
            break;
        }
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void tst_ExportActions::outputTargets_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<targettest::Target>("target");
    QTest::addColumn<bool>("refused");
    // Every writer meets every target row of the shared table.
    const QList<QPair<Writer, const char *>> writers{{Writer::ProgramWorkbook, "program workbook"},
                                                     {Writer::WriterWorkbook, "writer workbook"},
                                                     {Writer::Pdf, "PDF"}};
    for (const auto &[writer, writerName] : writers) {
        for (const targettest::TargetRow &row : targettest::targetRows()) {
            // The PDF export adds ".pdf" to a name that lacks it: it never names the database.
            if (writer == Writer::Pdf &&
                (row.target == targettest::Target::Database || row.target == targettest::Target::DatabaseWal))
                continue;
            QTest::addRow("%s, %s", writerName, row.name) << int(writer) << row.target << row.refused;
        }
    }
}

// Whatever is at the path, an export writes only in place of an old file, after the question, and
// never leaves a partial file; a refusal names the file and why.
void tst_ExportActions::outputTargets()
{
    QFETCH(int, writer);
    QFETCH(targettest::Target, target);
    QFETCH(bool, refused);
    const bool pdf = Writer(writer) == Writer::Pdf;
    const targettest::TargetScene scene(target, m_items->db.path,
                                        pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.xlsx"));
    // The scene names a reason when this machine cannot build the target, and the test is skipped.
    if (!scene.skip.isEmpty())
        QSKIP(qPrintable(scene.skip));
    // Yes answers the first question (the overwrite) and No the next (showing the spreadsheet).
    m_messages.answers << Messages::Answer::Yes << Messages::Answer::No;

    const QString error = exportTo(Writer(writer), scene.path());

    if (!refused) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!m_messages.texts().contains(writerError));
    } else if (Writer(writer) == Writer::WriterWorkbook) {
        // This export shows its one message for every failure and lets nothing through.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(m_messages.texts(), QStringList{writerError});
    } else {
        // These writers throw an error that begins with the refusal text and names the file.
        QVERIFY2(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo ")), qPrintable(error));
        QVERIFY(!m_messages.texts().contains(exported));
        // Refused before the overwrite question: nothing is asked about a file that cannot be replaced.
        QVERIFY(!m_messages.texts().contains(overwrite));
    }
    // Checks whether the target was replaced, according to whether the export was refused.
    scene.verify(!refused, m_items->db.path, pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
}

void tst_ExportActions::fullDisk_data()
{
    QTest::addColumn<int>("writer");
    QTest::newRow("program workbook") << int(Writer::ProgramWorkbook);
    QTest::newRow("writer workbook") << int(Writer::WriterWorkbook);
    QTest::newRow("PDF") << int(Writer::Pdf);
}

// A disk that fills up half-way: an error shown, the old file whole, nothing else left.
void tst_ExportActions::fullDisk()
{
    QFETCH(int, writer);
    const bool pdf = Writer(writer) == Writer::Pdf;
    targettest::SmallDisk disk(pdf ? QStringLiteral("report.pdf") : QStringLiteral("report.xlsx"));
    disk.fill(0);
    m_messages.answers << Messages::Answer::Yes << Messages::Answer::No;
    // Where the small disk relies on a file size limit, the limit is set only for the export and
    // lifted right after, so later steps are not cut short.
    if (disk.useSizeLimit)
        targettest::SmallDisk::limitFileSize(1024);
    const QString error = exportTo(Writer(writer), disk.path());
    if (disk.useSizeLimit)
        targettest::SmallDisk::liftFileSizeLimit();

    if (Writer(writer) == Writer::WriterWorkbook) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(m_messages.texts().last(), writerError);
    } else {
        // The error must name the path that could not be written.
        QVERIFY2(error.contains(QStringLiteral("Não foi possível gravar o arquivo ") + disk.path()),
                 qPrintable(error));
        QVERIFY(!m_messages.texts().contains(exported));
    }
    disk.verify();
}

QTEST_MAIN(tst_ExportActions)
#include "tst_exportactions.moc"
