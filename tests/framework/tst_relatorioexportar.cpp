// The export dialog driven as a clerk uses it: exportar_relatorio shows it modally, the path is typed
// or chosen, Salvar writes the spreadsheet or the PDF, Esc closes it and everything is released.

#include "ExportTestSupport.h"
#include "XlsxReadBack.h"

#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/LanguageDispatcher.h"
#include "framework/U_RelatorioExportar.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace exporttest;

// Each test opens the export dialog through exportar_relatorio inside runDialog, drives it from a
// timer inside its modal loop, and then checks the files written in a per-test temporary
// directory, the message boxes in m_messages and the program launches in m_launches.
class tst_RelatorioExportar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The default locale is fixed for the whole run, so results do not depend on the machine's
        // locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Application::create();
        // Every exception the framework reports is collected here; cleanup requires the list to be
        // empty at the end of each test.
        Application::instance()->setOnException(
            [this](QObject *, const std::exception &e) { m_errors << exceptionMessage(e); });
    }
    void init()
    {
        m_errors.clear();
        // Message and launch logs are made fresh and installed for each test, with answers queued
        // per test.
        m_messages = MessageLog();
        m_messages.install();
        m_launches = LaunchLog();
        m_launches.install();
        // Each test gets its own temporary directory, so the entryList checks see only the files
        // that test wrote.
        m_dir = std::make_unique<QTemporaryDir>();
        m_items = std::make_unique<ItemsFixture>();
        m_report = oneLabelReport();
    }
    void cleanup()
    {
        // The report and the items fixture are released before the hooks are cleared.
        m_report.reset();
        m_items.reset();
        Messages::setInterceptor({});
        setProgramLauncher({});
        // A test fails if any exception was reported while it ran, even if its own checks passed.
        QCOMPARE(m_errors, QStringList{});
    }

    void opensAsDefinedAndIsReleasedOnEsc();
    void emptyPathIsRefused();
    void savesTheSpreadsheetAgainAndAgain();
    void typedPathIsNamedForTheFormat_data();
    void typedPathIsNamedForTheFormat();
    void pathFromTheSaveDialogIsNamedForTheFormat_data();
    void pathFromTheSaveDialogIsNamedForTheFormat();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();

