#pragma once

#include "engine/DisplayList.h"
#include "engine/ViewerSearch.h"
#include "engine/ViewerZoom.h"

#include <QCache>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QSplitter;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace engine {

class Document;
class ViewerPageArea;
class ViewerThumbnailModel;

/// The page viewer of a preview window: one page at a time in a scroll area with dead space around it,
/// zoomed to the page's width, the whole page or a percentage; paging by buttons, keys, outline and
/// thumbnails; text search with the match highlighted.
///
/// Page numbers are 1-based; a number outside the report goes to the nearest page. Scroll positions use
/// the scroll-box convention callers expect: position runs from 0 to range - client extent, where the
/// range is the page's extent at the current zoom plus the dead space on both sides.
///
/// The viewer shows a document's pages as they come: while a pass runs in slices (pagesAdded()) the
/// pages so far, with the status saying so, and all of them once it is generated (generated()); it
/// never generates the document itself. Only the page on screen is laid out and drawn; renderings are
/// kept per page for the current zoom. The paging and search functions let the engine's errors (a
/// report event failing while a page is laid out) reach their caller; the viewer's own panes and keys
/// hand them to the error handler.
class ReportViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    /// The document to show (not owned). Its settings decide which preview aids appear.
    void setDocument(Document *document);
    Document *document() const { return m_document; }

    /// Where errors of the viewer's own actions go (a click in the outline, a search, a key), since
    /// nothing may escape into the event loop. The default shows the error's text in a message box;
    /// a host passes its application-wide handler.
    using ErrorHandler = std::function<void(QObject *sender, const std::exception &e)>;
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }

    // --- zoom
    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    /// The percentage of the Percentage setting.
    int zoomPercentage() const { return m_zoomPercentage; }
    /// Sets the percentage and switches to the Percentage setting; 100 is the page's real size.
    void setZoomPercentage(int percentage);
    /// The scale in use, in screen pixels per millimetre, and the percentage it amounts to.
    double pixelsPerMm() const { return m_pxPerMm; }
    int effectivePercentage() const;
    /// Empty space around the page, in pixels.
    int deadSpace() const { return m_deadSpacePx; }
    void setDeadSpace(int px);

    // --- paging
    /// The page shown (1-based); 0 while there is none.
    int currentPage() const { return m_pageIndex + 1; }
    /// Pages of the document so far (all of them once it is generated).
    int pageCount() const;
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int pageNo);

    // --- scroll bars of the page area (pixels)
    int scrollPosition(Qt::Orientation orientation) const;
    void setScrollPosition(Qt::Orientation orientation, int position);
    int scrollRange(Qt::Orientation orientation) const;
    int lineIncrement(Qt::Orientation orientation) const;
    void setLineIncrement(Qt::Orientation orientation, int px);
    /// The visible extent of the page area (its client width or height).
    int clientExtent(Qt::Orientation orientation) const;
    /// The paging keys of a preview: Page Up/Down (across page ends), Home/End (Ctrl: first/last page),
    /// arrows by one line increment. Returns false for keys it does not handle. Callers with a page box
    /// pass its keys here, so the keys page wherever the focus is.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // --- status
    /// "Página 3 de 20" once pages are shown; the engine's progress text while it generates.
    QString statusText() const { return m_status; }

    // --- text search
    void setSearchText(const QString &text);
    QString searchText() const;
    /// Finds the next occurrence of the search text after the highlighted one (or from the top of the
    /// page shown), wrapping to the first page after the last. Returns false when there is none.
    bool findNext();
    /// The highlighted match: its page (1-based, 0 for none) and box in mm on that page.
    int highlightPage() const { return m_search.matchIndex >= 0 ? m_search.pageIndex + 1 : 0; }
    QRectF highlightMm() const { return m_highlightMm; }

    // --- preview aids (shown as the document's settings ask; callers may override)
    void setOutlineVisible(bool visible);
    void setThumbnailsVisible(bool visible);
    void setSearchVisible(bool visible);
    QTreeView *outlineView() const { return m_outlineView; }
    QListView *thumbnailView() const { return m_thumbnailView; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QWidget *pageArea() const;

signals:
    /// The page shown changed (1-based number), by any means; also after gotoPage() with a number
    /// outside the report that leaves the page shown as it was.
    void pageChanged(int pageNo);
    /// The status text changed: generation progress, then the page shown and the page count.
    void statusChanged(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    friend class ViewerPageArea;

    void onGenerated();
    void onPagesAdded(int count);
    void fitThumbnails();
    void onEngineStatus(const QString &text);
    void showPageIndex(int index);
    void updateScale();
    void updateStatus();
    void setStatus(const QString &text);
    void applyPreviewAids();
    void rebuildOutline();
    void jumpToOutline(const QModelIndex &index);
    void scrollToMm(double mmY);
    void ensureVisibleMm(const QRectF &mm);
    QPixmap pagePixmap();
    QSizeF pageSizeMm() const;
    void retranslate();
    template <class F> void guarded(F &&action) noexcept;

    QPointer<Document> m_document;
    ErrorHandler m_errorHandler;
    std::shared_ptr<const Page> m_page;
    int m_pageIndex = -1;
    bool m_following = false; // showing the pages of a pass while it runs

    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    double m_pxPerMm = 1.0;
    int m_deadSpacePx = 30;
    QCache<int, QPixmap> m_pixmaps; // renderings at m_pxPerMm, by page index

    QString m_status;
    bool m_searchHint = false; // the search box shows the hint "Localizar texto" while empty
    SearchPosition m_search;
    QList<QRectF> m_searchHits; // matches on m_search.pageIndex, in mm
    QRectF m_highlightMm;

    bool m_outlineShown = false;
    bool m_thumbnailsShown = false;
    bool m_searchShown = false;

    QSplitter *m_splitter = nullptr;
    QSplitter *m_sidePane = nullptr;
    QTreeView *m_outlineView = nullptr;
    QStandardItemModel *m_outlineModel = nullptr;
    QListView *m_thumbnailView = nullptr;
    ViewerThumbnailModel *m_thumbnailModel = nullptr;
    QWidget *m_searchBar = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QToolButton *m_findButton = nullptr;
    QLabel *m_searchLabel = nullptr;
    ViewerPageArea *m_area = nullptr;
};

} // namespace engine
