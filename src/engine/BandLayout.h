#pragma once

#include "engine/DisplayList.h"
#include "engine/Report.h"

#include <QDateTime>

#include <vector>

// Texts wider than their box. A wrong figure is worse than a missing one, so the engine never prints a
// figure with characters cut off; only plain text is cut at its box (TextFit).
//   figures (TextFit::Whole): DB calcs; system variables (page number, page count, "Página N de M",
//     print date and time); DB texts whose field value is a number, date or time (display format or
//     not); variables holding a number, date or time.
//   plain text (TextFit::Clip): labels; DB texts and variables holding text (a number the statement
//     already turned into text included) or nothing; memos, which wrap instead.
// A figure's room is its box (the printable width for one that sizes itself to its text), less an end
// that another text component of the band lays over (the detail's box weight and the hyphen closing
// its column). A figure that fits its room prints as aligned, moved inside the room where it would pass
// an edge; a wider one prints whole in a smaller size of its font, on the same baseline, down to
// minimumFigurePt. When even that size is too wide it keeps that size and takes the blank band beside
// its box, on the side its alignment grows to (the left of a right-aligned figure, both sides of a
// centred one) up to the nearest component on its line; the other components keep their places. Only
// then does the room show "#" marks (as a spreadsheet does), never a shorter number; a total (a DB
// calc, or any figure of a summary or group footer) never shows the marks: it shrinks further instead.
// Every device and the viewer draw the same layout, so all show the same.

namespace engine {

/// How a text wider than its box prints.
enum class TextFit {
    Clip,  ///< cut at the box: what shows is what fits
    Whole, ///< a figure: shrunk to fit, else the overflow mark
};

/// The smallest size a figure is shrunk to before it takes the blank room beside its box, in points.
/// 5 pt Arial digits are 1.25 mm tall (15 dots on a 300-dpi printer), still read without a lens on
/// paper and in the preview's zoom; it is the size of the small print of invoices. The listing's 7 pt
/// columns then hold a figure of 40 % more digits than designed (200000 in a 6.5 mm column).
inline constexpr double minimumFigurePt = 5.0;

/// A figure fitted into its room: the font (shrunk, or the original) and the text (the figure, or as
/// many "#" as fit, at least one).
struct FittedFigure
{
    int fontId = 0;
    QString text;
};
/// Fits `text`, measured in the font `fontId`, into `mmRoom` millimetres (the rule above).
FittedFigure fitFigure(int fontId, const QString &text, double mmRoom);
/// The largest size of the font `fontId`, down to `ptMinimum`, in which `text` fits `mmRoom`
/// millimetres: `fontId` itself when it fits, -1 when not even the smallest size does.
int shrinkToFit(int fontId, const QString &text, double mmRoom, double ptMinimum = minimumFigurePt);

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

    /// Whether a component's text is a figure (never cut) or plain text (cut at its box).
    static TextFit fitOf(Component &c);
    /// A figure's room: its box between mmLeft and mmRight, less an end another text covers.
    static QRectF figureRoom(const Component &figure, double mmLeft, double mmRight);
    /// The blank band around a figure's box on its line: from the nearest component on its left to the
    /// nearest on its right (the printable area's edges when there is none); `mmTop` is the figure's
    /// top and `mmGrown` how much its band grew, both as laid out.
    static QRectF blankRoom(const Band &band, const Component &figure, double mmTop, double mmGrown,
                            double mmBandHeight, const LayoutContext &ctx);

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
