#pragma once

#include "engine/BandLayout.h"
#include "engine/Outline.h"

#include <functional>
#include <memory>

namespace engine {

/// Walks a report's rows and bands and breaks them into pages.
///
/// paginate() is the cheap pass: heights only, nothing drawn; it records the state at the start of
/// every page (where the cursor is, the calcs, the row). renderPage(i) restores page i's start and
/// lays out just that page, so pages come on demand, in any order, with flat memory.
class Paginator
{
public:
    explicit Paginator(Report &report);

    /// Runs the pagination pass; `progress` gets the number of pages counted so far.
    int paginate(const QDateTime &printedAt, const std::function<void(int)> &progress = {});
    int pageCount() const { return int(m_pageStarts.size()); }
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
        double mmContinued = 0; // > 0: the current step's band continues from this offset
    };
    struct State
    {
        Cursor cursor;
        std::vector<CalcState> calcs;
        DataPipeline::Bookmark bookmark = 0;
    };
    struct OutlineEntry
    {
        int level;
        QString text;
        double mmY;
    };

    bool buildPage(Page *page, int index, std::vector<OutlineEntry> *outline);
    Band *bandFor(const Cursor &c) const;
    void advance();
    void enterHeaders(int level);
    void finishRow();
    int openGroups(const Cursor &c) const;
    double measureGroup(int level, double mmLimit);
    State snapshot() const;
    void restore(const State &s);
    QVariant groupValue(int level);
    void place(Page *page, BandOutput &band, double mmFrom, double mmTo, double mmY);

    Report &m_report;
    ReportPart &m_main;
    BandLayouter m_layouter;
    DataPipeline *m_pipeline = nullptr;
    std::unique_ptr<MemoryPipeline> m_singleRow; // a report without a pipeline prints its detail once
    State m_state;
    LayoutContext m_ctx;
    std::vector<State> m_pageStarts;
    std::vector<double> m_mmHeaderHeights; // last height of each group header, for keep-together
    OutlineNode m_outline;
};

} // namespace engine
