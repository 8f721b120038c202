/*
 * Drives a Paginator for viewers and printing. start() opens a pass, and generateFor
 * (time-sliced), generate (to the end) or generateThrough (up to a page) call addPage. Each calls
 * finish() once addPage reports no more pages. pagesAdded and statusChanged report progress, and
 * pageCountChanged and generated follow at the end. page() keeps recently read pages in a
 * most-recently-used list when the settings ask for caching; takePage() renders outside it.
 */
#include "engine/ReportDocument.h"

#include "engine/Logging.h"
#include "engine/Paginator.h"
#include "engine/Report.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace engine {

Q_LOGGING_CATEGORY(lcEngine, "est11.engine", QtWarningMsg)

ReportDocument::ReportDocument(Report &report, QObject *parent)
    : Document(parent), m_report(report), m_paginator(std::make_unique<Paginator>(report))
{
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::start()
{
    // Stops any earlier pass and drops pages cached from it, since this run's pages may differ.
    cancel();
    m_generated = false;
    m_cache.clear();
    m_timer.start();
    // The report's own event runs once per start, before the paginator opens the rows.
    if (m_report.beforePrint)
        m_report.beforePrint();
    m_paginator->begin(QDateTime::currentDateTime());
    emit pagesAdded(0);
    emit statusChanged(QCoreApplication::translate("engine::Report", "Gerando página %1").arg(1));
}

bool ReportDocument::isGenerating() const
{
    return m_paginator->isRunning();
}

bool ReportDocument::generateFor(int msBudget)
{
    if (!m_paginator->isRunning())
        return false;
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    // The do-while adds at least one page per call, even with a zero budget.
    do
        more = m_paginator->addPage();
    while (more && slice.elapsed() < msBudget);
    if (!more) {
        finish();
        return false;
    }
    emit statusChanged(
        QCoreApplication::translate("engine::Report", "Gerando página %1").arg(m_paginator->pageCount() + 1));
    emit pagesAdded(m_paginator->pageCount());
    return true;
}

void ReportDocument::generate()
{
    if (!m_paginator->isRunning())
        start();
    const QString counting = QCoreApplication::translate("engine::Report", "Gerando página %1");
    while (m_paginator->addPage()) {
        const int pages = m_paginator->pageCount();
        // Status only every 50 pages, which keeps signal traffic low on long runs.
        if (pages % 50 == 0)
            emit statusChanged(counting.arg(pages + 1));
    }
    finish();
}

bool ReportDocument::generateThrough(int index)
{
    // Returns true once every page exists, false while the pass is still open.
    if (m_generated)
        return true;
    if (!m_paginator->isRunning())
        start();
    const QString counting = QCoreApplication::translate("engine::Report", "Gerando página %1");
    // Page index needs index + 1 pages; for index 0, one page is spooled.
    while (m_paginator->pageCount() <= index) {
        if (!m_paginator->addPage()) {
            finish();
            return true;
        }
        emit statusChanged(counting.arg(m_paginator->pageCount() + 1));
    }
    emit pagesAdded(m_paginator->pageCount());
    return false;
}

void ReportDocument::finish()
{
    // Pages read while the pass ran showed no page count yet.
    m_cache.clear();
    m_generated = true;
    const int count = m_paginator->pageCount();
    qCDebug(lcEngine) << m_report.definition().name << "paginated:" << count << "pages in"
                      << m_timer.elapsed() << "ms";
    emit statusChanged(QString());
    emit pagesAdded(count);
    emit pageCountChanged(count);
    emit generated();
}

void ReportDocument::cancel()
{
    m_paginator->stop();
}

int ReportDocument::pageCount() const
{
    return m_paginator->pageCount();
}

std::shared_ptr<const Page> ReportDocument::page(int index)
{
    if (index < 0 || index >= pageCount())
        return nullptr;
    // A hit moves to the front, so the back is always the least recently read page.
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if ((*it)->index == index) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front();
        }
    std::shared_ptr<const Page> page = m_paginator->renderPage(index);
    if (m_report.settings().cachePages) {
        m_cache.push_front(page);
        // Evicts the least recently read page.
        if (int(m_cache.size()) > m_capacity)
            m_cache.pop_back();
    }
    return page;
}

std::unique_ptr<Page> ReportDocument::takePage(int index)
{
    // Never cached: each call renders a new page the caller owns.
    return m_paginator->renderPage(index);
}

const OutlineNode &ReportDocument::outline() const
{
    return m_paginator->outline();
}

const ReportSettings &ReportDocument::settings() const
{
    return m_report.settings();
}

} // namespace engine
