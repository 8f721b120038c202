/*
 * Lays out the report's main part into pages, one page per addPage call. advance is a state
 * machine that walks title, group headers, detail, group footers and summary, row by row. fetch
 * lays out the band at the cursor into a queued entry holding a snapshot of the row's bookmark and
 * totals. buildPage takes entries from that queue, places them, splits tall bands, applies the
 * group options, and lays out the page header and footer on the row of the neighbouring body band.
 * Texts needing page numbers are kept per page and resolved when renderPage reads a spooled page
 * back.
 */
#include "engine/Paginator.h"

#include <QCoreApplication>

#include <algorithm>

namespace engine {

namespace {
// Tolerance for comparisons between millimetre sums, so rounding does not move a band that fits
// exactly.
constexpr double epsilonMm = 1e-6;
}

Paginator::Paginator(Report &report) : m_report(report), m_main(*report.m_main), m_layouter(report) {}

// Progress is reported after each page that has more to follow, and once more at the end. For
// example, three pages give progress 1, 2 and 3.
int Paginator::paginate(const QDateTime &printedAt, const std::function<void(int)> &progress)
{
    begin(printedAt);
    while (addPage())
        if (progress)
            progress(pageCount());
    if (progress)
        progress(pageCount());
    return pageCount();
}

void Paginator::begin(const QDateTime &printedAt)
{
    m_report.resolve();
    m_pipeline = m_main.pipeline;
    if (!m_pipeline) {
        // Without a data source the report runs over a single row with no fields, so title, detail
        // and summary each print once.
        m_singleRow = std::make_unique<MemoryPipeline>(QStringList(), std::vector<MemoryPipeline::Row>{{}});
        m_pipeline = m_singleRow.get();
    }
    const ReportSettings &s = m_report.settings();
    m_ctx = LayoutContext();
    m_ctx.printedAt = printedAt;
    m_ctx.mmPrintableWidth = s.mmPrintable().width();
    m_ctx.render = true;
    m_state = State();
    m_state.calcs.assign(size_t(m_report.m_calcCount), CalcState());
    m_ctx.calcs = &m_state.calcs;
    // The last printed height of each group's header, used by keepTogether to estimate a fresh
    // page's room.
    m_mmHeaderHeights.assign(m_main.groups.size(), 0.0);
    m_queue.clear();
    m_spool.clear();
    m_deferred.clear();
    m_pendingOutline.clear();
    m_outline = OutlineNode();
    m_running = true;
    m_finished = false;

    advance(); // opens the rows
}

bool Paginator::addPage()
{
    if (!m_running)
        return false;
    const ReportSettings &s = m_report.settings();
    const int index = pageCount();
    Page page;
    page.index = index;
    page.mmSize = s.mmPaper;
    // The page's list of deferred texts is added before building, because place appends to the
    // last list.
    m_deferred.emplace_back();
    m_pageOutline.clear();
    bool more = false;
    try {
        more = buildPage(page, index);
        m_spool.append(page);
    } catch (...) {
        // After a failure the deferred lists are trimmed to the spooled pages, the pass is stopped
        // and the exception is passed on.
        m_deferred.resize(size_t(pageCount()));
        stop();
        throw;
    }
    if (s.outlineEnabled)
        finishOutline(index);
    if (!more) {
        stop();
        m_finished = true;
    }
    return more;
}

// Safe to call twice. The pipeline is told the pass ended only when the report allows rows to be
// read after the run.
void Paginator::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_queue.clear();
    if (m_report.rowsReadableAfterRun())
        m_pipeline->passEnded();
}

std::unique_ptr<Page> Paginator::renderPage(int index)
{
    std::unique_ptr<Page> page = m_spool.read(index);
    if (!page)
        return nullptr;
    LayoutContext ctx = m_ctx;
    ctx.pageNumber = index + 1;
    // While the pass runs, the page count is given as 0.
    ctx.pageCount = m_finished ? pageCount() : 0; // not known until the pass ends
    for (const DeferredText &text : m_deferred[size_t(index)])
        BandLayouter::resolveDeferred(page->items, text, ctx);
    return page;
}

