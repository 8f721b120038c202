/*
 * Shows a generated report one page at a time, with an outline tree, a thumbnail list and a search
 * bar beside the page. ReportViewer holds all the state: the document, the page shown, the pixels
 * per millimetre, the search position and a cache of rendered page pixmaps keyed by page index.
 * ViewerPageArea reads that state to lay out and paint, and passes keys and wheel turns back to
 * it. The Document's pagesAdded, generated and statusChanged signals drive the viewer: a pass
 * either grows the current view or resets it. User actions run through guarded(), so a throwing
 * page or search reaches the error handler instead of the event loop.
 */
#include "engine/Viewer.h"
#include "engine/WaitCursor.h"

#include "engine/Document.h"
#include "engine/PagePainter.h"
#include "engine/ViewerThumbnails.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace engine {

namespace {

// Cost limit of the pixmap cache in kilobytes (96 MB). Each entry costs width × height × 4 / 1024.
// For example, a 210 × 297 mm page at 3.78 px/mm and a ratio of 1 is 794 × 1123 px, about 3483 KB,
// so about 28 such pages fit.
constexpr int kPixmapCacheKb = 96 * 1024;
// Above this many device pixels (16,777,216, about 64 MB at 4 bytes each), paintEvent draws the
// page directly instead of caching it. Any pixmap it does cache therefore costs at most 65536 KB,
// which always fits under kPixmapCacheKb.
constexpr qint64 kMaxCachedPagePixels = 4096 * 4096;
constexpr int kDefaultLineIncrementPx = 20;
// PageUp and PageDown move this many single steps: 200 px with the default step of 20.
constexpr int kLinesPerPageKey = 10;
// Each wheel notch (120 eighths of a degree) scrolls this many single steps.
constexpr int kLinesPerWheelStep = 3;
// Item data roles on outline items: the zero-based page index, and the vertical offset in mm
// within that page. jumpToOutline and showPageIndex read them.
constexpr int kOutlinePageRole = Qt::UserRole + 1;
constexpr int kOutlineMmYRole = Qt::UserRole + 2;

QScrollBar *bar(const QAbstractScrollArea *area, Qt::Orientation o)
{
    return o == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
}

// Builds the item's whole subtree first, then attaches it under the parent. Every item is
// read-only and carries the page and mm offset that jumpToOutline uses.
void appendOutline(QStandardItem *parent, const OutlineNode &node)
{
    auto *item = new QStandardItem(node.text);
    item->setEditable(false);
    item->setData(node.page, kOutlinePageRole);
    item->setData(node.mmY, kOutlineMmYRole);
    for (const OutlineNode &child : node.children)
        appendOutline(item, child);
    parent->appendRow(item);
}

} // namespace

// The scroll area showing the current page. The viewer keeps the state; this class only lays out,
// paints and passes input on.
class ViewerPageArea : public QAbstractScrollArea
{
public:
    // The viewport forwards its focus to the area, so a click on the page lets keyPressEvent
    // receive the keys.
    explicit ViewerPageArea(ReportViewer *viewer) : QAbstractScrollArea(viewer), m_viewer(viewer)
    {
        // The page box of a preview takes the first focus; the pages take it on a click.
        setFocusPolicy(Qt::ClickFocus);
        viewport()->setFocusProxy(this);
        verticalScrollBar()->setSingleStep(kDefaultLineIncrementPx);
        horizontalScrollBar()->setSingleStep(kDefaultLineIncrementPx);
    }

    // The page plus the dead space around it, in pixels.
    QSize contentPx() const { return m_contentPx; }

    // Called from updateScale only when the size really changes, so the bar ranges and the repaint
    // follow the new scale.
    void setContentPx(QSize size)
    {
        m_contentPx = size;
        updateBars();
        viewport()->update();
    }

    // Example: content 900 px tall in a 600 px viewport gives a range of 0..300 and a page step of
    // 600. Content smaller than the viewport gives a range of 0, so the bar cannot scroll.
    void updateBars()
    {
        const QSize client = viewport()->size();
        verticalScrollBar()->setRange(0, qMax(0, m_contentPx.height() - client.height()));
        verticalScrollBar()->setPageStep(client.height());
        horizontalScrollBar()->setRange(0, qMax(0, m_contentPx.width() - client.width()));
        horizontalScrollBar()->setPageStep(client.width());
    }

