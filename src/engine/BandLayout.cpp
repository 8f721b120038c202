/*
 * Lays out one report band into page items (text runs, lines, rectangles, images) measured in
 * millimetres from the band's top-left. `layout` first sizes the stretching components (wrapped
 * memos and subreports) to fix the band's height and its candidate split points; then, only when
 * `ctx.render` is set, it emits an item per visible component, moving bottom-anchored ones down by
 * the growth. All text goes through `addText`, which cuts plain text at glyph boundaries but keeps
 * figures whole by shrinking them, widening them into blank room beside their box (`figureRoom`,
 * then `blankRoom` computed on a second call), or replacing them with `#` marks. Page-dependent
 * system variables are handed back as deferred texts for `resolveDeferred` once page numbers are
 * known. Subreports recurse through `layoutSubreport`, which resets their calcs and translates the
 * child bands' items into the parent band.
 */
#include "engine/BandLayout.h"

#include "engine/Logging.h"
#include "engine/TextMetrics.h"
#include "format/DateTime.h"
#include "format/FormatFloat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace engine {

namespace {

// Millimetres per typographic point (1/72 inch); turns line and outline weights given in points
// into layout units.
constexpr double mmPerPt = 25.4 / 72.0;
// Slack for float comparisons, so boxes that only touch do not count as overlapping and splits
// landing on a band edge are dropped.
constexpr double epsilonMm = 1e-6;

} // namespace

// Returns `fontId` itself if the text already fits `mmRoom` within 0.01 mm; otherwise the id of
// the largest size on a 0.25 pt grid, not below `ptMinimum`, at which it fits, or -1. Example: 10
// pt text 50 mm wide in 40 mm of room starts at floor(10·40/50 / 0.25)·0.25 = 8.0 pt, then tries
// 7.75, 7.5 and so on.
int shrinkToFit(int fontId, const QString &text, double mmRoom, double ptMinimum)
{
    constexpr double toleranceMm = 0.01;
    constexpr double ptStep = 0.25; // few sizes: each one is a font measured and embedded
    TextMetrics &metrics = TextMetrics::instance();
    const double width = metrics.width(fontId, text);
    if (width <= mmRoom + toleranceMm)
        return fontId;
    // Text that measures within tolerance of zero room was already accepted above; past that, no
    // size can fit, and the loop's first size would be zero or less.
    if (mmRoom <= 0)
        return -1;
    // A copy of the font's spec: only its size changes on each try, and `metrics.fontId` turns
    // each size back into an id that can be measured.
    FontSpec smaller = metrics.font(fontId);
    // widths grow with the size, so the first size tried is the largest that can fit
    for (double pt = std::floor(smaller.ptSize * mmRoom / width / ptStep) * ptStep; pt >= ptMinimum;
         pt -= ptStep) {
        smaller.ptSize = pt;
        const int shrunk = metrics.fontId(smaller);
        if (metrics.width(shrunk, text) <= mmRoom + toleranceMm)
            return shrunk;
    }
    return -1;
}

// Tries `shrinkToFit` with the minimum size its declaration defaults to; failing that, it keeps
// the original font and fills the room with as many `#` marks as fit at full size. Example: 10 mm
// of room and a 2.1 mm mark give (10 + 0.01) / 2.1 = 4.77, so four marks.
FittedFigure fitFigure(int fontId, const QString &text, double mmRoom)
{
    constexpr double toleranceMm = 0.01;
    if (const int shrunk = shrinkToFit(fontId, text, mmRoom); shrunk >= 0)
        return {shrunk, text};
    TextMetrics &metrics = TextMetrics::instance();
    const QChar mark = QLatin1Char('#');
    // At least one mark, even when the room is narrower than a single mark.
    const auto count =
        std::max<qsizetype>(1, qsizetype((mmRoom + toleranceMm) / metrics.width(fontId, mark)));
    return {fontId, QString(count, mark)};
}

