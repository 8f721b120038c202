// B_Exportar of the EST11 window: the listing's rows, opened with the window's parameters, go to a
// spreadsheet through the export dialog, and the chosen report to a PDF file.

#include "ReportFixture.h"
#include "XlsxReadBack.h"

#include "db/Query.h"
#include "framework/Messages.h"
#include "framework/U_RelatorioExportar.h"
#include "report/DateEdit.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"
#include "controls/NumEdit.h"

#include <QApplication>
#include <QPrintDialog>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

/// The text pdftotext reads in a PDF file; empty when it is not one.
QString pdfText(const QString &fileName)
{
    // pdftotext is given "-" as its output file, so the extracted text arrives on standard output
    // and is read back below.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    // A run that has not finished after 30 s or that exits nonzero yields an empty string, so
    // every `contains` check made on the result fails rather than passing on partial text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test opens a fresh EST11 window and clicks B_Exportar, which blocks in the modal export
// dialog. whenDialog must be scheduled before that click so it can work the dialog from inside the
// modal loop. Every message box goes to m_boxes instead of the screen, so the tests count and read
// them.
class tst_RDivergenciaExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Numbers and dates are formatted with the pt_BR decimal comma and day-first dates; the
        // spreadsheet checks below must read values back whole under it.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_erp = std::make_unique<ReportFixture>();
        // Every box is recorded and answered with No. Only the tests that expect a count clear
        // m_boxes first; exportsTheListingAndTheChosenReport does not, so its count of 2 holds
        // only while no earlier test adds a box.
        Messages::setInterceptor([this](const Messages::Box &box) {
            m_boxes << box;
            return Messages::Answer::No; // do not open the spreadsheet
        });
    }
    void cleanupTestCase()
    {
        // The interceptor captures `this`, so it is removed before the fixture and the test object
        // go away.
        Messages::setInterceptor({});
        m_erp.reset();
    }

    void exportsTheListingAndTheChosenReport();
    void detailExportsItsOwnRows_data();
    void detailExportsItsOwnRows();
    void failedCheckOpensNoDialog();
    void printAfterPdfExportAsksForThePrinter_data();
    void printAfterPdfExportAsksForThePrinter();
    void otherCompanysReceiptWritesNothing_data();
    void otherCompanysReceiptWritesNothing();

private:
    /// Runs `action` on the export dialog once it is modal (polls: its creation processes events).
    void whenDialog(const std::function<void(TF_RelatorioExportar *)> &action, int triesLeft = 500)
    {
        // The timer fires inside the modal loop that B_Exportar's click has entered. With a 10 ms
        // step and 500 tries the wait lasts about 5 s. When tries run out, nothing is done, and
        // the caller's flag stays false. A failed QVERIFY inside `action` only returns from the
        // lambda; the Escape below still closes the dialog, so the click returns.
        QTimer::singleShot(10, this, [this, action, triesLeft] {
            auto *dialog = qobject_cast<TF_RelatorioExportar *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                action(dialog);
                // An action that leaves the dialog open, or fails midway, would otherwise leave
                // B_Exportar's click waiting forever.
                if (dialog->isVisible())
                    QTest::keyClick(dialog, Qt::Key_Escape);
            } else if (triesLeft > 0) {
                whenDialog(action, triesLeft - 1);
            }
        });
    }

    // Created in initTestCase and shared by every test; it gives the database access and the demo
    // data's receipt ids.
    std::unique_ptr<ReportFixture> m_erp;
    // Every message box raised since the last clear, in order.
    QList<Messages::Box> m_boxes;
};