    // Top-left of the content in viewport coordinates: scrolled, or centred when it fits.
    QPoint contentOrigin() const
    {
        // Example: a 1000 px wide viewport and 800 px of content give x = 100. With 1200 px of
        // content, x is the negative of the horizontal bar value.
        const QSize client = viewport()->size();
        const int x = m_contentPx.width() <= client.width() ? (client.width() - m_contentPx.width()) / 2
                                                            : -horizontalScrollBar()->value();
        const int y = m_contentPx.height() <= client.height() ? (client.height() - m_contentPx.height()) / 2
                                                              : -verticalScrollBar()->value();
        return {x, y};
    }

protected:
    // The whole viewport is filled first, so the area outside the page never keeps stale pixels.
    // The page, its shadow and any search highlight are then drawn over it at the viewer's current
    // scale.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        // Dead space in the button-shadow colour, the page in the window colour.
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
        const Page *page = m_viewer->m_page.get();
        if (!page)
            return;
        const double s = m_viewer->m_pxPerMm;
        // The page starts inside the dead-space margin that updateScale added around it.
        const QPoint origin = contentOrigin() + QPoint(m_viewer->m_deadSpacePx, m_viewer->m_deadSpacePx);
        const QRect pageRect(origin,
                             QSize(qCeil(page->mmSize.width() * s), qCeil(page->mmSize.height() * s)));
        // Drawn before the page, so only a 3 px strip of shadow shows to the right and below.
        painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
        const double dpr = devicePixelRatioF();
        // The size test is in device pixels, matching the pixmap pagePixmap would build at this
        // pixel ratio.
        if (pageRect.width() * dpr * pageRect.height() * dpr <= double(kMaxCachedPagePixels)) {
            painter.drawPixmap(origin, m_viewer->pagePixmap());
        } else {
            // A page this large at this zoom would take hundreds of megabytes as a picture: draw the
            // visible part straight onto the screen instead.
            painter.save();
            // Only the exposed part is repainted, and the white of the page is filled because no
            // cached pixmap supplies it.
            painter.setClipRect(pageRect.intersected(event->rect()));
            painter.fillRect(pageRect, palette().color(QPalette::Base));
            painter.translate(origin);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            paintPage(painter, *page, s);
            painter.restore();
        }
        // Highlights only when a match exists and it lies on the page shown. m_highlightMm is in
        // page millimetres and is scaled by s like the page.
        if (m_viewer->m_search.matchIndex >= 0 && m_viewer->m_search.pageIndex == m_viewer->m_pageIndex) {
            const QRectF &mm = m_viewer->m_highlightMm;
            const QRectF box(origin.x() + mm.x() * s, origin.y() + mm.y() * s, mm.width() * s,
                             mm.height() * s);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(0, 90, 200), 1.5));
            painter.setBrush(QColor(255, 220, 0, 110));
            painter.drawRect(box.adjusted(-1, -1, 1, 1));
        }
    }

    // The scale is recomputed first because the fit zooms depend on the viewport size; the bars
    // then take the new content and client sizes.
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        m_viewer->updateScale();
        updateBars();
    }

    // Nothing is shifted in place: contentOrigin reads the bar values, so a full repaint places
    // the page at the new offset.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    // If handleKey throws, handled stays false and the base class gets the key.
    void keyPressEvent(QKeyEvent *event) override
    {
        bool handled = false;
        m_viewer->guarded([&] { handled = m_viewer->handleKey(event->key(), event->modifiers()); });
        if (!handled)
            QAbstractScrollArea::keyPressEvent(event);
    }

    // The wheel runs on from one page into the next, as the paging keys do.
    void wheelEvent(QWheelEvent *event) override
    {
        // Example: an effective 137% becomes 130 + 10 = 140 on a turn up, bounded to 10..400. A
        // purely horizontal turn (y delta 0) changes nothing but is still consumed.
        if (event->modifiers() == Qt::ControlModifier) {
            // Ctrl+wheel zooms in steps of 10%, from whatever the zoom setting gave.
            const int step = event->angleDelta().y() > 0 ? 10 : event->angleDelta().y() < 0 ? -10 : 0;
            if (step != 0)
                m_viewer->setZoomPercentage(
                    qBound(10, (m_viewer->effectivePercentage() / 10) * 10 + step, 400));
            event->accept();
            return;
        }
        if (event->modifiers() != Qt::NoModifier) {
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        // Small deltas from fine-grained wheels add up until they reach a notch. C++ % keeps the
        // sign, so −150 gives one step up and leaves −30.
        m_wheelEighths += event->angleDelta().y();
        const int steps = m_wheelEighths / 120;
        m_wheelEighths %= 120;
        event->accept();
        if (steps == 0)
            return;
        m_viewer->guarded([&] {
            QScrollBar *v = verticalScrollBar();
            // One notch toward the user (delta −120, steps −1) gives +3 × 20 = 60 px downward with
            // the default step.
            const int delta = -steps * kLinesPerWheelStep * v->singleStep();
            // At the bottom, moving down opens the next page at its top; at the top, moving up
            // opens the previous page at its bottom. The range is read after the page change,
            // because the new page may have a different size.
            if (delta > 0 && v->value() >= v->maximum() && m_viewer->currentPage() < m_viewer->pageCount()) {
                m_viewer->nextPage();
                v->setValue(0);
            } else if (delta < 0 && v->value() <= 0 && m_viewer->currentPage() > 1) {
                m_viewer->priorPage();
                v->setValue(v->maximum());
            } else {
                v->setValue(v->value() + delta);
            }
        });
    }

private:
    ReportViewer *m_viewer;
    QSize m_contentPx;
    // The part of the wheel delta not yet turned into whole steps, carried between events.
    int m_wheelEighths = 0;
};

