#pragma once

#include "engine/DisplayList.h"

#include <QHash>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace engine {

/// Finished pages kept outside memory: each page is written once, in order, to a temporary file and
/// read back on demand, so a report of any length is laid out once and still holds only a page or
/// two in memory. Fonts and images are stored once and referred to by number (an image is shared
/// with the component that holds it).
class PageSpool
{
public:
    PageSpool() = default;

    void clear();
    /// Appends a page; throws std::runtime_error when the temporary file cannot be written.
    void append(const Page &page);
    int count() const { return int(m_pages.size()); }
    /// Page `index` as it was appended; nullptr when out of range.
    std::unique_ptr<Page> read(int index);

private:
    struct Record
    {
        qint64 offset = 0;
        qint64 size = 0;
        QSizeF mmSize;
    };
    int fontIndex(const FontSpec &font);
    int imageIndex(const QImage &image);

    std::unique_ptr<QTemporaryFile> m_file;
    QByteArray m_buffer; // one page's bytes, reused
    std::vector<Record> m_pages;
    std::vector<FontSpec> m_fonts;
    size_t m_lastFont = 0; // where fontIndex last found one
    std::vector<QImage> m_images;
    QHash<qint64, int> m_imagesByKey;
};

} // namespace engine
