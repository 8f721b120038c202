// How long the preview takes to show the first page of a long report, and what paging, thumbnails and
// a search over every page cost: once for a grouped listing run through the engine (about 2,000 pages),
// once for pages built in memory (the viewer's own share). Prints its figures; not run by ctest.
//
//   bench_viewer [rows]      (default 50000 rows of the listing: about 2,000 pages)

#include "engine/DataPipeline.h"
#include "engine/Document.h"
#include "engine/Report.h"
#include "engine/ReportDocument.h"
#include "engine/Template.h"
#include "engine/Viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {

// A report whose pagination pass only counts pages and whose pages are laid out when asked: the
// shape of the engine's documents, with a grouped table's worth of items per page.
class LongDocument : public Document
{
public:
    // Keeps only the page count; pageCount() reports 0 and page() returns nullptr until generate()
    // runs, as the engine's documents do before their pagination pass.
    explicit LongDocument(int pages) : m_pageCount(pages)
    {
        // Landscape A4 in millimetres, the size the listing's settings give as 297000 x 210000.
        m_settings.mmPaper = {297.0, 210.0};
        // Outline, thumbnails and search are switched on as in the listing's settings, so the
        // viewer builds the same panes for both documents.
        m_settings.outlineEnabled = m_settings.outlineVisible = true;
        m_settings.thumbnailsEnabled = m_settings.thumbnailsVisible = true;
        m_settings.textSearchEnabled = true;
        m_settings.defaultSearchText = QStringLiteral("<FindText>");
    }

    // Only counts pages and builds the outline: one node per page, each with one child on the same
    // page. No page content is made here; page() lays each page out when asked.
    void generate() override
    {
        // Cleared first, so a second generate() does not append a second copy of every node.
        m_outline = {};
        for (int i = 0; i < m_pageCount; ++i) {
            // A status message every 100 pages, e.g. "Gerando página 1", "Gerando página 101", not
            // one per page.
            if (i % 100 == 0)
                emit statusChanged(QStringLiteral("Gerando página %1").arg(i + 1));
            OutlineNode page{QStringLiteral("Página %1").arg(i + 1), i, 0, {}};
            page.children.push_back({QStringLiteral("Nota %1").arg(1000 + i), i, 30, {}});
            m_outline.children.push_back(std::move(page));
        }
        // The flag is set before the signals, so a slot that calls pageCount() or page() while
        // handling them sees the generated document rather than 0 or nullptr.
        m_generated = true;
        emit pageCountChanged(m_pageCount);
        emit generated();
    }
    bool isGenerated() const override { return m_generated; }
    int pageCount() const override { return m_generated ? m_pageCount : 0; }
    // Builds a new page on every call, with no caching here, so each request costs a full layout:
    // 40 rows of 9 text runs and a rule, 400 items, plus one more on the last page.
    std::shared_ptr<const Page> page(int index) override
    {
        if (!m_generated || index < 0 || index >= m_pageCount)
            return nullptr;
        auto page = std::make_shared<Page>();
        page->index = index;
        page->mmSize = m_settings.mmPaper;
        for (int row = 0; row < 40; ++row) {
            // Row 0 sits at 30 mm and row 39 at 30 + 39 x 4.2 = 193.8 mm, leaving room for the
            // total at 200 mm on a 210 mm page.
            const double y = 30 + row * 4.2;
            for (int col = 0; col < 9; ++col) {
                TextRun run;
                // Columns start at the 6.35 mm margin, 31.5 mm apart; column 8 starts at 258.35
                // mm.
                run.mmOrigin = {6.35 + col * 31.5, y};
                run.mmAscent = 2.3;
                run.mmDescent = 0.6;
                run.font.ptSize = 7;
                // Numbers run on across pages: page 2, row 3 gives "Produto 83" in column 0 and 83
                // x 1.5 + 1 = "125.50" in column 1.
                run.text = col == 0 ? QStringLiteral("Produto %1").arg(index * 40 + row)
                                    : QString::number((index * 40 + row) * 1.5 + col, 'f', 2);
                // Width is estimated at 1.3 mm per character; no font metrics are used.
                run.mmWidth = 1.3 * run.text.size();
                page->items.emplace_back(run);
            }
            // The rule spans 6.35 to 290.65 mm, that is 297 mm less a 6.35 mm margin on each side,
            // 1 mm below the row's origin.
            page->items.emplace_back(LineItem{{6.35, y + 1}, {290.65, y + 1}, 0.25, 0xff000000});
        }
        // "Total Geral" appears only on the last page, so a search for it that starts at the first
        // page must pass through every page.
        if (index == m_pageCount - 1) {
            TextRun last;
            last.mmOrigin = {6.35, 200};
            last.text = QStringLiteral("Total Geral");
            last.mmWidth = 20;
            last.mmAscent = 3;
            last.mmDescent = 1;
            page->items.emplace_back(last);
        }
        return page;
    }
    const OutlineNode &outline() const override { return m_outline; }
    const ReportSettings &settings() const override { return m_settings; }

private:
    int m_pageCount;
    bool m_generated = false;
    OutlineNode m_outline;
    ReportSettings m_settings;
};