// Builds the widgets: the side pane (outline above thumbnails) and the search bar above the page
// area, joined by a horizontal splitter. It then wires every user action through guarded().
ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent)
{
    // The cost unit is kilobytes, matching the cost that pagePixmap computes for each entry.
    m_pixmaps.setMaxCost(kPixmapCacheKb);

    m_outlineModel = new QStandardItemModel(this);
    m_outlineView = new QTreeView;
    m_outlineView->setModel(m_outlineModel);
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setUniformRowHeights(true);
    m_outlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_thumbnailModel = new ViewerThumbnailModel(this);
    m_thumbnailView = new QListView;
    m_thumbnailView->setModel(m_thumbnailModel);
    m_thumbnailView->setViewMode(QListView::ListMode);
    m_thumbnailView->setFlow(QListView::TopToBottom);
    m_thumbnailView->setUniformItemSizes(true); // the view then asks only for the rows it shows
    m_thumbnailView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_thumbnailView->setSelectionMode(QAbstractItemView::SingleSelection);

    m_sidePane = new QSplitter(Qt::Vertical);
    m_sidePane->addWidget(m_outlineView);
    m_sidePane->addWidget(m_thumbnailView);

    m_searchLabel = new QLabel;
    m_searchLabel->setObjectName(QStringLiteral("searchLabel"));
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchLabel->setBuddy(m_searchEdit);
    m_findButton = new QToolButton;
    m_findButton->setObjectName(QStringLiteral("findButton"));
    m_findButton->setAutoRaise(true);
    m_searchBar = new QWidget;
    auto *searchLayout = new QHBoxLayout(m_searchBar);
    searchLayout->setContentsMargins(4, 2, 4, 2);
    searchLayout->addWidget(m_searchLabel);
    searchLayout->addWidget(m_searchEdit, 1);
    searchLayout->addWidget(m_findButton);

    m_area = new ViewerPageArea(this);
    auto *main = new QWidget;
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(m_searchBar);
    mainLayout->addWidget(m_area, 1);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_sidePane);
    m_splitter->addWidget(main);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Only the page side grows when the viewer is resized; the side pane starts at 180 px.
    m_splitter->setSizes({180, 800});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_outlineView, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { guarded([&] { jumpToOutline(index); }); });
    connect(m_outlineView, &QTreeView::activated, this,
            [this](const QModelIndex &index) { guarded([&] { jumpToOutline(index); }); });
    // Thumbnail rows are zero-based, while gotoPage takes page numbers from 1.
    auto thumbnailJump = [this](const QModelIndex &index) {
        guarded([&] {
            if (index.isValid())
                gotoPage(index.row() + 1);
        });
    };
    connect(m_thumbnailView, &QListView::clicked, this, thumbnailJump);
    connect(m_thumbnailView, &QListView::activated, this, thumbnailJump);
    auto find = [this] { guarded([this] { findNext(); }); };
    connect(m_searchEdit, &QLineEdit::returnPressed, this, find);
    connect(m_findButton, &QToolButton::clicked, this, find);
    // textEdited fires only on user typing, not on setText. Any edit drops the current match, so
    // the next find starts again on the page shown.
    connect(m_searchEdit, &QLineEdit::textEdited, this, [this] { setSearchText(m_searchEdit->text()); });
    // F3 works while focus is anywhere inside the viewer, but only finds when the search bar is
    // shown.
    auto *findShortcut =
        new QShortcut(QKeySequence(Qt::Key_F3), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(findShortcut, &QShortcut::activated, this, [this, find] {
        if (m_searchShown)
            find();
    });

    // With no document yet, updateScale falls back to A4 for the scale, and the content stays
    // empty.
    retranslate();
    applyPreviewAids();
    updateScale();
}

