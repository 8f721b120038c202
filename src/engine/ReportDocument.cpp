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

void ReportDocument::generate()
{
    m_generated = false;
    m_cache.clear();
    QElapsedTimer timer;
    timer.start();
    if (m_report.beforePrint)
        m_report.beforePrint();
    const QString counting = QCoreApplication::translate("engine::Report", "Gerando página %1");
    const int count = m_paginator->paginate(QDateTime::currentDateTime(), [&](int pages) {
        if (pages % 50 == 1)
            emit statusChanged(counting.arg(pages));
    });
    m_generated = true;
    qCDebug(lcEngine) << m_report.definition().name << "paginated:" << count << "pages in" << timer.elapsed()
                      << "ms";
    emit statusChanged(QString());
    emit pageCountChanged(count);
    emit generated();
}

int ReportDocument::pageCount() const
{
    return m_generated ? m_paginator->pageCount() : 0;
}

std::shared_ptr<const Page> ReportDocument::page(int index)
{
    if (!m_generated || index < 0 || index >= pageCount())
        return nullptr;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if ((*it)->index == index) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front();
        }
    std::shared_ptr<const Page> page = m_paginator->renderPage(index);
    if (m_report.settings().cachePages) {
        m_cache.push_front(page);
        if (int(m_cache.size()) > m_capacity)
            m_cache.pop_back();
    }
    return page;
}

std::unique_ptr<Page> ReportDocument::takePage(int index)
{
    if (!m_generated)
        return nullptr;
    return m_paginator->renderPage(index);
}

const OutlineNode &ReportDocument::outline() const
{
    return m_generated ? m_paginator->outline() : m_emptyOutline;
}

const ReportSettings &ReportDocument::settings() const
{
    return m_report.settings();
}

} // namespace engine
