/*
 * Stores pages in a temporary file and rebuilds them on request. append encodes each item through
 * Writer into a reused buffer, replacing fonts and images with indices into in-memory tables. It
 * then writes the bytes right after the previous record and remembers offset, size and paper size.
 * read seeks to a record, decodes it with Reader and rebuilds the items. A short read, unknown tag
 * or out-of-range index raises std::runtime_error through spoolFailed. The indices only mean
 * something together with the tables that produced them, so clear drops the file and the tables
 * together.
 */
#include "engine/PageSpool.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

#include <stdexcept>

namespace engine {

namespace {

// A one-byte tag written before each item; read switches on the same values.
enum ItemType : quint8 { Text, Line, Rect, Image };

// Pages are spooled as plain bytes in the machine's own order (the file never leaves this process):
// fixed-size fields copied as they are, texts as their UTF-16 code units after a length.
class Writer
{
public:
    explicit Writer(QByteArray &bytes) : m_bytes(bytes) {}
    // The array holds exactly the bytes written only once the Writer is destroyed. That is why
    // append scopes it before reading the buffer's size.
    ~Writer() { m_bytes.resize(m_size); }
    template <typename T> Writer &operator<<(const T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        put(&value, sizeof value);
        return *this;
    }
    // Written as x, y, width, height, the order Reader::rect reads them back.
    Writer &operator<<(const QRectF &r) { return *this << r.x() << r.y() << r.width() << r.height(); }
    Writer &operator<<(const QPointF &p) { return *this << p.x() << p.y(); }
    Writer &operator<<(const QString &text)
    {
        *this << qint32(text.size());
        put(text.constData(), size_t(text.size()) * sizeof(QChar));
        return *this;
    }

private:
    // Many small fields: copied into room made ahead, the array's size set once at the end.
    void put(const void *data, size_t bytes)
    {
        // Grows to double the size, or to what is needed plus 4096 bytes, whichever is more. For
        // example, a first 4-byte field on an empty buffer makes it 4100 bytes. Because the reused
        // buffer keeps the previous page's size, later pages seldom grow it.
        if (m_size + qsizetype(bytes) > m_bytes.size())
            m_bytes.resize(std::max<qsizetype>(m_bytes.size() * 2, m_size + qsizetype(bytes) + 4096));
        std::memcpy(m_bytes.data() + m_size, data, bytes);
        m_size += qsizetype(bytes);
    }

    QByteArray &m_bytes;
    qsizetype m_size = 0;
};

class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_at(bytes.constData()), m_end(bytes.constData() + bytes.size())
    {
    }
    // The bounds check comes before the copy. memcpy also reads fields that are not aligned in the
    // byte stream.
    template <typename T> T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        need(sizeof value);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    QRectF rect()
    {
        // Separate declarators are evaluated in order, so the four doubles are read as x, y, w, h.
        // Passing four get() calls as arguments would leave their order unspecified.
        const double x = get<double>(), y = get<double>(), w = get<double>(), h = get<double>();
        return {x, y, w, h};
    }
    QPointF point()
    {
        const double x = get<double>(), y = get<double>();
        return {x, y};
    }
    QString text()
    {
        const qint32 size = get<qint32>();
        // A negative length turns into a huge unsigned count here, so the check fails instead of
        // reading past the end.
        need(size_t(size) * sizeof(QChar));
        QString text(reinterpret_cast<const QChar *>(m_at), size);
        m_at += size_t(size) * sizeof(QChar);
        return text;
    }

private:
    void need(size_t bytes);
    const char *m_at;
    const char *m_end;
};

// Write failures and corrupt or short reads both end here with the same translated message.
[[noreturn]] void spoolFailed()
{
    throw std::runtime_error(
        QCoreApplication::translate("engine::Report", "Não foi possível gravar as páginas do relatório")
            .toStdString());
}

void Reader::need(size_t bytes)
{
    if (size_t(m_end - m_at) < bytes)
        spoolFailed();
}

} // namespace

// m_buffer keeps its capacity for the next pass. m_lastFont is not reset because fontIndex checks
// it against the table size.
void PageSpool::clear()
{
    m_file.reset();
    m_pages.clear();
    m_fonts.clear();
    m_images.clear();
    m_imagesByKey.clear();
}

// The cached position is checked against the current size before use, so a value left from before
// clear() is harmless.
int PageSpool::fontIndex(const FontSpec &font)
{
    // Runs of a band mostly share their font: the last one found is asked first.
    if (m_lastFont < m_fonts.size() && m_fonts[m_lastFont] == font)
        return int(m_lastFont);
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font) {
            m_lastFont = i;
            return int(i);
        }
    m_fonts.push_back(font);
    m_lastFont = m_fonts.size() - 1;
    return int(m_lastFont);
}

