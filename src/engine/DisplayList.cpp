/*
 * Flattens a page's text runs for search: plainText joins them in drawing order, and textRuns
 * returns pointers into the page's own items, valid while the page lives.
 */
#include "engine/DisplayList.h"

namespace engine {

QString Page::plainText() const
{
    QString out;
    double lastBaseline = -1;
    for (const PageItem &item : items) {
        const TextRun *run = std::get_if<TextRun>(&item);
        if (!run || run->text.isEmpty())
            continue;
        if (!out.isEmpty())
            out += qAbs(run->mmOrigin.y() - lastBaseline) > 0.01 ? QLatin1Char('\n') : QLatin1Char(' ');
        out += run->text;
        lastBaseline = run->mmOrigin.y();
    }
    return out;
}

std::vector<const TextRun *> Page::textRuns() const
{
    std::vector<const TextRun *> runs;
    for (const PageItem &item : items)
        if (const TextRun *run = std::get_if<TextRun>(&item))
            runs.push_back(run);
    return runs;
}

} // namespace engine