namespace {

/// Where a figure of a band may print (see BandLayout.h).
struct FigureSpace
{
    QRectF room;                // its box, less the ends other texts of the band cover
    std::optional<QRectF> wide; // the blank band beside the box; worked out only when needed
    // `layout` sets this for calc components and for any figure in a summary or group-footer band.
    bool total = false;         // never the overflow mark
};

// Plain text never leaves its box: glyphs that do not lie wholly between mmClipLeft and mmClipRight
// are left out (what the screen would clip), so no device draws past the box and text extraction sees
// only what shows. A figure is never cut (see BandLayout.h): it is shrunk to fit, takes the blank room
// beside its box, or (not a total) shows the overflow mark. Returns false, adding nothing, when a
// figure needs `space->wide` and it is not worked out yet.
bool addText(std::vector<PageItem> &items, int fontId, QRgb color, QString text, double mmX, double mmTop,
             double mmWidth, double mmHeight, Alignment alignment, double mmClipLeft, double mmClipRight,
             TextFit fit = TextFit::Clip, const FigureSpace *space = nullptr)
{
    // An empty text succeeds at once, so a caller never works out blank room for it.
    if (text.isEmpty())
        return true;
    constexpr double toleranceMm = 0.01;
    TextMetrics &metrics = TextMetrics::instance();
    const TextMetrics::FontMm &m = metrics.metrics(fontId);
    // The baseline comes from the component's own font; every run of this call, shrunk or clipped,
    // shares it.
    const double mmBaseline = mmTop + m.ascent;
    int runFontId = fontId;
    double textWidth = metrics.width(fontId, text);
    // Left edge of a text of the given width in the component's box; `Left` and any other
    // alignment start at `mmX`.
    auto aligned = [&](double width) {
        if (alignment == Alignment::Right)
            return mmX + mmWidth - width;
        if (alignment == Alignment::Center)
            return mmX + (mmWidth - width) / 2;
        return mmX;
    };
    // Only figures given a `FigureSpace` narrow their clip limits to the room that neighbours
    // leave free.
    if (fit == TextFit::Whole && space) {
        // a figure's room: its box, less the ends that other texts of the band cover
        mmClipLeft = std::max(mmClipLeft, space->room.left());
        // Taking the max with the new left keeps right ≥ left, so a fully covered room has zero
        // width instead of a negative one.
        mmClipRight = std::max(mmClipLeft, std::min(mmClipRight, space->room.right()));
    }
    double x = aligned(textWidth);
    // The fit test is positional: a text narrow enough but aligned past an edge still fails and is
    // moved below.
    const bool fits = x >= mmClipLeft - toleranceMm && x + textWidth <= mmClipRight + toleranceMm;
    bool clipped = false;
    // aligned as the template says, moved into [left, right] where it passes an edge
    auto placeWithin = [&](double left, double right) {
        // When the text is wider than the range, `max(left, right - width)` pins it to `left`.
        // Example: range 0..10, width 12 gives clamp(x, 0, 0) = 0.
        x = std::clamp(aligned(textWidth), left, std::max(left, right - textWidth));
    };
    // Figures try, in order: their own room (which may only need a move, `shrinkToFit` then
    // returning `fontId`), the widened blank band at the legible minimum size, for totals any size
    // down to 1 pt, and finally overflow marks.
    if (!fits && fit == TextFit::Whole) {
        int shrunk = shrinkToFit(fontId, text, mmClipRight - mmClipLeft);
        double left = mmClipLeft, right = mmClipRight;
        // Without a `space` (as `resolveDeferred` calls it) a figure goes straight from shrinking
        // to marks.
        if (shrunk < 0 && space) {
            // Nothing has been added yet, so the caller can compute `blankRoom` and call again
            // with the same arguments; `layout` does exactly this.
            if (!space->wide)
                return false;
            // the blank band beside the box, on the side the alignment grows to
            if (alignment != Alignment::Left)
                left = std::min(left, space->wide->left());
            // A left-aligned figure widens only to the right, a right-aligned one only to the
            // left, a centred one both ways.
            if (alignment != Alignment::Right)
                right = std::max(right, space->wide->right());
            // The size tried in the widened range is `minimumFigurePt`, or the font's own size if
            // that is smaller already.
            FontSpec smallest = metrics.font(fontId);
            smallest.ptSize = std::min(smallest.ptSize, minimumFigurePt);
            const int legible = metrics.fontId(smallest);
            if (metrics.width(legible, text) <= right - left + toleranceMm) {
                shrunk = legible;
            } else if (space->total) {
                // a total is never replaced: smaller than legible, or at worst past its room
                constexpr double ptTiny = 1.0;
                // Shrinks within the widened range all the way down to 1 pt before giving up.
                shrunk = shrinkToFit(fontId, text, right - left, ptTiny);
                qCWarning(lcEngine) << "a total" << text << "prints below" << minimumFigurePt
                                    << "pt: its column is too narrow for it";
                // Even 1 pt does not fit: the total prints at the legible size, and infinite
                // limits make `placeWithin` keep the template's aligned position untouched.
                if (shrunk < 0) {
                    shrunk = legible;
                    left = -std::numeric_limits<double>::infinity();
                    right = std::numeric_limits<double>::infinity();
                }
            }
        }
        // A non-total figure that fit nowhere leaves `shrunk` at -1 and falls through to the
        // marks.
        if (shrunk >= 0) {
            runFontId = shrunk;
            textWidth = metrics.width(runFontId, text);
            placeWithin(left, right);
        } else {
            // Marks are measured against the figure's own room, not the wider blank band.
            const FittedFigure marks = fitFigure(fontId, text, mmClipRight - mmClipLeft);
            runFontId = marks.fontId;
            text = marks.text;
            textWidth = metrics.width(runFontId, text);
            placeWithin(mmClipLeft, mmClipRight);
            // A clip rectangle is set only when even one mark is wider than the room.
            clipped = textWidth > mmClipRight - mmClipLeft + toleranceMm; // a room narrower than one mark
        }
    } else if (!fits) {
        // `prefix[i]` is the measured width of the first i UTF-16 units, so any cut position maps
        // straight to an x offset.
        std::vector<double> prefix(size_t(text.size()) + 1, 0.0);
        for (qsizetype i = 1; i <= text.size(); ++i)
            prefix[size_t(i)] = metrics.width(fontId, text.left(i));
        // A cut may fall at either end or anywhere except just before a low surrogate, so a
        // surrogate pair is never split.
        auto boundary = [&](qsizetype i) {
            return i <= 0 || i >= text.size() || !text.at(i).isLowSurrogate();
        };
        // Drops leading units until the remaining text starts inside the left limit.
        qsizetype first = 0;
        while (first < text.size() &&
               (x + prefix[size_t(first)] < mmClipLeft - toleranceMm || !boundary(first)))
            ++first;
        // Drops trailing units until the kept text ends inside the right limit. Example: x = 0,
        // limits 5..20, prefix widths 0,4,8,12,16,20,24 give first = 2 and last = 5: text[2..5) at
        // x = 8, 12 mm wide.
        qsizetype last = text.size();
        while (last > first && (x + prefix[size_t(last)] > mmClipRight + toleranceMm || !boundary(last)))
            --last;
        // Nothing lies wholly inside the limits: no run is emitted, yet the call still succeeds.
        if (last <= first)
            return true;
        x += prefix[size_t(first)];
        textWidth = prefix[size_t(last)] - prefix[size_t(first)];
        text = text.mid(first, last - first);
        clipped = true;
    }
    const TextMetrics::FontMm &runMetrics = metrics.metrics(runFontId);
    TextRun run;
    run.mmOrigin = QPointF(x, mmBaseline); // a shrunk figure keeps the line's baseline
    run.mmWidth = textWidth;
    run.mmAscent = runMetrics.ascent;
    run.mmDescent = runMetrics.descent;
    run.text = std::move(text);
    run.font = metrics.font(runFontId);
    run.color = color;
    // The clip is at least one font line high, so callers passing a zero height (as
    // `addJustifiedLine` does) still cover the glyphs.
    if (clipped)
        run.mmClip = QRectF(mmClipLeft, mmTop, mmClipRight - mmClipLeft, std::max(mmHeight, m.height));
    items.emplace_back(std::move(run));
    return true;
}

// One justified line: words spread so the line fills the width. Every blank between two words
// stretches alike, so a run of blanks stays wider than one; blanks that open the line stay as they are.
void addJustifiedLine(std::vector<PageItem> &items, int fontId, QRgb color, const QString &line, double mmX,
                      double mmTop, double mmWidth)
{
    // A word with the count of blanks just before it; blanks after the last word are never stored,
    // so trailing blanks are dropped.
    struct Word
    {
        QString text;
        qsizetype blanksBefore = 0;
    };
    std::vector<Word> words;
    qsizetype blanks = 0;
    // Only plain spaces separate words; any other character belongs to a word.
    for (qsizetype at = 0; at < line.size();) {
        if (line.at(at) == QLatin1Char(' ')) {
            ++blanks;
            ++at;
            continue;
        }
        qsizetype end = line.indexOf(QLatin1Char(' '), at);
        if (end < 0)
            end = line.size();
        words.push_back({line.mid(at, end - at), blanks});
        blanks = 0;
        at = end;
    }
    // Fewer than two words leaves nothing to spread, so the line prints left-aligned, clipped to
    // its box.
    if (words.size() < 2) {
        addText(items, fontId, color, line, mmX, mmTop, mmWidth, 0, Alignment::Left, mmX, mmX + mmWidth);
        return;
    }
    TextMetrics &metrics = TextMetrics::instance();
    const double space = metrics.width(fontId, QStringLiteral(" "));
    // Leading blanks keep their natural width as an indent.
    const double indent = space * double(words.front().blanksBefore);
    double wordsWidth = 0;
    qsizetype gaps = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        wordsWidth += metrics.width(fontId, words[i].text);
        if (i > 0)
            gaps += words[i].blanksBefore;
    }
    // At least two words guarantee at least one gap. Example: 100 mm width, 60 mm of words, no
    // indent and 4 blanks give 10 mm per blank; a word after two blanks moves 20 mm.
    const double perBlank = (mmWidth - indent - wordsWidth) / double(gaps);
    double x = mmX + indent;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            x += perBlank * double(words[i].blanksBefore);
        // Each word is its own run, clipped to the line's box, so it is placed exactly at its
        // spread position.
        addText(items, fontId, color, words[i].text, x, mmTop, mmWidth, 0, Alignment::Left, mmX,
                mmX + mmWidth);
        x += metrics.width(fontId, words[i].text);
    }
}

} // namespace

