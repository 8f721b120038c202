// How long the preview takes to show the first page of a long report, and what paging, thumbnails and
// a search over every page cost. Prints its figures; not run by ctest.
//
//   bench_viewer [pages]      (default 2000)

#include "engine/Document.h"
#include "engine/Viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTextStream>

#include <cstdio>

using namespace engine;

namespace {

// A report whose pagination pass only counts pages and whose pages are laid out when asked: the
// shape of the engine's documents, with a grouped table's worth of items per page.
class LongDocument : public Document
{
public:
    explicit LongDocument(int pages) : m_pageCount(pages)
    {
        m_settings.mmPaper = {297.0, 210.0};
        m_settings.outlineEnabled = m_settings.outlineVisible = true;
        m_settings.thumbnailsEnabled = m_settings.thumbnailsVisible = true;
        m_settings.textSearchEnabled = true;
        m_settings.defaultSearchText = QStringLiteral("<FindText>");
    }

    void generate() override
    {
        m_outline = {};
        for (int i = 0; i < m_pageCount; ++i) {
            if (i % 100 == 0)
                emit statusChanged(QStringLiteral("Gerando página %1").arg(i + 1));
            OutlineNode page{QStringLiteral("Página %1").arg(i + 1), i, 0, {}};
            page.children.push_back({QStringLiteral("Nota %1").arg(1000 + i), i, 30, {}});
            m_outline.children.push_back(std::move(page));
        }
        m_generated = true;
        emit pageCountChanged(m_pageCount);
        emit generated();
    }
    bool isGenerated() const override { return m_generated; }
    int pageCount() const override { return m_generated ? m_pageCount : 0; }
    std::shared_ptr<const Page> page(int index) override
    {
        if (!m_generated || index < 0 || index >= m_pageCount)
            return nullptr;
        auto page = std::make_shared<Page>();
        page->index = index;
        page->mmSize = m_settings.mmPaper;
        for (int row = 0; row < 40; ++row) {
            const double y = 30 + row * 4.2;
            for (int col = 0; col < 9; ++col) {
                TextRun run;
                run.mmOrigin = {6.35 + col * 31.5, y};
                run.mmAscent = 2.3;
                run.mmDescent = 0.6;
                run.font.ptSize = 7;
                run.text = col == 0 ? QStringLiteral("Produto %1").arg(index * 40 + row)
                                    : QString::number((index * 40 + row) * 1.5 + col, 'f', 2);
                run.mmWidth = 1.3 * run.text.size();
                page->items.emplace_back(run);
            }
            page->items.emplace_back(LineItem{{6.35, y + 1}, {290.65, y + 1}, 0.25, 0xff000000});
        }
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

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    QTextStream out(stdout);

    // What the preview window does: a viewer on the report, then generation, then the first paint.
    QElapsedTimer total;
    total.start();
    LongDocument document(pages);
    ReportViewer viewer;
    viewer.resize(1280, 900);
    viewer.setDocument(&document);
    viewer.show();
    QElapsedTimer phase;
    phase.start();
    document.generate();
    const double generateMs = ms(phase);
    phase.restart();
    viewer.pageArea()->grab(); // paints the page area as the screen would
    const double paintMs = ms(phase);
    const double firstPageMs = ms(total);
    out << "pages: " << viewer.pageCount() << "\n"
        << "first page shown after: " << firstPageMs << " ms (generation " << generateMs
        << " ms, first page laid out and painted " << paintMs << " ms)\n";

    phase.restart();
    viewer.thumbnailView()->grab();
    out << "thumbnail pane painted: " << ms(phase) << " ms\n";

    phase.restart();
    viewer.lastPage();
    viewer.pageArea()->grab();
    out << "last page shown: " << ms(phase) << " ms\n";

    phase.restart();
    for (int i = 0; i < 50; ++i) {
        viewer.priorPage();
        viewer.pageArea()->grab();
    }
    out << "paging back, per page: " << ms(phase) / 50 << " ms\n";

    viewer.firstPage();
    viewer.setSearchText(QStringLiteral("Total Geral"));
    phase.restart();
    const bool found = viewer.findNext();
    out << "search through every page to the last: " << ms(phase) << " ms (found: " << found << ", page "
        << viewer.highlightPage() << ")\n";
    return 0;
}