// Converts nanoseconds to fractional milliseconds; elapsed() would give only whole milliseconds.
double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// A landscape listing grouped by receipt, with the preview aids of the divergence listing.
const char *const kListing = R"({
  "name": "rptBench", "pipeline": "rows",
  "settings": {
    "paper": {"code": 9, "width": 297000, "height": 210000}, "orientation": "landscape",
    "margins": {"left": 6350, "top": 6350, "right": 6350, "bottom": 6350},
    "outline": {"enabled": true, "visible": true},
    "thumbnails": {"enabled": true, "visible": true, "deadSpace": 30},
    "textSearch": {"enabled": true, "defaultText": "<FindText>"}
  },
  "bands": [
    {"name": "bandHeader", "kind": "header", "height": 20000, "components": [
      {"name": "lblTitulo", "kind": "label", "text": "Divergências da Recepção Física", "left": 0, "top": 2000, "width": 120000, "height": 6000, "font": {"size": 14, "bold": true}},
      {"name": "lineHeader", "kind": "line", "position": "top", "left": 0, "top": 15000, "width": 284300, "height": 265, "parentWidth": true}
    ]},
    {"name": "bandDetail", "kind": "detail", "height": 4200, "components": [
      {"name": "dbMaterial", "kind": "dbText", "field": "MATERIAL", "left": 0, "top": 300, "width": 20000, "height": 3500, "font": {"size": 7}, "align": "right"},
      {"name": "dbNome", "kind": "dbText", "field": "NOME", "left": 22000, "top": 300, "width": 80000, "height": 3500, "font": {"size": 7}},
      {"name": "dbQtde", "kind": "dbText", "field": "QTDE", "format": "#,0.00;-#,0.00", "left": 105000, "top": 300, "width": 30000, "height": 3500, "font": {"size": 7}, "align": "right"},
      {"name": "dbPeso", "kind": "dbText", "field": "PESO", "format": "#,0.0000;-#,0.0000", "left": 140000, "top": 300, "width": 30000, "height": 3500, "font": {"size": 7}, "align": "right"},
      {"name": "lineCol", "kind": "line", "position": "right", "left": 102000, "top": 0, "width": 794, "height": 4200, "parentHeight": true}
    ]},
    {"name": "bandSummary", "kind": "summary", "height": 8000, "components": [
      {"name": "lblTotal", "kind": "label", "text": "Total Geral", "left": 0, "top": 1000, "width": 30000, "height": 4000, "font": {"size": 8, "bold": true}},
      {"name": "calcTotal", "kind": "dbCalc", "calc": "sum", "field": "QTDE", "format": "#,0.00;-#,0.00", "left": 105000, "top": 1000, "width": 30000, "height": 4000, "font": {"size": 8, "bold": true}, "align": "right"}
    ]},
    {"name": "bandFooter", "kind": "footer", "height": 6000, "components": [
      {"name": "lineFooter", "kind": "line", "position": "top", "left": 0, "top": 0, "width": 284300, "height": 265, "parentWidth": true},
      {"name": "sysPages", "kind": "systemVariable", "variable": "pageNofM", "left": 250000, "top": 1000, "width": 34000, "height": 4000, "font": {"size": 7}, "align": "right"}
    ]}
  ],
  "groups": [
    {"name": "grpRecepcao", "breakField": "RECEPCAO", "keepTogether": true, "reprintHeader": true,
     "header": {"name": "bandGroupHeader", "height": 7000, "components": [
       {"name": "lblRecepcao", "kind": "label", "text": "Recepção:", "left": 0, "top": 1500, "width": 20000, "height": 4000, "font": {"size": 9, "bold": true}},
       {"name": "dbRecepcao", "kind": "dbText", "field": "RECEPCAO", "left": 22000, "top": 1500, "width": 30000, "height": 4000, "font": {"size": 9, "bold": true}}
     ]},
     "footer": {"name": "bandGroupFooter", "height": 5000, "components": [
       {"name": "calcGrupo", "kind": "dbCalc", "calc": "sum", "field": "QTDE", "resetGroup": "grpRecepcao", "format": "#,0.00;-#,0.00", "left": 105000, "top": 800, "width": 30000, "height": 3500, "font": {"size": 8, "bold": true}, "align": "right"}
     ]}}
  ]
})";

