/*
 * Packs the rows a query keeps into byte blocks and rebuilds QVariants from them on demand. append
 * and appendCells each measure a whole row first, take its bytes from reserve in one piece, and
 * record where it starts, so a row never spans two blocks. Each value is a tag byte followed by a
 * fixed or length-prefixed payload, and skip walks those payloads to reach a column. dropBefore
 * frees whole blocks from the front once no kept row starts in them. Cell-tagged rows are turned
 * back into values by the RowSource recorded in appendCells.
 */
#include "db/RowCache.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>

namespace db {

namespace {

// Blocks grow from small (a query of a few rows costs no large allocation) to a size that stays
// below the C library's threshold for mapping memory of its own.
constexpr size_t firstBlockSize = 4 * 1024;
// Growth doubles 4 KiB, 8, 16, 32, 64, then stops at 96 KiB (98304 bytes); a row larger than the
// grown size gets a block of exactly its own size.
constexpr size_t largestBlockSize = 96 * 1024;

// The tag is the first byte of every packed value and decides the length of the payload that
// follows, which skip and value depend on; reordering or inserting entries changes the meaning of
// bytes already packed in a live cache.
enum Tag : unsigned char {
    Null,
    Double,
    Int,
    LongLong,
    UInt,
    ULongLong,
    Bool,
    String,  // qint32 UTF-16 units, then the units
    Bytes,   // qint32 length, then the bytes
    // Only UTC and local-time date-times are packed as milliseconds; any other time spec goes to
    // Other, so its zone or offset is preserved.
    UtcDate, // qint64 milliseconds since the epoch, a date-time of Qt::UTC (the naive DATEs)
    LocalDate,
    Date,       // qint64 Julian day
    Time,       // qint32 milliseconds since midnight
    Other,      // qint32 index of a QVariant kept as it is
    CellNumber, // a driver's cell: the double
    CellText,   // qint32 length, then the UTF-8 bytes
    CellBlob    // qint32 length, then the bytes
};

// memcpy keeps the writes free of alignment rules, since payloads follow a one-byte tag and sit at
// odd offsets.
template <typename T>
void put(char *&p, T value)
{
    std::memcpy(p, &value, sizeof(T));
    p += sizeof(T);
}

template <typename T>
T get(const char *&p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

// A NULL is an invalid QVariant: the query makes every NULL so before it keeps a row.
Tag tagOf(const QVariant &v)
{
    // Types without a packed form fall to Other and are stored whole in m_others.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return Null;
    case QMetaType::Double:
        return Double;
    case QMetaType::Int:
        return Int;
    case QMetaType::LongLong:
        return LongLong;
    case QMetaType::UInt:
        return UInt;
    case QMetaType::ULongLong:
        return ULongLong;
    case QMetaType::Bool:
        return Bool;
    case QMetaType::QString:
        return String;
    case QMetaType::QByteArray:
        return Bytes;
    case QMetaType::QDateTime: {
        const QDateTime *dt = static_cast<const QDateTime *>(v.constData());
        if (dt->timeSpec() == Qt::UTC)
            return UtcDate;
        return dt->timeSpec() == Qt::LocalTime ? LocalDate : Other;
    }
    case QMetaType::QDate:
        return Date;
    case QMetaType::QTime:
        return Time;
    default:
        return Other;
    }
}

// The sizes must match what append writes and what skip steps over; for example, the string "abc"
// takes 1 + 4 + 3 * 2 = 11 bytes, and a double or a Julian day takes 9.
size_t packedSize(Tag tag, const QVariant &v)
{
    switch (tag) {
    case Null:
        return 1;
    case String:
        // QString sizes are UTF-16 units, two bytes each, written without a terminator.
        return 1 + sizeof(qint32) + size_t(static_cast<const QString *>(v.constData())->size()) * 2;
    case Bytes:
        return 1 + sizeof(qint32) + size_t(static_cast<const QByteArray *>(v.constData())->size());
    case Int:
    case UInt:
    case Bool:
    case Time:
    // Other stores only a 32-bit index into m_others, not the value.
    case Other:
        return 1 + sizeof(qint32);
    // The default covers Double, LongLong, ULongLong, both date-time tags and Date, all of which
    // carry eight bytes.
    default:
        return 1 + sizeof(qint64);
    }
}

// Moves p past one packed value.
void skip(const char *&p)
{
    // The cell tags are handled here too, because rows from appendCells share the same layout:
    // CellNumber falls to the eight-byte default and CellText and CellBlob are length-prefixed.
    const Tag tag = Tag(static_cast<unsigned char>(*p++));
    switch (tag) {
    case Null:
        return;
    case String: {
        const qint32 units = get<qint32>(p);
        p += size_t(units) * 2;
        return;
    }
    case Bytes:
    case CellText:
    case CellBlob: {
        const qint32 bytes = get<qint32>(p);
        p += size_t(bytes);
        return;
    }
    case Int:
    case UInt:
    case Bool:
    case Time:
    case Other:
        p += sizeof(qint32);
        return;
    default:
        p += sizeof(qint64);
    }
}

} // namespace

void RowCache::clear()
{
    // Freeing the blocks invalidates every row pointer, which is why m_rows is cleared along with
    // them.
    m_blocks.clear();
    m_rows.clear();
    m_first = 0;
    m_end = 0;
    m_source = nullptr;
    m_cells.clear();
    m_others.clear();
    // shrink_to_fit releases the capacity, not just the elements, because a query that kept many
    // rare-typed values would otherwise hold that memory after closing.
    m_others.shrink_to_fit();
}

char *RowCache::reserve(size_t bytes)
{
    // The free space of the last block is compared with the whole row, so a row that does not fit
    // starts a new block and the tail of the old one stays unused.
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().size < bytes) {
        Block block;
        const size_t grown = m_blocks.empty() ? firstBlockSize
                                              : qMin(largestBlockSize, m_blocks.back().capacity * 2);
        block.capacity = qMax(grown, bytes);
        block.data.reset(new char[block.capacity]);
        m_blocks.push_back(std::move(block));
    }
    Block &block = m_blocks.back();
    char *p = block.data.get() + block.size;
    block.size += bytes;
    return p;
}