// Builds the page node and nests the page's group entries by level using a stack of ancestors. For
// example, levels 0, 1, 1, 0 give one level-0 node holding two level-1 nodes, then a second
// level-0 node directly under the page.
void Paginator::finishOutline(int index)
{
    OutlineNode pageNode;
    pageNode.text = QCoreApplication::translate("engine::Report", "Página %1").arg(index + 1);
    pageNode.page = index;
    std::vector<OutlineNode *> stack;
    for (const OutlineEntry &e : m_pageOutline) {
        while (int(stack.size()) > e.level)
            stack.pop_back();
        OutlineNode *parent = stack.empty() ? &pageNode : stack.back();
        parent->children.push_back(OutlineNode{e.text, index, e.mmY, {}});
        stack.push_back(&parent->children.back());
    }
    m_outline.children.push_back(std::move(pageNode));
}

// A group's text is queued when its header is first met, meaning not a continued piece. It is
// given the current y and moved into the page outline only when a band actually lands. A default
// Entry with landed true just empties the queue at the end.
void Paginator::noteOutline(const Entry &entry, bool landed, double mmY)
{
    if (entry.startsGroup && entry.mmPlaced <= 0 &&
        m_main.groups[size_t(entry.state.cursor.level)].def->outline)
        m_pendingOutline.push_back({entry.state.cursor.level, entry.outlineText, 0});
    // A group's node points where its first visible band lands: an empty header placed before a
    // keep-together move does not keep it on the previous page.
    if (!landed)
        return;
    for (OutlineEntry &e : m_pendingOutline) {
        e.mmY = mmY;
        m_pageOutline.push_back(std::move(e));
    }
    m_pendingOutline.clear();
}

Paginator::State Paginator::snapshot() const
{
    State s = m_state;
    s.bookmark = m_pipeline->bookmark();
    return s;
}

// The field index is looked up again only when the pipeline's structure version changes. A missing
// field gives an empty QVariant.
QVariant Paginator::groupValue(int level)
{
    ReportPart::Group &g = m_main.groups[size_t(level)];
    if (g.fieldVersion != m_pipeline->structureVersion()) {
        g.fieldIndex = m_pipeline->fieldIndex(g.def->breakField);
        g.fieldVersion = m_pipeline->structureVersion();
    }
    return g.fieldIndex < 0 ? QVariant() : m_pipeline->value(g.fieldIndex);
}

// Returns null for Start, NoData, Done and any absent band, and fetch then simply advances.
Band *Paginator::bandFor(const Cursor &c) const
{
    switch (c.step) {
    case Step::Title:
        return m_main.title;
    case Step::GroupHeaders:
        return m_main.groups[size_t(c.level)].header;
    case Step::Detail:
        return m_main.detail;
    case Step::GroupFooters:
        return m_main.groups[size_t(c.level)].footer;
    case Step::Summary:
        return m_main.summary;
    default:
        return nullptr;
    }
}

// Passing the last group moves to Detail and adds the current row to the totals once. Entering a
// group header level resets the totals that group resets.
void Paginator::enterHeaders(int level)
{
    Cursor &c = m_state.cursor;
    c.step = Step::GroupHeaders;
    c.level = level;
    if (level >= int(m_main.groups.size())) {
        c.step = Step::Detail;
        m_layouter.accumulate(m_main, m_state.calcs);
        return;
    }
    for (int calc : m_main.groups[size_t(level)].resetCalcs)
        m_state.calcs[size_t(calc)] = CalcState();
}

// On the last row the summary follows. Otherwise the next row begins at the headers of the
// outermost group that changed.
void Paginator::finishRow()
{
    Cursor &c = m_state.cursor;
    if (c.lastRow) {
        c.step = Step::Summary;
        return;
    }
    m_pipeline->next();
    enterHeaders(c.breakLevel);
}