void tst_RDivergenciaExport::exportsTheListingAndTheChosenReport()
{
    // The window's queries see the company chosen here, so company 1's receipts are the ones
    // listed.
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {1});
    TF_RDivergenciaRecepcaoFisicaPeso window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.B_Exportar->isVisible());
    // The receipt is typed into edtRecepcao, and then focus moves to the radio button, as when a
    // clerk leaves the field.
    window.edtRecepcao->setFocus();
    window.edtRecepcao->setValue(m_erp->info().todayReceipts.value(0));
    window.rbDivergenciasRecepcao->setFocus();
    QTemporaryDir dir;

    // GIVEN the listing chosen, WHEN the rows are saved as a spreadsheet and the report as a PDF
    QStringList fields;
    int rows = -1;
    // Float and Integer columns both become doubles, so one comparison serves both; other column
    // types stay invalid and are skipped when checking.
    QList<QList<QVariant>> numbers; // the report's numbers by row and column; no number is invalid
    whenDialog([&](TF_RelatorioExportar *dialog) {
        // The dialog must export the listing's own open query and report object, not copies.
        QVERIFY(dialog->Q_Registro == window.Q_Relatorio);
        QVERIFY(dialog->ppRelatorio == &window.ppReport1());
        QVERIFY(window.Q_Relatorio->isActive());
        fields = window.Q_Relatorio->fieldNames();
        dialog->caminho->setText(dir.filePath(QStringLiteral("divergencias.xlsx")));
        dialog->B_Localiza->click();
        // The query's record number right after the spreadsheet export is taken as the listing's
        // row count.
        rows = window.Q_Relatorio->recNo();
        db::Query &query = *window.Q_Relatorio;
        // The query is walked again from the first record to capture what was written.
        for (query.first(); !query.eof(); query.next()) {
            QList<QVariant> row;
            for (int c = 0; c < query.fieldCount(); ++c) {
                const db::Field &field = query.field(c);
                row << (field.dataType() == db::DataType::Float     ? QVariant(field.asFloat())
                        : field.dataType() == db::DataType::Integer ? QVariant(double(field.asInteger()))
                                                                    : QVariant());
            }
            numbers << row;
        }
        // Index 1 is the PDF format. The path has no extension, and the check further down expects
        // "divergencias.pdf".
        dialog->cxComboFormaExportar->setCurrentIndex(1);
        dialog->caminho->setText(dir.filePath(QStringLiteral("divergencias")));
        dialog->B_Localiza->click();
    });
    window.B_Exportar->click();

    // THEN the sheet holds the listing's columns and rows, the PDF the listing, and the rows are closed
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes.at(1).text, QStringLiteral("Relatório exportado com sucesso"));
    const xlsxtest::Workbook book = xlsxtest::read(dir.filePath(QStringLiteral("divergencias.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QVERIFY(!fields.isEmpty());
    // The header row has one cell per query field, in field order, starting with the first field's
    // name.
    QCOMPARE(book.rows.value(0).size(), fields.size());
    QCOMPARE(book.rows.value(0).value(0).value.toString(), fields.first());
    QVERIFY(rows > 0);
    // One header row plus one sheet row per listing record.
    QCOMPARE(book.rows.size(), rows + 1);
    // every number reads back whole, in any session locale (the suite runs again under pt_BR)
    QCOMPARE(numbers.size(), rows);
    int fractions = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant expected = numbers.at(r).at(c);
            if (!expected.isValid())
                continue;
            const xlsxtest::Cell cell = book.rows.value(r + 1).value(c);
            const QString where = QStringLiteral("row %1, %2").arg(r + 1).arg(fields.at(c));
            // Numeric cells must be stored as numbers ("i" or "n"), not as text a locale could
            // misread.
            QVERIFY2(cell.type == QLatin1String("i") || cell.type == QLatin1String("n"), qPrintable(where));
            // The comparison is exact. The message prints 17 significant digits, so a difference
            // in the last bit still shows.
            QVERIFY2(cell.value.toDouble() == expected.toDouble(),
                     qPrintable(where + QStringLiteral(": %1 read, %2 written")
                                            .arg(cell.value.toDouble(), 0, 'g', 17)
                                            .arg(expected.toDouble(), 0, 'g', 17)));
            // A value such as 12.5 counts here; 12.0 does not.
            fractions += expected.toDouble() != std::trunc(expected.toDouble());
        }
    }
    // If no value had a fraction, the exact comparison above would pass even if fractional digits
    // were lost.
    QVERIFY(fractions > 0); // a decimal comma would have cut these
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("divergencias.pdf"))));
    // The export closes the listing's query once the dialog is gone.
    QVERIFY(!window.Q_Relatorio->isActive());

    // AND with the detail chosen, its report is the one offered, its statements open meanwhile
    window.rbDetalhesRecepcao->setChecked(true);
    bool offered = false;
    whenDialog([&](TF_RelatorioExportar *dialog) {
        // Only checked while the dialog is up. The action exports nothing, so whenDialog's Escape
        // closes it.
        offered = dialog->ppRelatorio == &window.ppReport() && window.Q_RRecepcao->isActive();
    });
    window.B_Exportar->click();
    QVERIFY(offered);
    QVERIFY(!window.Q_RRecepcao->isActive());
}

