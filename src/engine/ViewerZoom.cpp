#include "engine/ViewerZoom.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kMmPerInch = 25.4;
constexpr double kMinPxPerMm = 0.01;
} // namespace

double scaleForZoom(const ZoomInput &in)
{
    if (in.pageMm.width() <= 0 || in.pageMm.height() <= 0)
        return kMinPxPerMm;
    const double border = 2.0 * in.deadSpacePx;
    const double availW = in.viewportPx.width() - border;
    const double availH = in.viewportPx.height() - border;
    double scale = kMinPxPerMm;
    switch (in.setting) {
    case ZoomSetting::Percentage:
        scale = in.logicalDpiX / kMmPerInch * std::max(in.percentage, 1) / 100.0;
        break;
    case ZoomSetting::WholePage:
        scale = std::min(availW / in.pageMm.width(), availH / in.pageMm.height());
        break;
    case ZoomSetting::PageWidth:
        scale = availW / in.pageMm.width();
        // A page taller than the viewport brings the vertical scroll bar, which takes its width away;
        // fitting the narrower width keeps the horizontal bar from appearing too.
        if (in.pageMm.height() * scale > availH)
            scale = (availW - in.scrollBarExtentPx) / in.pageMm.width();
        break;
    }
    return std::max(scale, kMinPxPerMm);
}

int percentageOf(double pxPerMm, double logicalDpiX)
{
    return int(std::lround(pxPerMm * kMmPerInch / logicalDpiX * 100.0));
}

} // namespace engine
