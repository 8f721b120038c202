#pragma once

#include "engine/DisplayList.h"

class QPainter;
class QFont;

namespace engine {

/// The one drawing routine of the engine: draws `page` with its top-left paper corner at the
/// painter's current origin, `pxPerMm` device pixels per millimetre (screen: zoom * logicalDpiX / 25.4;
/// PDF at 1200 dpi: 1200 / 25.4). Text is drawn at the positions measured on the reference metrics,
/// never re-laid out, so every device shows the same layout. Leaves the painter's state as it found it.
void paintPage(QPainter &painter, const Page &page, double pxPerMm);

/// The device font for a FontSpec at a scale: "Arial" resolves to Liberation Sans, no hinting.
QFont deviceFont(const FontSpec &fontSpec, double pxPerMm, double deviceDpiY);

} // namespace engine
