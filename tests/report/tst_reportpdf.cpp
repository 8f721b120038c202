// The EST11 reports written to PDF through the window's batch path, read back with pdftotext: what follows
// each run's receipt, what is loaded once per window, and the batch export's failures.
#include "ReportFixture.h"

#include "controls/NumEdit.h"
#include "engine/Report.h"
#include "library/BatchReport.h"
#include "oralite/Routines.h"
#include "report/DateEdit.h"
#include "report/LookupComboBox.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace {

QString pdfText(const QString &file)
{
    // The "-layout" option keeps columns side by side in the text. The exit code is not checked:
    // the result is whatever reached standard output, and empty if pdftotext could not start.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Drives the EST11 window's RunToPdf path, the batch entry point and the erp-host executable, and
// checks each PDF's text with pdftotext.
class tst_ReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void twoDetailRunsInOneWindow();
    void listingPeriodAndReceipt();
    void wideTotalPrintsWhole();
    void batchFailuresLeaveNoFile_data();
    void batchFailuresLeaveNoFile();
    void hostBatchModeWithoutDisplay_data();
    void hostBatchModeWithoutDisplay();
    void detailSameWithKeyedAdjustments_data();
    void detailSameWithKeyedAdjustments();

private:
    QString totalWeight(int receipt);

    std::unique_ptr<ReportFixture> m_erp;
};

void tst_ReportPdf::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_erp = std::make_unique<ReportFixture>();
    // Company 1 is set once for every test in this class.
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {1});
}

void tst_ReportPdf::cleanupTestCase()
{
    m_erp.reset();
}

// NVL counts items without a weight as 0. The sum is formatted as the report prints it under
// pt_BR, with three decimals: 1234.5 kg becomes "1.234,500".
QString tst_ReportPdf::totalWeight(int receipt)
{
    const double kg = m_erp->value("SELECT SUM(NVL(PESO,0)) FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                                   "WHERE ID_RECEPCAO_PRODUTO = :P1",
                                   {receipt})
                          .toDouble();
    // Uses the default locale set in initTestCase.
    return QLocale().toString(kg, 'f', 3);
}