// The part of a figure's box between the left..right limits that no other text of its band covers at
// either end: a figure shrunk to fit its box stays clear of a neighbour's text laid over the box's
// edge (the detail's box weight and the hyphen closing its column).
QRectF BandLayouter::figureRoom(const Component &figure, double mmLeft, double mmRight)
{
    // Only visible neighbours overlapping left..right horizontally count: one starting right of
    // the figure's centre caps the right edge, one ending left of it lifts the left edge, and one
    // spanning the centre changes nothing. Example: box 20..40, centre 30, neighbour at 38..45
    // gives right = 38.
    const ComponentTemplate &d = figure.m_def;
    const double centre = d.mmLeft + d.mmWidth / 2;
    for (const Component *other : figure.m_neighbours) {
        const ComponentTemplate &o = other->m_def;
        if (!other->m_visible || (o.kind == ComponentKind::Label && other->m_text.isEmpty()) ||
            o.mmLeft >= mmRight || o.mmLeft + o.mmWidth <= mmLeft)
            continue;
        if (o.mmLeft > centre)
            mmRight = std::min(mmRight, o.mmLeft);
        else if (o.mmLeft + o.mmWidth < centre)
            mmLeft = std::max(mmLeft, o.mmLeft + o.mmWidth);
    }
    return QRectF(mmLeft, d.mmTop, std::max(0.0, mmRight - mmLeft), d.mmHeight);
}