ReportViewer::~ReportViewer() = default;

// Catches every exception, so code called from Qt signals and events never lets one escape. A
// std::exception goes to the installed handler, or else to a message box; a failure while
// reporting it, and any other exception type, is dropped.
template <class F> void ReportViewer::guarded(F &&action) noexcept
{
    try {
        action();
    } catch (const std::exception &e) {
        try {
            if (m_errorHandler)
                m_errorHandler(this, e);
            else
                QMessageBox::critical(this, windowTitle(), QString::fromLocal8Bit(e.what()));
        } catch (...) {
        }
    } catch (...) {
    }
}

// Drops every connection from the old document to this viewer before taking the new one. Side aids
// come from the document's settings: each aid is shown only if both enabled and visible. Finally,
// onGenerated resets the view as for a finished pass.
void ReportViewer::setDocument(Document *document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        connect(document, &Document::generated, this, &ReportViewer::onGenerated);
        connect(document, &Document::statusChanged, this, &ReportViewer::onEngineStatus);
        connect(document, &Document::pagesAdded, this, &ReportViewer::onPagesAdded);
        const ReportSettings &settings = document->settings();
        m_outlineShown = settings.outlineEnabled && settings.outlineVisible;
        m_thumbnailsShown = settings.thumbnailsEnabled && settings.thumbnailsVisible;
        m_searchShown = settings.textSearchEnabled;
        // Each thumbnail gets half the configured dead space as spacing; a negative setting counts
        // as 0.
        m_thumbnailView->setSpacing(qMax(0, settings.thumbnailDeadSpacePx / 2));
        // "<FindText>" is the engine's marker for a hint in the user's language, not text to search:
        // the box opens empty, so the first key typed starts the search word.
        m_searchHint = settings.defaultSearchText == QLatin1String("<FindText>");
        m_searchEdit->setText(m_searchHint ? QString() : settings.defaultSearchText);
        retranslate();
    } else {
        m_outlineShown = m_thumbnailsShown = m_searchShown = false;
    }
    applyPreviewAids();
    m_thumbnailModel->setDocument(document);
    onGenerated();
}

// Resets everything tied to the previous pages: the cached pixmaps, the page shown, the search and
// the highlight.
void ReportViewer::onGenerated()
{
    // A pass followed page by page keeps the page the user is on; a new pass starts at the first.
    const bool followed = m_following;
    const int keep = followed && m_pageIndex >= 0 ? m_pageIndex : 0;
    m_following = false;
    m_pixmaps.clear();
    m_page.reset();
    m_pageIndex = -1;
    m_search = {};
    m_searchHits.clear();
    m_highlightMm = {};
    // The thumbnail list is refreshed only if followed growth never left more rows than there are
    // pages; otherwise it is rebuilt from scratch.
    if (followed && m_thumbnailModel->rowCount() <= pageCount())
        m_thumbnailModel->refresh(); // the list stays where the user scrolled it
    else
        m_thumbnailModel->reload();
    fitThumbnails();
    rebuildOutline();
    // Fetching the page may throw, so it is guarded. If it fails, or there are no pages,
    // m_pageIndex stays −1 and the branch below sizes and repaints an empty view.
    guarded([this, keep] { showPageIndex(keep); });
    if (m_pageIndex < 0) {
        updateScale();
        m_area->viewport()->update();
    }
    updateStatus();
}

// Called repeatedly while a pass is running, with the total page count so far. The first call of a
// pass resets the view; later calls extend the thumbnails and outline without disturbing the page
// shown.
void ReportViewer::onPagesAdded(int count)
{
    if (!m_document || !m_document->isGenerating())
        return; // the end of a pass: generated() follows
    // A new pass is detected when the viewer is not yet following one, when the count drops below
    // the thumbnail rows, or when the page shown no longer exists. Example: following with 12
    // rows, a count of 5 starts over.
    if (!m_following || count < m_thumbnailModel->rowCount() || count <= m_pageIndex) {
        // A new pass: what was shown belongs to the previous one.
        m_following = true;
        m_pixmaps.clear();
        m_page.reset();
        m_pageIndex = -1;
        m_search = {};
        m_searchHits.clear();
        m_highlightMm = {};
        m_thumbnailModel->reload();
        fitThumbnails();
        m_outlineModel->clear();
        m_area->viewport()->update();
    }
    m_thumbnailModel->grow(count);
    // Only top-level nodes beyond those already in the model are appended. Nodes already added are
    // not refreshed until generated() rebuilds the whole outline.
    if (m_outlineShown || m_outlineModel->rowCount() > 0) {
        const std::vector<OutlineNode> &pages = m_document->outline().children;
        QStandardItem *root = m_outlineModel->invisibleRootItem();
        for (size_t i = size_t(m_outlineModel->rowCount()); i < pages.size(); ++i)
            appendOutline(root, pages[i]);
    }
    // The first page appears as soon as it exists, before the pass ends.
    if (m_pageIndex < 0)
        guarded([this] { showPageIndex(0); });
    updateStatus();
}

