/*
 * Supplies a list view with one row per document page, whose decoration is a rendering of that
 * page at a fixed pixel width, drawn lazily inside data() and kept in a cost-bounded cache keyed
 * by page index. setDocument() and reload() reset the model from the document's page count, grow()
 * appends rows while a pass still runs, and refresh() keeps the rows but redraws them once the
 * pass ends. Each width change, reload or refresh empties the cache, so a cached pixmap always
 * matches the current width.
 */
#include "engine/ViewerThumbnails.h"

#include "engine/Document.h"
#include "engine/PagePainter.h"

#include <QLoggingCategory>
#include <QPainter>

#include <exception>

Q_LOGGING_CATEGORY(lcViewerThumbnails, "est11.engine.viewer.thumbnails", QtWarningMsg)

namespace engine {

namespace {
// Budget in kilobytes, the unit of the per-entry cost in render(): a 96 by 136 pixel thumbnail
// costs 51, so about 320 of them fit.
constexpr int kCacheKb = 16 * 1024;
} // namespace

ViewerThumbnailModel::ViewerThumbnailModel(QObject *parent) : QAbstractListModel(parent)
{
    m_cache.setMaxCost(kCacheKb);
}

void ViewerThumbnailModel::setDocument(Document *document)
{
    m_document = document;
    reload();
}

void ViewerThumbnailModel::setThumbnailWidth(int px)
{
    // Zero or negative widths are ignored, and an unchanged width keeps the renderings already
    // cached.
    if (px == m_widthPx || px <= 0)
        return;
    m_widthPx = px;
    m_cache.clear();
    // The size hint follows the width, so views must lay the rows out again as well as repaint
    // them.
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::DecorationRole, Qt::SizeHintRole});
}

void ViewerThumbnailModel::reload()
{
    beginResetModel();
    m_cache.clear();
    m_rows = m_document ? m_document->pageCount() : 0;
    endResetModel();
}

void ViewerThumbnailModel::refresh()
{
    m_cache.clear();
    // Rows are never removed here; grow() only appends the pages added since the last call.
    grow(m_document ? m_document->pageCount() : 0);
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::DecorationRole});
}

void ViewerThumbnailModel::grow(int rows)
{
    if (rows <= m_rows)
        return;
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

int ViewerThumbnailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant ViewerThumbnailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(index.row() + 1);
    case Qt::DecorationRole:
        return render(index.row());
    case Qt::ToolTipRole:
        return tr("Página %1").arg(index.row() + 1);
    default:
        return {};
    }
}

QPixmap ViewerThumbnailModel::render(int pageIndex) const
{
    if (const QPixmap *cached = m_cache.object(pageIndex))
        return *cached;
    if (!m_document)
        return {};
    std::shared_ptr<const Page> page;
    // Views ask for data while painting, where an exception must not escape; a page that cannot be
    // laid out simply shows no thumbnail (the page itself reports its error when it is shown).
    try {
        page = m_document->page(pageIndex);
    } catch (const std::exception &e) {
        qCWarning(lcViewerThumbnails) << "page" << pageIndex << "failed:" << e.what();
    }
    // A page that is missing or has no width yields an empty pixmap that is not cached, so the
    // next request tries the page again.
    if (!page || page->mmSize.width() <= 0)
        return {};
    // A 210 by 297 mm page at 96 px wide gives about 0.457 px/mm and a height of 136 px; qMax
    // keeps the height at least 1.
    const double pxPerMm = m_widthPx / page->mmSize.width();
    QPixmap pixmap(m_widthPx, qMax(1, qRound(page->mmSize.height() * pxPerMm)));
    pixmap.fill(Qt::white);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintPage(painter, *page, pxPerMm);
        painter.setPen(Qt::gray);
        // The -1 adjustment keeps the frame's right and bottom edges inside the pixmap.
        painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    // The cache owns the heap copy; its cost is the 4-byte-per-pixel size in KB, at least 1 so
    // tiny pixmaps still count.
    m_cache.insert(pageIndex, new QPixmap(pixmap),
                   qMax<qsizetype>(1, pixmap.width() * pixmap.height() * 4 / 1024));
    return pixmap;
}

} // namespace engine