void tst_ReportPdf::twoDetailRunsInOneWindow()
{
    const int withPlate = m_erp->info().todayReceipts.value(0);
    const int withoutPlate = m_erp->info().withoutPlateReceipt;
    // The first receipt must have a plate, so its PDF shows the plate caption.
    QVERIFY(withPlate > 0 && withoutPlate > 0);
    QVERIFY(!m_erp->value("SELECT PLACA_VEICULO FROM VELDA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :P1",
                          {withPlate})
                 .toString()
                 .isEmpty());
    // The second run switches to that receipt's own company.
    const int company =
        m_erp->value("SELECT CODIGO_EMPRESA FROM VELDA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :P1",
                     {withoutPlate})
            .toInt();

    TF_RDivergenciaRecepcaoFisicaPeso window;
    // FormShow is called directly; the window is never shown.
    window.FormShow(&window);
    // The period covers both receipts.
    window.edtDataInicial->setDate(QDate(2000, 1, 1));
    window.edtDataFinal->setDate(QDate::currentDate().addDays(1));
    window.rbDetalhesRecepcao->setChecked(true);
    QTemporaryDir dir;

    // First run: the logo is loaded (tag 1) and the texts are this receipt's.
    window.cbEmpresa->setKeyValue(1);
    window.edtRecepcao->setValue(withPlate);
    const QString first = dir.filePath("first.pdf");
    window.RunToPdf(TF_RDivergenciaRecepcaoFisicaPeso::Kind::Detail, first);
    // A reference to the report's logo component, which is kept across both runs.
    engine::Component &logo = window.ppReport().component("ppLogotipo");
    QCOMPARE(logo.tag(), 1);
    QVERIFY2(!logo.image().isNull(), "company 1 has a logo");
    QString text = pdfText(first);
    QVERIFY2(text.contains(QStringLiteral("Recepção de Produtos - %1").arg(withPlate)), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Placa Veículo")));
    QVERIFY2(text.contains(totalWeight(withPlate)), qPrintable(totalWeight(withPlate)));

    // Second run, another receipt: a marker put in the logo stays (not loaded again); the rest follows.
    QImage marker(3, 3, QImage::Format_RGB32);
    marker.fill(Qt::green);
    logo.setImage(marker);
    window.cbEmpresa->setKeyValue(company);
    window.edtRecepcao->setValue(withoutPlate);
    const QString second = dir.filePath("second.pdf");
    window.RunToPdf(TF_RDivergenciaRecepcaoFisicaPeso::Kind::Detail, second);
    QCOMPARE(logo.image(), marker);
    text = pdfText(second);
    QVERIFY2(text.contains(QStringLiteral("Recepção de Produtos - %1").arg(withoutPlate)), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Recepção de Produtos - %1").arg(withPlate)));
    QVERIFY2(!text.contains(QStringLiteral("Placa Veículo")), "no plate, no plate caption");
    QVERIFY2(text.contains(totalWeight(withoutPlate)), qPrintable(totalWeight(withoutPlate)));
    // After a run, Q_RRecepcao is closed, while Q_TotalRecepcao stays open.
    QVERIFY(!window.Q_RRecepcao->isActive());
    QVERIFY(window.Q_TotalRecepcao->isActive());
}

void tst_ReportPdf::listingPeriodAndReceipt()
{
    const int receipt = m_erp->info().todayReceipts.value(0);
    TF_RDivergenciaRecepcaoFisicaPeso window;
    window.FormShow(&window);
    window.cbEmpresa->setKeyValue(1);
    // edtDataFinal keeps the value FormShow gave it, and the heading check expects that value to
    // be today.
    const QDate start = QDate::currentDate().addDays(-3);
    window.edtDataInicial->setDate(start);
    window.edtRecepcao->setValue(receipt);
    // The label's text is printed after the receipt number.
    window.lblRecepcao->setText(QStringLiteral("Entidade Conferida"));
    QTemporaryDir dir;
    const QString file = dir.filePath("listing.pdf");
    window.RunToPdf(TF_RDivergenciaRecepcaoFisicaPeso::Kind::Listing, file);
    const QString text = pdfText(file);
    QVERIFY2(text.contains(start.toString("dd/MM/yyyy") + QStringLiteral(" à ") +
                           QDate::currentDate().toString("dd/MM/yyyy")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("%1 - Entidade Conferida").arg(receipt)));
    QVERIFY(text.contains(QStringLiteral("Usuário: ") + erp::demoUser()));
    QVERIFY(!window.Q_Relatorio->isActive());
    // A listing run writes only the requested PDF.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"listing.pdf"});
}

// A receipt of 200000 pieces: its totals in the 6.5 mm "Pç" column print whole, in a smaller size and,
// where they need it, in the blank room left of the column; never "####", never over the "Kg" column.
void tst_ReportPdf::wideTotalPrintsWhole()
{
    int receipt = 0;
    QList<QVariantList> boxes;
    // Uses the first receipt of today that has at least four boxes.
    for (int candidate : m_erp->info().todayReceipts) {
        boxes = m_erp->rows("SELECT ID_ITEM_RECEPCAO_PRODUTO, QUANTIDADE FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                            "WHERE ID_RECEPCAO_PRODUTO = :P1 ORDER BY 1",
                            {candidate});
        if (boxes.size() >= 4) {
            receipt = candidate;
            break;
        }
    }
    QVERIFY2(receipt > 0, "a receipt of today with four boxes or more");
    // The boxes' original quantities, read above, are written back when the test ends, pass or
    // fail.
    const auto restore = qScopeGuard([&] {
        for (const QVariantList &box : boxes)
            m_erp->exec("UPDATE VELDA_VEN.ITEM_RECEPCAO_PRODUTO SET QUANTIDADE = :P1 "
                        "WHERE ID_ITEM_RECEPCAO_PRODUTO = :P2",
                        {box.at(1), box.at(0)});
    });
    // 200000 pieces over every box of the receipt, so that only the totals reach six digits
    const qsizetype n = boxes.size();
    // 200000/n for each box, and the remainder on the last. With n = 4 that is 50000 each; with n
    // = 7 it is six boxes of 28571 and one of 28574. With four boxes or more, no box reaches six
    // digits.
    for (qsizetype i = 0; i < n; ++i)
        m_erp->exec("UPDATE VELDA_VEN.ITEM_RECEPCAO_PRODUTO SET QUANTIDADE = :P1 WHERE ID_ITEM_RECEPCAO_PRODUTO = :P2",
                    {double(i + 1 < n ? 200000 / n : 200000 - (n - 1) * (200000 / n)), boxes.at(i).at(0)});

    TF_RDivergenciaRecepcaoFisicaPeso window;
    window.FormShow(&window);
    window.cbEmpresa->setKeyValue(1);
    window.edtDataInicial->setDate(QDate(2000, 1, 1));
    window.edtDataFinal->setDate(QDate::currentDate().addDays(1));
    window.edtRecepcao->setValue(receipt);
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.pdf");
    window.RunToPdf(TF_RDivergenciaRecepcaoFisicaPeso::Kind::Listing, file);
    // When EST11_SCREENSHOTS names a folder, the PDF is copied there for inspection.
    if (const QString keep = qEnvironmentVariable("EST11_SCREENSHOTS"); !keep.isEmpty() && QDir().mkpath(keep)) {
        QFile::remove(keep + QStringLiteral("/wide_total.pdf"));
        QFile::copy(file, keep + QStringLiteral("/wide_total.pdf"));
    }

    QVERIFY2(!pdfText(file).contains(QLatin1Char('#')), qPrintable(pdfText(file)));
    QProcess bbox;
    // "-bbox" outputs HTML with each word's box in PDF points.
    bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    QVERIFY(bbox.waitForFinished(30000));
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    // Matches only words that read exactly "200000" and captures their left and right edges.
    const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">200000</word>)re"));
    // One point is 25.4/72 mm, about 0.3528 mm.
    constexpr double mmPerPt = 25.4 / 72;
    // In mm from the page's left edge, kgEnds is 102.835 and pcEnds is 110.241.
    const double margin = 6.35, kgEnds = margin + 96.485, pcEnds = margin + 97.366 + 6.525;
    int totals = 0;
    for (const QRegularExpressionMatch &m : word.globalMatch(html)) {
        const double from = m.captured(1).toDouble() * mmPerPt, to = m.captured(2).toDouble() * mmPerPt;
        // A total may start left of its column but not before the Kg column ends, and may not pass
        // the Pç column's right edge; 0.1 and 0.2 mm are the tolerances.
        QVERIFY2(from >= kgEnds - 0.1 && to <= pcEnds + 0.2, qPrintable(QStringLiteral("%1..%2").arg(from).arg(to)));
        ++totals;
    }
    // Each six-digit number appears exactly twice.
    QCOMPARE(totals, 2); // the receipt's total and the grand total
}

