#pragma once

#include "engine/DisplayList.h"
#include "engine/Report.h"

#include <QDateTime>

#include <vector>

namespace engine {

/// Accumulator of one DB calc.
struct CalcState
{
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
    qint64 count = 0;
};

/// A vertical rule that spans whatever height its band ends up with.
struct StretchLine
{
    double mmX = 0;
    double ptWeight = 0.75;
    QRgb color = 0xff000000;
};

/// A page number or page count placed by a band: its text is known only once the page it lands on
/// and the number of pages are, so it is written when the page is delivered.
struct DeferredText
{
    const Component *component = nullptr;
    double mmLeft = 0; // the component's box, relative to the band until the band is placed
    double mmTop = 0;
    double mmClipLeft = 0; // what the text may not leave (the box, or the printable area)
    double mmClipRight = 0;
};

/// One band laid out: its final height, its items relative to the band's top-left corner (x from
/// the printable area's left edge), and where it may be broken across pages.
struct BandOutput
{
    bool printed = true;
    double mmHeight = 0;
    std::vector<PageItem> items;
    std::vector<double> mmSplits; // ascending offsets where a page may break (between rows/lines)
    std::vector<StretchLine> stretchLines;
    std::vector<DeferredText> deferred;
};

/// What a layout needs to know about the page and the run.
struct LayoutContext
{
    int pageNumber = 1;
    int pageCount = 0; // 0 in the pagination pass
    QDateTime printedAt;
    double mmPrintableWidth = 0;
    double mmOriginX = 0; // left edge of the band being laid out, from the printable area's (subreports)
    bool render = true;   // false: heights only
    std::vector<CalcState> *calcs = nullptr;
};

/// Lays out bands: runs their before-print event, formats their values, wraps memos, runs child
/// subreports. Kept apart from pagination so each can be reasoned about on its own.
class BandLayouter
{
public:
    explicit BandLayouter(Report &report) : m_report(report) {}

    /// Runs the band's before-print event, then lays the band out. The caller decides how often:
    /// the paginator calls it exactly once for each band it prints.
    BandOutput layout(Band &band, LayoutContext &ctx);

    /// Adds the current row of `part`'s pipeline to its calcs.
    void accumulate(ReportPart &part, std::vector<CalcState> &calcs);

    /// The current value of a component's field, or invalid.
    static QVariant fieldValue(Component &c);
    /// Text of a value: null prints nothing, numbers through the float format (general format when
    /// none), dates through the date-time format.
    static QString formatValue(const QVariant &value, const QString &format);

    /// Writes a deferred page number or page count onto its page, `ctx` giving the page's number and
    /// the page count.
    static void resolveDeferred(std::vector<PageItem> &items, const DeferredText &text,
                                const LayoutContext &ctx);

private:
    void layoutSubreport(Component &c, ReportPart &child, LayoutContext &ctx, BandOutput &out, double mmTop);
    QString textOf(Component &c, const LayoutContext &ctx);

    Report &m_report;
};

/// Moves every coordinate of an item.
void translateItem(PageItem &item, double dx, double dy);
void translateDeferred(DeferredText &text, double dx, double dy);
/// Top edge of an item, for deciding which piece of a broken band it belongs to.
double itemTop(const PageItem &item);

} // namespace engine
