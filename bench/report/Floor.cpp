// The floor of bench_report: what a plain Qt program costs that reads the rows of a report with raw sqlite3
// and draws the same pages with QPainter on QPdfWriter. It draws the texts and lines the two layouts
// print, at their places (boxes in thousandths of a millimetre as the templates give them), on the same
// number of pages, with the same page breaks (a product's group kept together on the detail, the
// receipt's header repeated on every page of the listing), so the report's time is compared with the
// time of the same drawing and nothing else. Texts are measured with QFontMetricsF, as a plain program
// would, and shaped into glyph runs, each distinct text once (at most 2,000 kept per font, as the
// engine keeps them): a careful plain program does not shape "Peças" again on every line either.

#include "Floor.h"

#include "../BenchSupport.h"
#include "format/FormatFloat.h"
#include "oralite/Driver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>
#include <QPainter>
#include <QPdfWriter>

#include <sqlite3.h>

#include <cmath>
#include <deque>
#include <cstdio>
#include <stdexcept>

namespace {

// Wraps one prepared statement for its whole lifetime. The constructor prepares it, step walks its
// rows, reset rewinds it for another run, and the destructor finalizes it. A failed prepare
// throws, so no caller ever holds a Rows without a statement.
class Rows
{
public:
    // Table names SCHEMA.TABLE, as the one database file names them.
    Rows(sqlite3 *db, const char *sql)
    {
        // The SQL is passed through oralite::physicalSql first, so the text prepared is the form
        // the database file uses. It is then encoded as UTF-8, and the length -1 makes SQLite read
        // it up to the terminating NUL.
        const QByteArray text = oralite::physicalSql(QString::fromUtf8(sql)).toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Rows() { sqlite3_finalize(m_stmt); }
    // Indexes are 1-based, matching ?1 and ?2 in the statements. Returning *this lets binds chain,
    // as in count.bind(1, receipt).bind(2, product). Integer ids are bound as doubles too.
    Rows &bind(int index, double value)
    {
        sqlite3_bind_double(m_stmt, index, value);
        return *this;
    }
    // True only while a row is ready, so SQLITE_DONE and any error both end the caller's loop the
    // same way.
    bool step() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    // sqlite3_reset rewinds the statement but keeps its bound values. The callers still rebind ?2
    // for each product before stepping again.
    void reset() { sqlite3_reset(m_stmt); }
    QString text(int column) const
    {
        // The column is read as UTF-8 text and copied into a QString before the next step can
        // invalidate SQLite's buffer.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)));
    }
    double number(int column) const { return sqlite3_column_double(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// An empty format string selects FloatToStr, the plain form used for counts such as fmt(t.boxes,
// ""). Any other string is a FormatFloat pattern.
QString fmt(double value, const char *format)
{
    return *format ? format::FormatFloat(QString::fromLatin1(format), value) : format::FloatToStr(value);
}

// Says where a text sits inside its box's width: at its left edge, flush with its right edge, or
// centred.
enum Align { Left, Right, Center };

/// Drawing in thousandths of a millimetre from a band's top-left corner, as the templates measure.
class Canvas
{
public:
    // Keeps references to the writer and painter, so both must outlive the Canvas. The left margin
    // in millimetres is added to every x.
    Canvas(QPdfWriter &writer, QPainter &painter, double mmMarginLeft)
        : m_writer(writer), m_painter(painter), m_left(mmMarginLeft)
    {
    }

    // Callers set this before drawing each band. Every top offset passed to text, hline, vline and
    // rect is measured from it.
    double bandTop = 0; // mm from the page's top

    // The box is given in thousandths of a millimetre. An empty text draws nothing. Otherwise the
    // text's shaped form comes from the font's cache, x follows the alignment, and the glyphs are
    // drawn on a baseline one ascent below the box top.
    void text(int ptSize, bool bold, int left, int top, int width, Align align, const QString &s,
              bool italic = false)
    {
        if (s.isEmpty())
            return;
        Font &f = font(ptSize, bold, italic);
        // Texts met before come from a hash, measured and shaped: most texts of a report repeat.
        auto known = f.shaped.constFind(s);
        if (known == f.shaped.cend()) {
            // The whole cache is dropped once it holds 2,000 texts, which bounds memory. Texts met
            // after that are shaped again.
            if (f.shaped.size() >= 2000) // unique texts (descriptions) must not pile up
                f.shaped.clear();
            known = f.shaped.insert(s, shape(f, s));
        }
        const double w = known->width;
        // Thousandths become millimetres, the margin is added, and the result is scaled to device
        // pixels. Example: left 4392 with margin 6.35 gives 10.742 mm, about 507.5 px at 47.244 px
        // per mm.
        double x = (m_left + left / 1000.0) * pxPerMm;
        // Right alignment shifts x by the box width minus the text width; centring shifts it by
        // half of that. A text wider than its box therefore starts left of the box.
        if (align == Right)
            x += width / 1000.0 * pxPerMm - w;
        else if (align == Center)
            x += (width / 1000.0 * pxPerMm - w) / 2;
        // Adding the ascent puts the text's top at the box top. This is needed because shape moved
        // the glyph positions so that their origin is the baseline.
        const double y = (bandTop + top / 1000.0) * pxPerMm + f.metrics.ascent();
        // The painter's font changes only when the font does. m_current points into m_fonts, a
        // deque, and push_back never moves its existing elements.
        if (m_current != &f) {
            m_painter.setFont(f.font);
            m_current = &f;
        }
        // m_lines records that line() left the thick line pen on the painter. The first text drawn
        // after a line puts back a plain black pen once.
        if (m_lines) {
            m_painter.setPen(Qt::black);
            m_lines = false;
        }
        // Each run is drawn at the baseline point, because its positions are already relative to
        // the baseline's left end.
        for (const QGlyphRun &run : known->runs)
            m_painter.drawGlyphRun(QPointF(x, y), run);
    }
    /// A line along the top of its box (or the full printable width).
    void hline(int left, int top, int width)
    {
        // Moving down by half the pen weight puts the stroke's top edge on the box top. With a
        // weight of about 0.2646 mm that is +0.1323 mm.
        const double y = bandTop + top / 1000.0 + weightMm / 2;
        line(m_left + left / 1000.0, y, m_left + (left + width) / 1000.0, y);
    }
    /// A line along the right edge of its box, `mmHeight` tall.
    void vline(int left, int top, int width, double mmHeight)
    {
        // Moving left by half the pen weight keeps the whole stroke inside the box, with its right
        // edge on the box's right edge.
        const double x = m_left + (left + width) / 1000.0 - weightMm / 2;
        line(x, bandTop + top / 1000.0, x, bandTop + top / 1000.0 + mmHeight);
    }
    // fillRect does not use the pen, so m_lines is left as it is.
    void rect(int left, int top, int width, int height, QColor fill)
    {
        m_painter.fillRect(QRectF((m_left + left / 1000.0) * pxPerMm, (bandTop + top / 1000.0) * pxPerMm,
                                  width / 1000.0 * pxPerMm, height / 1000.0 * pxPerMm),
                           fill);
    }

    // 1200 dpi divided by 25.4 mm per inch is about 47.244 px per mm. It must match
    // writer.setResolution(1200) in runFloor.
    static constexpr double pxPerMm = 1200 / 25.4;
    // A 0.75 pt line converted to millimetres, about 0.2646 mm.
    static constexpr double weightMm = 0.75 * 25.4 / 72;

private:
    // A text's width from QFontMetricsF, with glyph runs already shifted so that (0, 0) is the
    // left end of the baseline.
    struct Shaped
    {
        double width;
        QList<QGlyphRun> runs; // from the baseline's left end
    };
    // One entry per size, bold and italic combination. The metrics are built against the PDF
    // writer's device, so widths are in its pixels.
    struct Font
    {
        int ptSize;
        bool bold;
        bool italic;
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, Shaped> shaped{};
    };
    Shaped shape(const Font &f, const QString &s)
    {
        QTextLayout layout(s, f.font, &m_writer);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        // The stored width comes from horizontalAdvance, not from the laid-out line, so alignment
        // uses the same measure a plain program would.
        Shaped out{f.metrics.horizontalAdvance(s), layout.glyphRuns()};
        const QPointF toBaseline(-line.x(), -line.ascent() - line.y());
        for (QGlyphRun &run : out.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p += toBaseline;
            run.setPositions(positions);
        }
        return out;
    }
    // A linear search finds an existing font; a new one is created only for a combination not seen
    // before. The returned reference stays valid because deque push_back does not move existing
    // elements.
    Font &font(int ptSize, bool bold, bool italic)
    {
        for (Font &f : m_fonts)
            if (f.ptSize == ptSize && f.bold == bold && f.italic == italic)
                return f;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(ptSize);
        font.setBold(bold);
        font.setItalic(italic);
        // Hinting and kerning settings go into the QFont itself, so both the metrics and the
        // shaped runs built from it follow them.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        m_fonts.push_back(Font{ptSize, bold, italic, font, QFontMetricsF(font, &m_writer)});
        return m_fonts.back();
    }
    // The line pen is set only when switching away from text. The flat cap makes each line end
    // exactly at its given x instead of half a weight beyond it.
    void line(double x1, double y1, double x2, double y2)
    {
        if (!m_lines) {
            QPen pen(Qt::black, weightMm * pxPerMm);
            pen.setCapStyle(Qt::FlatCap);
            m_painter.setPen(pen);
            m_lines = true;
        }
        m_painter.drawLine(QPointF(x1 * pxPerMm, y1 * pxPerMm), QPointF(x2 * pxPerMm, y2 * pxPerMm));
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    double m_left;
    std::deque<Font> m_fonts{};
    Font *m_current = nullptr;
    bool m_lines = false;
};

// Receipt fields read once per run and already formatted for printing. The same values serve every
// page.
struct Receipt
{
    QString company;      // "(1) name" on the detail, "1 - name" on the listing
    QString entity;       // "code - name"
    QString entityName;
    QString type, plate, series, date;
    double number = 0;
};

// Reads one receipt by id, joined with its company and entity, and throws if the id has no row.
// The detail flag chooses how the company is formatted.
Receipt readReceipt(sqlite3 *db, int receipt, bool detail)
{
    Rows r(db, "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, N.CODIGO_ENTIDADE, N.NOME, R.TIPO_RECEPCAO, "
               "R.PLACA_VEICULO, R.SERIE, R.DATA_RECEPCAO, R.NUMERO_NOTA_ENTRADA "
               "FROM VELDA_VEN.RECEPCAO_PRODUTO R JOIN VELDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
               "JOIN VELDA_VEN.ENTIDADE N ON N.ID_ENTIDADE = R.ID_ENTIDADE WHERE R.ID_RECEPCAO_PRODUTO = ?1");
    r.bind(1, receipt);
    if (!r.step())
        throw std::runtime_error("no receipt");
    Receipt out;
    out.company = detail ? QStringLiteral("(%1) %2").arg(r.text(0), r.text(1))
                         : QStringLiteral("%1 - %2").arg(r.text(0), r.text(1));
    out.entity = QStringLiteral("%1 - %2").arg(r.text(2), r.text(3));
    out.entityName = r.text(3);
    // The type code "E" prints as "Entrada Produtos"; any other code prints unchanged.
    out.type = r.text(4) == QLatin1String("E") ? QStringLiteral("Entrada Produtos") : r.text(4);
    out.plate = r.text(5);
    out.series = r.text(6);
    // The first 10 characters are parsed as an ISO date and reprinted as day/month/year. If they
    // do not parse, the date is invalid and prints as an empty string.
    out.date = QDate::fromString(r.text(7).left(10), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    out.number = r.number(8);
    return out;
}

// --- the receipt detail (portrait): bands and boxes of its template

void detailHeader(Canvas &c, int receipt, const Receipt &r)
{
    // Drawn with bandTop at the top margin. The page number is not part of this header.
    c.text(14, true, 135202, 11377, 61648, Right, QStringLiteral("Recepção de Produtos - %1").arg(receipt));
    c.hline(0, 18256, 197380);
    c.text(9, true, 4392, 18521, 22860, Right, QStringLiteral("Empresa :"));
    c.text(9, true, 27781, 18521, 17780, Left, r.company);
    c.hline(0, 22754, 197380);
    c.text(9, true, 11430, 25929, 20320, Right, QStringLiteral("Código :"));
    c.text(9, true, 32279, 25929, 48260, Left, QString::number(receipt));
    c.text(9, false, 794, 30427, 30956, Right, QStringLiteral("Tipo Recepção :"));
    c.text(9, false, 32279, 30427, 33020, Left, r.type);
    // The plate and its label are drawn only when the receipt has a plate.
    if (!r.plate.isEmpty()) {
        c.text(14, false, 159809, 32279, 37042, Left, r.plate);
        c.text(9, false, 135732, 33338, 23283, Right, QStringLiteral("Placa Veículo :"));
    }
    c.text(9, false, 794, 34925, 30956, Right, QStringLiteral("Entidade :"));
    c.text(9, false, 32279, 34925, 20320, Left, r.entity);
    c.text(9, false, 794, 39423, 30956, Right, QStringLiteral("Pedido :"));
    c.text(9, false, 794, 43921, 30956, Right, QStringLiteral("Ordem Compra :"));
    c.text(9, false, 32279, 43921, 30480, Left, QStringLiteral("-"));
    c.text(9, false, 794, 48419, 30956, Right, QStringLiteral("Documento Entrada :"));
    c.text(9, false, 32279, 48419, 27781, Left, QString::number(r.number));
    c.text(9, false, 60590, 48419, 10319, Right, QStringLiteral("Série :"));
    c.text(9, false, 71438, 48419, 12700, Left, r.series);
    c.text(9, false, 794, 52917, 30956, Right, QStringLiteral("Data Recepção :"));
    c.text(9, false, 32279, 52917, 33020, Left, r.date);
    c.text(9, false, 794, 57415, 30956, Right, QStringLiteral("Motivo Devolução :"));
    c.text(9, false, 32279, 57415, 40640, Left, QStringLiteral("-"));
    c.text(9, false, 794, 61913, 30956, Right, QStringLiteral("Almoxarifado :"));
    c.text(9, false, 32279, 61913, 30480, Left, QStringLiteral("-"));
    c.text(9, false, 794, 66411, 30956, Right, QStringLiteral("Transportadora :"));
    c.text(9, false, 32279, 66411, 35560, Left, QStringLiteral("-"));
    c.text(9, false, 794, 70908, 30956, Right, QStringLiteral("Observações :"));
    // A text made only of spaces is not empty, so it is still shaped, cached and drawn like any
    // other.
    c.text(6, false, 92604, 75406, 20108, Left, QStringLiteral("                                  "));
}

// Drawn with bandTop at the body's bottom, so its offsets run downward from where the body ends.
void detailFooter(Canvas &c, int page, const QString &user, const QString &today)
{
    c.hline(0, 0, 197380);
    c.text(9, false, 0, 529, 31221, Left, QStringLiteral("Tolvric SOFTWARE"));
    c.text(9, false, 73290, 529, 14817, Right, QStringLiteral("Usuário:"));
    c.text(10, false, 88371, 529, 17780, Left, user);
    c.text(9, false, 138377, 529, 14023, Left, QStringLiteral("Emissão:"));
    c.text(9, false, 153723, 529, 16404, Left, today);
    c.text(9, false, 178859, 529, 7408, Left, QStringLiteral("Pag.:"));
    c.text(9, false, 194998, 529, 1852, Right, QString::number(page));
}

/// Boxes, pieces, weight, average and the pieces and weight above and below the net weight, with the
/// lines around them: the product's totals and the receipt's.
struct Totals
{
    // Each added item counts as one box. Its pieces and weight also go into the above-net totals
    // when its weight reaches at least the product's net weight. The below-net figures are derived
    // at printing time as total minus above.
    double boxes = 0, pieces = 0, weight = 0, abovePieces = 0, aboveWeight = 0;
    void add(double kg, double qty, double net)
    {
        ++boxes;
        pieces += qty;
        weight += kg;
        if (kg >= net) {
            abovePieces += qty;
            aboveWeight += kg;
        }
    }
};

// Draws the portrait detail one product group at a time. Each group is a header, the item weights
// in rows of 16, and a three-line summary. A final grand-total band follows the last group.
void runDetail(QPdfWriter &writer, Canvas &c, sqlite3 *db, int receipt)
{
    // The body starts below the header's 77.788 mm band. It ends where the footer starts, above
    // the bottom margin and the footer's height.
    const double mmTop = 6.35, mmBodyTop = mmTop + 77.788, mmBodyBottom = 296.863 - 6.35 - 5.027;
    const Receipt r = readReceipt(db, receipt, true);
    const QString user = QStringLiteral("DEMO");
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    Rows products(db, "SELECT DISTINCT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO, "
                      "P.ESPECIE_VOLUME, P.CODIGO_UNIDADE_MEDIDA, P.PESO_LIQUIDO "
                      "FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO I JOIN VELDA_VEN.PRODUTO P "
                      "ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO WHERE I.ID_RECEPCAO_PRODUTO = ?1 ORDER BY 1");
    Rows items(db, "SELECT PESO, QUANTIDADE FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = ?1 "
                   "AND SEQUENCIAL_PRODUTO = ?2");
    Rows count(db, "SELECT COUNT(*) FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = ?1 "
                   "AND SEQUENCIAL_PRODUTO = ?2");
    // page and y are captured by reference, so startPage and the loop share one page counter and
    // one vertical position.
    int page = 1;
    double y = 0;
    // Draws a fresh page's header and footer. The footer can be drawn first because the detail
    // prints only the current page number. y then goes back to the top of the body.
    auto startPage = [&] {
        c.bandTop = mmTop;
        detailHeader(c, receipt, r);
        c.bandTop = mmBodyBottom;
        detailFooter(c, page, user, today);
        y = mmBodyTop;
    };
    const double mmRow = 4.233, mmHeader = 5.292, mmSummary = 17.463;
    Totals all;
    QString unit, species;
    products.bind(1, receipt);
    startPage();
    while (products.step()) {
        // keep-together: a product that does not fit on the rest of the page starts on the next one
        count.bind(1, receipt).bind(2, products.number(0));
        // Counting the product's items first gives the group's height before anything of it is
        // drawn.
        count.step();
        const int boxes = int(count.number(0));
        count.reset();
        // Example: 20 boxes need ceil(20/16) = 2 weight rows, so 5.292 + 8.466 + 17.463 = 31.221
        // mm.
        const double need = mmHeader + std::ceil(boxes / 16.0) * mmRow + mmSummary;
        // A new page starts only when the group does not fit and the page already holds something.
        // A group taller than a whole body is drawn on the fresh page as it is, instead of asking
        // for page after page.
        if (y + need > mmBodyBottom + 1e-6 && y > mmBodyTop + 1e-6) {
            writer.newPage();
            ++page;
            startPage();
        }
        c.bandTop = y;
        c.hline(0, 265, 197380);
        c.text(9, true, 1058, 265, 22860, Right, QStringLiteral("Produto :"));
        c.text(9, true, 24342, 265, 171186, Left, products.text(1));
        c.hline(0, 4233, 197380);
        y += mmHeader;
        species = products.text(2);
        unit = products.text(3);
        const double net = products.number(4);
        Totals t;
        items.bind(1, receipt).bind(2, products.number(0));
        int column = 0;
        while (items.step()) {
            const double kg = items.number(0);
            t.add(kg, items.number(1), net);
            all.add(kg, items.number(1), net);
            // Sixteen columns of 12192 thousandths each. After the sixteenth column, y moves down
            // one row and the column returns to 0.
            const int left = column * 12192;
            c.bandTop = y;
            c.text(8, false, left, 265, 12171, Center, fmt(kg, "#,0.000;-#,0.000 -"));
            c.text(8, false, left + 10848, 529, 1323, Center, QStringLiteral("-"));
            if (++column == 16) {
                column = 0;
                y += mmRow;
            }
        }
        items.reset();
        // A partly filled last row still takes a full row's height.
        if (column)
            y += mmRow;
        c.bandTop = y;
        c.hline(529, 529, 197380);
        c.text(9, false, 1323, 529, 26458, Left, QStringLiteral("Total do Produto:"));
        c.text(8, false, 28839, 529, 17463, Right, fmt(t.boxes, ""));
        c.text(8, false, 47361, 529, 17198, Left, species);
        c.text(8, false, 66147, 529, 24872, Right, fmt(t.pieces, ""));
        c.text(8, false, 92075, 529, 12700, Left, QStringLiteral("Peças"));
        c.text(8, false, 109538, 529, 25135, Right, fmt(t.weight, "#,0.000;-#,0.000"));
        c.text(8, false, 135733, 529, 10053, Left, unit);
        c.text(8, false, 155575, 529, 13494, Right, QStringLiteral("Média Cx:"));
        // The average per box is the product's weight divided by its box count.
        c.text(8, false, 169598, 529, 15346, Right, fmt(t.weight / t.boxes, "#,0.000;-#,0.000"));
        c.text(8, false, 186267, 529, 10054, Left, unit);
        c.hline(529, 4233, 197380);
        c.text(9, false, 1323, 6085, 48154, Left, QStringLiteral("Acima Peso Líquido:"));
        c.text(8, false, 66146, 6085, 24871, Right, fmt(t.abovePieces, ""));
        c.text(8, false, 92075, 6085, 12700, Left, QStringLiteral("Peças"));
        c.text(8, false, 109538, 6085, 25135, Right, fmt(t.aboveWeight, "#,0.000;-#,0.000"));
        c.text(8, false, 135732, 6085, 10054, Left, unit);
        c.text(9, false, 1323, 11113, 48154, Left, QStringLiteral("Abaixo Peso Líquido"));
        c.text(8, false, 66146, 11113, 24871, Right, fmt(t.pieces - t.abovePieces, ""));
        c.text(8, false, 92075, 11113, 12700, Left, QStringLiteral("Peças"));
        c.text(8, false, 109538, 11113, 25135, Right, fmt(t.weight - t.aboveWeight, "#,0.000;-#,0.000"));
        c.text(8, false, 135732, 11113, 10054, Left, unit);
        y += mmSummary;
    }
    // The 8.996 mm grand-total band is moved to a new page if it does not fit below the last
    // group.
    if (y + 8.996 > mmBodyBottom + 1e-6) {
        writer.newPage();
        ++page;
        startPage();
    }
    c.bandTop = y;
    c.hline(265, 2381, 197380);
    c.text(9, false, 2381, 3175, 17992, Left, QStringLiteral("Total Geral:"));
    c.text(8, false, 21167, 3175, 25135, Right, fmt(all.boxes, "0,;-0,"));
    // species, and unit below, hold the values of the last product read in the loop.
    c.text(8, false, 47361, 3175, 17198, Left, species);
    c.text(8, false, 66147, 3175, 24872, Right, fmt(all.pieces, "0,;-0,"));
    c.text(8, false, 92075, 3175, 12700, Left, QStringLiteral("Peças"));
    c.text(8, false, 109538, 3175, 25136, Right, fmt(all.weight, "#,0.000;-#,0.000"));
    c.text(8, false, 135733, 3175, 10053, Left, unit);
    c.text(8, false, 155575, 3175, 13495, Right, QStringLiteral("Média Cx:"));
    c.text(8, false, 169599, 3175, 15347, Right, fmt(all.weight / all.boxes, "#,0.000;-#,0.000"));
    c.text(8, false, 186266, 3175, 10053, Left, unit);
    c.hline(265, 7938, 197380);
}

// --- the divergence listing (landscape)

const int kLineRights[] = {73289, 96309, 119327, 135202, 151077, 172510, 193940, 216960}; // left of each rule

// Draws the landscape listing's header with bandTop at the top margin. The rules and column heads
// line up with kLineRights and the figure columns that the rows use.
void listingHeader(Canvas &c, const Receipt &r, int receipt, const QString &period)
{
    c.text(14, true, 171186, 13229, 113242, Right, QStringLiteral("Relatório de Divergências da Recepção Física"));
    c.hline(0, 19315, 284300);
    c.text(7, false, 528, 21166, 19314, Right, QStringLiteral("Empresa:"), true);
    c.text(7, false, 20638, 21166, 114300, Left, r.company, true);
    c.text(7, false, 528, 25135, 19314, Right, QStringLiteral("Período:"), true);
    c.text(7, false, 20638, 25135, 114300, Left, period, true);
    // A grey fill drawn behind the position of the "EST11" label.
    c.rect(270140, 28840, 14552, 5027, QColor(0xd7, 0xd7, 0xd7));
    c.text(7, false, 529, 29104, 19314, Right, QStringLiteral("Recepção Física:"), true);
    c.text(7, false, 20638, 29104, 114300, Left, QStringLiteral("%1 - %2").arg(receipt).arg(r.entityName), true);
    c.text(10, true, 271992, 29104, 10760, Left, QStringLiteral("EST11"));
    c.hline(0, 33867, 284300);
    c.hline(74083, 35719, 143669);
    // Each rule is drawn at the right edge of a 794-wide box starting at that entry, i.e. at left
    // + 794 minus half a line weight.
    for (int left : kLineRights)
        c.vline(left, 35983, 794, 7.938);
    const struct
    {
        int left, width;
        const char *text;
    } groups[] = {{74348, 22225, "Nota Fiscal"}, {97367, 22225, "Recepção"}, {120386, 15081, "Ajus. Entr."},
                  {136261, 15081, "Ajus. Sai."}, {152136, 20638, "NF Compl."},  {173567, 20638, "NF Dev."},
                  {194998, 22225, "Diferença"}};
    for (const auto &g : groups)
        c.text(7, true, g.left, 36513, g.width, Center, QString::fromUtf8(g.text));
    c.hline(0, 39952, 284300);
    c.text(7, true, 0, 40481, 11641, Right, QStringLiteral("Produto"));
    c.text(7, true, 60589, 40481, 12700, Right, QStringLiteral("Tolerância"));
    const struct
    {
        int left, width;
        const char *text;
    } heads[] = {{74348, 6525, "Pç"},   {81491, 14994, "Kg"},  {97366, 6525, "Pç"},   {104511, 14994, "Kg"},
                 {152136, 5027, "Pç"},  {157691, 14994, "Kg"}, {173566, 5027, "Pç"},  {179124, 14994, "Kg"},
                 {194999, 6525, "Pç"},  {202141, 14994, "Kg"}};
    for (const auto &h : heads)
        c.text(7, true, h.left, 40481, h.width, Right, QString::fromUtf8(h.text));
    c.text(7, true, 120386, 40481, 14994, Center, QStringLiteral("( - )"));
    c.text(7, true, 136261, 40481, 14994, Center, QStringLiteral("( + )"));
    c.text(7, true, 218282, 40481, 66411, Left, QStringLiteral("Resolução"));
    c.hline(0, 43921, 284300);
}

void listingFooter(Canvas &c, const QString &user, const QString &printed, int page, int pages)
{
    c.hline(0, 0, 284300);
    c.text(7, false, 265, 529, 39688, Left, QStringLiteral("TOLVRIC - Sistemas Corporativos"));
    c.text(7, false, 117211, 529, 16404, Left, QStringLiteral("Usuário: ") + user);
    c.text(7, false, 220134, 529, 9525, Left, QStringLiteral("Emissão"));
    c.text(7, false, 232040, 529, 22225, Left, printed);
    c.text(7, false, 274109, 529, 9525, Right, QStringLiteral("Página %1 de %2").arg(page).arg(pages));
}

// Columns of the twelve figures: left, width, and whether a weight (four decimals) or a count.
const struct
{
    int left, width;
    bool weight;
} kFigures[] = {{74348, 6525, false},   {81491, 14994, true},  {97366, 6525, false},  {104511, 14994, true},
                {120386, 14994, true},  {136261, 14994, true}, {152136, 5027, false}, {157691, 14994, true},
                {173566, 5027, false},  {179124, 14994, true}, {194999, 6525, false}, {202141, 14994, true}};

// Prints the twelve figures in the kFigures columns, right-aligned. Weights get four decimals;
// counts get the plain FloatToStr form.
void figures(Canvas &c, int top, bool bold, const double (&v)[12])
{
    for (int i = 0; i < 12; ++i)
        c.text(7, bold, kFigures[i].left, top, kFigures[i].width, Right,
               kFigures[i].weight ? fmt(v[i], "#,0.0000;-#,0.0000") : fmt(v[i], ""));
}

// Draws the landscape listing: one row per product under a group header repeated on every page,
// then the group footer and the summary. The total page count is computed before anything is
// drawn, because every footer prints it.
void runListing(QPdfWriter &writer, Canvas &c, sqlite3 *db, int receipt)
{
    const double mmTop = 6.35, mmBodyTop = mmTop + 44.186, mmBodyBottom = 210 - 6.35 - 5.821;
    const double mmRow = 4.318, mmGroupHeader = 7.145, mmGroupFooter = 3.44, mmSummary = 8.467;
    const Receipt r = readReceipt(db, receipt, false);
    const QString user = QStringLiteral("DEMO");
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString period = today + QStringLiteral(" à ") + today;
    const QString printed = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString series = r.series;
    const QString divergence = QStringLiteral("Nota fiscal de entrada não encontrada");
    const QString resolution = QStringLiteral("Registrar a nota fiscal de entrada da recepção.");

    // "Página N of M" needs M first: the pages follow from the number of rows.
    Rows count(db, "SELECT COUNT(DISTINCT SEQUENCIAL_PRODUTO) FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO "
                   "WHERE ID_RECEPCAO_PRODUTO = ?1");
    count.bind(1, receipt);
    count.step();
    const int rowCount = int(count.number(0));
    // Rows that fit on a page below the group header. With these constants: (197.829 - 50.536 -
    // 7.145) / 4.318 gives 32.
    const int perPage = int((mmBodyBottom - mmBodyTop - mmGroupHeader + 1e-6) / mmRow);
    // Ceiling division, with the last page's rows derived from it. Example: 70 rows give 3 pages
    // and 6 rows on the last one.
    int pages = (rowCount + perPage - 1) / perPage;
    const int lastRows = rowCount - (pages - 1) * perPage;
    // An extra page is counted when the last page's rows leave no room for the group footer and
    // summary. Example: 32 last rows need 50.536 + 7.145 + 138.176 + 3.44 + 8.467 = 207.764 mm,
    // more than 197.829 mm. This uses the same test as the break before the summary below.
    if (mmBodyTop + mmGroupHeader + lastRows * mmRow + mmGroupFooter + mmSummary > mmBodyBottom + 1e-6)
        ++pages;

    Rows rows(db, "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.TOLERANCIA_PESO, 0, 0, SUM(I.QUANTIDADE), SUM(I.PESO) "
                  "FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO I JOIN VELDA_VEN.PRODUTO P "
                  "ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                  "WHERE I.ID_RECEPCAO_PRODUTO = ?1 GROUP BY I.SEQUENCIAL_PRODUTO ORDER BY I.SEQUENCIAL_PRODUTO");
    rows.bind(1, receipt);
    int page = 1;
    double y = 0;
    // Draws the group header at the current y and advances y past it. startPage calls it so that
    // every page repeats it.
    auto groupHeader = [&] {
        c.bandTop = y;
        c.text(8, true, 0, 3440, 16404, Right, QStringLiteral("Nota Fiscal:"));
        c.text(8, false, 17198, 3440, 15610, Right, QString::number(r.number));
        c.text(8, true, 33602, 3440, 8202, Right, QStringLiteral("Série:"));
        c.text(8, false, 42598, 3440, 5292, Left, series);
        c.text(8, true, 52917, 3440, 20373, Right, QStringLiteral("Divergencias:"));
        c.text(7, false, 74083, 3440, 210344, Left, divergence);
        c.hline(74083, 6879, 143669);
        y += mmGroupHeader;
    };
    auto startPage = [&] {
        c.bandTop = mmTop;
        listingHeader(c, r, receipt, period);
        c.bandTop = mmBodyBottom;
        listingFooter(c, user, printed, page, pages);
        y = mmBodyTop;
        groupHeader();
    };
    startPage();
    double sums[12] = {};
    while (rows.step()) {
        // The break comes before a row that would cross the body's bottom. The 1e-6 tolerance
        // keeps a row that fits exactly on the page.
        if (y + mmRow > mmBodyBottom + 1e-6) {
            writer.newPage();
            ++page;
            startPage();
        }
        // Columns 3 and 4 are the query's literal zeros in the invoice position. The adjustment
        // and complementary invoice columns are zero. The last two values are the reception
        // figures minus the invoice figures.
        const double v[12] = {rows.number(3), rows.number(4), rows.number(5), rows.number(6), 0, 0, 0, 0, 0, 0,
                              rows.number(5) - rows.number(3), rows.number(6) - rows.number(4)};
        for (int i = 0; i < 12; ++i)
            sums[i] += v[i];
        c.bandTop = y;
        for (int left : kLineRights)
            c.vline(left, 0, 794, mmRow);
        c.text(7, false, 0, 529, 11641, Right, rows.text(0));
        c.text(7, false, 12435, 529, 47625, Left, rows.text(1));
        c.text(7, false, 60589, 529, 12700, Right, fmt(rows.number(2), "#,0.00%;-#,0.00%"));
        figures(c, 529, false, v);
        c.text(7, false, 218282, 529, 66411, Left, resolution);
        y += mmRow;
    }
    // The group footer and summary go to a new page together when they do not both fit, as the
    // page count assumed.
    if (y + mmGroupFooter + mmSummary > mmBodyBottom + 1e-6) {
        writer.newPage();
        ++page;
        startPage();
    }
    c.bandTop = y;
    c.hline(74083, 0, 143669);
    figures(c, 528, true, sums);
    y += mmGroupFooter;
    c.bandTop = y;
    c.hline(0, 3704, 284300);
    c.text(7, true, 1323, 4498, 12700, Right, QStringLiteral("Total Geral"));
    figures(c, 4498, true, sums);
    c.hline(0, 8202, 284300);
}

} // namespace

// Opens the database read-only, draws one report into a PDF, and prints wall-clock seconds, CPU
// seconds, the peak memory in KB, and the peak recorded at the start.
int runFloor(bool detail, int receipt, const QString &database, const QString &file)
{
    const long baseKb = peakKb();
    const double cpuStart = cpuMs();
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + database.toStdString());
    {
        // This block ends the painter and then destroys the writer, finishing the PDF file before
        // the database is closed and the times are read. The timing therefore includes writing the
        // file.
        QPdfWriter writer(file);
        // 1200 dpi is the resolution Canvas::pxPerMm assumes. With zero margins, Canvas
        // coordinates are page coordinates, and its own 6.35 mm left margin is added to every x.
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(detail ? QPageLayout::Portrait : QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        Canvas canvas(writer, painter, 6.35);
        if (detail)
            runDetail(writer, canvas, db, receipt);
        else
            runListing(writer, canvas, db, receipt);
        painter.end();
    }
    sqlite3_close(db);
    // Wall time is in seconds from nanoseconds; CPU time is in seconds from the milliseconds that
    // cpuMs returns.
    std::printf("%.3f %.3f %ld %ld\n", timer.nsecsElapsed() / 1e9, (cpuMs() - cpuStart) / 1000, peakKb(), baseKb);
    return 0;
}
