#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <variant>
#include <vector>

// A generated page is a display list: plain items in millimetres, measured once on the reference
// metrics (see TextMetrics.h). Every device (screen cache, printer, PDF) draws the same list with
// engine::paintPage, so what the viewer shows is what prints.

namespace engine {

/// A font as the template names it: family ("Arial" resolves to Liberation Sans), size in points.
struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double ptSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

/// One run of text on one line, already positioned: the viewer never lays text out again.
struct TextRun
{
    QPointF mmOrigin;     // left end of the baseline, from the page's top-left corner, in mm
    double mmWidth = 0;   // advance width on the reference metrics, in mm
    double mmAscent = 0;  // ascent of the font, in mm (the run's box is origin.y - ascent .. + descent)
    double mmDescent = 0; // descent of the font, in mm
    QString text;
    FontSpec font;
    QRgb color = 0xff000000;
    QRectF mmClip; // when valid, the run is clipped to this box (a fixed-size text too long for it)

    /// The run's box on the page, in mm: what search highlights and hit tests use.
    QRectF mmBox() const { return {mmOrigin.x(), mmOrigin.y() - mmAscent, mmWidth, mmAscent + mmDescent}; }
};

/// A straight line; the stroke is centred on the segment.
struct LineItem
{
    QPointF mmFrom;
    QPointF mmTo;
    double ptWeight = 0.75; // stroke width in points
    QRgb color = 0xff000000;
};

/// A rectangle, filled and/or outlined.
struct RectItem
{
    QRectF mm;
    bool filled = true;
    QRgb fill = 0xffffffff;
    double ptOutline = 0; // 0: no outline
    QRgb outline = 0xff000000;
};

/// An image drawn into a box (already fitted: the box is where the pixels go).
struct ImageItem
{
    QRectF mm;
    QImage image;  // implicitly shared with the component that holds it
    QRectF mmClip; // when valid, clip to this box (a centred image larger than its frame)
};

using PageItem = std::variant<TextRun, LineItem, RectItem, ImageItem>;

/// One generated page: its paper size and its items in drawing order (later items on top).
struct Page
{
    int index = 0; // 0-based position in the document
    QSizeF mmSize; // paper size in mm, orientation applied (landscape A4 is 297 x 210)
    std::vector<PageItem> items;

    /// The page's text, runs in drawing order separated by line breaks where the baseline changes
    /// and blanks otherwise: what text search looks into.
    QString plainText() const;
    /// Every text run of the page, in drawing order (for search hits and their boxes).
    std::vector<const TextRun *> textRuns() const;
};

} // namespace engine
