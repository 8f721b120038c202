#pragma once

#include "engine/DisplayList.h"
#include "engine/ReportSettings.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

// A report template compiled once into plain structures: what a template file (JSON) holds, with
// lengths converted from thousandths of a millimetre to millimetres. Nothing here is parsed again
// while pages are produced.
//
// The file (lengths in thousandths of a millimetre, font sizes in points, names as the layout has them):
//   { "name", "pipeline",
//     "settings": { "paper": {"code", "width", "height"}, "orientation": "portrait|landscape",
//                   "margins": {"left", "top", "right", "bottom"}, "documentName", "printerName", "bin",
//                   "duplex", "autoStop", "deviceType": "Screen|Printer|PDFFile", "allowPrintToFile",
//                   "allowPrintToArchive", "defaultFileDevice", "emailFormat", "archiveFileName",
//                   "textFileName", "showPrintDialog", "cachePages",
//                   "outline": {"enabled", "visible"}, "thumbnails": {"enabled", "visible", "deadSpace"},
//                   "textSearch": {"enabled", "defaultText"},
//                   "pdf": {"embedFontsAsSubset", "encrypt", "imageCompression"} },
//     "bands": [ { "name", "kind": "title|header|detail|footer|summary|columnHeader|columnFooter",
//                  "height", "visible", "components": [ ... ] } ],
//     "groups": [ { "name", "breakField", "keepTogether", "reprintHeader", "outline", "newPage",
//                   "header": {band}, "footer": {band} } ],          (outermost group first)
//     "columns": { "count", "width", "lefts": [...] } }               (child subreports)
//   component: { "name", "kind":
//   "label|dbText|dbMemo|dbCalc|variable|systemVariable|image|line|shape|subReport",
//                "left", "top", "width", "height", "text", "field", "pipeline" (another pipeline than the
//                band's report), "format", "font": {"name", "size", "bold", "italic", "underline"},
//                "color", "align": "left|right|center|justify", "autoSize" (labels and system variables default true),
//                "visible", "stretch", "anchor": "bottom", "tag",
//                dbCalc: "calc": "sum|average|count|minimum|maximum", "resetGroup";
//                systemVariable: "variable":
//                "printDate|printDateTime|printTime|pageNumber|pageCount|pageNofM"; line: "position":
//                "top|bottom|left|right", "weight" (points), "parentWidth", "parentHeight"; shape: "fill",
//                "filled", "outlineWeight"; image: "stretchImage", "keepAspect", "center", "imageBase64";
//                variable: "dataType": "extended|integer|string|date"; subReport: "report": { a report
//                object: "pipeline", "columns", "bands" } }

namespace engine {

/// A template that cannot be read; the message names the file and the fault.
class TemplateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class ComponentKind {
    Label,
    DBText,
    DBMemo,
    DBCalc,
    Variable,
    SystemVariable,
    Image,
    Line,
    Shape,
    SubReport
};
enum class Alignment { Left, Right, Center, Justify };
enum class CalcKind { Sum, Average, Count, Minimum, Maximum };
enum class SystemVariableKind { PrintDate, PrintDateTime, PrintTime, PageNumber, PageCount, PageNofM };
enum class LinePosition { Top, Bottom, Left, Right };
enum class BandKind {
    Title,
    Header,
    Detail,
    Footer,
    Summary,
    GroupHeader,
    GroupFooter,
    ColumnHeader,
    ColumnFooter
};

struct ReportTemplate;

struct ComponentTemplate
{
    QString name;
    ComponentKind kind = ComponentKind::Label;
    double mmLeft = 0, mmTop = 0, mmWidth = 0, mmHeight = 0; // relative to the band
    QString text;                                            // a label's caption
    QString field;                                           // DB text, memo, calc
    QString pipeline; // empty: the pipeline of the (sub)report the band belongs to
    QString format;   // Delphi float or date-time format
    FontSpec font;
    QRgb color = 0xff000000;
    Alignment alignment = Alignment::Left;
    bool autoSize = false; // labels default to true
    bool visible = true;
    bool stretch = false;      // memos and subreports grow their band
    bool anchorBottom = false; // keeps its distance to the band's bottom edge
    int tag = 0;
    // DB calc
    CalcKind calc = CalcKind::Sum;
    QString resetGroup; // name of the group whose start resets it; empty: never
    // system variable
    SystemVariableKind systemVariable = SystemVariableKind::PrintDate;
    // line
    LinePosition linePosition = LinePosition::Top;
    double ptWeight = 0.75;
    bool parentWidth = false;  // spans the printable width
    bool parentHeight = false; // spans the band's height and follows it when it grows
    // shape
    QRgb fill = 0xffffffff;
    bool filled = true;
    double ptOutline = 0; // 0: no outline
    // image
    bool stretchImage = false;
    bool centerImage = false;
    bool keepAspect = true;
    QByteArray imageData; // a picture stored in the template (base64 in the file)
    // variable
    QString dataType; // "extended", "string", "integer", "date"
    // subreport
    std::shared_ptr<ReportTemplate> subreport;
};

struct BandTemplate
{
    QString name;
    BandKind kind = BandKind::Detail;
    double mmHeight = 0;
    bool visible = true;
    std::vector<ComponentTemplate> components;
};

struct GroupTemplate
{
    QString name;
    QString breakField;
    bool keepTogether = false;
    bool reprintHeader = false; // on a continuation page
    bool outline = true;        // a node per group value
    bool newPage = false;
    BandTemplate header;
    BandTemplate footer;
};

/// A report, or a child subreport placed in a band.
struct ReportTemplate
{
    QString name;
    ReportSettings settings;
    QString pipeline;
    std::unique_ptr<BandTemplate> title, header, detail, footer, summary, columnHeader, columnFooter;
    std::vector<GroupTemplate> groups;
    // columns (child subreports): the detail fills them across, then starts a new row
    int columns = 1;
    std::vector<double> mmColumnLefts;
    double mmColumnWidth = 0;

    /// Reads a template from a JSON file (a Qt resource path works too). Throws TemplateError.
    static std::shared_ptr<ReportTemplate> load(const QString &fileName);
    /// Reads a template from JSON text; `origin` names it in error messages.
    static std::shared_ptr<ReportTemplate> fromJson(const QByteArray &json,
                                                    const QString &origin = QString());
};

} // namespace engine
