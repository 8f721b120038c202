// The two report layouts of the EST11 window, rendered from a generated ERP database through the
// window's own statements to PDF and read back with pdftotext -bbox: every label where its layout
// puts it, the totals equal to sums the test makes itself, the weights sixteen to a row. The events
// of the window are played here by small stand-ins that do what the window's handlers do.
//
// EST11_LAYOUT_OUT=<folder> keeps the PDFs there (to look at them).

#include "../erp/ErpFixture.h"
#include "EngineTestUtil.h"

#include "db/Database.h"
#include "db/Query.h"
#include "engine/QueryPipeline.h"
#include "format/FormatFloat.h"
#include "report/ReportStatements.h"

#include <QMap>

#include <cmath>
#include <memory>

using namespace engine;
using namespace enginetest;

namespace {

constexpr double toleranceMm = 0.5;

QString templateFile(const QString &name)
{
    return QStringLiteral(REPORT_TEMPLATES "/%1.json").arg(name);
}

bool near(double a, double b)
{
    return std::abs(a - b) <= toleranceMm;
}

// The words of a text on one line of a page, starting near the expected place of its first word.
struct Found
{
    double xMin = 0, xMax = 0, yMin = 0;
};

std::vector<Found> lineOf(const PdfText &pdf, int page, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<Found> out;
    const std::vector<Word> words = pdf.onPage(page);
    for (size_t i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        for (int k = 0; k < parts.size() && match; ++k)
            match = words[i + size_t(k)].text == parts[k] && std::abs(words[i + size_t(k)].yMin - words[i].yMin) < 0.2;
        if (match)
            out.push_back({words[i].xMin, words[i + size_t(parts.size()) - 1].xMax, words[i].yMin});
    }
    return out;
}

/// Checks every visible label of a band (with a caption, as the events left it) against where its
/// layout puts it, the band's top at mmBandTop on the page; returns a description of each fault.
QStringList misplacedLabels(const PdfText &pdf, int page, const Report &report, const BandTemplate &band,
                            double mmBandTop, double mmLeftMargin)
{
    QStringList faults;
    for (const ComponentTemplate &c : band.components) {
        const Component *running = report.findComponent(c.name);
        if (c.kind != ComponentKind::Label || !running || !running->isVisible() ||
            running->text().trimmed().isEmpty())
            continue;
        const QString text = running->text();
        const double top = mmBandTop + c.mmTop;
        const double left = mmLeftMargin + c.mmLeft, right = left + c.mmWidth;
        bool placed = false;
        QString seen;
        for (const Found &f : lineOf(pdf, page, text)) {
            bool xOk = false;
            if (c.alignment == Alignment::Right)
                xOk = near(f.xMax, right);
            else if (c.alignment == Alignment::Center)
                xOk = near((f.xMin + f.xMax) / 2, (left + right) / 2);
            else
                xOk = near(f.xMin, left);
            placed = placed || (xOk && near(f.yMin, top));
            seen += QStringLiteral(" (%1, %2)").arg(f.xMin, 0, 'f', 2).arg(f.yMin, 0, 'f', 2);
        }
        if (!placed)
            faults << QStringLiteral("%1 \"%2\" expected at x %3..%4, top %5; found%6")
                          .arg(c.name, text)
                          .arg(left, 0, 'f', 2)
                          .arg(right, 0, 'f', 2)
                          .arg(top, 0, 'f', 2)
                          .arg(seen.isEmpty() ? QStringLiteral(" nothing") : seen);
    }
    return faults;
}

const BandTemplate &bandNamed(const ReportTemplate &t, const QString &name)
{
    for (const std::unique_ptr<BandTemplate> *b : {&t.header, &t.detail, &t.summary, &t.footer, &t.title})
        if (*b && (*b)->name == name)
            return **b;
    for (const GroupTemplate &g : t.groups) {
        if (g.header.name == name)
            return g.header;
        if (g.footer.name == name)
            return g.footer;
    }
    qFatal("no band %s", qPrintable(name));
}

const ComponentTemplate &componentNamed(const BandTemplate &band, const QString &name)
{
    for (const ComponentTemplate &c : band.components)
        if (c.name == name)
            return c;
    qFatal("no component %s", qPrintable(name));
}

// A word whose right edge is where a right-aligned component ends, on the line starting at mmTop.
std::vector<Word> atRightEdge(const PdfText &pdf, int page, double mmRight, double mmTop)
{
    std::vector<Word> out;
    for (const Word &w : pdf.onPage(page))
        if (near(w.xMax, mmRight) && near(w.yMin, mmTop))
            out.push_back(w);
    return out;
}

} // namespace