// Starts from the whole printable width and narrows it by each other visible component that shares
// the figure's vertical span and lies wholly beside the box, returning the free band around it.
QRectF BandLayouter::blankRoom(const Band &band, const Component &figure, double mmTop, double mmGrown,
                               double mmBandHeight, const LayoutContext &ctx)
{
    const ComponentTemplate &d = figure.m_def;
    const double boxLeft = d.mmLeft, boxRight = d.mmLeft + d.mmWidth;
    const double top = mmTop, bottom = mmTop + d.mmHeight;
    // Band coordinates sit `mmOriginX` right of the printable left edge. Example: origin 15 mm and
    // printable width 180 mm give -15..165.
    double left = -ctx.mmOriginX, right = ctx.mmPrintableWidth - ctx.mmOriginX;
    TextMetrics &metrics = TextMetrics::instance();
    for (const Component *other : band.m_components) {
        const ComponentTemplate &o = other->m_def;
        if (other == &figure || !other->m_visible || (o.kind == ComponentKind::Label && other->m_text.isEmpty()))
            continue;
        // Bottom-anchored components are moved down by the growth, as `layout` places them.
        const double oTop = o.mmTop + (o.anchorBottom ? mmGrown : 0);
        QRectF taken(o.mmLeft, oTop, o.mmWidth, o.mmHeight);
        switch (o.kind) {
        case ComponentKind::Line: {
            // a line takes its stroke, not its box
            const double w = o.ptWeight * mmPerPt;
            if (o.linePosition == LinePosition::Left || o.linePosition == LinePosition::Right) {
                const double x = o.linePosition == LinePosition::Left ? o.mmLeft : o.mmLeft + o.mmWidth - w;
                // A full-height vertical line spans the whole band from its top.
                taken = o.parentHeight ? QRectF(x, 0, w, mmBandHeight) : QRectF(x, oTop, w, o.mmHeight);
            } else {
                const double y = o.linePosition == LinePosition::Top ? oTop : oTop + o.mmHeight - w;
                // A full-width horizontal line spans the printable width from its left edge.
                taken = o.parentWidth ? QRectF(-ctx.mmOriginX, y, ctx.mmPrintableWidth, w)
                                      : QRectF(o.mmLeft, y, o.mmWidth, w);
            }
            break;
        }
        case ComponentKind::Shape:
            taken = QRectF(o.mmLeft, oTop, o.parentWidth ? ctx.mmPrintableWidth : o.mmWidth,
                           o.parentHeight ? mmBandHeight : o.mmHeight);
            break;
        case ComponentKind::DBMemo:
        case ComponentKind::SubReport:
            // A stretching memo or subreport may reach the band's bottom, so all of that counts as
            // taken.
            if (o.stretch)
                taken.setBottom(mmBandHeight);
            break;
        case ComponentKind::Label:
            // The label's printed extent is measured and united with its box, whichever is wider.
            if (o.autoSize) {
                // a label sized to its text may reach past its box
                const double w = metrics.width(other->m_fontId, other->m_text);
                const double x = o.alignment == Alignment::Right    ? o.mmLeft + o.mmWidth - w
                                 : o.alignment == Alignment::Center ? o.mmLeft + (o.mmWidth - w) / 2
                                                                    : o.mmLeft;
                taken = taken.united(QRectF(x, oTop, w, o.mmHeight));
            }
            break;
        default:
            break;
        }
        // Anything that does not share part of the figure's vertical span leaves its room alone.
        if (taken.bottom() <= top + epsilonMm || taken.top() >= bottom - epsilonMm)
            continue; // not on the figure's line
        // what lies over the box itself already narrowed its room (figureRoom)
        if (taken.right() <= boxLeft + epsilonMm)
            left = std::max(left, taken.right());
        else if (taken.left() >= boxRight - epsilonMm)
            right = std::min(right, taken.left());
    }
    // Zero width when neighbours on both sides overlap.
    return QRectF(left, top, std::max(0.0, right - left), d.mmHeight);
}

namespace {

// The three variables that need page numbers; `layout` defers them instead of printing.
bool dependsOnPage(SystemVariableKind kind)
{
    return kind == SystemVariableKind::PageNumber || kind == SystemVariableKind::PageCount ||
           kind == SystemVariableKind::PageNofM;
}

// A page read while its report is still being laid out does not know the count yet (0).
QString pageCountText(const LayoutContext &ctx)
{
    return ctx.pageCount > 0 ? QString::number(ctx.pageCount) : QStringLiteral("…");
}

// Page variables come from `ctx`; dates and times from `ctx.printedAt`, with the template's format
// when set, otherwise the library's default date text and the `hh:nn:ss` pattern.
QString systemVariableText(const ComponentTemplate &d, const LayoutContext &ctx)
{
    switch (d.systemVariable) {
    case SystemVariableKind::PageNumber:
        return QString::number(ctx.pageNumber);
    case SystemVariableKind::PageCount:
        return pageCountText(ctx);
    case SystemVariableKind::PageNofM:
        // The pattern goes through Qt translation in the "engine::Report" context before the
        // number and count are filled in.
        return QCoreApplication::translate("engine::Report", "Página %1 de %2")
            .arg(ctx.pageNumber)
            .arg(pageCountText(ctx));
    case SystemVariableKind::PrintDate:
        return d.format.isEmpty() ? format::DateToStr(ctx.printedAt.date())
                                  : format::FormatDateTime(d.format, ctx.printedAt);
    case SystemVariableKind::PrintTime:
        return format::FormatDateTime(d.format.isEmpty() ? QStringLiteral("hh:nn:ss") : d.format,
                                      ctx.printedAt);
    case SystemVariableKind::PrintDateTime:
        return d.format.isEmpty() ? format::DateToStr(ctx.printedAt.date()) + QLatin1Char(' ') +
                                        format::FormatDateTime(QStringLiteral("hh:nn:ss"), ctx.printedAt)
                                  : format::FormatDateTime(d.format, ctx.printedAt);
    }
    // Reached only by a value outside the listed kinds, which prints nothing.
    return {};
}

} // namespace