// Measuring all columns before writing lets the row take one contiguous reservation; m_tags keeps
// the tags between the two passes so tagOf runs once per value.
void RowCache::append(int row, const std::vector<QVariant> &values)
{
    // An empty cache takes whatever row number arrives first, so it can start mid-result after
    // dropBefore emptied it.
    if (m_rows.empty())
        m_first = m_end = row;
    Q_ASSERT(row == endRow());
    m_tags.resize(values.size());
    size_t bytes = 0;
    for (size_t c = 0; c < values.size(); ++c) {
        m_tags[c] = tagOf(values[c]);
        bytes += packedSize(Tag(m_tags[c]), values[c]);
    }
    char *p = reserve(bytes);
    m_rows.push_back(p);
    m_end = row + 1;
    // lastRow tells dropBefore when the block no longer holds the start of any kept row.
    m_blocks.back().lastRow = row;
    for (size_t c = 0; c < values.size(); ++c) {
        const QVariant &v = values[c];
        const Tag tag = Tag(m_tags[c]);
        *p++ = char(tag);
        switch (tag) {
        case Null:
            break;
        case Double:
            put(p, *static_cast<const double *>(v.constData()));
            break;
        case Int:
        case UInt:
            // UInt is copied as its 32-bit pattern and value casts it back to quint32; ULongLong
            // does the same through qint64.
            put(p, *static_cast<const qint32 *>(v.constData()));
            break;
        case LongLong:
        case ULongLong:
            put(p, *static_cast<const qint64 *>(v.constData()));
            break;
        case Bool:
            // A bool is widened to four bytes, matching the qint32 size packedSize and skip give
            // it.
            put(p, qint32(v.toBool()));
            break;
        case String: {
            const QString &s = *static_cast<const QString *>(v.constData());
            put(p, qint32(s.size()));
            std::memcpy(p, s.constData(), size_t(s.size()) * 2);
            p += size_t(s.size()) * 2;
            break;
        }
        case Bytes: {
            const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
            put(p, qint32(b.size()));
            std::memcpy(p, b.constData(), size_t(b.size()));
            p += size_t(b.size());
            break;
        }
        case UtcDate:
        case LocalDate:
            put(p, static_cast<const QDateTime *>(v.constData())->toMSecsSinceEpoch());
            break;
        case Date:
            put(p, static_cast<const QDate *>(v.constData())->toJulianDay());
            break;
        case Time:
            put(p, qint32(static_cast<const QTime *>(v.constData())->msecsSinceStartOfDay()));
            break;
        case Other:
            put(p, qint32(m_others.size()));
            m_others.push_back(v);
            break;
        case CellNumber:
        case CellText:
        case CellBlob:
            break; // tagOf never gives a driver's cell
        }
    }
}