// Thumbnails take the paper's aspect ratio. Example: width 120 and 210 × 297 mm paper give 120 ×
// 297 / 210 = 169.7, so 170 px tall. A zero paper width leaves the icon size unchanged instead of
// dividing by zero.
void ReportViewer::fitThumbnails()
{
    if (!m_document)
        return;
    const QSizeF mmPaper = m_document->settings().mmPaper;
    const int width = m_thumbnailModel->thumbnailWidth();
    if (mmPaper.width() > 0)
        m_thumbnailView->setIconSize(QSize(width, qRound(width * mmPaper.height() / mmPaper.width())));
}

// Any other non-empty engine text is shown as is.
void ReportViewer::onEngineStatus(const QString &text)
{
    // The engine clears its text when it is done; the page shown is the status then, and while pages
    // come in slices, the page shown together with the page being laid out.
    if (text.isEmpty() || (m_pageIndex >= 0 && m_document && m_document->isGenerating()))
        updateStatus();
    else
        setStatus(text);
}

int ReportViewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

// The index is clamped to the pages that exist: 50 in a 10-page report shows index 9, and −1 shows
// index 0. The page is reloaded, and the scale recomputed if the size changed, only when the index
// differs or no page is held. The thumbnail and outline selections are resynchronised every time;
// pageChanged carries the 1-based number.
void ReportViewer::showPageIndex(int index)
{
    const int count = pageCount();
    if (count <= 0)
        return;
    index = qBound(0, index, count - 1);
    const bool changed = index != m_pageIndex || !m_page;
    if (changed) {
        std::shared_ptr<const Page> page = m_document->page(index);
        // A page the document cannot supply leaves the previous page and index in place.
        if (!page)
            return;
        const QSizeF oldSize = pageSizeMm();
        m_page = std::move(page);
        m_pageIndex = index;
        if (m_page->mmSize != oldSize || m_area->contentPx().isEmpty())
            updateScale();
        m_area->viewport()->update();
    }
    if (m_thumbnailsShown) {
        const QModelIndex thumb = m_thumbnailModel->index(m_pageIndex);
        m_thumbnailView->setCurrentIndex(thumb);
        m_thumbnailView->scrollTo(thumb);
    }
    // The outline's top nodes are the pages in order; its current node follows the page shown unless
    // the user is inside that page's group nodes already.
    if (m_outlineShown) {
        // A top-level row is selected only if its page role matches, so an outline whose top rows
        // are not one per page is left alone.
        const QModelIndex node = m_outlineModel->index(m_pageIndex, 0);
        const QModelIndex current = m_outlineView->currentIndex();
        QModelIndex top = current;
        while (top.parent().isValid())
            top = top.parent();
        if (node.isValid() && node.data(kOutlinePageRole).toInt() == m_pageIndex && top != node) {
            m_outlineView->setCurrentIndex(node);
            m_outlineView->scrollTo(node);
        }
    }
    if (changed) {
        updateStatus();
        emit pageChanged(m_pageIndex + 1);
    }
}

void ReportViewer::firstPage()
{
    showPageIndex(0);
}

void ReportViewer::priorPage()
{
    // At the first page the index −1 clamps back to 0, so nothing changes and no signal is sent;
    // nextPage behaves the same way at the end.
    showPageIndex(m_pageIndex - 1);
}

void ReportViewer::nextPage()
{
    showPageIndex(m_pageIndex + 1);
}

void ReportViewer::lastPage()
{
    showPageIndex(pageCount() - 1);
}

// Example: on page 10 of 10, typing 15 clamps to the same page, so showPageIndex emits nothing and
// 10 is announced here. Typing 15 while on page 3 changes the page, and showPageIndex already
// emits 10.
void ReportViewer::gotoPage(int pageNo)
{
    const int before = m_pageIndex;
    showPageIndex(pageNo - 1);
    // A number outside the report that leads back to the page shown still announces it, so a page box
    // that holds the typed number shows the real one again.
    if (m_pageIndex >= 0 && m_pageIndex == before && pageNo != m_pageIndex + 1)
        emit pageChanged(m_pageIndex + 1);
}