void tst_RDivergenciaExport::detailExportsItsOwnRows_data()
{
    QTest::addColumn<int>("receipt");
    QTest::addColumn<double>("adjustment"); // kilograms per box
    // The same receipt is used with and without a typed adjustment; the adjustment is passed to
    // the database function as given.
    QTest::newRow("products, no adjustment") << m_erp->info().todayReceipts.value(0) << 0.0;
    QTest::newRow("products, 0,35 kg a box less") << m_erp->info().todayReceipts.value(0) << 0.35;
    // This receipt has no product boxes, so any total row must show zero boxes and weight.
    QTest::newRow("materials only: no boxes") << m_erp->info().materialsOnlyReceipt << 0.0;
}

void tst_RDivergenciaExport::detailExportsItsOwnRows()
{
    QFETCH(int, receipt);
    QFETCH(double, adjustment);
    m_boxes.clear();

    // What the detail shows, worked out here from the receipt's items, its products' net weights
    // and the database's adjustments: per product text, its adjusted box weights, pieces and net weight.
    struct Product
    {
        QList<double> weights, pieces;
        double netWeight = 0;
    };
    std::map<QString, Product> expected;
    // Maps an item id to the kilograms the database function takes off that box for this receipt
    // and adjustment.
    std::map<qint64, double> adjusted;
    for (const QVariantList &row :
         m_erp->rows("SELECT ID_ITEM_RECEPCAO_PRODUTO, PESO_AJUSTE FROM "
                     "TABLE(VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO(:P1, :P2))",
                     {receipt, adjustment}))
        adjusted[row.value(0).toLongLong()] = row.value(1).toDouble();
    for (const QVariantList &row :
         m_erp->rows("SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.PESO_LIQUIDO, I.ID_ITEM_RECEPCAO_PRODUTO, "
                     "I.PESO, I.QUANTIDADE FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO I, VELDA_VEN.PRODUTO P "
                     "WHERE I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND I.ID_RECEPCAO_PRODUTO = :P1",
                     {receipt})) {
        // The key "code - description" is the text the sheet shows in its PRODUTO column.
        Product &product =
            expected[row.value(0).toString() + QStringLiteral(" - ") + row.value(1).toString()];
        product.netWeight = row.value(2).toDouble();
        // An item the function did not return gets 0 from `operator[]`. For example, a 20.00 kg
        // box with 0.35 taken off is expected as 19.65 kg.
        product.weights << row.value(4).toDouble() - adjusted[row.value(3).toLongLong()];
        product.pieces << row.value(5).toDouble();
    }
    const QList<QVariantList> header =
        m_erp->rows("SELECT CODIGO_EMPRESA, DATA_RECEPCAO FROM VELDA_VEN.RECEPCAO_PRODUTO WHERE "
                    "ID_RECEPCAO_PRODUTO = :P1",
                    {receipt});
    // The receipt must exist exactly once. Its company and day set up the window below.
    QCOMPARE(header.size(), 1);
    const QDate day = header.first().value(1).toDateTime().date();

    // GIVEN the detail of the receipt chosen, with the adjustment
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {header.first().value(0)});
    TF_RDivergenciaRecepcaoFisicaPeso window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The period is narrowed to the receipt's own day, so the receipt lies inside it.
    window.edtDataInicial->setDate(day);
    window.edtDataFinal->setDate(day);
    window.edtRecepcao->setValue(receipt);
    window.edtAjuste->setValue(adjustment);
    window.rbDetalhesRecepcao->setChecked(true);
    window.rbDetalhesRecepcao->setFocus();
    QTemporaryDir dir;

    // WHEN the clerk saves it as a spreadsheet, then as a PDF
    whenDialog([&](TF_RelatorioExportar *dialog) {
        dialog->caminho->setText(dir.filePath(QStringLiteral("detalhe.xlsx")));
        dialog->B_Localiza->click();
        dialog->cxComboFormaExportar->setCurrentIndex(1);
        // Only the format changes. The file check at the end shows the output becomes detalhe.pdf
        // and not detalhe.xlsx.pdf.
        dialog->B_Localiza->click(); // the same path: the PDF takes its own extension
    });
    window.B_Exportar->click();
    QVERIFY(!window.Q_RRecepcao->isActive());
    QCOMPARE(m_boxes.size(), 2);

    // THEN the sheet holds the detail: per product its boxes, then its total; the receipt's total last
    const xlsxtest::Workbook book = xlsxtest::read(dir.filePath(QStringLiteral("detalhe.xlsx")));
    QVERIFY2(book.ok, qPrintable(book.error));
    QStringList titles;
    for (const xlsxtest::Cell &cell : book.rows.value(0))
        titles << cell.value.toString();
    QCOMPARE(titles,
             (QStringList{"ID_RECEPCAO_PRODUTO", "DATA_RECEPCAO", "PRODUTO", "CAIXA", "QUANTIDADE_CAIXA",
                          "ESPECIE_VOLUME", "QUANTIDADE_PECA", "PESO", "CODIGO_UNIDADE_MEDIDA", "MEDIA_CAIXA",
                          "QTDE_ACIMA", "PESO_ACIMA", "QTDE_ABAIXO", "PESO_ABAIXO"}));
    // Column indices in the order of the titles checked just above.
    enum {
        Receipt,
        Date,
        Name,
        Box,
        Boxes,
        Package,
        Pieces,
        Weight,
        Unit,
        Average,
        PiecesAbove,
        WeightAbove,
        PiecesBelow,
        WeightBelow
    };
    auto num = [](const xlsxtest::Cell &cell) { return cell.value.toDouble(); };
    // Weights are sums of doubles, so they are compared within 1e-9 rather than exactly.
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    QVERIFY(book.rows.size() > 2);
    int boxesSeen = 0, row = 1;
    double receiptWeight = 0, receiptPieces = 0;
    QStringList productsSeen;
    // Skips the header (row 0) and the grand total (last row); every row in between is either a
    // box or a product total.
    for (; row < book.rows.size() - 1; ++row) {
        const QList<xlsxtest::Cell> &cells = book.rows.at(row);
        const QString where = QStringLiteral("row %1").arg(row + 1);
        QVERIFY2(cells.value(Receipt).value.toInt() == receipt, qPrintable(where));
        QVERIFY2(cells.value(Date).type == QLatin1String("d") &&
                     cells.value(Date).value.toDateTime().date() == day,
                 qPrintable(where));
        const QString name = cells.value(Name).value.toString();
        // Box rows carry an integer in CAIXA; total rows carry text there. boxesSeen numbers the
        // boxes of the current product and is reset at its total.
        if (cells.value(Box).type == QLatin1String("i")) { // a box: numbered from 1 in its product
            const Product &product = expected[name];
            QVERIFY2(num(cells.value(Box)) == ++boxesSeen, qPrintable(where));
            QVERIFY2(boxesSeen <= product.weights.size(), qPrintable(where));
            QVERIFY2(num(cells.value(Boxes)) == 1, qPrintable(where));
            const double weight = num(cells.value(Weight));
            QVERIFY2(std::any_of(product.weights.cbegin(), product.weights.cend(),
                                 [&](double w) { return near(w, weight); }),
                     qPrintable(where + QStringLiteral(": %1").arg(weight)));
            // A weight equal to the net weight counts as above. For example, with a net weight of
            // 20 and a box of 19.65, PESO_ABAIXO holds 19.65 and PESO_ACIMA holds 0.
            const bool above = weight >= product.netWeight;
            QVERIFY2(near(num(cells.value(above ? WeightAbove : WeightBelow)), weight), qPrintable(where));
            QVERIFY2(num(cells.value(above ? WeightBelow : WeightAbove)) == 0, qPrintable(where));
            // The average is only filled on total rows.
            QVERIFY2(cells.value(Average).type.isEmpty(), qPrintable(where));
            continue;
        }
        // the product's total, as the detail adds its boxes up
        QVERIFY2(cells.value(Box).value.toString() == QLatin1String("Total do Produto"), qPrintable(where));
        QVERIFY2(!productsSeen.contains(name), qPrintable(where));
        productsSeen << name;
        // A product the sheet totals but the items query did not return is checked against an
        // empty Product, so all its sums must be zero. The copy keeps `operator[]` from inserting
        // it into `expected`.
        const Product product = expected.count(name) ? expected[name] : Product();
        double weight = 0, pieces = 0, above = 0, below = 0;
        // The expected totals are rebuilt from the same adjusted weights, split above or below the
        // net weight as on the box rows.
        for (int i = 0; i < product.weights.size(); ++i) {
            weight += product.weights.at(i);
            pieces += product.pieces.at(i);
            (product.weights.at(i) >= product.netWeight ? above : below) += product.weights.at(i);
        }
        const int boxes = int(product.weights.size());
        // The boxes since the previous total must all belong to this product, so boxes are grouped
        // by product.
        QVERIFY2(boxesSeen == boxes, qPrintable(where));
        QVERIFY2(num(cells.value(Boxes)) == boxes, qPrintable(where));
        QVERIFY2(near(num(cells.value(Weight)), weight), qPrintable(where));
        QVERIFY2(num(cells.value(Pieces)) == pieces, qPrintable(where));
        // The average is the weight divided by boxes, or 0 with no boxes: 3 boxes weighing 58.95
        // kg give 19.65.
        QVERIFY2(near(num(cells.value(Average)), boxes ? weight / boxes : 0), qPrintable(where));
        QVERIFY2(near(num(cells.value(WeightAbove)), above), qPrintable(where));
        QVERIFY2(near(num(cells.value(WeightBelow)), below), qPrintable(where));
        QVERIFY2(!cells.value(Unit).value.toString().isEmpty(), qPrintable(where));
        // Rows after this total start a new product's numbering from 1.
        boxesSeen = 0;
        receiptWeight += weight;
        receiptPieces += pieces;
    }
    QCOMPARE(boxesSeen, 0); // the last box row is followed by its product's total
    // Every product with items must have a total row.
    for (const auto &[name, product] : expected)
        QVERIFY2(productsSeen.contains(name), qPrintable(name));
    int receiptBoxes = 0;
    for (const auto &[name, product] : expected)
        receiptBoxes += int(product.weights.size());
    // The grand total's CAIXA cell holds text and its PRODUTO cell is empty.
    const QList<xlsxtest::Cell> &total = book.rows.last();
    QCOMPARE(total.value(Box).value.toString(), QStringLiteral("Total Geral"));
    QCOMPARE(total.value(Receipt).value.toInt(), receipt);
    QVERIFY(total.value(Name).type.isEmpty());
    QCOMPARE(num(total.value(Boxes)), double(receiptBoxes));
    QVERIFY(near(num(total.value(Weight)), receiptWeight));
    QCOMPARE(num(total.value(Pieces)), receiptPieces);
    QVERIFY(near(num(total.value(Average)), receiptBoxes ? receiptWeight / receiptBoxes : 0));
    // the date column is wide enough for its dates' text
    QVERIFY(book.columnWidths.value(QStringLiteral("B")) >= QStringLiteral("dd/mm/yyyy").size() + 1);

    // AND the PDF is the detail, named for its format
    const QString pdf = pdfText(dir.filePath(QStringLiteral("detalhe.pdf")));
    QVERIFY2(pdf.contains(QStringLiteral("Recepção de Produtos - %1").arg(receipt)),
             qPrintable(pdf.left(300)));
    QVERIFY(pdf.contains(QStringLiteral("Total Geral:")));
    // QDir lists names sorted, so exactly these two files and nothing else must have been written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"detalhe.pdf", "detalhe.xlsx"}));
}

