#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QPixmap>
#include <QPointer>

namespace engine {

class Document;

// The pages of a document as small renderings, drawn only when a view asks for them (a list view with
// uniform item sizes asks for the visible rows only) and kept in a bounded cache.
class ViewerThumbnailModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ViewerThumbnailModel(QObject *parent = nullptr);

    void setDocument(Document *document);
    // Width of a thumbnail in pixels; the height follows the page's proportions.
    void setThumbnailWidth(int px);
    int thumbnailWidth() const { return m_widthPx; }
    // Rereads the page count and drops every rendering (after the document was generated again).
    void reload();
    /// More pages of a pass still running: rows are added up to `rows`.
    void grow(int rows);
    /// The pass that added the rows ended: the rows stay, their renderings are drawn again (their
    /// page counts are known now).
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QPixmap render(int pageIndex) const;

    QPointer<Document> m_document;
    int m_rows = 0;
    int m_widthPx = 96;
    mutable QCache<int, QPixmap> m_cache;
};

} // namespace engine