// Moves a deferred text and its horizontal clip limits together; there is no vertical clip to
// move.
void translateDeferred(DeferredText &text, double dx, double dy)
{
    text.mmLeft += dx;
    text.mmTop += dy;
    text.mmClipLeft += dx;
    text.mmClipRight += dx;
}

// Prints a deferred page variable once `ctx` carries the page number and count. It is a whole
// figure with no `FigureSpace`, so it may shrink or become marks but never widens; `Justify` is
// printed as `Left`.
void BandLayouter::resolveDeferred(std::vector<PageItem> &items, const DeferredText &text,
                                   const LayoutContext &ctx)
{
    const Component &c = *text.component;
    const ComponentTemplate &d = c.definition();
    addText(items, c.m_fontId, d.color, systemVariableText(d, ctx), text.mmLeft, text.mmTop, d.mmWidth,
            d.mmHeight, d.alignment == Alignment::Justify ? Alignment::Left : d.alignment, text.mmClipLeft,
            text.mmClipRight, TextFit::Whole);
}

// Shifts any page item by (dx, dy). Clip rectangles move only when valid, since an invalid one
// means no clip; the final branch covers the remaining alternative, image items.
void translateItem(PageItem &item, double dx, double dy)
{
    const QPointF d(dx, dy);
    std::visit(
        [&](auto &i) {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>) {
                i.mmOrigin += d;
                if (i.mmClip.isValid())
                    i.mmClip.translate(d);
            } else if constexpr (std::is_same_v<T, LineItem>) {
                i.mmFrom += d;
                i.mmTo += d;
            } else if constexpr (std::is_same_v<T, RectItem>) {
                i.mm.translate(d);
            } else {
                i.mm.translate(d);
                if (i.mmClip.isValid())
                    i.mmClip.translate(d);
            }
        },
        item);
}

// Topmost y of an item: a text's baseline minus its ascent, a line's higher end, otherwise its
// rectangle's top.
double itemTop(const PageItem &item)
{
    return std::visit(
        [](const auto &i) -> double {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>)
                return i.mmOrigin.y() - i.mmAscent;
            else if constexpr (std::is_same_v<T, LineItem>)
                return std::min(i.mmFrom.y(), i.mmTo.y());
            else
                return i.mm.top();
        },
        item);
}

// Returns an invalid value for a missing, inactive or empty pipeline, or an unknown field. The
// field index is cached on the component and looked up again only when the pipeline's
// `structureVersion` changes.
QVariant BandLayouter::fieldValue(Component &c)
{
    DataPipeline *p = c.m_pipeline;
    if (!p || !p->isActive() || p->isEmpty())
        return {};
    if (c.m_fieldVersion != p->structureVersion()) {
        c.m_fieldIndex = p->fieldIndex(c.m_def.field);
        c.m_fieldVersion = p->structureVersion();
    }
    return c.m_fieldIndex < 0 ? QVariant() : p->value(c.m_fieldIndex);
}

// Null and invalid values give an empty text. All numeric types format as doubles, a date alone
// formats as its UTC midnight when a pattern is given, byte arrays print nothing, and any other
// type uses `toString`.
QString BandLayouter::formatValue(const QVariant &value, const QString &fmt)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double v = value.toDouble();
        return fmt.isEmpty() ? format::FloatToStr(v) : format::FormatFloat(fmt, v);
    }
    case QMetaType::QDateTime:
        return fmt.isEmpty() ? format::DateTimeToStr(value.toDateTime())
                             : format::FormatDateTime(fmt, value.toDateTime());
    case QMetaType::QDate:
        return fmt.isEmpty() ? format::DateToStr(value.toDate())
                             : format::FormatDateTime(fmt, value.toDate().startOfDay(Qt::UTC));
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

// Numbers, dates and times are figures, kept whole; anything else is plain text, clipped. Calcs
// and system variables are always figures.
TextFit BandLayouter::fitOf(Component &c)
{
    auto isFigure = [](const QVariant &value) {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime:
            return true;
        default:
            return false;
        }
    };
    switch (c.m_def.kind) {
    case ComponentKind::DBCalc:
    case ComponentKind::SystemVariable:
        return TextFit::Whole;
    case ComponentKind::DBText:
        return isFigure(fieldValue(c)) ? TextFit::Whole : TextFit::Clip;
    case ComponentKind::Variable:
        return isFigure(c.m_value) ? TextFit::Whole : TextFit::Clip;
    default:
        return TextFit::Clip;
    }
}

