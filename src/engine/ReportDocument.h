#pragma once

#include "engine/Document.h"

#include <QElapsedTimer>

#include <list>
#include <memory>

namespace engine {

class Report;
class Paginator;

/// The pages of a Report: generate() runs the report's before-print event and one pass that lays
/// every band out once (band events run once per printed band) and keeps the finished pages in a
/// temporary file; page(i) reads a page back (page numbers and counts filled in) and keeps it in a
/// small cache (the screen page cache).
///
/// A preview generates in slices instead, so that its first page shows at once and the window stays
/// responsive: start(), then generateFor() from the event loop until it returns false; cancel() ends
/// the pass early. Pages laid out so far can be read meanwhile (their page-count texts wait for the
/// end of the pass).
class ReportDocument : public Document
{
    Q_OBJECT
public:
    explicit ReportDocument(Report &report, QObject *parent = nullptr);
    ~ReportDocument() override;

    /// Runs the pass to its end: finishes one begun with start(), else runs a new one.
    void generate() override;
    bool isGenerated() const override { return m_generated; }
    bool isGenerating() const override;

    /// Begins a new pass (the report's before-print event runs) without laying out any page.
    void start();
    /// Lays out pages for about `msBudget` milliseconds (at least one page); returns whether more
    /// follow. Emits pagesAdded() with the pages so far, and generated() at the end. An exception of a
    /// band event ends the pass and propagates.
    bool generateFor(int msBudget);
    /// Ends a pass in progress; the pages so far stay readable, the document is not generated.
    void cancel();
    /// Lays out pages until page `index` (0-based) exists or the report ends, continuing a pass in
    /// progress or beginning one; returns whether the report ended (the document is generated). A
    /// printer asking for pages 2 to 3 of a report without a page count lays out three pages, not all.
    bool generateThrough(int index);
    int pageCount() const override;
    std::shared_ptr<const Page> page(int index) override;
    const OutlineNode &outline() const override;
    const ReportSettings &settings() const override;

    /// Reads page `index` back without keeping it in the cache (devices that stream pages).
    std::unique_ptr<Page> takePage(int index);
    /// How many generated pages the screen cache keeps.
    void setCacheCapacity(int pages) { m_capacity = qMax(1, pages); }

    Report &report() const { return m_report; }

private:
    Report &m_report;
    std::unique_ptr<Paginator> m_paginator;
    void finish();

    bool m_generated = false;
    int m_capacity = 64;
    std::list<std::shared_ptr<const Page>> m_cache; // most recently used first
    QElapsedTimer m_timer;                          // since the pass began
};

} // namespace engine