void Paginator::advance()
{
    Cursor &c = m_state.cursor;
    const int groups = int(m_main.groups.size());
    switch (c.step) {
    case Step::Start:
        if (m_pipeline->isActive())
            m_pipeline->first();
        // An inactive or empty pipeline leads to NoData, which yields one blank page.
        c.step = !m_pipeline->isActive() || m_pipeline->eof() ? Step::NoData : Step::Title;
        break;
    case Step::NoData:
        c.step = Step::Done;
        break;
    case Step::Title:
        enterHeaders(0);
        break;
    case Step::GroupHeaders:
        enterHeaders(c.level + 1);
        break;
    // Example: with three groups, if the next row differs first at level 1, breakLevel is 1.
    // Footers 2 and 1 then print, and headers 1 and 2 open again. The last row gives breakLevel 0,
    // so every footer prints. With no groups, level −1 is below breakLevel and the row ends at
    // once.
    case Step::Detail: {
        // Look one row ahead to learn which groups end here; footers print on the group's last row.
        std::vector<QVariant> current(static_cast<size_t>(groups));
        for (int l = 0; l < groups; ++l)
            current[size_t(l)] = groupValue(l);
        const DataPipeline::Bookmark here = m_pipeline->bookmark();
        m_pipeline->next();
        c.lastRow = m_pipeline->eof();
        c.breakLevel = c.lastRow ? 0 : groups;
        for (int l = 0; !c.lastRow && l < groups; ++l)
            if (groupValue(l) != current[size_t(l)]) {
                c.breakLevel = l;
                break;
            }
        // The current row is restored so its footers show this row's values.
        m_pipeline->gotoBookmark(here);
        c.step = Step::GroupFooters;
        c.level = groups - 1;
        if (c.level < c.breakLevel)
            finishRow();
        break;
    }
    case Step::GroupFooters:
        if (--c.level < c.breakLevel)
            finishRow();
        break;
    case Step::Summary:
        c.step = Step::Done;
        break;
    case Step::Done:
        break;
    }
}

// The number of groups that enclose the cursor. A footer's own group still counts; a header's own
// group does not yet.
int Paginator::openGroups(const Cursor &c) const
{
    switch (c.step) {
    case Step::Detail:
        return int(m_main.groups.size());
    case Step::GroupFooters:
        return c.level + 1;
    case Step::GroupHeaders:
        return c.level;
    default:
        return 0;
    }
}

// Adds at most one entry per call and skips steps that have no band. It returns false only at Done
// or NoData.
bool Paginator::fetch()
{
    for (;;) {
        Cursor &c = m_state.cursor;
        if (c.step == Step::Done || c.step == Step::NoData)
            return false;
        Band *band = bandFor(c);
        if (!band) {
            advance();
            continue;
        }
        Entry e;
        // The snapshot is taken before advance, so the entry keeps the cursor and row of its own
        // band.
        e.state = snapshot();
        e.startsGroup = c.step == Step::GroupHeaders;
        if (e.startsGroup && m_main.groups[size_t(c.level)].def->outline)
            e.outlineText = BandLayouter::formatValue(groupValue(c.level), QString());
        e.out = m_layouter.layout(*band, m_ctx);
        // The height is recorded only for printed headers, so a hidden header keeps its earlier
        // value.
        if (e.startsGroup && e.out.printed)
            m_mmHeaderHeights[size_t(c.level)] = e.out.mmHeight;
        advance();
        m_queue.push_back(std::move(e));
        return true;
    }
}

Paginator::Entry *Paginator::front()
{
    if (m_queue.empty() && !fetch())
        return nullptr;
    return &m_queue.front();
}

// Sums the unplaced height of the group's bands, fetching as needed. It stops at the group's
// footer, at the summary, or once the sum passes mmLimit, because callers only need to know
// whether it fits. Entries fetched here stay queued and are placed later without another layout.
double Paginator::measureGroup(int level, double mmLimit)
{
    // The group's bands are laid out ahead, once; placing them later uses these same outputs.
    double sum = 0;
    for (size_t i = 0;; ++i) {
        if (i >= m_queue.size() && !fetch())
            break;
        const Entry &e = m_queue[i];
        if (e.state.cursor.step == Step::Summary)
            break;
        if (e.out.printed)
            sum += e.out.mmHeight - e.mmPlaced;
        if (sum > mmLimit)
            break;
        if (e.state.cursor.step == Step::GroupFooters && e.state.cursor.level == level)
            break;
    }
    return sum;
}