QString BandLayouter::textOf(Component &c, const LayoutContext &ctx)
{
    const ComponentTemplate &d = c.m_def;
    switch (d.kind) {
    case ComponentKind::Label:
        return c.m_text;
    case ComponentKind::DBText:
    case ComponentKind::DBMemo:
        return formatValue(fieldValue(c), d.format);
    case ComponentKind::DBCalc: {
        // `m_calcIndex` must index a state in `ctx.calcs`, filled by `accumulate`.
        const CalcState &s = (*ctx.calcs)[size_t(c.m_calcIndex)];
        double v = 0;
        switch (d.calc) {
        case CalcKind::Sum:
            v = s.sum;
            break;
        case CalcKind::Average:
            // An average over no rows prints 0.
            v = s.count ? s.sum / double(s.count) : 0;
            break;
        case CalcKind::Count:
            v = double(s.count);
            break;
        case CalcKind::Minimum:
            v = s.minimum;
            break;
        case CalcKind::Maximum:
            v = s.maximum;
            break;
        }
        return d.format.isEmpty() ? format::FloatToStr(v) : format::FormatFloat(d.format, v);
    }
    case ComponentKind::Variable:
        return formatValue(c.m_value, d.format);
    case ComponentKind::SystemVariable:
        return systemVariableText(d, ctx);
    default:
        return {};
    }
}

// Adds the current row to every calc of the part. A calc without a field only counts rows; null
// values are skipped, and `count == 0` seeds minimum and maximum from the first value. Example:
// null, 3, 7 give count 2, sum 10, minimum 3, maximum 7.
void BandLayouter::accumulate(ReportPart &part, std::vector<CalcState> &calcs)
{
    for (Component *calc : part.calcs) {
        CalcState &s = calcs[size_t(calc->m_calcIndex)];
        if (calc->m_def.field.isEmpty()) {
            ++s.count;
            continue;
        }
        const QVariant v = fieldValue(*calc);
        if (!v.isValid() || v.isNull())
            continue; // nulls are skipped, as the database's aggregates do
        const double d = v.toDouble();
        s.minimum = s.count ? std::min(s.minimum, d) : d;
        s.maximum = s.count ? std::max(s.maximum, d) : d;
        s.sum += d;
        ++s.count;
    }
}