// Keyed on QImage::cacheKey, so copies sharing the same data share one entry. The images
// themselves stay in memory, and only their index goes to the file.
int PageSpool::imageIndex(const QImage &image)
{
    const auto it = m_imagesByKey.constFind(image.cacheKey());
    if (it != m_imagesByKey.cend())
        return it.value();
    m_images.push_back(image);
    m_imagesByKey.insert(image.cacheKey(), int(m_images.size()) - 1);
    return int(m_images.size()) - 1;
}

void PageSpool::append(const Page &page)
{
    // The temporary file is created on the first append after construction or clear().
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open())
            spoolFailed();
    }
    {
        Writer out(m_buffer);
        out << quint32(page.items.size());
        for (const PageItem &item : page.items) {
            if (const TextRun *run = std::get_if<TextRun>(&item)) {
                out << quint8(Text) << run->mmOrigin << run->mmWidth << run->mmAscent << run->mmDescent
                    << qint32(fontIndex(run->font)) << quint32(run->color) << run->mmClip << run->text;
            } else if (const LineItem *line = std::get_if<LineItem>(&item)) {
                out << quint8(Line) << line->mmFrom << line->mmTo << line->ptWeight << quint32(line->color);
            } else if (const RectItem *rect = std::get_if<RectItem>(&item)) {
                out << quint8(Rect) << rect->mm << quint8(rect->filled) << quint32(rect->fill)
                    << rect->ptOutline << quint32(rect->outline);
            } else if (const ImageItem *image = std::get_if<ImageItem>(&item)) {
                out << quint8(Image) << image->mm << image->mmClip << qint32(imageIndex(image->image));
            }
        }
    } // the writer sets the buffer's size to what it wrote
    Record record;
    // Records sit back to back. A first page of 1200 bytes takes 0–1199, and the second starts at
    // 1200.
    record.offset = m_pages.empty() ? 0 : m_pages.back().offset + m_pages.back().size;
    record.size = m_buffer.size();
    record.mmSize = page.mmSize;
    // read may have moved the file position, so the writer seeks back to the end of the last
    // record when it is elsewhere.
    if (m_file->pos() != record.offset && !m_file->seek(record.offset))
        spoolFailed();
    // A short write is treated as a failure.
    if (m_file->write(m_buffer) != m_buffer.size())
        spoolFailed();
    m_pages.push_back(record);
}

std::unique_ptr<Page> PageSpool::read(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    const Record &record = m_pages[size_t(index)];
    // Bytes written may still sit in the file's buffer; they are flushed so the read below sees
    // them.
    m_file->flush();
    if (!m_file->seek(record.offset))
        spoolFailed();
    m_buffer.resize(record.size);
    if (m_file->read(m_buffer.data(), record.size) != record.size)
        spoolFailed();
    // Writing continues at the end (a page read while the pass still runs).
    m_file->seek(m_pages.back().offset + m_pages.back().size);
    Reader in(m_buffer);
    auto page = std::make_unique<Page>();
    page->index = index;
    page->mmSize = record.mmSize;
    const quint32 items = in.get<quint32>();
    page->items.reserve(items);
    for (quint32 i = 0; i < items; ++i) {
        switch (in.get<quint8>()) {
        case Text: {
            TextRun run;
            run.mmOrigin = in.point();
            run.mmWidth = in.get<double>();
            run.mmAscent = in.get<double>();
            run.mmDescent = in.get<double>();
            const qint32 font = in.get<qint32>();
            // The font index must name an entry of this spool's table, otherwise the page counts
            // as unreadable.
            if (font < 0 || size_t(font) >= m_fonts.size())
                spoolFailed();
            run.font = m_fonts[size_t(font)];
            run.color = in.get<quint32>();
            run.mmClip = in.rect();
            run.text = in.text();
            page->items.emplace_back(std::move(run));
            break;
        }
        case Line: {
            LineItem line;
            line.mmFrom = in.point();
            line.mmTo = in.point();
            line.ptWeight = in.get<double>();
            line.color = in.get<quint32>();
            page->items.emplace_back(line);
            break;
        }
        case Rect: {
            RectItem rect;
            rect.mm = in.rect();
            rect.filled = in.get<quint8>() != 0;
            rect.fill = in.get<quint32>();
            rect.ptOutline = in.get<double>();
            rect.outline = in.get<quint32>();
            page->items.emplace_back(rect);
            break;
        }
        case Image: {
            ImageItem image;
            image.mm = in.rect();
            image.mmClip = in.rect();
            const qint32 n = in.get<qint32>();
            if (n < 0 || size_t(n) >= m_images.size())
                spoolFailed();
            image.image = m_images[size_t(n)];
            page->items.emplace_back(std::move(image));
            break;
        }
        // An unknown tag means the stream is out of step, so reading stops with an error.
        default:
            spoolFailed();
        }
    }
    return page;
}

} // namespace engine
