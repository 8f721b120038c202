/*
 * Draws a laid-out page on a QPainter by turning its millimetre coordinates into device pixels,
 * and keeps shaped text as reusable glyph runs. deviceFont turns a FontSpec into a QFont whose
 * point size yields the right pixel size at the given scale. ShapedTextCache gives each FontSpec a
 * lasting integer key and stores the glyph runs of each (key, text) pair, emptying itself whole
 * when full. paintPage draws the items in list order. It changes font and pen only when they
 * differ, and joins consecutive unflagged glyph runs of one raw font into a single drawGlyphRun
 * call, which is drawn before any other item.
 */
#include "engine/PagePainter.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace engine {

namespace {

// Only the two family names compared below are replaced, ignoring case; every other family passes
// through unchanged.
QString resolvedFamily(const QString &family)
{
    // Liberation Sans has Arial's metrics; naming it avoids depending on fontconfig's aliases.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return family;
}

} // namespace

QFont deviceFont(const FontSpec &fontSpec, double pxPerMm, double deviceDpiY)
{
    QFont font(resolvedFamily(fontSpec.family));
    // The spec's point size is scaled by the device pixels per millimetre. At 1200 dpi, pxPerMm is
    // 1200/25.4 ≈ 47.24, and 10 pt gives 10 * 25.4 * 47.24 / 1200 = 10 pt. On a 96 dpi screen at
    // zoom 2, pxPerMm is 7.56 and the same 10 pt gives 20 pt, so text grows with zoom.
    font.setPointSizeF(fontSpec.ptSize * 25.4 * pxPerMm / deviceDpiY);
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setStrikeOut(fontSpec.strikeOut);
    // Hinting and kerning are turned off because both would change glyph spacing from one size or
    // device to the next.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Looks the spec up linearly and appends it when new. Keys are positions in m_fonts and are never
// removed, so a key stays valid after m_runs is emptied.
int ShapedTextCache::fontKey(const FontSpec &fontSpec)
{
    auto known = std::find(m_fonts.begin(), m_fonts.end(), fontSpec);
    if (known == m_fonts.end())
        known = m_fonts.insert(m_fonts.end(), fontSpec);
    return int(known - m_fonts.begin());
}

const QList<QGlyphRun> &ShapedTextCache::glyphs(int fontKey, const QFont &font, const QString &text,
                                                QPaintDevice *device)
{
    Key key{fontKey, text};
    auto it = m_runs.constFind(key);
    if (it != m_runs.cend())
        return *it;
    // When the cache is full it is emptied rather than trimmed. A reference returned by an earlier
    // call must therefore be used before the next call that can insert.
    if (m_runs.size() >= m_capacity)
        m_runs.clear();
    // The text shaped as drawText shapes it (one line, no wrapping), moved so the baseline's left end is
    // the origin.
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line is made wide enough to hold any single text, so nothing wraps.
    line.setLineWidth(1e6);
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    // Shifts glyph positions from the layout's coordinates to the baseline's left end. For
    // example, with the line at y 0 and ascent 9 px, a glyph at (0, 9) becomes (0, 0).
    const QPointF toBaseline(-line.x(), -line.ascent() - line.y());
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &p : positions)
            p += toBaseline;
        run.setPositions(positions);
    }
    return *m_runs.insert(std::move(key), std::move(runs));
}