class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listing();
    void detail_data();
    void detail();

private:
    std::unique_ptr<db::Query> query(const QStringList &lines)
    {
        auto q = std::make_unique<db::Query>(nullptr, QStringLiteral("Data_Base"));
        q->setSql(lines);
        return q;
    }
    QString output(const QString &name) const
    {
        const QString kept = qEnvironmentVariable("EST11_LAYOUT_OUT");
        return kept.isEmpty() ? m_out.filePath(name) : QDir(kept).filePath(name);
    }

    std::unique_ptr<ErpFixture> m_fixture;
    std::unique_ptr<db::Database> m_database;
    QTemporaryDir m_out;
};

void TestLayouts::initTestCase()
{
    pinLocale();
    erp::DemoSize size = ErpFixture::smallSize();
    size.receipts = 24;
    size.productsPerReceipt = 36; // a receipt of the listing longer than a page
    size.boxesPerProduct = 17;    // sixteen weights and one
    m_fixture = std::make_unique<ErpFixture>(size);
    m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    m_database->setParams({"SERVER NAME=" + m_fixture->path(), "USER NAME=" + erp::demoUser(),
                           "PASSWORD=" + erp::demoPassword(), "DEFAULT COMPANY=1"});
    m_database->afterConnect = [](db::Database &database) {
        db::Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql("SET ROLE VELDA_USER IDENTIFIED BY " + erp::rolePassword());
        q.execSQL();
        q.setSql("BEGIN VELDA.SET_NLS_PARAMETERS; END;");
        q.execSQL();
        q.setSql("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;");
        q.paramByName("empresa").setAsFloat(database.param("DEFAULT COMPANY").toDouble());
        q.execSQL();
    };
}

void TestLayouts::cleanupTestCase()
{
    m_database.reset();
    m_fixture.reset();
}