// Moves the pipeline and totals to `row` only for this layout, then restores both. An empty
// pipeline is not moved.
BandOutput Paginator::layoutOnRow(Band &band, const State &row)
{
    // Bands around the body show the row (and totals) of the body band next to them, not of the
    // bands measured ahead.
    const DataPipeline::Bookmark here = m_pipeline->bookmark();
    const std::vector<CalcState> calcs = m_state.calcs;
    if (!m_pipeline->isEmpty())
        m_pipeline->gotoBookmark(row.bookmark);
    m_state.calcs = row.calcs;
    BandOutput out = m_layouter.layout(band, m_ctx);
    if (!m_pipeline->isEmpty())
        m_pipeline->gotoBookmark(here);
    m_state.calcs = calcs;
    return out;
}

// The headers are laid out on the row of the first body band to come, and only for groups still
// open there.
void Paginator::reprintHeaders(Page &page, const State &next, double &mmY)
{
    const int open = openGroups(next.cursor);
    for (int l = 0; l < open; ++l) {
        const ReportPart::Group &g = m_main.groups[size_t(l)];
        if (!g.def->reprintHeader)
            continue;
        BandOutput out = layoutOnRow(*g.header, next);
        if (out.printed) {
            place(page, out, 0, out.mmHeight, mmY);
            mmY += out.mmHeight;
        }
    }
}

void Paginator::place(Page &page, BandOutput &band, double mmFrom, double mmTo, double mmY)
{
    // Band coordinates are shifted so band height mmFrom lands at page y mmY, right of the left
    // margin.
    const double dx = m_report.settings().mmMargins.left();
    const double dy = mmY - mmFrom;
    // An item belongs to a piece when its top lies in [mmFrom, mmTo), with 1e-3 mm slack. For
    // example, for a 100 mm band cut at 60, the second piece keeps items with top ≥ 59.999 and
    // places them at mmY + top − 60.
    const bool whole = mmFrom <= epsilonMm && mmTo >= band.mmHeight - epsilonMm;
    auto inPiece = [&](double top) {
        if (whole)
            return true;
        if (mmFrom > epsilonMm && top < mmFrom - 1e-3)
            return false;
        return !(mmTo < band.mmHeight - epsilonMm && top >= mmTo - 1e-3);
    };
    // A band broken across pages keeps its own coordinates: each piece places copies.
    for (PageItem &item : band.items) {
        if (!inPiece(itemTop(item)))
            continue;
        // A whole band is placed once, so its items are moved. A piece copies them because later
        // pieces still need them.
        PageItem placed = whole ? std::move(item) : item;
        translateItem(placed, dx, dy);
        page.items.push_back(std::move(placed));
    }
    // Stretch lines run the full height of this piece.
    for (const StretchLine &line : band.stretchLines)
        page.items.emplace_back(LineItem{QPointF(dx + line.mmX, mmY),
                                         QPointF(dx + line.mmX, mmY + mmTo - mmFrom), line.ptWeight,
                                         line.color});
    for (const DeferredText &text : band.deferred) {
        if (!inPiece(text.mmTop))
            continue;
        DeferredText placed = text;
        translateDeferred(placed, dx, dy);
        m_deferred.back().push_back(placed);
    }
}

