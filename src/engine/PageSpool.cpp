#include "engine/PageSpool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

#include <stdexcept>

namespace engine {

namespace {

enum ItemType : quint8 { Text, Line, Rect, Image };

void writeRect(QDataStream &out, const QRectF &r)
{
    out << r.x() << r.y() << r.width() << r.height();
}

QRectF readRect(QDataStream &in)
{
    double x, y, w, h;
    in >> x >> y >> w >> h;
    return {x, y, w, h};
}

[[noreturn]] void spoolFailed()
{
    throw std::runtime_error(
        QCoreApplication::translate("engine::Report", "Não foi possível gravar as páginas do relatório")
            .toStdString());
}

} // namespace

void PageSpool::clear()
{
    m_file.reset();
    m_pages.clear();
    m_fonts.clear();
    m_images.clear();
    m_imagesByKey.clear();
}

int PageSpool::fontIndex(const FontSpec &font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return int(i);
    m_fonts.push_back(font);
    return int(m_fonts.size()) - 1;
}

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
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open())
            spoolFailed();
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out << quint32(page.items.size());
        for (const PageItem &item : page.items) {
            if (const TextRun *run = std::get_if<TextRun>(&item)) {
                out << quint8(Text) << run->mmOrigin.x() << run->mmOrigin.y() << run->mmWidth << run->mmAscent
                    << run->mmDescent << run->text << qint32(fontIndex(run->font)) << quint32(run->color);
                writeRect(out, run->mmClip);
            } else if (const LineItem *line = std::get_if<LineItem>(&item)) {
                out << quint8(Line) << line->mmFrom.x() << line->mmFrom.y() << line->mmTo.x()
                    << line->mmTo.y() << line->ptWeight << quint32(line->color);
            } else if (const RectItem *rect = std::get_if<RectItem>(&item)) {
                out << quint8(Rect);
                writeRect(out, rect->mm);
                out << rect->filled << quint32(rect->fill) << rect->ptOutline << quint32(rect->outline);
            } else if (const ImageItem *image = std::get_if<ImageItem>(&item)) {
                out << quint8(Image);
                writeRect(out, image->mm);
                writeRect(out, image->mmClip);
                out << qint32(imageIndex(image->image));
            }
        }
    }
    Record record;
    record.offset = m_pages.empty() ? 0 : m_pages.back().offset + m_pages.back().size;
    record.size = bytes.size();
    record.mmSize = page.mmSize;
    if (!m_file->seek(record.offset) || m_file->write(bytes) != bytes.size())
        spoolFailed();
    m_pages.push_back(record);
}

std::unique_ptr<Page> PageSpool::read(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    const Record &record = m_pages[size_t(index)];
    m_file->flush();
    if (!m_file->seek(record.offset))
        spoolFailed();
    const QByteArray bytes = m_file->read(record.size);
    if (bytes.size() != record.size)
        spoolFailed();
    QDataStream in(bytes);
    auto page = std::make_unique<Page>();
    page->index = index;
    page->mmSize = record.mmSize;
    quint32 items = 0;
    in >> items;
    page->items.reserve(items);
    for (quint32 i = 0; i < items; ++i) {
        quint8 type = 0;
        in >> type;
        switch (type) {
        case Text: {
            TextRun run;
            double x, y;
            qint32 font;
            quint32 color;
            in >> x >> y >> run.mmWidth >> run.mmAscent >> run.mmDescent >> run.text >> font >> color;
            run.mmOrigin = QPointF(x, y);
            run.font = m_fonts[size_t(font)];
            run.color = color;
            run.mmClip = readRect(in);
            page->items.emplace_back(std::move(run));
            break;
        }
        case Line: {
            LineItem line;
            double x1, y1, x2, y2;
            quint32 color;
            in >> x1 >> y1 >> x2 >> y2 >> line.ptWeight >> color;
            line.mmFrom = QPointF(x1, y1);
            line.mmTo = QPointF(x2, y2);
            line.color = color;
            page->items.emplace_back(line);
            break;
        }
        case Rect: {
            RectItem rect;
            rect.mm = readRect(in);
            quint32 fill, outline;
            in >> rect.filled >> fill >> rect.ptOutline >> outline;
            rect.fill = fill;
            rect.outline = outline;
            page->items.emplace_back(rect);
            break;
        }
        case Image: {
            ImageItem image;
            image.mm = readRect(in);
            image.mmClip = readRect(in);
            qint32 n;
            in >> n;
            image.image = m_images[size_t(n)];
            page->items.emplace_back(std::move(image));
            break;
        }
        }
    }
    return page;
}

} // namespace engine
