#pragma once

#include "engine/Document.h"

#include <list>
#include <memory>

namespace engine {

class Report;
class Paginator;

/// The pages of a Report: generate() runs the report's before-print event and one pass that lays
/// every band out once (band events run once per printed band) and keeps the finished pages in a
/// temporary file; page(i) reads a page back (page numbers and counts filled in) and keeps it in a
/// small cache (the screen page cache).
class ReportDocument : public Document
{
    Q_OBJECT
public:
    explicit ReportDocument(Report &report, QObject *parent = nullptr);
    ~ReportDocument() override;

    void generate() override;
    bool isGenerated() const override { return m_generated; }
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
    bool m_generated = false;
    int m_capacity = 64;
    std::list<std::shared_ptr<const Page>> m_cache; // most recently used first
    OutlineNode m_emptyOutline;
};

} // namespace engine