// Uses the page shown, then the document's paper size, then an empty size.
QSizeF ReportViewer::pageSizeMm() const
{
    if (m_page)
        return m_page->mmSize;
    if (m_document)
        return m_document->settings().mmPaper;
    return {};
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScale();
}

// Any percentage switches to percentage mode, clamped to 1..1000; Ctrl+wheel stays within 10..400.
void ReportViewer::setZoomPercentage(int percentage)
{
    m_zoomPercentage = qBound(1, percentage, 1000);
    m_zoomSetting = ZoomSetting::Percentage;
    updateScale();
}

// Derived from the scale actually used, so the fit modes report the percentage they produced.
int ReportViewer::effectivePercentage() const
{
    return percentageOf(m_pxPerMm, logicalDpiX());
}

void ReportViewer::setDeadSpace(int px)
{
    m_deadSpacePx = qMax(0, px);
    updateScale();
}

// Computes the pixels per mm for the zoom setting, then resizes the content while keeping the same
// fraction of the page at the top left.
void ReportViewer::updateScale()
{
    const QSizeF mm = pageSizeMm();
    ZoomInput in;
    in.setting = m_zoomSetting;
    in.percentage = m_zoomPercentage;
    in.pageMm = mm.isEmpty() ? QSizeF(210, 297) : mm;
    in.viewportPx = m_area->maximumViewportSize();
    in.deadSpacePx = m_deadSpacePx;
    // The width of a vertical scroll bar goes into the zoom calculation along with the full
    // viewport size.
    in.scrollBarExtentPx = m_area->verticalScrollBar()->sizeHint().width();
    in.logicalDpiX = logicalDpiX();
    const double scale = scaleForZoom(in);

    // Keep the same part of the page in view when the scale changes.
    QScrollBar *v = m_area->verticalScrollBar();
    QScrollBar *h = m_area->horizontalScrollBar();
    // Example: a value of 500 in 2000 px of content is 0.25, which becomes a value of 1000 in 4000
    // px of content. Bars without range keep fraction 0.
    const double vFraction = v->maximum() > 0 ? double(v->value()) / m_area->contentPx().height() : 0;
    const double hFraction = h->maximum() > 0 ? double(h->value()) / m_area->contentPx().width() : 0;
    // Cached pixmaps are thrown away only when the scale really changes, since they are drawn at
    // the old one.
    if (std::abs(scale - m_pxPerMm) > 1e-9) {
        m_pxPerMm = scale;
        m_pixmaps.clear();
    }
    // Without a page size the content is empty, and the area paints only its background.
    const QSize content = mm.isEmpty() ? QSize()
                                       : QSize(qCeil(mm.width() * m_pxPerMm) + 2 * m_deadSpacePx,
                                               qCeil(mm.height() * m_pxPerMm) + 2 * m_deadSpacePx);
    if (content != m_area->contentPx()) {
        m_area->setContentPx(content);
        // Set after setContentPx, so the bars already have the new range and do not clamp the
        // value to the old one.
        v->setValue(qRound(vFraction * content.height()));
        h->setValue(qRound(hFraction * content.width()));
    }
    m_area->viewport()->update();
}

