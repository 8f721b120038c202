#pragma once

#include "engine/BandLayout.h"
#include "engine/Outline.h"
#include "engine/PageSpool.h"

#include <deque>
#include <functional>
#include <memory>

namespace engine {

/// Walks a report's rows and bands and breaks them into pages.
///
/// paginate() is one pass over the rows in print order: each band is laid out once (its
/// before-print event runs once), placed, and its page written to a spool as soon as the page is
/// full. Keep-together measures a group by laying its bands out ahead and then placing those same
/// outputs; a band too tall for the rest of a page is carried over, never laid out again. Page
/// numbers and page counts are written when a page is read back, so "page N of M" is right on every
/// page. renderPage(i) reads page i back: pages come on demand, in any order, with flat memory.
class Paginator
{
public:
    explicit Paginator(Report &report);

    /// Runs the pass; `progress` gets the number of pages finished so far.
    int paginate(const QDateTime &printedAt, const std::function<void(int)> &progress = {});

    /// The same pass a page at a time, for callers that show pages while the rest is laid out: begin()
    /// opens the rows, addPage() lays out and spools the next page and returns whether more follow,
    /// stop() ends a pass early (the pages so far stay readable). An exception out of addPage() ends
    /// the pass.
    void begin(const QDateTime &printedAt);
    bool addPage();
    void stop();
    /// A pass is open: begun, not finished nor stopped.
    bool isRunning() const { return m_running; }
    /// The last pass ran to its end, so the page count is final.
    bool isFinished() const { return m_finished; }

    /// Pages spooled so far (all of them once the pass is finished).
    int pageCount() const { return m_spool.count(); }
    /// Page `index` read back; texts of the page count show it only once the pass is finished.
    std::unique_ptr<Page> renderPage(int index);
    const OutlineNode &outline() const { return m_outline; }

private:
    enum class Step { Start, NoData, Title, GroupHeaders, Detail, GroupFooters, Summary, Done };

    struct Cursor
    {
        Step step = Step::Start;
        int level = 0;      // group level of GroupHeaders / GroupFooters
        int breakLevel = 0; // outermost group that ends after the current row
        bool lastRow = false;
    };
    struct State
    {
        Cursor cursor;
        std::vector<CalcState> calcs;
        DataPipeline::Bookmark bookmark = 0;
    };
    /// A band laid out and waiting to be placed.
    struct Entry
    {
        State state; // where the walk was when the band was laid out
        BandOutput out;
        bool startsGroup = false;
        QString outlineText;
        double mmPlaced = 0; // > 0: the band continues from this offset
    };
    struct OutlineEntry
    {
        int level;
        QString text;
        double mmY;
    };

    bool buildPage(Page &page, int index);
    bool fetch();
    Entry *front();
    double measureGroup(int level, double mmLimit);
    void reprintHeaders(Page &page, const State &next, double &mmY);
    BandOutput layoutOnRow(Band &band, const State &row);
    void noteOutline(const Entry &entry, bool landed, double mmY);
    void finishOutline(int index);
    Band *bandFor(const Cursor &c) const;
    void advance();
    void enterHeaders(int level);
    void finishRow();
    int openGroups(const Cursor &c) const;
    State snapshot() const;
    QVariant groupValue(int level);
    void place(Page &page, BandOutput &band, double mmFrom, double mmTo, double mmY);

    Report &m_report;
    ReportPart &m_main;
    BandLayouter m_layouter;
    DataPipeline *m_pipeline = nullptr;
    std::unique_ptr<MemoryPipeline> m_singleRow; // a report without a pipeline prints its detail once
    State m_state;
    LayoutContext m_ctx;
    std::deque<Entry> m_queue;             // laid out ahead (keep-together) or carried to the next page
    std::vector<double> m_mmHeaderHeights; // last height of each group header, for keep-together
    PageSpool m_spool;
    std::vector<std::vector<DeferredText>> m_deferred; // per page
    std::vector<OutlineEntry> m_pageOutline;           // entries of the page being built
    std::vector<OutlineEntry> m_pendingOutline;        // groups whose first visible band is still to land
    OutlineNode m_outline;
    bool m_running = false;
    bool m_finished = false;
};

} // namespace engine