void tst_ReportPdf::batchFailuresLeaveNoFile_data()
{
    QTest::addColumn<int>("receipt");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("adjustment");
    QTest::newRow("unknown receipt") << 987654 << QByteArray() << QByteArray()
                                     << "Recepção inválida ou não cadastrada no Sistema!" << 0.0;
    QTest::newRow("a receipt of the company the user may not see")
        << m_erp->value("SELECT MIN(ID_RECEPCAO_PRODUTO) FROM VELDA_VEN.RECEPCAO_PRODUTO WHERE CODIGO_EMPRESA = :P1",
                        {m_erp->info().hiddenCompany})
               .toInt()
        << QByteArray() << QByteArray() << "Recepção inválida ou não cadastrada no Sistema!" << 0.0;
    // Both dates parse, but the end date comes before the start date.
    QTest::newRow("end before start") << 1 << QByteArray("02/01/2026") << QByteArray("01/01/2026")
                                      << "ATENÇÃO! A Data Inicial deverá ser menor ou igual a Data Final. Por favor "
                                         "verifique."
                                      << 0.0;
    // There is no 31 February, so parsing the start date fails.
    QTest::newRow("not a date") << 1 << QByteArray("31/02/2026") << QByteArray("01/03/2026")
                                << "Data inicial inválida: \"31/02/2026\" (use DD/MM/AAAA)." << 0.0;
    // NaN, infinity and a value too wide for the field are each refused with the same message.
    QTest::newRow("an adjustment that is not a number")
        << 1 << QByteArray() << QByteArray() << "Ajuste de peso inválido." << std::nan("");
    QTest::newRow("an infinite adjustment")
        << 1 << QByteArray() << QByteArray() << "Ajuste de peso inválido." << HUGE_VAL;
    QTest::newRow("an adjustment wider than the field")
        << 1 << QByteArray() << QByteArray() << "Ajuste de peso inválido." << 1e10;
}