// 25 consecutive rows share one RECEPCAO value, so 50000 rows make 2000 groups. main divides by
// the same 25 to size the in-memory document.
constexpr int kRowsPerReceipt = 25;

// The preview's way: a viewer on the document, generation, then the first paint. Then paging, the
// thumbnail pane and a search that runs through every page to the last. False when nothing was shown or
// found.
bool measure(QTextStream &out, const char *label, Document &document)
{
    out << "== " << label << "\n";
    QElapsedTimer total;
    total.start();
    // The viewer is created and shown before generation, so it receives the document's signals as
    // the preview does, and the total time includes building the window.
    ReportViewer viewer;
    viewer.resize(1280, 900);
    viewer.setDocument(&document);
    viewer.show();
    QElapsedTimer phase;
    phase.start();
    document.generate();
    const double generateMs = ms(phase);
    phase.restart();
    // grab() renders without an event loop running, so each phase is timed synchronously.
    viewer.pageArea()->grab(); // paints the page area as the screen would
    const double paintMs = ms(phase);
    // Measured from the start of the total timer: viewer creation, show, generation and the first
    // paint.
    const double firstPageMs = ms(total);
    out << "pages: " << viewer.pageCount() << "\n"
        << "first page shown after: " << firstPageMs << " ms (generation " << generateMs
        << " ms, first page laid out and painted " << paintMs << " ms)\n";

    phase.restart();
    viewer.thumbnailView()->grab();
    out << "thumbnail pane painted: " << ms(phase) << " ms\n";

    phase.restart();
    // The last page is far from the first, so this times the layout of a page not yet visited.
    viewer.lastPage();
    viewer.pageArea()->grab();
    out << "last page shown: " << ms(phase) << " ms\n";

    phase.restart();
    // The average divides by 50 whatever the number of pages before the last.
    for (int i = 0; i < 50; ++i) {
        viewer.priorPage();
        viewer.pageArea()->grab();
    }
    out << "paging back, per page: " << ms(phase) / 50 << " ms\n";

    // Returning to the first page before searching makes findNext() walk every page up to the one
    // holding "Total Geral".
    viewer.firstPage();
    viewer.setSearchText(QStringLiteral("Total Geral"));
    phase.restart();
    const bool found = viewer.findNext();
    out << "search through every page to the last: " << ms(phase) << " ms (found: " << found << ", page "
        << viewer.highlightPage() << ")\n";
    out.flush();
    // Fails when the document had no pages or the text was not found.
    return viewer.pageCount() > 0 && found;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A non-numeric argument gives 0 rows.
    const qint64 rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 50000;
    QTextStream out(stdout);

    Report report(ReportTemplate::fromJson(QByteArray(kListing), QStringLiteral("bench")));
    // Column values are computed from the row number. RECEPCAO is 1000 for rows 0-24 and 1001 for
    // rows 25-49. QTDE for row 200 is (200 % 113) x 1.25 = 108.75. PESO ranges from -0.3 to 0.575,
    // so the negative section of its format is used.
    MemoryPipeline pipeline({"RECEPCAO", "MATERIAL", "NOME", "QTDE", "PESO"}, rows,
                            [](qint64 row, int column) -> QVariant {
                                switch (column) {
                                case 0:
                                    return double(1000 + row / kRowsPerReceipt);
                                case 1:
                                    return double(row);
                                case 2:
                                    return QStringLiteral("Material de teste %1").arg(row % 977);
                                case 3:
                                    return (row % 113) * 1.25;
                                default:
                                    return (row % 71) * 0.0125 - 0.3;
                                }
                            });
    // The name must match the template's "pipeline": "rows".
    report.setPipeline(QStringLiteral("rows"), &pipeline);
    ReportDocument listing(report);
    bool ok = measure(out, "grouped listing through the engine", listing);

    // As many pages as the listing has, about.
    const int pages = int(std::clamp<qint64>(rows / 25, 1, 2000));
    LongDocument inMemory(pages);
    // measure() comes first in the && so the second run happens even when the first failed.
    ok = measure(out,
                 qPrintable(QStringLiteral("%1 pages built in memory (the viewer's own share)").arg(pages)),
                 inMemory) &&
         ok;
    return ok ? 0 : 1;
}
