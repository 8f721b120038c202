#pragma once

#include "engine/DisplayList.h"

#include <QList>
#include <QRectF>

namespace engine {

// Boxes of every occurrence of text on the page, in reading order of the runs, in mm from the page's
// top-left corner. A match lies inside one text run; its box covers just the matched characters.
QList<QRectF> findTextOnPage(const Page &page, const QString &text, Qt::CaseSensitivity cs);

// Where a search stands: the page and the match on it that is highlighted (-1: none).
struct SearchPosition
{
    int pageIndex = -1;
    int matchIndex = -1;
};

} // namespace engine