void paintPage(QPainter &painter, const Page &page, double pxPerMm, ShapedTextCache *shaped)
{
    painter.save();
    // Falls back to 96 dpi when the painter has no device.
    const double dpiY = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // One point is 25.4/72 ≈ 0.353 mm. A 0.5 pt line at 47.24 px/mm is therefore about 8.3 px
    // wide.
    const double ptToMm = 25.4 / 72.0;

    // A page uses a handful of fonts; a linear cache beats hashing here.
    struct DeviceFont
    {
        FontSpec described;
        QFont font;
        int shapedKey; // the font's key in the shaped-text cache
    };
    std::vector<DeviceFont> fonts;
    // push_back may reallocate fonts, which is why currentFont is taken again after each lookup.
    const DeviceFont *currentFont = nullptr; // into fonts, set again after every insertion
    QRgb currentPen = 0;
    // Lines and rectangles replace the pen, so a text drawn after them must set its colour again
    // even when that colour equals currentPen.
    bool penIsText = false;

    auto scaled = [pxPerMm](const QRectF &r) {
        return QRectF(r.x() * pxPerMm, r.y() * pxPerMm, r.width() * pxPerMm, r.height() * pxPerMm);
    };

    // Shaped texts that follow each other in one font and colour are drawn as one glyph run: a device
    // such as the PDF engine pays for every draw call (text object, font and colour operators) far more
    // than for a glyph, and a page of figures is hundreds of short texts. Same glyphs, same positions,
    // same order; anything else drawn between them ends the run first.
    QRawFont batchFont;
    QList<quint32> batchGlyphs;
    QList<QPointF> batchPositions;
    // Batched positions are already absolute, so the run is drawn at the origin.
    auto flush = [&] {
        if (batchGlyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(batchFont);
        run.setGlyphIndexes(batchGlyphs);
        run.setPositions(batchPositions);
        painter.drawGlyphRun(QPointF(), run);
        batchGlyphs.clear();
        batchPositions.clear();
    };
    auto addGlyphs = [&](const QPointF &at, const QGlyphRun &glyphs) {
        // A flagged run (underline, strike-out and the like) is drawn by itself, after the pending
        // batch.
        if (glyphs.flags() != QGlyphRun::GlyphRunFlags()) { // decorations follow the run's own extent
            flush();
            painter.drawGlyphRun(at, glyphs);
            return;
        }
        const QRawFont font = glyphs.rawFont();
        // A different raw font ends the batch. This is how a font change flushes, since setFont
        // does not affect glyphs already batched.
        if (!batchGlyphs.isEmpty() && !(font == batchFont))
            flush();
        if (batchGlyphs.isEmpty())
            batchFont = font;
        batchGlyphs.append(glyphs.glyphIndexes());
        for (const QPointF &p : glyphs.positions())
            batchPositions.append(at + p);
    };

    for (const PageItem &item : page.items) {
        if (const TextRun *run = std::get_if<TextRun>(&item)) {
            if (run->text.isEmpty())
                continue;
            if (!currentFont || !(currentFont->described == run->font)) {
                auto it = std::find_if(fonts.begin(), fonts.end(),
                                       [run](const DeviceFont &f) { return f.described == run->font; });
                if (it == fonts.end()) {
                    fonts.push_back({run->font, deviceFont(run->font, pxPerMm, dpiY),
                                     shaped ? shaped->fontKey(run->font) : -1});
                    it = fonts.end() - 1;
                }
                painter.setFont(it->font);
                currentFont = &*it;
            }
            // A colour change draws the pending batch first, while the old pen is still set.
            if (!penIsText || currentPen != run->color) {
                flush();
                painter.setPen(QColor::fromRgba(run->color));
                currentPen = run->color;
                penIsText = true;
            }
            const QPointF at(run->mmOrigin.x() * pxPerMm, run->mmOrigin.y() * pxPerMm);
            const QList<QGlyphRun> *runs = shaped ? &shaped->glyphs(currentFont->shapedKey, currentFont->font,
                                                                    run->text, painter.device())
                                                  : nullptr;
            // A default QRectF is invalid, so only texts with a real clip take the slow path. The
            // clip must wrap that text's own draw, so clipped text is never batched.
            const bool clipped = run->mmClip.isValid();
            if (runs && !clipped) {
                for (const QGlyphRun &glyphs : *runs)
                    addGlyphs(at, glyphs);
                continue;
            }
            flush();
            if (clipped) {
                painter.save();
                painter.setClipRect(scaled(run->mmClip), Qt::IntersectClip);
            }
            if (runs) {
                for (const QGlyphRun &glyphs : *runs)
                    painter.drawGlyphRun(at, glyphs);
            } else {
                painter.drawText(at, run->text);
            }
            if (clipped)
                painter.restore();
            continue;
        }
        // Any non-text item draws the pending glyphs first, so the drawing order matches the item
        // order.
        flush();
        if (const LineItem *line = std::get_if<LineItem>(&item)) {
            QPen pen(QColor::fromRgba(line->color), line->ptWeight * ptToMm * pxPerMm);
            // A flat cap ends the stroke exactly at the endpoints instead of half a pen width
            // beyond them.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            penIsText = false;
            painter.drawLine(QPointF(line->mmFrom.x() * pxPerMm, line->mmFrom.y() * pxPerMm),
                             QPointF(line->mmTo.x() * pxPerMm, line->mmTo.y() * pxPerMm));
        } else if (const RectItem *rect = std::get_if<RectItem>(&item)) {
            const QRectF r = scaled(rect->mm);
            // fillRect leaves pen and brush alone, so a fill alone keeps penIsText as it was.
            if (rect->filled)
                painter.fillRect(r, QColor::fromRgba(rect->fill));
            if (rect->ptOutline > 0) {
                painter.setPen(QPen(QColor::fromRgba(rect->outline), rect->ptOutline * ptToMm * pxPerMm));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                penIsText = false;
            }
        } else if (const ImageItem *image = std::get_if<ImageItem>(&item)) {
            if (image->image.isNull())
                continue;
            // The clip and render hint are limited to this image by the save/restore pair.
            painter.save();
            if (image->mmClip.isValid())
                painter.setClipRect(scaled(image->mmClip), Qt::IntersectClip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(scaled(image->mm), image->image);
            painter.restore();
        }
    }
    // Text still batched at the end of the list is drawn before the painter state is restored.
    flush();
    painter.restore();
}

} // namespace engine
