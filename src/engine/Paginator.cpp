#include "engine/Paginator.h"

#include <QCoreApplication>

#include <algorithm>

namespace engine {

namespace {
constexpr double epsilonMm = 1e-6;
}

Paginator::Paginator(Report &report) : m_report(report), m_main(*report.m_main), m_layouter(report) {}

int Paginator::paginate(const QDateTime &printedAt, const std::function<void(int)> &progress)
{
    m_report.resolve();
    m_pipeline = m_main.pipeline;
    if (!m_pipeline) {
        m_singleRow = std::make_unique<MemoryPipeline>(QStringList(), std::vector<MemoryPipeline::Row>{{}});
        m_pipeline = m_singleRow.get();
    }
    const ReportSettings &s = m_report.settings();
    m_ctx = LayoutContext();
    m_ctx.printedAt = printedAt;
    m_ctx.mmPrintableWidth = s.mmPrintable().width();
    m_ctx.render = false;
    m_state = State();
    m_state.calcs.assign(size_t(m_report.m_calcCount), CalcState());
    m_ctx.calcs = &m_state.calcs;
    m_mmHeaderHeights.assign(m_main.groups.size(), 0.0);
    m_pageStarts.clear();
    m_outline = OutlineNode();

    advance(); // opens the rows
    for (int index = 0;; ++index) {
        m_pageStarts.push_back(snapshot());
        std::vector<OutlineEntry> entries;
        const bool more = buildPage(nullptr, index, &entries);
        if (s.outlineEnabled) {
            OutlineNode pageNode;
            pageNode.text = QCoreApplication::translate("engine::Report", "Página %1").arg(index + 1);
            pageNode.page = index;
            std::vector<OutlineNode *> stack;
            for (const OutlineEntry &e : entries) {
                while (int(stack.size()) > e.level)
                    stack.pop_back();
                OutlineNode *parent = stack.empty() ? &pageNode : stack.back();
                parent->children.push_back(OutlineNode{e.text, index, e.mmY, {}});
                stack.push_back(&parent->children.back());
            }
            m_outline.children.push_back(std::move(pageNode));
        }
        if (progress)
            progress(index + 1);
        if (!more)
            break;
    }
    return pageCount();
}

std::unique_ptr<Page> Paginator::renderPage(int index)
{
    if (index < 0 || index >= pageCount())
        return nullptr;
    restore(m_pageStarts[size_t(index)]);
    m_ctx.render = true;
    m_ctx.pageCount = pageCount();
    auto page = std::make_unique<Page>();
    page->index = index;
    page->mmSize = m_report.settings().mmPaper;
    buildPage(page.get(), index, nullptr);
    m_ctx.render = false;
    return page;
}

Paginator::State Paginator::snapshot() const
{
    State s = m_state;
    s.bookmark = m_pipeline->bookmark();
    return s;
}

void Paginator::restore(const State &s)
{
    m_state.cursor = s.cursor;
    m_state.calcs = s.calcs;
    m_state.bookmark = s.bookmark;
    if (m_state.cursor.step != Step::Start && m_state.cursor.step != Step::NoData && !m_pipeline->isEmpty())
        m_pipeline->gotoBookmark(s.bookmark);
}

QVariant Paginator::groupValue(int level)
{
    ReportPart::Group &g = m_main.groups[size_t(level)];
    if (g.fieldVersion != m_pipeline->structureVersion()) {
        g.fieldIndex = m_pipeline->fieldIndex(g.def->breakField);
        g.fieldVersion = m_pipeline->structureVersion();
    }
    return g.fieldIndex < 0 ? QVariant() : m_pipeline->value(g.fieldIndex);
}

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
    c.mmContinued = 0;
    const int groups = int(m_main.groups.size());
    switch (c.step) {
    case Step::Start:
        if (m_pipeline->isActive())
            m_pipeline->first();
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

double Paginator::measureGroup(int level, double mmLimit)
{
    const State saved = snapshot();
    const bool render = m_ctx.render;
    m_ctx.render = false;
    double sum = 0;
    for (;;) {
        Cursor &c = m_state.cursor;
        if (c.step == Step::Done || c.step == Step::Summary || c.step == Step::NoData)
            break;
        if (Band *band = bandFor(c)) {
            const BandOutput out = m_layouter.layout(*band, m_ctx);
            if (out.printed)
                sum += out.mmHeight - c.mmContinued;
        }
        if (sum > mmLimit)
            break;
        const bool closesGroup = c.step == Step::GroupFooters && c.level == level;
        advance();
        if (closesGroup)
            break;
    }
    restore(saved);
    m_ctx.render = render;
    return sum;
}

void Paginator::place(Page *page, BandOutput &band, double mmFrom, double mmTo, double mmY)
{
    if (!page)
        return;
    const double dx = m_report.settings().mmMargins.left();
    const double dy = mmY - mmFrom;
    const bool whole = mmFrom <= epsilonMm && mmTo >= band.mmHeight - epsilonMm;
    for (PageItem &item : band.items) {
        if (!whole) {
            const double top = itemTop(item);
            if (mmFrom > epsilonMm && top < mmFrom - 1e-3)
                continue;
            if (mmTo < band.mmHeight - epsilonMm && top >= mmTo - 1e-3)
                continue;
        }
        translateItem(item, dx, dy);
        page->items.push_back(std::move(item));
    }
    for (const StretchLine &line : band.stretchLines)
        page->items.emplace_back(LineItem{QPointF(dx + line.mmX, mmY),
                                          QPointF(dx + line.mmX, mmY + mmTo - mmFrom), line.ptWeight,
                                          line.color});
}

bool Paginator::buildPage(Page *page, int index, std::vector<OutlineEntry> *outline)
{
    Cursor &c = m_state.cursor;
    const ReportSettings &s = m_report.settings();
    m_ctx.pageNumber = index + 1;
    if (c.step == Step::NoData) {
        advance(); // no rows: one blank page
        return false;
    }
    double y = s.mmMargins.top();
    if (m_main.header) {
        BandOutput out = m_layouter.layout(*m_main.header, m_ctx);
        if (out.printed) {
            place(page, out, 0, out.mmHeight, y);
            y += out.mmHeight;
        }
    }
    const double pageBodyTop = y;
    const double footerHeight =
        m_main.footer && m_main.footer->isVisible() ? m_main.footer->definition().mmHeight : 0;
    const double bodyBottom = s.mmPaper.height() - s.mmMargins.bottom() - footerHeight;

    // A page that continues groups shows their headers again where the template asks for it.
    if (index > 0) {
        const int open = openGroups(c);
        for (int l = 0; l < open; ++l) {
            const ReportPart::Group &g = m_main.groups[size_t(l)];
            if (!g.def->reprintHeader)
                continue;
            BandOutput out = m_layouter.layout(*g.header, m_ctx);
            if (out.printed) {
                place(page, out, 0, out.mmHeight, y);
                y += out.mmHeight;
            }
        }
    }
    const double bodyStart = y;

    bool more = true;
    for (;;) {
        if (c.step == Step::Done) {
            more = false;
            break;
        }
        Band *band = bandFor(c);
        if (!band) {
            advance();
            continue;
        }
        const bool startsGroup = c.step == Step::GroupHeaders && c.mmContinued <= 0;
        if (startsGroup && y > bodyStart + epsilonMm) {
            const ReportPart::Group &g = m_main.groups[size_t(c.level)];
            if (g.def->newPage)
                break;
            if (g.def->keepTogether) {
                // A group that does not fit on the rest of the page starts on the next one, when it
                // fits there (the next page repeats the headers of the groups around it).
                double fresh = bodyBottom - pageBodyTop;
                for (int l = 0; l < c.level; ++l)
                    if (m_main.groups[size_t(l)].def->reprintHeader)
                        fresh -= m_mmHeaderHeights[size_t(l)];
                const double need = measureGroup(c.level, fresh + 1);
                if (need > bodyBottom - y + epsilonMm && need <= fresh + epsilonMm)
                    break;
            }
        }
        BandOutput out = m_layouter.layout(*band, m_ctx);
        if (!out.printed) {
            advance();
            continue;
        }
        if (c.step == Step::GroupHeaders)
            m_mmHeaderHeights[size_t(c.level)] = out.mmHeight;
        const double from = c.mmContinued;
        const double rest = out.mmHeight - from;
        const double available = bodyBottom - y;
        auto noteOutline = [&] {
            const ReportPart::Group *g = startsGroup ? &m_main.groups[size_t(c.level)] : nullptr;
            if (outline && g && g->def->outline)
                outline->push_back({c.level, BandLayouter::formatValue(groupValue(c.level), QString()), y});
        };
        if (rest <= available + epsilonMm) {
            noteOutline();
            place(page, out, from, out.mmHeight, y);
            y += rest;
            advance();
            continue;
        }
        const bool bodyEmpty = y <= bodyStart + epsilonMm;
        if (!bodyEmpty && rest <= bodyBottom - bodyStart + epsilonMm)
            break; // the whole band goes to the next page
        // Too tall for any page: break it at the last row or line boundary that fits.
        double cut = -1;
        for (double split : out.mmSplits)
            if (split > from + epsilonMm && split - from <= available + epsilonMm)
                cut = split;
        if (cut < 0) {
            if (!bodyEmpty)
                break;
            cut = from + std::max(available, 1.0);
        }
        noteOutline();
        if (cut >= out.mmHeight - epsilonMm) {
            place(page, out, from, out.mmHeight, y);
            y += rest;
            advance();
            continue;
        }
        place(page, out, from, cut, y);
        y += cut - from;
        c.mmContinued = cut;
        break;
    }

    if (m_main.footer) {
        BandOutput out = m_layouter.layout(*m_main.footer, m_ctx);
        if (out.printed)
            place(page, out, 0, out.mmHeight, bodyBottom);
    }
    return more;
}

} // namespace engine