void TestLayouts::listing()
{
    // GIVEN every receipt of company 1 over a wide period
    auto open = [&] {
        auto q = query(report::statements::qRelatorio());
        q->paramByName("P_CODIGO_EMPRESA").setAsFloat(1);
        q->paramByName("P_ID_RECEPCAO_PRODUTO").setAsFloat(0);
        q->paramByName("P_DATA_INICIAL").setAsDateTime(QDate::currentDate().addDays(-400).startOfDay());
        // up to yesterday: today holds the receipt whose accounting is inconsistent, which the listing refuses
        q->paramByName("P_DATA_FINAL").setAsDateTime(QDate::currentDate().addDays(-1).startOfDay());
        q->paramByName("PESO_AJUSTE").setAsFloat(0);
        q->open();
        return q;
    };
    // the sums the footers must show, added up here from the rows themselves
    const QStringList summed = {"QTDE_NOTA",           "PESO_NOTA",           "QTDE_RECEPCAO",     "PESO_RECEPCAO",
                                "AJUSTE_ENTRADA",      "AJUSTE_SAIDA",        "QTDE_NF_COMPLEMENTO",
                                "PESO_NF_COMPLEMENTO", "QTDE_NF_DEVOLUCAO",   "PESO_NF_DEVOLUCAO",
                                "DIFERENCA_QTDE",      "DIFERENCA_PESO"};
    QList<double> receipts;
    QMap<double, QList<double>> perReceipt;
    QList<double> total(summed.size(), 0.0);
    {
        auto rows = open();
        for (rows->first(); !rows->eof(); rows->next()) {
            const double id = rows->fieldByName("ID_RECEPCAO_PRODUTO").asFloat();
            if (!perReceipt.contains(id)) {
                receipts << id;
                perReceipt[id] = QList<double>(summed.size(), 0.0);
            }
            for (int i = 0; i < summed.size(); ++i) {
                perReceipt[id][i] += rows->fieldByName(summed[i]).asFloat();
                total[i] += rows->fieldByName(summed[i]).asFloat();
            }
        }
    }
    QVERIFY(receipts.size() >= 2);

    auto q = open();
    QueryPipeline pipeline(*q);
    Report report(templateFile(QStringLiteral("ppReport1")));
    report.setPipeline(QStringLiteral("ppDBPipeline1"), &pipeline);
    int reportEvents = 0;
    report.beforePrint = [&] {
        ++reportEvents;
        report.component(QStringLiteral("pplblEmpresa")).setText(QStringLiteral("1 - EMPRESA UM"));
        report.component(QStringLiteral("pplblRecepcao")).setText(QStringLiteral("0 - <Todas>"));
        report.component(QStringLiteral("ppNomeUsuario1")).setText(QStringLiteral("Usuário: ") + erp::demoUser());
    };
    ReportDocument document(report);
    const QString file = output(QStringLiteral("ppReport1.pdf"));
    writePdf(document, file);
    const PdfText pdf = readPdf(file);
    const ReportTemplate &t = report.definition();
    const int pages = document.pageCount();
    QCOMPARE(reportEvents, 1);
    QVERIFY2(pages >= 2, "the listing should run over pages");
    QVERIFY(near(pdf.pagesMm[0].width(), 297.0)); // landscape

    // THEN the page header and footer labels are where the layout puts them, on every page
    const double margin = 6.35;
    const BandTemplate &footer = bandNamed(t, QStringLiteral("ppFooterBand1"));
    const double footerTop = 210 - margin - footer.mmHeight;
    for (int p = 0; p < pages; ++p) {
        QStringList faults = misplacedLabels(pdf, p, report, bandNamed(t, QStringLiteral("ppHeaderBand1")), margin, margin);
        faults += misplacedLabels(pdf, p, report, footer, footerTop, margin);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(p + 1) + faults.join(QLatin1String("; "))));
        // page N of M, right-aligned in its box
        const ComponentTemplate &nOfM = componentNamed(footer, QStringLiteral("ppSystemVariable6"));
        const auto found = lineOf(pdf, p, QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages));
        QCOMPARE(int(found.size()), 1);
        QVERIFY(near(found[0].xMax, margin + nOfM.mmLeft + nOfM.mmWidth));
        QVERIFY(near(found[0].yMin, footerTop + nOfM.mmTop));
    }

    // each receipt's group header: its labels in place; a page of the body starts with one (a new
    // receipt kept together, or the header repeated on a continuation page)
    const BandTemplate &groupHeader = bandNamed(t, QStringLiteral("ppGroupHeaderBand2"));
    const double bodyTop = margin + bandNamed(t, QStringLiteral("ppHeaderBand1")).mmHeight;
    int headers = 0;
    for (int p = 0; p < pages; ++p) {
        const auto starts = lineOf(pdf, p, QStringLiteral("Nota Fiscal:"));
        bool atTop = false;
        for (const Found &f : starts) {
            if (f.yMin < bodyTop) // the column heading's "Nota Fiscal" has no colon; this is safe
                continue;
            ++headers;
            const double bandTop = f.yMin - componentNamed(groupHeader, QStringLiteral("ppLabel18")).mmTop;
            atTop = atTop || near(bandTop, bodyTop);
            const QStringList faults = misplacedLabels(pdf, p, report, groupHeader, bandTop, margin);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
        }
        QVERIFY2(atTop, qPrintable(QStringLiteral("page %1 does not start with a receipt header").arg(p + 1)));
    }
    QVERIFY2(headers > receipts.size(), "no receipt continued on a page with its header repeated");

    // each receipt's footer and the grand total: the twelve sums, each in its column
    const BandTemplate &groupFooter = bandNamed(t, QStringLiteral("ppGroupFooterBand2"));
    const BandTemplate &summary = bandNamed(t, QStringLiteral("ppSummaryBand1"));
    auto text = [&](const ComponentTemplate &c, double v) {
        return c.format.isEmpty() ? format::FloatToStr(v) : format::FormatFloat(c.format, v);
    };
    const auto totalLine = lineOf(pdf, pages - 1, QStringLiteral("Total Geral"));
    QCOMPARE(int(totalLine.size()), 1);
    const double summaryTop = totalLine[0].yMin - componentNamed(summary, QStringLiteral("ppLabel53")).mmTop;
    QVERIFY(near(totalLine[0].xMax, margin + 1.323 + 12.7));
    int checked = 0;
    for (const ComponentTemplate &c : summary.components) {
        if (c.kind != ComponentKind::DBCalc)
            continue;
        const int i = summed.indexOf(c.field);
        QVERIFY(i >= 0);
        const auto words = atRightEdge(pdf, pages - 1, margin + c.mmLeft + c.mmWidth, summaryTop + c.mmTop);
        QVERIFY2(words.size() == 1 && words[0].text == text(c, total[i]),
                 qPrintable(QStringLiteral("%1: expected %2").arg(c.name, text(c, total[i]))));
        ++checked;
    }
    QCOMPARE(checked, 12);
    // receipt footers: the receipt's difference in kilograms, in order, in its column
    const ComponentTemplate &diff = componentNamed(groupFooter, QStringLiteral("ppDBCalc1"));
    int next = 0;
    for (int p = 0; p < pages && next < receipts.size(); ++p)
        for (const Word &w : pdf.onPage(p))
            if (next < receipts.size() && w.text == text(diff, perReceipt[receipts[next]][11]) && w.yMin > bodyTop &&
                near(w.xMax, margin + diff.mmLeft + diff.mmWidth))
                ++next;
    QCOMPARE(next, int(receipts.size()));

    // the outline has a node per invoice
    int invoices = 0;
    for (const OutlineNode &page : document.outline().children)
        invoices += int(page.children.size());
    QVERIFY(invoices >= 1);
}

