#pragma once

#include <QSize>
#include <QSizeF>

namespace engine {

// How the viewer chooses its scale.
enum class ZoomSetting {
    PageWidth, // the page's width fills the viewport
    WholePage, // the whole page fits in the viewport
    Percentage // a fixed percentage of the page's real size on this screen
};

// The scale decision, kept apart from the widget so it can be checked with plain numbers.
struct ZoomInput
{
    ZoomSetting setting = ZoomSetting::PageWidth;
    int percentage = 100;
    QSizeF pageMm;             // the page's size in mm
    QSize viewportPx;          // the scroll area's size without scroll bars, in pixels
    int deadSpacePx = 30;      // empty border around the page, in pixels
    int scrollBarExtentPx = 0; // width of a vertical scroll bar, in pixels
    double logicalDpiX = 96.0; // dots per inch of the screen
};

// Pixels per millimetre for the given zoom. Never returns less than a tiny positive scale, so a
// collapsed widget still lays out.
double scaleForZoom(const ZoomInput &in);

// The effective percentage of a scale: 100 means the page shows at its real size.
int percentageOf(double pxPerMm, double logicalDpiX);

} // namespace engine
