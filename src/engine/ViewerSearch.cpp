#include "engine/ViewerSearch.h"

#include "engine/PagePainter.h"

#include <QFontMetricsF>

namespace engine {

namespace {

// The run's width is known on the reference metrics; the share of it taken by a prefix comes from the
// same font's metrics, so the box follows the drawn glyphs at any zoom.
double mmAdvance(const TextRun &run, const QFontMetricsF &fm, qsizetype chars)
{
    if (chars <= 0)
        return 0;
    if (chars >= run.text.size())
        return run.mmWidth;
    const double whole = fm.horizontalAdvance(run.text);
    if (whole <= 0)
        return 0;
    return run.mmWidth * fm.horizontalAdvance(run.text.left(chars)) / whole;
}

} // namespace

QList<QRectF> findTextOnPage(const Page &page, const QString &text, Qt::CaseSensitivity cs)
{
    QList<QRectF> hits;
    if (text.isEmpty())
        return hits;
    // Ten pixels per mm at 254 dpi gives metrics fine enough for proportions.
    constexpr double kPxPerMm = 10.0;
    for (const TextRun *run : page.textRuns()) {
        qsizetype at = run->text.indexOf(text, 0, cs);
        if (at < 0)
            continue;
        const QFontMetricsF fm(deviceFont(run->font, kPxPerMm, 254.0));
        const QRectF box = run->mmBox();
        while (at >= 0) {
            const double mmLeft = mmAdvance(*run, fm, at);
            const double mmRight = mmAdvance(*run, fm, at + text.size());
            hits.append(QRectF(box.left() + mmLeft, box.top(), mmRight - mmLeft, box.height()));
            at = run->text.indexOf(text, at + text.size(), cs);
        }
    }
    return hits;
}

} // namespace engine