// Unlike append, the values are not made here: the raw cells are copied, and value later asks the
// source to build them, which is why the source must stay alive.
void RowCache::appendCells(int row, const oralite::RowSource &source)
{
    using Cell = oralite::RowSource::Cell;
    if (m_rows.empty())
        m_first = m_end = row;
    Q_ASSERT(row == endRow());
    Q_ASSERT(!m_source || m_source == &source);
    m_source = &source;
    const int count = source.columnCount();
    m_cells.resize(size_t(count));
    // rowCells fills m_cells with the statement's current row; its byte pointers refer to the
    // source's own buffer until they are repointed below.
    source.rowCells(m_cells.data());
    size_t bytes = 0;
    for (const Cell &cell : m_cells) {
        if (cell.type == Cell::Number)
            bytes += 1 + sizeof(double);
        else if (cell.type == Cell::Null)
            bytes += 1;
        else
            bytes += 1 + sizeof(qint32) + size_t(cell.length);
    }
    char *p = reserve(bytes);
    m_rows.push_back(p);
    m_end = row + 1;
    m_blocks.back().lastRow = row;
    for (Cell &cell : m_cells) {
        switch (cell.type) {
        case Cell::Number:
            *p++ = char(CellNumber);
            put(p, cell.number);
            break;
        case Cell::Text:
        case Cell::Blob:
            *p++ = char(cell.type == Cell::Text ? CellText : CellBlob);
            put(p, qint32(cell.length));
            // The copy is skipped for empty text or blobs, whose bytes pointer may not point
            // anywhere usable.
            if (cell.length > 0)
                std::memcpy(p, cell.bytes, size_t(cell.length));
            // After this line lastCells() refers to the cache's copy, which stays valid after the
            // statement moves to its next row.
            cell.bytes = p; // the kept copy, for lastCells()
            p += cell.length;
            break;
        // Any other cell type is written as a bare Null tag.
        default:
            *p++ = char(Null);
        }
    }
}

void RowCache::dropBefore(int row)
{
    // For example, with rows 10 to 14 kept, dropBefore(12) pops rows 10 and 11 and leaves m_first
    // at 12; a row at or before m_first is a no-op.
    while (!m_rows.empty() && m_first < row) {
        m_rows.pop_front();
        ++m_first;
    }
    // A block goes once no kept row starts in it; the block being filled stays.
    while (m_blocks.size() > 1 && m_blocks.front().lastRow < m_first)
        m_blocks.pop_front();
    // Once every row is gone the blocks are freed, and m_first moves to the requested row, so the
    // next append must be that row.
    if (m_rows.empty()) {
        m_blocks.clear();
        if (row > m_first)
            m_first = row;
        m_end = m_first;
    }
}

QVariant RowCache::value(int row, int column) const
{
    // Reaching a column walks over every value before it, so the cost grows with the column index;
    // row pointers are found directly from the offset to m_first.
    const char *p = m_rows[size_t(row - m_first)];
    for (int c = 0; c < column; ++c)
        skip(p);
    const Tag tag = Tag(static_cast<unsigned char>(*p++));
    switch (tag) {
    case Null:
        return {};
    case Double:
        return get<double>(p);
    case Int:
        return get<qint32>(p);
    case UInt:
        return quint32(get<qint32>(p));
    case LongLong:
        return qlonglong(get<qint64>(p));
    case ULongLong:
        return qulonglong(get<qint64>(p));
    case Bool:
        return get<qint32>(p) != 0;
    case String: {
        const qint32 size = get<qint32>(p);
        // An uninitialized string of the right length is filled straight from the packed UTF-16
        // units, with no decoding.
        QString s(size, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(size) * 2);
        return s;
    }
    case Bytes: {
        const qint32 size = get<qint32>(p);
        return QByteArray(p, size);
    }
    case UtcDate:
        return QDateTime::fromMSecsSinceEpoch(get<qint64>(p), Qt::UTC);
    case LocalDate:
        return QDateTime::fromMSecsSinceEpoch(get<qint64>(p), Qt::LocalTime);
    case Date:
        return QDate::fromJulianDay(get<qint64>(p));
    case Time:
        return QTime::fromMSecsSinceStartOfDay(get<qint32>(p));
    case Other:
        // The stored index refers to m_others, which keeps the value exactly as it was appended.
        return m_others[size_t(get<qint32>(p))];
    // A cell is rebuilt from the packed bytes and passed with its column to the source, which
    // makes the value the driver would have returned.
    case CellNumber: {
        oralite::RowSource::Cell cell;
        cell.type = oralite::RowSource::Cell::Number;
        cell.number = get<double>(p);
        return m_source->valueOf(cell, column);
    }
    case CellText:
    case CellBlob: {
        oralite::RowSource::Cell cell;
        cell.type = tag == CellText ? oralite::RowSource::Cell::Text : oralite::RowSource::Cell::Blob;
        cell.length = get<qint32>(p);
        // The cell points into the packed copy, so the source reads the bytes in place without
        // copying them first.
        cell.bytes = p;
        return m_source->valueOf(cell, column);
    }
    }
    return {};
}

} // namespace db
