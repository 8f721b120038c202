#pragma once

#include "engine/DisplayList.h"
#include "engine/Outline.h"
#include "engine/ReportSettings.h"

#include <QObject>

#include <memory>

namespace engine {

/// A source of generated pages: what the viewer, the printer and the PDF device consume.
///
/// Life of a document: generate() produces the pages (a report document lays each band out once and
/// keeps finished pages outside memory), after which pageCount() and outline() are known. page(i)
/// delivers page i on demand and keeps it in a bounded cache, so memory stays flat however many
/// pages there are and "page N of M" is right on every page. Everything runs on the calling thread;
/// errors of the report's events propagate as exceptions out of generate() and page().
class Document : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Document() override = default;

    /// Runs the pagination pass. Emits statusChanged() as pages are counted, pageCountChanged() and
    /// generated() at the end. Calling it again regenerates (events run again, caches are dropped).
    virtual void generate() = 0;
    virtual bool isGenerated() const = 0;
    /// A pass is under way in slices: pages come one after another (pagesAdded()), the count is not
    /// final yet.
    virtual bool isGenerating() const { return false; }

    /// Number of pages laid out: final once generated, the pages so far while generating, 0 before.
    virtual int pageCount() const = 0;

    /// Page `index` (0-based). Generated on first use, then cached; nullptr when out of range or
    /// before it is laid out.
    virtual std::shared_ptr<const Page> page(int index) = 0;

    /// The text of page `index` for search (empty when out of range).
    virtual QString pageText(int index);

    /// Outline: the root's children are the page nodes, each holding the group nodes that start on
    /// it. Empty root before generate() or when the report's outline is disabled.
    virtual const OutlineNode &outline() const = 0;

    /// The report's settings: paper, preview aids (outline, thumbnails, text search), print switches.
    virtual const ReportSettings &settings() const = 0;

signals:
    /// A human-readable status while pages are produced ("Gerando página 12") or printed.
    void statusChanged(const QString &text);
    void pageCountChanged(int count);
    /// More pages can be read while a pass runs in slices (`count` pages so far); also at the end.
    void pagesAdded(int count);
    /// generate() finished.
    void generated();
};

} // namespace engine