BandOutput BandLayouter::layout(Band &band, LayoutContext &ctx)
{
    BandOutput out;
    // The callback runs before the visibility test, so it can hide the band or change its
    // components for this print.
    if (band.beforePrint)
        band.beforePrint();
    if (!band.m_visible) {
        out.printed = false;
        return out;
    }
    TextMetrics &metrics = TextMetrics::instance();
    const double storedHeight = band.m_def.mmHeight;
    double height = storedHeight;

    // Stretching components first: they decide the band's height, which bottom-anchored components
    // and band-height rules then follow.
    struct Stretched
    {
        std::vector<TextMetrics::Line> lines;
        BandOutput sub;
        double mmHeight = 0;
    };
    // Indexed like `m_components`, so the output pass reuses each memo's wrapped lines and each
    // subreport's items instead of doing them again.
    std::vector<Stretched> stretched(band.m_components.size());
    for (size_t i = 0; i < band.m_components.size(); ++i) {
        Component &c = *band.m_components[i];
        const ComponentTemplate &d = c.m_def;
        if (!c.m_visible)
            continue;
        Stretched &s = stretched[i];
        if (d.kind == ComponentKind::DBMemo) {
            const QString text = textOf(c, ctx);
            if (!text.isEmpty())
                s.lines = metrics.wrap(c.m_fontId, text, d.mmWidth);
            const double lineHeight = metrics.metrics(c.m_fontId).height;
            s.mmHeight = d.stretch ? std::max(d.mmHeight, lineHeight * double(s.lines.size())) : d.mmHeight;
            if (d.stretch)
                for (size_t line = 1; line < s.lines.size(); ++line)
                    out.mmSplits.push_back(d.mmTop + lineHeight * double(line));
        } else if (d.kind == ComponentKind::SubReport && c.m_child) {
            // The subreport is laid out even when not rendering, since its height decides the
            // band's.
            layoutSubreport(c, *c.m_child, ctx, s.sub, d.mmTop);
            s.mmHeight = s.sub.mmHeight;
            out.mmSplits.insert(out.mmSplits.end(), s.sub.mmSplits.begin(), s.sub.mmSplits.end());
        } else {
            continue;
        }
        if (d.stretch)
            height = std::max(height, d.mmTop + s.mmHeight + (storedHeight - (d.mmTop + d.mmHeight)));
    }
    out.mmHeight = height;
    // Splits come sorted, and any at the band's top or bottom edge are dropped.
    std::sort(out.mmSplits.begin(), out.mmSplits.end());
    out.mmSplits.erase(
        std::remove_if(out.mmSplits.begin(), out.mmSplits.end(),
                       [height](double s) { return s <= epsilonMm || s >= height - epsilonMm; }),
        out.mmSplits.end());
    // A measuring pass stops here with height and splits only; callbacks, texts and subreport rows
    // have still been evaluated.
    if (!ctx.render)
        return out;

    const double grown = height - storedHeight;
    out.items.reserve(band.m_components.size());
    for (size_t i = 0; i < band.m_components.size(); ++i) {
        Component &c = *band.m_components[i];
        const ComponentTemplate &d = c.m_def;
        if (!c.m_visible)
            continue;
        const double top = d.mmTop + (d.anchorBottom ? grown : 0);
        switch (d.kind) {
        case ComponentKind::SystemVariable:
        case ComponentKind::Label:
        case ComponentKind::DBText:
        case ComponentKind::DBCalc:
        case ComponentKind::Variable: {
            // a label that sizes itself to its text may grow, but not past the printable area (nor
            // past its own box where the layout already lets that reach beyond)
            const double clipLeft = d.autoSize ? std::min(-ctx.mmOriginX, d.mmLeft) : d.mmLeft;
            const double clipRight =
                d.autoSize ? std::max(ctx.mmPrintableWidth - ctx.mmOriginX, d.mmLeft + d.mmWidth)
                           : d.mmLeft + d.mmWidth;
            if (d.kind == ComponentKind::SystemVariable && dependsOnPage(d.systemVariable)) {
                // Only the component and its place are kept; `resolveDeferred` prints it.
                out.deferred.push_back({&c, d.mmLeft, top, clipLeft, clipRight});
                break;
            }
            const TextFit fit = fitOf(c);
            const QString text = textOf(c, ctx);
            const Alignment alignment = d.alignment == Alignment::Justify ? Alignment::Left : d.alignment;
            if (fit == TextFit::Clip) {
                addText(out.items, c.m_fontId, d.color, text, d.mmLeft, top, d.mmWidth, d.mmHeight, alignment,
                        clipLeft, clipRight);
                break;
            }
            const BandKind kind = band.m_def.kind;
            FigureSpace space{figureRoom(c, clipLeft, clipRight), std::nullopt,
                              d.kind == ComponentKind::DBCalc || kind == BandKind::Summary ||
                                  kind == BandKind::GroupFooter};
            // The first try passes no blank room; only when it returns false is `blankRoom`
            // computed and the text added again.
            if (!addText(out.items, c.m_fontId, d.color, text, d.mmLeft, top, d.mmWidth, d.mmHeight, alignment,
                         clipLeft, clipRight, fit, &space)) {
                space.wide = blankRoom(band, c, top, grown, height, ctx);
                addText(out.items, c.m_fontId, d.color, text, d.mmLeft, top, d.mmWidth, d.mmHeight, alignment,
                        clipLeft, clipRight, fit, &space);
            }
            break;
        }
        case ComponentKind::DBMemo: {
            const double lineHeight = metrics.metrics(c.m_fontId).height;
            const std::vector<TextMetrics::Line> &lines = stretched[i].lines;
            const double bottom = top + stretched[i].mmHeight;
            for (size_t n = 0; n < lines.size(); ++n) {
                const double y = top + lineHeight * double(n);
                // A line whose bottom passes the memo's height, within 0.01 mm, ends the memo.
                if (y + lineHeight > bottom + 0.01)
                    break; // a memo that does not stretch shows what fits
                // A paragraph's last line is not spread but printed left-aligned.
                if (d.alignment == Alignment::Justify && !lines[n].endsParagraph)
                    addJustifiedLine(out.items, c.m_fontId, d.color, lines[n].text, d.mmLeft, y, d.mmWidth);
                else
                    addText(out.items, c.m_fontId, d.color, lines[n].text, d.mmLeft, y, d.mmWidth, lineHeight,
                            d.alignment == Alignment::Justify ? Alignment::Left : d.alignment, d.mmLeft,
                            d.mmLeft + d.mmWidth);
            }
            break;
        }
        case ComponentKind::Line: {
            const double w = d.ptWeight * mmPerPt;
            const bool vertical =
                d.linePosition == LinePosition::Left || d.linePosition == LinePosition::Right;
            // The stroke's centre sits half a weight inside the box edge, so the whole stroke lies
            // within the box.
            const double x =
                d.linePosition == LinePosition::Left ? d.mmLeft + w / 2 : d.mmLeft + d.mmWidth - w / 2;
            if (vertical && d.parentHeight) {
                // A full-height vertical line waits for the band's final height; `layoutSubreport`
                // turns these into line items of that height.
                out.stretchLines.push_back({x, d.ptWeight, d.color});
            } else if (vertical) {
                out.items.emplace_back(
                    LineItem{QPointF(x, top), QPointF(x, top + d.mmHeight), d.ptWeight, d.color});
            } else {
                const double y = d.linePosition == LinePosition::Top ? top + w / 2 : top + d.mmHeight - w / 2;
                const double x1 = d.parentWidth ? 0 : d.mmLeft;
                const double x2 = d.parentWidth ? ctx.mmPrintableWidth : d.mmLeft + d.mmWidth;
                out.items.emplace_back(LineItem{QPointF(x1, y), QPointF(x2, y), d.ptWeight, d.color});
            }
            break;
        }
        case ComponentKind::Shape: {
            RectItem rect;
            rect.mm = QRectF(d.mmLeft, top, d.parentWidth ? ctx.mmPrintableWidth : d.mmWidth,
                             d.parentHeight ? height : d.mmHeight);
            rect.filled = d.filled;
            rect.fill = d.fill;
            rect.ptOutline = d.ptOutline;
            out.items.emplace_back(rect);
            break;
        }
        case ComponentKind::Image: {
            const QImage &image = c.m_image;
            if (image.isNull())
                break;
            const QRectF box(d.mmLeft, top, d.mmWidth, d.mmHeight);
            // A missing resolution counts as 96 dpi. Example: 96 dpi is about 3779.5 dots per
            // metre, so 378 pixels print about 100 mm wide.
            const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
            const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
            QSizeF size(image.width() * 1000.0 / dpmX, image.height() * 1000.0 / dpmY);
            ImageItem item;
            item.image = image;
            // Stretch fills the box; stretch with aspect scales to fit inside it; otherwise the
            // image keeps its natural size and is clipped to the box.
            if (d.stretchImage && !d.keepAspect) {
                size = box.size();
            } else if (d.stretchImage) {
                size.scale(box.size(), Qt::KeepAspectRatio);
            } else {
                item.mmClip = box;
            }
            // Centring an image larger than its box gives a negative offset, which the clip then
            // trims.
            const QPointF at = d.centerImage ? QPointF(box.left() + (box.width() - size.width()) / 2,
                                                       box.top() + (box.height() - size.height()) / 2)
                                             : box.topLeft();
            item.mm = QRectF(at, size);
            out.items.emplace_back(std::move(item));
            break;
        }
        case ComponentKind::SubReport: {
            BandOutput &sub = stretched[i].sub;
            // The subreport's items, laid out in the first pass, are moved out of `stretched`
            // here.
            for (PageItem &item : sub.items)
                out.items.push_back(std::move(item));
            break;
        }
        }
    }
    return out;
}

