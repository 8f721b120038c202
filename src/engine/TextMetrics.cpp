#include "engine/TextMetrics.h"

#include "engine/PagePainter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextBoundaryFinder>

#include <array>

namespace engine {

namespace {

constexpr double referenceDpi = 1200.0;
constexpr double pxPerMm = referenceDpi / 25.4;

const QImage &referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(referenceDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

struct TextMetrics::Font
{
    FontSpec fontSpec;
    QFontMetricsF fm;
    FontMm mm;
    std::array<double, 256> latin1{}; // advances in mm; 0 means not measured yet
    QHash<char16_t, double> others;

    explicit Font(const FontSpec &s)
        : fontSpec(s), fm(deviceFont(s, pxPerMm, referenceDevice().logicalDpiY()), &referenceDevice())
    {
        mm.ascent = fm.ascent() / pxPerMm;
        mm.descent = fm.descent() / pxPerMm;
        mm.height = mm.ascent + mm.descent;
    }

    double advance(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 256) {
            double &a = latin1[u];
            if (a == 0)
                a = fm.horizontalAdvance(c) / pxPerMm + 1e-12;
            return a;
        }
        auto it = others.find(u);
        if (it == others.end())
            it = others.insert(u, fm.horizontalAdvance(c) / pxPerMm);
        return *it;
    }
};

namespace {

// The post routine registered by instance(), removed again by the destructor.
void (*g_releaseFonts)() = nullptr;

} // namespace

TextMetrics::TextMetrics() = default;

TextMetrics::~TextMetrics()
{
    // Runs when the code holding it is unloaded (dlclose of the report library) or at process exit: the
    // application must not call back into code that is gone.
    if (g_releaseFonts)
        qRemovePostRoutine(g_releaseFonts);
}

TextMetrics &TextMetrics::instance()
{
    static TextMetrics metrics;
    static const bool cleanup = [] {
        // Font metrics must go while the application (and its font database) still exists.
        g_releaseFonts = [] { metrics.m_fonts.clear(); };
        qAddPostRoutine(g_releaseFonts);
        return true;
    }();
    Q_UNUSED(cleanup);
    return metrics;
}

int TextMetrics::fontId(const FontSpec &fontSpec)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i]->fontSpec == fontSpec)
            return int(i);
    m_fonts.push_back(std::make_unique<Font>(fontSpec));
    return int(m_fonts.size() - 1);
}

const FontSpec &TextMetrics::font(int id) const
{
    return m_fonts[size_t(id)]->fontSpec;
}

const TextMetrics::FontMm &TextMetrics::metrics(int id) const
{
    return m_fonts[size_t(id)]->mm;
}

double TextMetrics::width(int id, const QString &text)
{
    Font &f = *m_fonts[size_t(id)];
    double w = 0;
    for (QChar c : text) {
        if (c.isSurrogate()) // rare outside the BMP: let Qt measure the whole text
            return f.fm.horizontalAdvance(text) / pxPerMm;
        w += f.advance(c);
    }
    return w;
}

std::vector<TextMetrics::Line> TextMetrics::wrap(int id, const QString &text, double mmWidth)
{
    constexpr double toleranceMm = 1e-6;
    std::vector<Line> lines;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    const double space = width(id, QStringLiteral(" "));
    for (const QString &paragraph : paragraphs) {
        QString line;
        double lineWidth = 0;
        const qsizetype size = paragraph.size();
        qsizetype at = 0;
        while (at < size) {
            qsizetype wordStart = at;
            while (wordStart < size && paragraph.at(wordStart) == QLatin1Char(' '))
                ++wordStart;
            if (wordStart == size)
                break; // blanks that end a paragraph show nothing
            qsizetype wordEnd = wordStart;
            while (wordEnd < size && paragraph.at(wordEnd) != QLatin1Char(' '))
                ++wordEnd;
            const qsizetype blanks = wordStart - at;
            const QString word = paragraph.mid(wordStart, wordEnd - wordStart);
            const double w = width(id, word);
            at = wordEnd;
            // blanks between words stay as typed; where the line breaks they go
            if (lineWidth + space * double(blanks) + w <= mmWidth + toleranceMm) {
                line += QString(blanks, QLatin1Char(' ')) + word;
                lineWidth += space * double(blanks) + w;
                continue;
            }
            if (!line.isEmpty())
                lines.push_back({line, false});
            line.clear();
            lineWidth = 0;
            if (w <= mmWidth + toleranceMm) {
                line = word;
                lineWidth = w;
                continue;
            }
            // a word wider than the line is broken between characters, as a word processor does
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
            qsizetype pieceStart = 0;
            qsizetype previous = 0;
            for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
                const double g = width(id, word.mid(previous, next - previous));
                if (lineWidth + g > mmWidth + toleranceMm && previous > pieceStart) {
                    lines.push_back({word.mid(pieceStart, previous - pieceStart), false});
                    pieceStart = previous;
                    lineWidth = 0;
                }
                lineWidth += g;
                previous = next;
            }
            line = word.mid(pieceStart);
        }
        lines.push_back({line, true});
    }
    // A trailing line break does not add a line of its own.
    if (lines.size() > 1 && lines.back().text.isEmpty() && normalized.endsWith(QLatin1Char('\n')))
        lines.pop_back();
    return lines;
}

} // namespace engine
