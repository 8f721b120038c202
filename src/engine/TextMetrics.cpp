#include "engine/TextMetrics.h"

#include "engine/PagePainter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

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
    std::vector<Line> lines;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    const double space = width(id, QStringLiteral(" "));
    for (const QString &paragraph : paragraphs) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines.push_back({QString(), true});
            continue;
        }
        QString line;
        double lineWidth = 0;
        for (const QString &word : words) {
            const double w = width(id, word);
            if (line.isEmpty()) {
                line = word;
                lineWidth = w;
            } else if (lineWidth + space + w <= mmWidth + 1e-6) {
                line += QLatin1Char(' ') + word;
                lineWidth += space + w;
            } else {
                lines.push_back({line, false});
                line = word;
                lineWidth = w;
            }
        }
        lines.push_back({line, true});
    }
    // A trailing line break does not add a line of its own.
    if (lines.size() > 1 && lines.back().text.isEmpty() && normalized.endsWith(QLatin1Char('\n')))
        lines.pop_back();
    return lines;
}

} // namespace engine
