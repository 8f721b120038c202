/*
 * Reads a JSON report template into ReportTemplate, BandTemplate, GroupTemplate and
 * ComponentTemplate structures, converting lengths from thousandths of a millimetre to millimetres
 * as it reads. load() opens a file and hands its bytes to fromJson(), which parses them and passes
 * the root object to a Reader. There, report() reads settings, bands, groups and columns, band()
 * reads components, and component() calls report() again for a subreport's child object. Missing
 * keys take defaults, while a missing required key, an unknown name or an invalid colour throws
 * TemplateError prefixed with the origin. The Reader holds nothing but that origin, so each of its
 * calls stands alone.
 */
#include "engine/Template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace engine {

namespace {

// Template lengths are stored in thousandths of a millimetre.
double mm(const QJsonValue &v, double fallbackMm = 0)
{
    // A missing or null value gives the fallback, which is already in millimetres; any other value
    // is divided by 1000, so 6350 becomes 6.35 mm, and a non-numeric value reads as 0.
    return v.isUndefined() || v.isNull() ? fallbackMm : v.toDouble() / 1000.0;
}

// Holds only the origin that prefixes every error message; each const method turns one JSON
// object, or one value, into its structure.
class Reader
{
public:
    explicit Reader(QString origin) : m_origin(std::move(origin)) {}

    [[noreturn]] void fail(const QString &what) const
    {
        // Every read error leaves through here, as "origin: what", for example "report.json: not a
        // JSON object".
        throw TemplateError(QStringLiteral("%1: %2").arg(m_origin, what).toStdString());
    }

    QRgb color(const QJsonValue &v, QRgb fallback) const
    {
        // Only an absent key gives the fallback: a present value, null included, is read as text
        // and must name a colour QColor accepts, or the whole read fails.
        if (v.isUndefined())
            return fallback;
        const QColor c(v.toString());
        if (!c.isValid())
            fail(QStringLiteral("invalid colour \"%1\"").arg(v.toString()));
        // The fallbacks passed in use the same ARGB form with alpha, so 0xff000000 is opaque black
        // and 0xffffffff is opaque white.
        return c.rgba();
    }