void tst_ReportPdf::batchFailuresLeaveNoFile()
{
    QFETCH(int, receipt);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    QFETCH(double, adjustment);
    QTemporaryDir dir;
    const QString file = dir.filePath("out.pdf");
    char text[512] = {};
    // A refused run returns 1 and writes its message into `text`, within the buffer size given.
    QCOMPARE(Ex_PDF_RDivergenciaRecepcaoFisicaPeso(QFile::encodeName(file).constData(), 0, 1, receipt,
                                                   from.constData(), to.constData(), adjustment, text,
                                                   sizeof text),
             1);
    QCOMPARE(QString::fromUtf8(text), message);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void tst_ReportPdf::hostBatchModeWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const QString receipt = QString::number(m_erp->info().todayReceipts.value(0));
    // Exit code 0 means a PDF was written, 1 means the receipt was refused, and 2 means the
    // arguments were refused.
    QTest::newRow("detail") << QStringList{"--kind", "detail", "--receipt", receipt} << 0 << "erp-host: wrote";
    QTest::newRow("listing with a period and an adjustment")
        << QStringList{"--kind", "listing", "--receipt", receipt, "--from", "01/01/2026", "--to",
                       QDate::currentDate().toString("dd/MM/yyyy"), "--adjust", "0,5"}
        << 0 << "erp-host: wrote";
    QTest::newRow("unknown receipt") << QStringList{"--kind", "detail", "--receipt", "987654"} << 1
                                     << "Recepção inválida ou não cadastrada no Sistema!";
    const QList<QVariantList> hidden =
        m_erp->rows("SELECT ID_RECEPCAO_PRODUTO, DATA_RECEPCAO FROM VELDA_VEN.RECEPCAO_PRODUTO "
                    "WHERE CODIGO_EMPRESA = :P1 ORDER BY ID_RECEPCAO_PRODUTO",
                    {m_erp->info().hiddenCompany});
    QVERIFY(!hidden.isEmpty());
    const QDate day = hidden.first().value(1).toDateTime().date();
    // The period is set to the receipt's own day, so only the company check can refuse it.
    QTest::newRow("a receipt of the company the user may not see, inside the period")
        << QStringList{"--kind", "detail", "--receipt", hidden.first().value(0).toString(), "--from",
                       day.toString("dd/MM/yyyy"), "--to", day.toString("dd/MM/yyyy")}
        << 1 << "Recepção inválida ou não cadastrada no Sistema!";
    QTest::newRow("bad kind") << QStringList{"--kind", "resumo", "--receipt", receipt} << 2
                              << "--kind must be listing or detail.";
    QTest::newRow("one date only") << QStringList{"--kind", "detail", "--receipt", receipt, "--from", "01/01/2026"}
                                   << 2 << "--from and --to go together.";
}

void tst_ReportPdf::hostBatchModeWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every variable that would point Qt at a display is removed, so the host must run without
    // one.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // A headless session without a runtime folder: the host makes its own, private, in the temporary folder.
    environment.remove("XDG_RUNTIME_DIR");
    QTemporaryDir temporary;
    // Sends the host's runtime folder into a temporary folder owned by the test.
    environment.insert("TMPDIR", temporary.path());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(EST11_BINARY_DIR "/bin/erp-host"),
               QStringList{"--db", m_erp->path(), "--company", "1", "--pdf", file} + arguments);
    QVERIFY(host.waitForFinished(60000));
    const QString output = QString::fromUtf8(host.readAllStandardOutput() + host.readAllStandardError());
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == exitCode, qPrintable(output));
    QVERIFY2(output.contains(says), qPrintable(output));
    // No Qt warning about the runtime folder may appear in the output.
    QVERIFY2(!output.contains("XDG_RUNTIME_DIR") && !output.contains("QStandardPaths"), qPrintable(output));
    if (exitCode != 2) { // arguments refused before any Qt start
        struct stat runtime;
        const QByteArray path = QFile::encodeName(temporary.filePath(QStringLiteral("est11-runtime-%1").arg(geteuid())));
        // lstat does not follow links, so a symlink in place of the folder fails the S_ISDIR
        // check. The folder must be a real directory readable only by its owner (0700).
        QCOMPARE(lstat(path.constData(), &runtime), 0);
        QVERIFY(S_ISDIR(runtime.st_mode));
        QCOMPARE(runtime.st_mode & 0777, 0700u);
    }
    // The PDF exists exactly when the host exited with 0.
    QCOMPARE(QFileInfo::exists(file), exitCode == 0);
    if (exitCode == 0)
        QVERIFY(pdfText(file).contains(QStringLiteral("Usuário")));
    // On success, the target PDF is the only file; on failure, the folder is empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), exitCode == 0 ? 1 : 0);
}