// The cache is keyed only by page index; it stays correct because it is cleared on every scale
// change and every new pass. The pixmap is allocated in device pixels and tagged with the ratio,
// so it draws at the logical size. The cache owns a heap copy, and the local copy is returned.
QPixmap ReportViewer::pagePixmap()
{
    if (!m_page)
        return {};
    if (const QPixmap *cached = m_pixmaps.object(m_pageIndex))
        return *cached;
    const double dpr = m_area->devicePixelRatioF();
    const QSize logical(qCeil(m_page->mmSize.width() * m_pxPerMm),
                        qCeil(m_page->mmSize.height() * m_pxPerMm));
    if (logical.isEmpty())
        return {};
    QPixmap pixmap(logical * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(palette().color(QPalette::Base));
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintPage(painter, *m_page, m_pxPerMm);
    }
    // Cost in KB at 4 bytes per pixel, at least 1, so tiny pages still count toward the limit.
    const int kb = qMax(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
    m_pixmaps.insert(m_pageIndex, new QPixmap(pixmap), kb);
    return pixmap;
}

QWidget *ReportViewer::pageArea() const
{
    return m_area;
}

int ReportViewer::scrollPosition(Qt::Orientation orientation) const
{
    return bar(m_area, orientation)->value();
}

void ReportViewer::setScrollPosition(Qt::Orientation orientation, int position)
{
    bar(m_area, orientation)->setValue(position); // the bar clamps to 0 .. range - client extent
}

// The full content extent including dead space, not the bar maximum; bar maximum = range −
// clientExtent.
int ReportViewer::scrollRange(Qt::Orientation orientation) const
{
    const QSize content = m_area->contentPx();
    return orientation == Qt::Vertical ? content.height() : content.width();
}

int ReportViewer::lineIncrement(Qt::Orientation orientation) const
{
    return bar(m_area, orientation)->singleStep();
}

void ReportViewer::setLineIncrement(Qt::Orientation orientation, int px)
{
    bar(m_area, orientation)->setSingleStep(qMax(1, px));
}

int ReportViewer::clientExtent(Qt::Orientation orientation) const
{
    const QSize client = m_area->viewport()->size();
    return orientation == Qt::Vertical ? client.height() : client.width();
}

// Returns true for every key it knows, even when nothing moves, so the base class never scrolls
// those keys a second time. Out-of-range values are clamped by the bars.
bool ReportViewer::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl counts as alone even when combined with the keypad flag, so Ctrl+Home and Ctrl+End on
    // the keypad also jump pages.
    const bool ctrlAlone = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    QScrollBar *v = m_area->verticalScrollBar();
    QScrollBar *h = m_area->horizontalScrollBar();
    // Measured when used: the page may change size on the way.
    auto bottom = [this] { return qMax(0, scrollRange(Qt::Vertical) - clientExtent(Qt::Vertical)); };
    switch (key) {
    case Qt::Key_PageUp:
        // At the top, PageUp opens the previous page at its bottom.
        if (v->value() <= 0) {
            // At the top of the first page there is nowhere to go; staying beats jumping to its bottom.
            if (m_pageIndex > 0) {
                priorPage();
                v->setValue(bottom());
            }
        } else {
            v->setValue(v->value() - kLinesPerPageKey * v->singleStep());
        }
        return true;
    case Qt::Key_PageDown:
        // At the bottom, PageDown opens the next page at its top, unless this is the last page.
        if (v->value() >= bottom()) {
            if (m_pageIndex + 1 < pageCount()) {
                nextPage();
                v->setValue(0);
            }
        } else {
            v->setValue(v->value() + kLinesPerPageKey * v->singleStep());
        }
        return true;
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End change only the page; the scroll position is left as it was.
        if (ctrlAlone)
            firstPage();
        else
            v->setValue(0);
        return true;
    case Qt::Key_End:
        if (ctrlAlone)
            lastPage();
        else
            v->setValue(bottom());
        return true;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return true;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return true;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        return true;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        return true;
    default:
        return false;
    }
}

// While generating, the page after the last one so far is reported as the page in progress.
// Example: on page 2 with 4 pages so far, the text reads "Página 2 de 4 até agora, gerando a
// página 5".
void ReportViewer::updateStatus()
{
    const int count = pageCount();
    if (count <= 0 || m_pageIndex < 0)
        return;
    if (m_document->isGenerating())
        setStatus(tr("Página %1 de %2 até agora, gerando a página %3")
                      .arg(m_pageIndex + 1)
                      .arg(count)
                      .arg(count + 1));
    else
        setStatus(tr("Página %1 de %2").arg(m_pageIndex + 1).arg(count));
}

// statusChanged fires only when the text really changes.
void ReportViewer::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(m_status);
}

// Changing the text drops the current match, so the next findNext begins at the top of the page
// shown.
void ReportViewer::setSearchText(const QString &text)
{
    if (m_searchEdit->text() != text)
        m_searchEdit->setText(text);
    m_search = {};
    m_searchHits.clear();
    m_highlightMm = {};
    m_area->viewport()->update();
}

QString ReportViewer::searchText() const
{
    return m_searchEdit->text();
}