// Prints the child's column header, every row's detail (in columns), the column footer and the
// summary, stacked downward; each band's items are moved into the parent band at (x0 + column
// offset, mmTop + y). A split is recorded after each band or row, and `out.mmHeight` is the
// stack's total height, 0 when the pipeline is missing, inactive or has no rows.
void BandLayouter::layoutSubreport(Component &c, ReportPart &child, LayoutContext &ctx, BandOutput &out,
                                   double mmTop)
{
    // A child subreport prints all its rows inside its parent's band; its calcs restart every time.
    for (Component *calc : child.calcs)
        (*ctx.calcs)[size_t(calc->m_calcIndex)] = CalcState();
    out.mmHeight = 0;
    DataPipeline *p = child.pipeline;
    if (!p || !p->isActive())
        return;
    p->first();
    if (p->eof())
        return;
    const ReportTemplate &t = *child.def;
    const double x0 = c.m_def.mmLeft;
    double y = 0;
    // Moves a laid-out child band into place, turning its full-height lines into line items of
    // that band's height and its deferred texts into the parent's; when measuring only, nothing is
    // moved.
    auto place = [&](BandOutput &b, double dx) {
        if (!ctx.render)
            return;
        for (PageItem &item : b.items) {
            translateItem(item, x0 + dx, mmTop + y);
            out.items.push_back(std::move(item));
        }
        for (const StretchLine &line : b.stretchLines)
            out.items.emplace_back(LineItem{QPointF(x0 + dx + line.mmX, mmTop + y),
                                            QPointF(x0 + dx + line.mmX, mmTop + y + b.mmHeight),
                                            line.ptWeight, line.color});
        for (DeferredText &text : b.deferred) {
            translateDeferred(text, x0 + dx, mmTop + y);
            out.deferred.push_back(text);
        }
    };
    // the child's bands clip self-sizing texts against the page, not against their own origin
    struct OriginGuard
    {
        LayoutContext &ctx;
        double saved;
        ~OriginGuard() { ctx.mmOriginX = saved; }
    } guard{ctx, ctx.mmOriginX};
    auto single = [&](Band *band) {
        if (!band)
            return;
        // Self-sizing texts in the child band clip against the page edges, so the origin includes
        // the subreport's offset.
        ctx.mmOriginX = guard.saved + x0;
        BandOutput b = layout(*band, ctx);
        if (!b.printed)
            return;
        place(b, 0);
        y += b.mmHeight;
        out.mmSplits.push_back(mmTop + y);
    };
    single(child.columnHeader);
    int column = 0;
    double rowHeight = 0;
    while (!p->eof()) {
        // The row is added to the calcs before the detail is laid out, so a detail calc includes
        // its own row.
        accumulate(child, *ctx.calcs);
        if (child.detail) {
            const size_t col = size_t(column);
            // Column lefts come from the template; a column without an entry starts at 0.
            const double dx = col < t.mmColumnLefts.size() ? t.mmColumnLefts[col] : 0;
            ctx.mmOriginX = guard.saved + x0 + dx;
            BandOutput d = layout(*child.detail, ctx);
            if (d.printed) {
                place(d, dx);
                rowHeight = std::max(rowHeight, d.mmHeight);
                // A row closes once every column is filled, at its tallest band. Example: 3
                // columns and 7 rows give rows of 3, 3 and 1.
                if (++column >= t.columns) {
                    y += rowHeight;
                    out.mmSplits.push_back(mmTop + y);
                    column = 0;
                    rowHeight = 0;
                }
            }
        }
        p->next();
    }
    // A last, partly filled row still adds its height and a split.
    if (column > 0) {
        y += rowHeight;
        out.mmSplits.push_back(mmTop + y);
    }
    single(child.columnFooter);
    single(child.summary);
    out.mmHeight = y;
}

} // namespace engine