void tst_ReportPdf::detailSameWithKeyedAdjustments_data()
{
    QTest::addColumn<double>("adjustmentKg");
    QTest::newRow("stored adjustments") << 0.0;
    QTest::newRow("a weight adjustment typed: every box adjusted") << 0.25;
}

// The detail's statements join the adjustment function on the box: its rows are looked up by key. The
// same function registered as piped is scanned for every box, as before the lookup; the PDF's text
// must be the same either way.
void tst_ReportPdf::detailSameWithKeyedAdjustments()
{
    QFETCH(double, adjustmentKg);
    // The lowest receipt of company 1 that has stored adjustments.
    const int receipt =
        m_erp
            ->value("SELECT MIN(A.ID_RECEPCAO_PRODUTO) FROM VELDA_VEN.AJUSTE_ITEM_RECEPCAO A, "
                    "VELDA_VEN.RECEPCAO_PRODUTO R WHERE R.ID_RECEPCAO_PRODUTO = "
                    "A.ID_RECEPCAO_PRODUTO AND R.CODIGO_EMPRESA = 1")
            .toInt();
    QVERIFY2(receipt > 0, "the demo data has a receipt of company 1 with stored adjustments");
    const QString function = QStringLiteral("VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO");
    // The function must return rows for this receipt, or the two runs would compare nothing.
    QVERIFY(m_erp
                ->value(QStringLiteral("SELECT COUNT(*) FROM TABLE(%1(:P1, :P2))").arg(function),
                        {receipt, adjustmentKg})
                .toInt() > 0);
    QTemporaryDir dir;
    const auto detailText = [&](const QString &name) {
        const QString file = dir.filePath(name);
        char message[512] = {};
        // A failure is only logged: its PDF text is then empty, and the check for the receipt's
        // heading fails below.
        if (Ex_PDF_RDivergenciaRecepcaoFisicaPeso(QFile::encodeName(file).constData(), 1, 1, receipt, "", "",
                                                  adjustmentKg, message, sizeof message) != 0)
            qWarning("%s", message);
        // The printing time may move on between the two runs.
        return pdfText(file).replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d(:\\d\\d)?")),
                                     QStringLiteral("hh:mm"));
    };
    const QString keyed = detailText(QStringLiteral("keyed.pdf"));

    oralite::RoutineCatalog &catalog = oralite::RoutineCatalog::instance();
    // A copy of the registration as it is. The guard registers this copy again when the test ends.
    const oralite::TableFunction kept = *catalog.tableFunction(function);
    const auto restore = qScopeGuard([kept] { oralite::RoutineCatalog::instance().add(kept); });
    oralite::TableFunction piped = kept;
    // The piped variant calls the original rows function once per call and then hands out its rows
    // one at a time, returning false when they run out.
    piped.reusable = false;
    piped.stream = [rows = kept.rows](oralite::CallContext &call, const QVariantList &args) {
        return [all = rows(call, args), next = qsizetype(0)](QVariantList &row) mutable {
            if (next >= all.size())
                return false;
            row = all.at(next++);
            return true;
        };
    };
    // Registered under the same function name, so the second run's statements use the streamed
    // rows.
    catalog.add(piped);
    const QString scanned = detailText(QStringLiteral("scanned.pdf"));

    QVERIFY2(keyed.contains(QStringLiteral("Recepção de Produtos - %1").arg(receipt)), qPrintable(keyed));
    // Apart from the times masked above, both PDFs must have identical text.
    QCOMPARE(keyed, scanned);
}

QTEST_MAIN(tst_ReportPdf)
#include "tst_reportpdf.moc"