bool Paginator::buildPage(Page &page, int index)
{
    const ReportSettings &s = m_report.settings();
    m_ctx.pageNumber = index + 1;
    // With no data the cursor goes to Done and the page is returned empty, which addPage still
    // spools.
    if (m_state.cursor.step == Step::NoData) {
        advance(); // no rows: one blank page
        return false;
    }
    // The page's first body band: laid out already when carried over or measured, else next to come
    // (its event runs after the page header's).
    const State start = m_queue.empty() ? snapshot() : m_queue.front().state;
    State last = start; // the row of the last body band placed, for the page footer
    double y = s.mmMargins.top();
    if (m_main.header) {
        BandOutput out = layoutOnRow(*m_main.header, start);
        if (out.printed) {
            place(page, out, 0, out.mmHeight, y);
            y += out.mmHeight;
        }
    }
    const double pageBodyTop = y;
    // The footer's room is its defined height, reserved only when it is visible.
    const double footerHeight =
        m_main.footer && m_main.footer->isVisible() ? m_main.footer->definition().mmHeight : 0;
    const double bodyBottom = s.mmPaper.height() - s.mmMargins.bottom() - footerHeight;

    // A page that continues groups shows their headers again where the template asks for it.
    if (index > 0)
        reprintHeaders(page, start, y);
    const double bodyStart = y;

    bool more = true;
    for (;;) {
        Entry *e = front();
        if (!e) {
            more = false;
            // Out of bands: the pass ends and any pending group entries land at the current y.
            noteOutline(Entry(), true, y);
            break;
        }
        if (!e->out.printed) {
            noteOutline(*e, false, y);
            m_queue.pop_front();
            continue;
        }
        const int level = e->state.cursor.level;
        // Group rules apply only when a group starts fresh below content already on this page.
        if (e->startsGroup && e->mmPlaced <= 0 && y > bodyStart + epsilonMm) {
            const ReportPart::Group &g = m_main.groups[size_t(level)];
            if (g.def->newPage)
                break;
            if (g.def->keepTogether) {
                // A group that does not fit on the rest of the page starts on the next one, when it
                // fits there (the next page repeats the headers of the groups around it).
                double fresh = bodyBottom - pageBodyTop;
                for (int l = 0; l < level; ++l)
                    if (m_main.groups[size_t(l)].def->reprintHeader)
                        fresh -= m_mmHeaderHeights[size_t(l)];
                // The limit fresh + 1 lets measuring stop as soon as the group cannot fit on any
                // page.
                const double need = measureGroup(level, fresh + 1);
                e = &m_queue.front();
                // The page ends only when the group misses the room left here but fits a fresh
                // page. A group taller than a page starts where it is.
                if (need > bodyBottom - y + epsilonMm && need <= fresh + epsilonMm)
                    break;
            }
        }
        BandOutput &out = e->out;
        const double from = e->mmPlaced;
        const double rest = out.mmHeight - from;
        const double available = bodyBottom - y;
        auto landed = [&] {
            last.bookmark = e->state.bookmark;
            last.calcs = e->state.calcs;
        };
        if (rest <= available + epsilonMm) {
            landed();
            // A zero-height remainder does not anchor the group's entry.
            noteOutline(*e, rest > epsilonMm, y);
            place(page, out, from, out.mmHeight, y);
            y += rest;
            m_queue.pop_front();
            continue;
        }
        const bool bodyEmpty = y <= bodyStart + epsilonMm;
        // A band that would fit on an empty page moves there whole instead of being split.
        if (!bodyEmpty && rest <= bodyBottom - bodyStart + epsilonMm)
            break; // the whole band goes to the next page
        // Too tall for any page: break it at the last row or line boundary that fits.
        double cut = -1;
        // Keeps the last split in list order that is past what is already placed and fits the room
        // left.
        for (double split : out.mmSplits)
            if (split > from + epsilonMm && split - from <= available + epsilonMm)
                cut = split;
        if (cut < 0) {
            if (!bodyEmpty)
                break;
            // On an empty body with no usable split, the cut is forced at the room left, or at
            // least 1 mm, so each page advances the band.
            cut = from + std::max(available, 1.0);
        }
        noteOutline(*e, true, y);
        landed();
        // A cut at the band's end places the rest whole.
        if (cut >= out.mmHeight - epsilonMm) {
            place(page, out, from, out.mmHeight, y);
            y += rest;
            m_queue.pop_front();
            continue;
        }
        place(page, out, from, cut, y);
        y += cut - from;
        // The entry stays at the front with its placed height, and the next page continues it.
        e->mmPlaced = cut;
        break;
    }

    if (m_main.footer) {
        // The footer shows the row of the last body band that landed, at the reserved bottom.
        BandOutput out = layoutOnRow(*m_main.footer, last);
        if (out.printed)
            place(page, out, 0, out.mmHeight, bodyBottom);
    }
    // The next page starts at the first band still queued (or the next to come): no band goes back
    // to an earlier row, so the pipeline may drop them.
    if (more && !m_pipeline->isEmpty())
        m_pipeline->releaseBefore(m_queue.empty() ? m_pipeline->bookmark() : m_queue.front().state.bookmark);
    return more;
}

} // namespace engine