// Searches case-insensitively from just after the last match on the page shown, or from that
// page's first match. The search wraps through the other pages and finally covers the start page's
// matches that came before. The first hit found is shown, highlighted and scrolled into view.
bool ReportViewer::findNext()
{
    const QString text = searchText();
    const int count = pageCount();
    if (text.isEmpty() || count <= 0)
        return false;
    WaitCursor wait;
    int startPage = qMax(0, m_pageIndex);
    int startMatch = 0;
    QList<QRectF> hits;
    // Continuing on the same page reuses the stored hits and starts after the last match.
    if (m_search.matchIndex >= 0 && m_search.pageIndex == m_pageIndex) {
        startMatch = m_search.matchIndex + 1;
        hits = m_searchHits;
    } else {
        hits = findTextOnPage(*m_document->page(startPage), text, Qt::CaseInsensitive);
    }
    // Every page once from the start page on, wrapping after the last; the start page again last,
    // for the matches above the starting point.
    for (int step = 0; step <= count; ++step) {
        const int pageIndex = (startPage + step) % count;
        if (step > 0 && step < count) {
            const std::shared_ptr<const Page> page = m_document->page(pageIndex);
            hits = page ? findTextOnPage(*page, text, Qt::CaseInsensitive) : QList<QRectF>();
        } else if (step == count) {
            hits = findTextOnPage(*m_document->page(pageIndex), text, Qt::CaseInsensitive);
        }
        const int from = step == 0 ? startMatch : 0;
        const int to = step == count ? qMin(startMatch, int(hits.size())) : int(hits.size());
        if (from < to) {
            m_search = {pageIndex, from};
            m_searchHits = hits;
            m_highlightMm = hits[from];
            showPageIndex(pageIndex);
            // Scrolling happens after the page is shown, so the scale and ranges belong to the new
            // page.
            ensureVisibleMm(m_highlightMm);
            m_area->viewport()->update();
            updateStatus();
            return true;
        }
    }
    m_search = {};
    m_searchHits.clear();
    m_highlightMm = {};
    m_area->viewport()->update();
    setStatus(tr("Texto não encontrado: %1").arg(text));
    return false;
}

// Converts the mm box to content pixels, dead space included, and compares it with the scroll
// values. Example: 4 px/mm, 10 px dead space and a 5 mm box at y 200 mm give a top of 810 and a
// bottom of 829. In a 600 px viewport at value 0 the box is out of view, so the value becomes 819
// − 300 = 519.
void ReportViewer::ensureVisibleMm(const QRectF &mm)
{
    const int dead = m_deadSpacePx;
    const QRect px(qFloor(dead + mm.x() * m_pxPerMm), qFloor(dead + mm.y() * m_pxPerMm),
                   qCeil(mm.width() * m_pxPerMm), qCeil(mm.height() * m_pxPerMm));
    QScrollBar *v = m_area->verticalScrollBar();
    QScrollBar *h = m_area->horizontalScrollBar();
    const QSize client = m_area->viewport()->size();
    // Centre the match when it is out of view, so the lines around it show too.
    if (px.top() < v->value() || px.bottom() > v->value() + client.height())
        v->setValue(px.center().y() - client.height() / 2);
    if (px.left() < h->value() || px.right() > h->value() + client.width())
        h->setValue(px.center().x() - client.width() / 2);
}

// Puts the mm offset at the top of the viewport. Example: 10 px dead space, 4 px/mm and 50 mm give
// 210; the bar clamps values past its range.
void ReportViewer::scrollToMm(double mmY)
{
    m_area->verticalScrollBar()->setValue(qRound(m_deadSpacePx + mmY * m_pxPerMm));
}

// Replaces the whole outline with the document's current tree.
void ReportViewer::rebuildOutline()
{
    m_outlineModel->clear();
    if (!m_document)
        return;
    QStandardItem *root = m_outlineModel->invisibleRootItem();
    for (const OutlineNode &node : m_document->outline().children)
        appendOutline(root, node);
}

// A negative page role marks a node with no page to show. The page is shown first, so the vertical
// range and scale match it before scrolling to the mm offset.
void ReportViewer::jumpToOutline(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int page = index.data(kOutlinePageRole).toInt();
    if (page < 0)
        return;
    showPageIndex(page);
    scrollToMm(index.data(kOutlineMmYRole).toDouble());
}

void ReportViewer::setOutlineVisible(bool visible)
{
    m_outlineShown = visible;
    applyPreviewAids();
}

void ReportViewer::setThumbnailsVisible(bool visible)
{
    m_thumbnailsShown = visible;
    applyPreviewAids();
}

void ReportViewer::setSearchVisible(bool visible)
{
    m_searchShown = visible;
    applyPreviewAids();
}

// The splitter's side pane is hidden when neither the outline nor the thumbnails are shown, so the
// page takes the full width.
void ReportViewer::applyPreviewAids()
{
    m_outlineView->setVisible(m_outlineShown);
    m_thumbnailView->setVisible(m_thumbnailsShown);
    m_sidePane->setVisible(m_outlineShown || m_thumbnailsShown);
    m_searchBar->setVisible(m_searchShown);
}

void ReportViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The placeholder appears only when the settings asked for the hint marker. The status is rebuilt
// so it also switches language.
void ReportViewer::retranslate()
{
    m_searchLabel->setText(tr("&Localizar:"));
    m_findButton->setText(tr("Próxima"));
    m_findButton->setToolTip(tr("Localizar a próxima ocorrência (F3)"));
    m_searchEdit->setPlaceholderText(m_searchHint ? tr("Localizar texto") : QString());
    updateStatus();
}

} // namespace engine