private:
    /// Runs `action` on the modal window of type T once it is up (its creation step processes events,
    /// so a zero timer can fire before the window is modal); gives up after about five seconds.
    template <class T> void whenModal(const std::function<void(T *)> &action, int triesLeft = 500)
    {
        // Retries every 10 ms; 500 tries give about five seconds. When the tries run out, action
        // never runs, and callers notice that through their own flag.
        QTimer::singleShot(10, this, [this, action, triesLeft] {
            auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
            if (window && window->isVisible())
                action(window);
            else if (triesLeft > 0)
                whenModal<T>(action, triesLeft - 1);
        });
    }

    /// Runs exportar_relatorio and, inside its modal loop, `steps` on the shown dialog; the steps end
    /// by closing it (Esc), so a failed check never leaves the loop running.
    void runDialog(const std::function<void(TF_RelatorioExportar *)> &steps)
    {
        // A hidden TF_Print_Form5 hosts the call; it is destroyed when runDialog returns.
        TF_Print_Form5 form;
        bool ran = false;
        whenModal<TF_RelatorioExportar>([&](TF_RelatorioExportar *dialog) {
            ran = true;
            (void)QTest::qWaitForWindowActive(dialog); // the steps drive it directly, active or not
            // Kept as QPointers so opensAsDefinedAndIsReleasedOnEsc can check, after the loop,
            // that the dialog and the print form it holds were deleted.
            m_dialog = dialog;
            m_printForm = dialog->F_Print_Form5();
            steps(dialog);
            // Esc is sent only if the steps left the dialog open, so the modal loop always ends.
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Blocks in the dialog's modal loop until the dialog closes; the timer queued above runs
        // the steps inside that loop.
        form.exportar_relatorio(m_items->query.get(), m_report.get(), 0);
        // ran stays false if no TF_RelatorioExportar became modal within the retries.
        QVERIFY(ran);
    }
    // The Salvar button is B_Localiza.
    static void clickSalvar(TF_RelatorioExportar *dialog) { dialog->B_Localiza->click(); }
    QString file(const QString &name) const { return m_dir->filePath(name); }

    QStringList m_errors;
    MessageLog m_messages;
    LaunchLog m_launches;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ItemsFixture> m_items;
    std::unique_ptr<engine::Report> m_report;
    QPointer<TF_RelatorioExportar> m_dialog;
    QPointer<TF_Print_Form5> m_printForm;
};

void tst_RelatorioExportar::opensAsDefinedAndIsReleasedOnEsc()
{
    bool checked = false;
    runDialog([&](TF_RelatorioExportar *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Exportar"));
        QCOMPARE(dialog->B_Localiza->text(), QStringLiteral("Sal&var")); // Alt+S is Sair's
        QCOMPARE(dialog->B_Localiza->toolTip(), QStringLiteral("Salvar"));
        QVERIFY(!dialog->b_detalhe->isVisible() && !dialog->b_imprime->isVisible() &&
                !dialog->b_grafico->isVisible());
        QVERIFY(dialog->B_Sair->isVisible());
        QCOMPARE(dialog->cxComboFormaExportar->count(), 2);
        QCOMPARE(dialog->cxComboFormaExportar->itemText(0), QStringLiteral("Excel"));
        QCOMPARE(dialog->cxComboFormaExportar->itemText(1), QStringLiteral("PDF"));
        QCOMPARE(dialog->cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
        QCOMPARE(dialog->SaveDialog1->defaultSuffix(), QStringLiteral("xlsx"));
        QVERIFY(dialog->Q_Registro == m_items->query.get());
        QVERIFY(dialog->ppRelatorio == m_report.get());
        QVERIFY(dialog->F_Print_Form5() != nullptr);
        // The print form the dialog holds is never shown.
        QVERIFY(!dialog->F_Print_Form5()->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        checked = true;
    });
    QVERIFY(checked);
    // Flushing deferred deletes and then finding both QPointers null shows that closing the dialog
    // releases it and its print form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_dialog.isNull());
    QVERIFY(m_printForm.isNull());
}

void tst_RelatorioExportar::emptyPathIsRefused()
{
    runDialog([&](TF_RelatorioExportar *dialog) {
        // The focus starts on the combo, so the later check that caminho has the focus shows the
        // refusal moved it there.
        dialog->cxComboFormaExportar->setFocus();
        clickSalvar(dialog);
        QCOMPARE(m_messages.texts(),
                 QStringList{"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"});
        QCOMPARE(m_messages.boxes.first().kind, Messages::Kind::Information);
        QCOMPARE(QApplication::focusWidget(), dialog->caminho);
        QVERIFY(dialog->isVisible());
        dialog->cxComboFormaExportar->setCurrentIndex(1);
        // A path of only spaces is refused like an empty one, here with PDF chosen: a second box
        // and still no file.
        dialog->caminho->setText(QStringLiteral("   "));
        clickSalvar(dialog);
        QCOMPARE(m_messages.boxes.size(), 2);
    });
    // No file at all was written by either attempt.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{});
}

void tst_RelatorioExportar::savesTheSpreadsheetAgainAndAgain()
{
    // One No for each save's question whether to show the spreadsheet, so nothing is launched.
    m_messages.answers << Messages::Answer::No << Messages::Answer::No;
    runDialog([&](TF_RelatorioExportar *dialog) {
        dialog->caminho->setFocus();
        QTest::keyClicks(dialog->caminho, file(QStringLiteral("primeira.xlsx")));
        clickSalvar(dialog);
        dialog->caminho->setText(file(QStringLiteral("segunda.xlsx")));
        clickSalvar(dialog);
        QVERIFY(dialog->isVisible()); // the dialog stays open after saving
    });
    // Two boxes, one per save, which shows the dialog accepts a second save after the first.
    QCOMPARE(m_messages.boxes.size(), 2);
    QCOMPARE(m_messages.boxes.last().text,
             QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"));
    const xlsxtest::Workbook second = xlsxtest::read(file(QStringLiteral("segunda.xlsx")));
    QVERIFY2(second.ok, qPrintable(second.error));
    // The second workbook has three sheets and four rows, the first cell holding the header
    // CODIGO.
    QCOMPARE(second.sheetNames, (QStringList{"Relatório", "Sheet2", "Sheet3"}));
    QCOMPARE(second.rows.size(), 4);
    QCOMPARE(second.rows.at(0).at(0).value.toString(), QStringLiteral("CODIGO"));
    // Both answers were No, so no program was launched.
    QCOMPARE(m_launches.programs, QStringList{});
}

// A missing extension gets the format's, the other format's extension is replaced, and an unknown
// one is kept with the format's extension added, as in divergencias.2026 giving
// divergencias.2026.xlsx.
void tst_RelatorioExportar::typedPathIsNamedForTheFormat_data()
{
    QTest::addColumn<int>("format"); // 0 Excel, 1 PDF
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("PDF without extension: .pdf appended") << 1 << "divergencias"
                                                          << "divergencias.pdf";
    QTest::newRow("PDF over .xlsx: replaced") << 1 << "divergencias.xlsx"
                                              << "divergencias.pdf";
    QTest::newRow("PDF with .pdf: kept") << 1 << "divergencias.pdf"
                                         << "divergencias.pdf";
    QTest::newRow("Excel without extension: .xlsx appended") << 0 << "divergencias"
                                                             << "divergencias.xlsx";
    QTest::newRow("Excel over .pdf: replaced") << 0 << "divergencias.pdf"
                                               << "divergencias.xlsx";
    QTest::newRow("Excel with an unknown extension: .xlsx after it") << 0 << "divergencias.2026"
                                                                     << "divergencias.2026.xlsx";
}

void tst_RelatorioExportar::typedPathIsNamedForTheFormat()
{
    QFETCH(int, format);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // The queued No answers the Excel rows' question; the PDF rows show only the success message.
    m_messages.answers << Messages::Answer::No; // the spreadsheet is not shown
    runDialog([&](TF_RelatorioExportar *dialog) {
        dialog->cxComboFormaExportar->setCurrentIndex(format);
        dialog->caminho->setText(file(typed));
        clickSalvar(dialog);
        // The corrected name is used only for the file written; caminho keeps the text as typed.
        QCOMPARE(dialog->caminho->text(), file(typed)); // what the clerk typed stays as typed
    });
    // The directory holds exactly one file, under the corrected name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{written});
    // A PDF is checked by its text and its success message, a spreadsheet by reading it back and
    // counting four rows.
    if (format == 1) {
        QVERIFY(pdfText(file(written)).contains(QStringLiteral("Divergencias exportadas")));
        QCOMPARE(m_messages.texts(), QStringList{"Relatório exportado com sucesso"});
    } else {
        const xlsxtest::Workbook book = xlsxtest::read(file(written));
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.rows.size(), 4);
    }
}

// Same naming rules as a typed path, but here the corrected path is also put in caminho.
void tst_RelatorioExportar::pathFromTheSaveDialogIsNamedForTheFormat_data()
{
    QTest::addColumn<int>("format"); // 0 Excel, 1 PDF
    QTest::addColumn<QString>("chosen"); // as typed in the save dialog's name box
    QTest::addColumn<QString>("path");   // what `caminho` shows, and the file written
    QTest::newRow("PDF, no extension") << 1 << "escolhido"
                                       << "escolhido.pdf";
    QTest::newRow("PDF, an .xlsx picked") << 1 << "escolhido.xlsx"
                                          << "escolhido.pdf";
    QTest::newRow("PDF, a .pdf picked") << 1 << "escolhido.pdf"
                                        << "escolhido.pdf";
    QTest::newRow("Excel, no extension") << 0 << "escolhido"
                                         << "escolhido.xlsx";
    QTest::newRow("Excel, a .pdf picked") << 0 << "escolhido.pdf"
                                          << "escolhido.xlsx";
}

void tst_RelatorioExportar::pathFromTheSaveDialogIsNamedForTheFormat()
{
    QFETCH(int, format);
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    m_messages.answers << Messages::Answer::No; // the spreadsheet is not shown
    runDialog([&](TF_RelatorioExportar *dialog) {
        dialog->cxComboFormaExportar->setCurrentIndex(format);
        // Qt's own dialog, so the test can drive it whatever the platform offers
        dialog->SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
        // The file dialog's modal loop runs inside the export dialog's, so a second whenModal
        // waits for it.
        whenModal<QFileDialog>([&](QFileDialog *save) {
            save->setDirectory(m_dir->path());
            // fileNameEdit is the object name of the name box in Qt's own QFileDialog.
            auto *name = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(chosen);
            QMetaObject::invokeMethod(save, "accept"); // what the Save button does
        });
        // Opens SaveDialog1 and returns once the timer above has accepted it.
        dialog->b_arquivo->click();
        // Unlike a typed path, the chosen path shows in caminho already corrected for the format.
        QCOMPARE(dialog->caminho->text(), file(path));
        clickSalvar(dialog);
    });
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{path});
}

void tst_RelatorioExportar::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    // The order of texts is the one in which the test collects them: four captions read from the
    // dialog, then the text of the message box.
    QTest::addColumn<QStringList>("texts"); // title, Sair, Salvar, Formato, Caminho, the empty-path message
    QTest::newRow("Portuguese") << 1
                                << QStringList{"Exportar", "&Sair", "Sal&var", "Formato", "Caminho",
                                               "Não foi informado o caminho para salvar o arquivo. Por favor, "
                                               "verifique!"};
    QTest::newRow("Spanish") << 2
                             << QStringList{"Exportar", "&Salir", "&Guardar", "Formato", "Ruta",
                                            "No se informó la ruta para guardar el archivo. ¡Por favor, verifique!"};
    QTest::newRow("English") << 3
                             << QStringList{"Export", "E&xit", "&Save", "Format", "Path",
                                            "No path was given to save the file. Please check!"};
}

void tst_RelatorioExportar::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    // GIVEN a session in the language, as the host names it
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    QStringList shown;
    runDialog([&](TF_RelatorioExportar *dialog) {
        // WHEN the clerk opens the dialog and saves without a path
        shown << dialog->windowTitle() << dialog->B_Sair->text() << dialog->B_Localiza->text()
              << dialog->Label1->text() << dialog->Label11->text();
        // Salvar with no path raises the refusal message, so its language can be checked.
        clickSalvar(dialog);
    });
    // Reset before the checks, so a failure does not leave the language changed for later tests.
    dispatcher.setActiveLanguage(1);
    // THEN every caption and the message are in that language
    QCOMPARE(m_messages.boxes.size(), 1);
    shown << m_messages.boxes.first().text;
    QCOMPARE(shown, texts);

    // AND an open dialog follows a change of language
    TF_RelatorioExportar open;
    dispatcher.setActiveLanguage(language);
    // Polls, because the caption may change only after events are processed.
    QTRY_COMPARE(open.B_Localiza->text(), texts.at(2));
    dispatcher.setActiveLanguage(1);
    QTRY_COMPARE(open.B_Localiza->text(), QStringLiteral("Sal&var"));
}

QTEST_MAIN(tst_RelatorioExportar)
#include "tst_relatorioexportar.moc"
