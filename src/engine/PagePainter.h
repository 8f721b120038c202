#pragma once

#include "engine/DisplayList.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>

#include <vector>

class QPainter;

namespace engine {

/// Texts shaped once for a device and drawn again as glyphs: reports repeat most of their texts (labels,
/// figures) on every page, and shaping is most of what drawing a text costs. Holds at most `capacity`
/// texts, so memory stays flat however many pages are drawn. One cache serves one device and scale.
class ShapedTextCache
{
public:
    explicit ShapedTextCache(int capacity = 2000) : m_capacity(capacity) {}

    /// The glyphs of `text` in `font` (the device font of `fontSpec`) on `device`, positioned from the
    /// baseline's left end.
    const QList<QGlyphRun> &glyphs(const FontSpec &fontSpec, const QFont &font, const QString &text,
                                   QPaintDevice *device)
    {
        return glyphs(fontKey(fontSpec), font, text, device);
    }
    /// The same, with the font named by its key: a painter that draws many texts in one font looks the
    /// font up once.
    const QList<QGlyphRun> &glyphs(int fontKey, const QFont &font, const QString &text, QPaintDevice *device);
    int fontKey(const FontSpec &fontSpec);

private:
    struct Key
    {
        int font;
        QString text;
        friend bool operator==(const Key &, const Key &) = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.font, key.text); }

    int m_capacity;
    std::vector<FontSpec> m_fonts; // a font's key is its place here
    QHash<Key, QList<QGlyphRun>> m_runs;
};

/// The one drawing routine of the engine: draws `page` with its top-left paper corner at the
/// painter's current origin, `pxPerMm` device pixels per millimetre (screen: zoom * logicalDpiX / 25.4;
/// PDF at 1200 dpi: 1200 / 25.4). Text is drawn at the positions measured on the reference metrics,
/// never re-laid out, so every device shows the same layout. Leaves the painter's state as it found it.
/// With `shaped`, texts are shaped once per cache and drawn as glyph runs (the same glyphs and
/// positions), texts in a row of one font and colour as one run; devices that draw many pages pass one
/// cache for all of them.
void paintPage(QPainter &painter, const Page &page, double pxPerMm, ShapedTextCache *shaped = nullptr);

/// The device font for a FontSpec at a scale: "Arial" resolves to Liberation Sans, no hinting.
QFont deviceFont(const FontSpec &fontSpec, double pxPerMm, double deviceDpiY);

} // namespace engine