void tst_RDivergenciaExport::failedCheckOpensNoDialog()
{
    m_boxes.clear();
    TF_RDivergenciaRecepcaoFisicaPeso window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The receipt is 0 and no company is set here, so the window's check must stop the export
    // before any dialog.
    window.edtRecepcao->setValue(0); // no receipt: the check refuses it
    bool opened = false;
    // 20 tries of 10 ms fall within the 300 ms wait below, so a dialog opened late would still be
    // caught.
    whenDialog([&](TF_RelatorioExportar *) { opened = true; }, 20);
    window.B_Exportar->click();
    QTest::qWait(300);
    QVERIFY(!opened);
    QVERIFY(!m_boxes.isEmpty());
    // The refusal is the last box raised.
    QVERIFY(m_boxes.last().text.startsWith(QStringLiteral("ATENÇÃO!")));
    QVERIFY(!window.Q_Relatorio->isActive());
}

void tst_RDivergenciaExport::printAfterPdfExportAsksForThePrinter_data()
{
    QTest::addColumn<bool>("detail");
    QTest::newRow("the listing") << false;
    QTest::newRow("the detail") << true;
}

void tst_RDivergenciaExport::printAfterPdfExportAsksForThePrinter()
{
    QFETCH(bool, detail);
    m_boxes.clear();
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {1});
    TF_RDivergenciaRecepcaoFisicaPeso window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.edtRecepcao->setFocus();
    // The value is set while edtRecepcao has focus, and focus then leaves it, as in the listing
    // test.
    window.edtRecepcao->setValue(m_erp->info().todayReceipts.value(0));
    (detail ? window.rbDetalhesRecepcao : window.rbDivergenciasRecepcao)->setChecked(true);
    window.rbDivergenciasRecepcao->setFocus();
    QTemporaryDir dir;

    // GIVEN the chosen report exported as a PDF through the export dialog
    whenDialog([&](TF_RelatorioExportar *dialog) {
        dialog->cxComboFormaExportar->setCurrentIndex(1);
        dialog->caminho->setText(dir.filePath(QStringLiteral("relatorio")));
        dialog->B_Localiza->click();
    });
    window.B_Exportar->click();
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("relatorio.pdf"))));
    // The export dialog took activation, so the window is brought back before the shortcut is sent
    // to it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // WHEN the clerk prints with Alt+I, THEN the print dialog asks first (cancelled here)
    QString asked;
    QTimer poll;
    // Every 20 ms, any modal widget other than the window is recorded by class name and, if it is
    // a dialog, rejected so nothing is printed.
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == &window)
            return;
        asked = QString::fromLatin1(modal->metaObject()->className());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    poll.start(20);
    QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
    // The print dialog opens asynchronously; these wait until it was seen and until
    // window.BotaoClicado() returns false.
    QTRY_VERIFY(!asked.isEmpty());
    QTRY_VERIFY(!window.BotaoClicado());
    poll.stop();
    QCOMPARE(asked, QStringLiteral("QPrintDialog"));
    QCOMPARE(m_boxes.size(), 1); // the export's success message only
    // Rejecting the print dialog leaves the window open.
    QVERIFY(window.isVisible());
}