    template <typename E, size_t N>
    E choice(const QJsonObject &o, const char *key, const std::pair<const char *, E> (&names)[N],
             E fallback) const
    {
        // An absent key gives the fallback; otherwise the names are compared case-insensitively in
        // table order, and the first match wins.
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        // A non-string value reads as empty text, which matches no name in these tables and so
        // fails.
        const QString s = v.toString();
        for (const auto &[name, value] : names)
            if (s.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return value;
        // fail() does not return, so there is no return after the loop; the message names the key,
        // the value and the object's "name".
        fail(QStringLiteral("unknown %1 \"%2\" in %3")
                 .arg(QLatin1String(key), s, o.value(QLatin1String("name")).toString()));
    }

    ReportSettings settings(const QJsonObject &o) const
    {
        ReportSettings s;
        const QJsonObject paper = o.value(QLatin1String("paper")).toObject();
        // A missing paper object reads as empty, so code 9 and 210 x 297 mm apply.
        s.paperCode = paper.value(QLatin1String("code")).toInt(9);
        s.mmPaper = QSizeF(mm(paper.value(QLatin1String("width")), 210.0),
                           mm(paper.value(QLatin1String("height")), 297.0));
        // Any orientation other than "landscape", in any letter case, leaves the paper portrait.
        s.landscape = o.value(QLatin1String("orientation"))
                          .toString()
                          .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
        // The size is turned only when it is narrower than tall, so a stored 210 x 297 becomes 297
        // x 210, while paper already stored as 297 x 210 is not turned back.
        if (s.landscape && s.mmPaper.width() < s.mmPaper.height())
            s.mmPaper.transpose();
        const QJsonObject m = o.value(QLatin1String("margins")).toObject();
        // Each side falls back to 6.35 mm on its own, so a file giving only "left" keeps the
        // default for the other three sides.
        s.mmMargins =
            QMarginsF(mm(m.value(QLatin1String("left")), 6.35), mm(m.value(QLatin1String("top")), 6.35),
                      mm(m.value(QLatin1String("right")), 6.35), mm(m.value(QLatin1String("bottom")), 6.35));
        s.documentName = o.value(QLatin1String("documentName")).toString(s.documentName);
        s.printerName = o.value(QLatin1String("printerName")).toString(s.printerName);
        s.bin = o.value(QLatin1String("bin")).toString(s.bin);
        s.duplex = o.value(QLatin1String("duplex")).toBool(false);
        s.autoStop = o.value(QLatin1String("autoStop")).toBool(false);
        static const std::pair<const char *, DeviceType> devices[] = {{"Screen", DeviceType::Screen},
                                                                      {"Printer", DeviceType::Printer},
                                                                      {"PDFFile", DeviceType::PdfFile}};
        // Matching ignores case, so "pdffile" gives PdfFile; a missing key gives Screen, and an
        // unknown name fails.
        s.deviceType = choice(o, "deviceType", devices, DeviceType::Screen);
        s.allowPrintToFile = o.value(QLatin1String("allowPrintToFile")).toBool(false);
        s.allowPrintToArchive = o.value(QLatin1String("allowPrintToArchive")).toBool(false);
        s.defaultFileDevice = o.value(QLatin1String("defaultFileDevice")).toString(s.defaultFileDevice);
        s.emailFormat = o.value(QLatin1String("emailFormat")).toString(s.emailFormat);
        s.archiveFileName = o.value(QLatin1String("archiveFileName")).toString();
        s.textFileName = o.value(QLatin1String("textFileName")).toString();
        s.showPrintDialog = o.value(QLatin1String("showPrintDialog")).toBool(true);
        const QJsonObject outline = o.value(QLatin1String("outline")).toObject();
        s.outlineEnabled = outline.value(QLatin1String("enabled")).toBool(false);
        // Visibility defaults to the enabled flag, so enabling the outline without a "visible" key
        // also shows it; thumbnails follow the same rule.
        s.outlineVisible = outline.value(QLatin1String("visible")).toBool(s.outlineEnabled);
        const QJsonObject thumbs = o.value(QLatin1String("thumbnails")).toObject();
        s.thumbnailsEnabled = thumbs.value(QLatin1String("enabled")).toBool(false);
        s.thumbnailsVisible = thumbs.value(QLatin1String("visible")).toBool(s.thumbnailsEnabled);
        s.thumbnailDeadSpacePx = thumbs.value(QLatin1String("deadSpace")).toInt(30);
        const QJsonObject search = o.value(QLatin1String("textSearch")).toObject();
        s.textSearchEnabled = search.value(QLatin1String("enabled")).toBool(false);
        s.defaultSearchText = search.value(QLatin1String("defaultText")).toString();
        s.cachePages = o.value(QLatin1String("cachePages")).toBool(true);
        const QJsonObject pdf = o.value(QLatin1String("pdf")).toObject();
        s.pdfEmbedFontSubsets = pdf.value(QLatin1String("embedFontsAsSubset")).toBool(true);
        s.pdfEncrypt = pdf.value(QLatin1String("encrypt")).toBool(false);
        s.pdfImageCompression = pdf.value(QLatin1String("imageCompression")).toInt(25);
        return s;
    }

    ComponentTemplate component(const QJsonObject &o) const
    {
        ComponentTemplate c;
        c.name = o.value(QLatin1String("name")).toString();
        static const std::pair<const char *, ComponentKind> kinds[] = {
            {"label", ComponentKind::Label},       {"dbText", ComponentKind::DBText},
            {"dbMemo", ComponentKind::DBMemo},     {"dbCalc", ComponentKind::DBCalc},
            {"variable", ComponentKind::Variable}, {"systemVariable", ComponentKind::SystemVariable},
            {"image", ComponentKind::Image},       {"line", ComponentKind::Line},
            {"shape", ComponentKind::Shape},       {"subReport", ComponentKind::SubReport}};
        // The key is checked before choice() because choice's fallback would otherwise turn a
        // component without a kind into a label.
        if (!o.contains(QLatin1String("kind")))
            fail(QStringLiteral("component %1 has no kind").arg(c.name));
        c.kind = choice(o, "kind", kinds, ComponentKind::Label);
        // Missing lengths read as 0 mm; all four are relative to the band.
        c.mmLeft = mm(o.value(QLatin1String("left")));
        c.mmTop = mm(o.value(QLatin1String("top")));
        c.mmWidth = mm(o.value(QLatin1String("width")));
        c.mmHeight = mm(o.value(QLatin1String("height")));
        c.text = o.value(QLatin1String("text")).toString();
        c.field = o.value(QLatin1String("field")).toString();
        c.pipeline = o.value(QLatin1String("pipeline")).toString();
        c.format = o.value(QLatin1String("format")).toString();
        const QJsonObject font = o.value(QLatin1String("font")).toObject();
        // A missing font object reads as empty, giving 10-point Arial, neither bold, italic nor
        // underlined.
        c.font.family = font.value(QLatin1String("name")).toString(QStringLiteral("Arial"));
        c.font.ptSize = font.value(QLatin1String("size")).toDouble(10);
        c.font.bold = font.value(QLatin1String("bold")).toBool(false);
        c.font.italic = font.value(QLatin1String("italic")).toBool(false);
        c.font.underline = font.value(QLatin1String("underline")).toBool(false);
        c.color = color(o.value(QLatin1String("color")), 0xff000000);
        static const std::pair<const char *, Alignment> aligns[] = {{"left", Alignment::Left},
                                                                    {"right", Alignment::Right},
                                                                    {"center", Alignment::Center},
                                                                    {"centre", Alignment::Center},
                                                                    {"justify", Alignment::Justify}};
        c.alignment = choice(o, "align", aligns, Alignment::Left);
        // Labels and system variables (page numbers, dates) size themselves to their text by default.
        c.autoSize = o.value(QLatin1String("autoSize"))
                         .toBool(c.kind == ComponentKind::Label || c.kind == ComponentKind::SystemVariable);
        c.visible = o.value(QLatin1String("visible")).toBool(true);
        // Only subreports stretch by default; any other kind stretches only when the file says so.
        c.stretch = o.value(QLatin1String("stretch")).toBool(c.kind == ComponentKind::SubReport);
        // This is an exact, case-sensitive match, unlike the choice() lookups; any other value
        // leaves the component anchored to the band's top.
        c.anchorBottom = o.value(QLatin1String("anchor")).toString() == QLatin1String("bottom");
        c.tag = o.value(QLatin1String("tag")).toInt(0);
        static const std::pair<const char *, CalcKind> calcs[] = {{"sum", CalcKind::Sum},
                                                                  {"average", CalcKind::Average},
                                                                  {"count", CalcKind::Count},
                                                                  {"minimum", CalcKind::Minimum},
                                                                  {"maximum", CalcKind::Maximum}};
        // The calc, variable and position keys are read for every kind of component, so a bad
        // value fails the read even on a component that does not use it.
        c.calc = choice(o, "calc", calcs, CalcKind::Sum);
        c.resetGroup = o.value(QLatin1String("resetGroup")).toString();
        static const std::pair<const char *, SystemVariableKind> vars[] = {
            {"printDate", SystemVariableKind::PrintDate},
            {"printDateTime", SystemVariableKind::PrintDateTime},
            {"printTime", SystemVariableKind::PrintTime},
            {"pageNumber", SystemVariableKind::PageNumber},
            {"pageCount", SystemVariableKind::PageCount},
            {"pageNofM", SystemVariableKind::PageNofM}};
        c.systemVariable = choice(o, "variable", vars, SystemVariableKind::PrintDate);
        static const std::pair<const char *, LinePosition> positions[] = {{"top", LinePosition::Top},
                                                                          {"bottom", LinePosition::Bottom},
                                                                          {"left", LinePosition::Left},
                                                                          {"right", LinePosition::Right}};
        c.linePosition = choice(o, "position", positions, LinePosition::Top);
        c.ptWeight = o.value(QLatin1String("weight")).toDouble(0.75);
        c.parentWidth = o.value(QLatin1String("parentWidth")).toBool(false);
        c.parentHeight = o.value(QLatin1String("parentHeight")).toBool(false);
        c.fill = color(o.value(QLatin1String("fill")), 0xffffffff);
        c.filled = o.value(QLatin1String("filled")).toBool(true);
        c.ptOutline = o.value(QLatin1String("outlineWeight")).toDouble(0);
        c.stretchImage = o.value(QLatin1String("stretchImage")).toBool(false);
        c.centerImage = o.value(QLatin1String("center")).toBool(false);
        c.keepAspect = o.value(QLatin1String("keepAspect")).toBool(true);
        // An absent key decodes to empty data; the picture bytes are kept exactly as decoded.
        c.imageData = QByteArray::fromBase64(o.value(QLatin1String("imageBase64")).toString().toLatin1());
        c.dataType = o.value(QLatin1String("dataType")).toString(QStringLiteral("extended"));
        if (c.kind == ComponentKind::SubReport) {
            const QJsonObject child = o.value(QLatin1String("report")).toObject();
            if (child.isEmpty())
                fail(QStringLiteral("subreport %1 has no report").arg(c.name));
            // The child is read by the same report() method, so subreports nest as deep as the
            // file does; the child's settings are read too, with defaults where it has none.
            c.subreport = report(child);
        }
        return c;
    }

    BandTemplate band(const QJsonObject &o, BandKind kind) const
    {
        BandTemplate b;
        b.name = o.value(QLatin1String("name")).toString();
        b.kind = kind;
        // A band without a height is 0 mm tall.
        b.mmHeight = mm(o.value(QLatin1String("height")));
        b.visible = o.value(QLatin1String("visible")).toBool(true);
        // Components keep their file order; a missing array gives a band with no components.
        for (const QJsonValue &v : o.value(QLatin1String("components")).toArray())
            b.components.push_back(component(v.toObject()));
        return b;
    }

    std::shared_ptr<ReportTemplate> report(const QJsonObject &o) const
    {
        auto t = std::make_shared<ReportTemplate>();
        t->name = o.value(QLatin1String("name")).toString();
        t->settings = settings(o.value(QLatin1String("settings")).toObject());
        t->pipeline = o.value(QLatin1String("pipeline")).toString();
        static const std::pair<const char *, BandKind> kinds[] = {{"title", BandKind::Title},
                                                                  {"header", BandKind::Header},
                                                                  {"detail", BandKind::Detail},
                                                                  {"footer", BandKind::Footer},
                                                                  {"summary", BandKind::Summary},
                                                                  {"columnHeader", BandKind::ColumnHeader},
                                                                  {"columnFooter", BandKind::ColumnFooter}};
        for (const QJsonValue &v : o.value(QLatin1String("bands")).toArray()) {
            const QJsonObject bo = v.toObject();
            // The kind is required here for the same reason as on components: the fallback would
            // otherwise silently make the band a detail band.
            if (!bo.contains(QLatin1String("kind")))
                fail(QStringLiteral("band %1 has no kind").arg(bo.value(QLatin1String("name")).toString()));
            const BandKind kind = choice(bo, "kind", kinds, BandKind::Detail);
            auto b = std::make_unique<BandTemplate>(band(bo, kind));
            // Each kind has a single slot, so a second band of the same kind replaces the first
            // one read.
            switch (kind) {
            case BandKind::Title:
                t->title = std::move(b);
                break;
            case BandKind::Header:
                t->header = std::move(b);
                break;
            case BandKind::Detail:
                t->detail = std::move(b);
                break;
            case BandKind::Footer:
                t->footer = std::move(b);
                break;
            case BandKind::Summary:
                t->summary = std::move(b);
                break;
            case BandKind::ColumnHeader:
                t->columnHeader = std::move(b);
                break;
            case BandKind::ColumnFooter:
                t->columnFooter = std::move(b);
                break;
            default:
                break;
            }
        }
        // Groups keep their file order, which the template format gives as outermost first.
        for (const QJsonValue &v : o.value(QLatin1String("groups")).toArray()) {
            const QJsonObject go = v.toObject();
            GroupTemplate g;
            g.name = go.value(QLatin1String("name")).toString();
            g.breakField = go.value(QLatin1String("breakField")).toString();
            // A group with no break field, or an empty one, fails the read.
            if (g.breakField.isEmpty())
                fail(QStringLiteral("group %1 has no break field").arg(g.name));
            g.keepTogether = go.value(QLatin1String("keepTogether")).toBool(false);
            g.reprintHeader = go.value(QLatin1String("reprintHeader")).toBool(false);
            g.outline = go.value(QLatin1String("outline")).toBool(true);
            g.newPage = go.value(QLatin1String("newPage")).toBool(false);
            // A missing header or footer reads as an empty object, giving a visible band 0 mm tall
            // with no components and the group kind passed in.
            g.header = band(go.value(QLatin1String("header")).toObject(), BandKind::GroupHeader);
            g.footer = band(go.value(QLatin1String("footer")).toObject(), BandKind::GroupFooter);
            t->groups.push_back(std::move(g));
        }
        const QJsonObject cols = o.value(QLatin1String("columns")).toObject();
        // A count of 0, a negative count or a missing count gives one column.
        t->columns = qMax(1, cols.value(QLatin1String("count")).toInt(1));
        t->mmColumnWidth = mm(cols.value(QLatin1String("width")));
        for (const QJsonValue &v : cols.value(QLatin1String("lefts")).toArray())
            t->mmColumnLefts.push_back(mm(v));
        // Missing lefts are filled in as index times width: with a count of 3, a width of 60000
        // and lefts [5000], the lefts become 5, 60 and 120 mm; lefts beyond the count are kept.
        while (int(t->mmColumnLefts.size()) < t->columns)
            t->mmColumnLefts.push_back(t->mmColumnLefts.size() * t->mmColumnWidth);
        return t;
    }

private:
    QString m_origin;
};

} // namespace

std::shared_ptr<ReportTemplate> ReportTemplate::fromJson(const QByteArray &json, const QString &origin)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // The Reader is built before the parse result is checked so that a syntax error carries the
    // origin too; an empty origin reads as "template".
    const Reader reader(origin.isEmpty() ? QStringLiteral("template") : origin);
    if (error.error != QJsonParseError::NoError)
        reader.fail(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    // Valid JSON whose root is an array or a plain value is rejected as well.
    if (!doc.isObject())
        reader.fail(QStringLiteral("not a JSON object"));
    return reader.report(doc.object());
}

std::shared_ptr<ReportTemplate> ReportTemplate::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
    // The file name becomes the origin, so every later error message starts with the path.
    return fromJson(file.readAll(), fileName);
}

} // namespace engine