void TestLayouts::detail_data()
{
    QTest::addColumn<int>("receipt");
    QTest::addColumn<bool>("plate");
    QTest::newRow("a receipt with a plate") << m_fixture->info().firstReceipt << true;
    QTest::newRow("a receipt without a plate") << m_fixture->info().withoutPlateReceipt << false;
}

void TestLayouts::detail()
{
    QFETCH(int, receipt);
    QFETCH(bool, plate);
    QVERIFY(receipt > 0);
    auto header = query(report::statements::qRRecepcao());
    header->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(receipt);
    header->open();
    QVERIFY(!header->isEmpty());
    QCOMPARE(!header->fieldByName("PLACA_VEICULO").asString().isEmpty(), plate);
    auto items = query(report::statements::qRItemRecepcao());
    auto totals = query(report::statements::qTotalRecepcao());
    QueryPipeline headerRows(*header), itemRows(*items);
    Report report(templateFile(QStringLiteral("ppReport")));
    report.setPipeline(QStringLiteral("pip_RRecepcao"), &headerRows);
    report.setPipeline(QStringLiteral("pip_RItemRecepcao"), &itemRows);
    // what the window's handlers do
    int footers = 0;
    report.band(QStringLiteral("ppHeaderBand")).beforePrint = [&] {
        report.component(QStringLiteral("ppLblTitulo"))
            .setText(QStringLiteral("Recepção de Produtos - ") + header->fieldByName("ID_RECEPCAO_PRODUTO").asString());
        const bool withPlate = !header->fieldByName("PLACA_VEICULO").asString().isEmpty();
        report.component(QStringLiteral("ppLblPlacaVeiculo")).setVisible(withPlate);
        report.component(QStringLiteral("ppdbPlacaVeiculo")).setVisible(withPlate);
    };
    report.band(QStringLiteral("ppGroupFooterBand")).beforePrint = [&] {
        ++footers;
        items->close();
        items->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(header->fieldByName("ID_RECEPCAO_PRODUTO").asFloat());
        items->paramByName("CHAVE_MATERIA").setAsFloat(header->fieldByName("SEQUENCIAL_PRODUTO").asFloat());
        items->paramByName("PESO_AJUSTE").setAsFloat(0);
        items->open();
    };
    report.band(QStringLiteral("ppSummaryBand")).beforePrint = [&] {
        totals->close();
        totals->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(header->fieldByName("ID_RECEPCAO_PRODUTO").asFloat());
        totals->paramByName("PESO_AJUSTE").setAsFloat(0);
        totals->open();
        report.component(QStringLiteral("ppTotalCaixa")).setValue(totals->fieldByName("t_quantidade_caixa").asFloat());
        report.component(QStringLiteral("ppTotalPeca")).setValue(totals->fieldByName("t_quantidade_peca").asFloat());
        report.component(QStringLiteral("ppTotalPeso")).setValue(totals->fieldByName("t_peso").asFloat());
        report.component(QStringLiteral("ppMediaTotalPeso")).setValue(totals->fieldByName("m_caixa").asFloat());
    };
    int products = 0;
    for (header->first(); !header->eof(); header->next())
        ++products;
    ReportDocument document(report);
    const QString file = output(QStringLiteral("ppReport-%1.pdf").arg(receipt));
    writePdf(document, file);
    const PdfText pdf = readPdf(file);
    const ReportTemplate &t = report.definition();
    QCOMPARE(footers, products);
    QVERIFY(near(pdf.pagesMm[0].width(), 210.079)); // portrait

    // THEN the header's labels are where the layout puts them (the plate's only with a plate)
    const double margin = 6.35;
    const BandTemplate &headerBand = bandNamed(t, QStringLiteral("ppHeaderBand"));
    QStringList faults = misplacedLabels(pdf, 0, report, headerBand, margin, margin);
    // the title as the event sets it, right-aligned in its box
    const ComponentTemplate &title = componentNamed(headerBand, QStringLiteral("ppLblTitulo"));
    const auto titleLine = lineOf(pdf, 0, QStringLiteral("Recepção de Produtos - %1").arg(receipt));
    QCOMPARE(int(titleLine.size()), 1);
    QVERIFY(near(titleLine[0].xMax, margin + title.mmLeft + title.mmWidth));
    // the plate caption and the plate in 14-point type only with a plate
    QCOMPARE(lineOf(pdf, 0, QStringLiteral("Placa Veículo :")).size(), size_t(plate ? 1 : 0));
    if (plate) {
        const ComponentTemplate &plateText = componentNamed(headerBand, QStringLiteral("ppdbPlacaVeiculo"));
        const QString value = header->fieldByName("PLACA_VEICULO").asString();
        header->first();
        const auto found = lineOf(pdf, 0, header->fieldByName("PLACA_VEICULO").asString());
        QVERIFY2(!found.empty(), qPrintable(value));
        QVERIFY(near(found[0].xMin, margin + plateText.mmLeft));
        const auto words = pdf.find(header->fieldByName("PLACA_VEICULO").asString().split(' ').first(), 0);
        QVERIFY(words[0].yMax - words[0].yMin > 4.5); // 14 pt: about 5.7 mm from ascent to descent
    }

    // the footer's labels on the last page
    const BandTemplate &footer = bandNamed(t, QStringLiteral("ppFooterBand2"));
    const int last = document.pageCount() - 1;
    faults += misplacedLabels(pdf, last, report, footer, 296.863 - margin - footer.mmHeight, margin);

    // each product: "Produto :" and its band, then the weights sixteen to a row, then its totals
    const BandTemplate &groupHeader = bandNamed(t, QStringLiteral("ppGroupHeaderBand3"));
    const ComponentTemplate &sub = componentNamed(bandNamed(t, QStringLiteral("ppGroupFooterBand")),
                                                  QStringLiteral("subPesos"));
    const ReportTemplate &child = *sub.subreport;
    QCOMPARE(child.columns, 16);
    int productHeaders = 0, productTotals = 0;
    for (int p = 0; p <= last; ++p) {
        for (const Found &f : lineOf(pdf, p, QStringLiteral("Produto :"))) {
            ++productHeaders;
            faults += misplacedLabels(pdf, p, report, groupHeader, f.yMin - 0.265, margin);
        }
        for (const Found &f : lineOf(pdf, p, QStringLiteral("Total do Produto:"))) {
            ++productTotals;
            faults += misplacedLabels(pdf, p, report, *child.summary, f.yMin - 0.529, margin);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    QVERIFY(productHeaders >= products);
    QCOMPARE(productTotals, products);

    // the first product's weights: its first row holds sixteen, hyphen after each
    header->first();
    items->close();
    items->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(receipt);
    items->paramByName("CHAVE_MATERIA").setAsFloat(header->fieldByName("SEQUENCIAL_PRODUTO").asFloat());
    items->paramByName("PESO_AJUSTE").setAsFloat(0);
    items->open();
    QStringList weights;
    double boxes = 0;
    for (items->first(); !items->eof(); items->next(), ++boxes)
        weights << format::FormatFloat(QStringLiteral("#,0.000;-#,0.000 -"), items->fieldByName("PESO").asFloat());
    if (!weights.isEmpty()) {
        const auto firstHeader = lineOf(pdf, 0, QStringLiteral("Produto :"));
        const double rowTop = firstHeader[0].yMin - 0.265 + groupHeader.mmHeight + 0.265;
        int inRow = 0;
        for (const Word &w : pdf.onPage(0))
            if (near(w.yMin, rowTop) && w.text != QLatin1String("-"))
                ++inRow;
        QCOMPARE(inRow, std::min(16, int(weights.size())));
        const auto one = pdf.find(weights[0], 0);
        QVERIFY(!one.empty());
        QVERIFY(near((one[0].xMin + one[0].xMax) / 2, margin + 12.171 / 2));
    }

    // the receipt's totals: boxes as the database counts them
    const auto grand = lineOf(pdf, last, QStringLiteral("Total Geral:"));
    QCOMPARE(int(grand.size()), 1);
    totals->first();
    const ComponentTemplate &boxCount =
        componentNamed(bandNamed(t, QStringLiteral("ppSummaryBand")), QStringLiteral("ppTotalCaixa"));
    const auto count = atRightEdge(pdf, last, margin + boxCount.mmLeft + boxCount.mmWidth, grand[0].yMin);
    QCOMPARE(int(count.size()), 1);
    QCOMPARE(count[0].text, format::FormatFloat(QStringLiteral("0,;-0,"), totals->fieldByName("t_quantidade_caixa").asFloat()));
}

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