void tst_RDivergenciaExport::otherCompanysReceiptWritesNothing_data()
{
    QTest::addColumn<bool>("detail");
    QTest::newRow("listing") << false;
    QTest::newRow("detail") << true;
}

void tst_RDivergenciaExport::otherCompanysReceiptWritesNothing()
{
    QFETCH(bool, detail);
    // GIVEN a receipt of the company the user may not see, inside the period
    const QList<QVariantList> found =
        m_erp->rows("SELECT ID_RECEPCAO_PRODUTO, DATA_RECEPCAO FROM VELDA_VEN.RECEPCAO_PRODUTO "
                    "WHERE CODIGO_EMPRESA = :P1 ORDER BY ID_RECEPCAO_PRODUTO",
                    {m_erp->info().hiddenCompany});
    // The demo data must hold at least one receipt of the hidden company.
    QVERIFY(!found.isEmpty());
    const QDate day = found.first().value(1).toDateTime().date();
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {1});
    TF_RDivergenciaRecepcaoFisicaPeso window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The period runs from the day before to the day after, so the date filter cannot be what
    // refuses the receipt.
    window.edtDataInicial->setDate(day.addDays(-1));
    window.edtDataFinal->setDate(day.addDays(1));
    window.edtRecepcao->setValue(found.first().value(0).toDouble());
    (detail ? window.rbDetalhesRecepcao : window.rbDivergenciasRecepcao)->setChecked(true);
    // Cleared after setup, so only the export's own boxes are counted.
    m_boxes.clear();

    // WHEN the user exports, saving both formats if a dialog came up
    QTemporaryDir dir;
    bool opened = false;
    // The action saves both formats. If the check ever let a dialog through, files would appear
    // and `opened` would be set.
    whenDialog(
        [&](TF_RelatorioExportar *dialog) {
            opened = true;
            dialog->caminho->setText(dir.filePath(QStringLiteral("vazou.xlsx")));
            dialog->B_Localiza->click();
            dialog->cxComboFormaExportar->setCurrentIndex(1);
            dialog->caminho->setText(dir.filePath(QStringLiteral("vazou")));
            dialog->B_Localiza->click();
        },
        20);
    window.B_Exportar->click();
    QTest::qWait(300);

    // THEN the check refuses it: no dialog, nothing written, the statements closed
    QVERIFY(!opened);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Recepção inválida ou não cadastrada no Sistema!"));
    // No file of either format was written.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(!window.Q_Relatorio->isActive());
    QVERIFY(!window.Q_RRecepcao->isActive());
}

QTEST_MAIN(tst_RDivergenciaExport)
#include "tst_rdivergenciaexport.moc"
