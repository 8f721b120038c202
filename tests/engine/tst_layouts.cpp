// The two report layouts of the EST11 window, rendered from a generated ERP database through the
// window's own statements to PDF and read back with pdftotext -bbox: every label where its layout
// puts it, the totals equal to sums the test makes itself, the weights sixteen to a row. The events
// of the window are played here by small stand-ins that do what the window's handlers do.
//
// EST11_LAYOUT_OUT=<folder> keeps the PDFs there (to look at them).

#include "../erp/ErpFixture.h"
#include "EngineTestUtil.h"

#include "db/Database.h"
#include "db/Query.h"
#include "engine/QueryPipeline.h"
#include "format/FormatFloat.h"
#include "report/ReportStatements.h"

#include <QMap>
#include <QSet>

#include <cmath>
#include <memory>

using namespace engine;
using namespace enginetest;

namespace {

// Slack in millimetres allowed between a position the tables predict and the one pdftotext
// reports. Every position check goes through near(), so changing this value loosens or tightens
// all layout checks at once.
constexpr double toleranceMm = 0.5;

// Joins the REPORT_TEMPLATES directory with name plus ".json"; for example "ppReport1" becomes
// REPORT_TEMPLATES "/ppReport1.json". The literal concatenation needs REPORT_TEMPLATES to expand
// to a string literal at compile time.
QString templateFile(const QString &name)
{
    return QStringLiteral(REPORT_TEMPLATES "/%1.json").arg(name);
}

// True when the two values differ by at most toleranceMm, inclusive. For example near(10.0, 10.5)
// holds and near(10.0, 10.51) does not.
bool near(double a, double b)
{
    return std::abs(a - b) <= toleranceMm;
}

// The words of a text on one line of a page, starting near the expected place of its first word.
struct Found
{
    // xMin is the left edge of the first word and xMax the right edge of the last, so the span
    // covers the whole phrase. yMin is the first word's top. All three are compared below against
    // millimetre positions.
    double xMin = 0, xMax = 0, yMin = 0;
};

// Splits the text at spaces and slides a window of that many words over the page's words in the
// order PdfText gives them. Every index where all the words match is returned, so callers can
// demand exactly one occurrence or try each one.
std::vector<Found> lineOf(const PdfText &pdf, int page, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<Found> out;
    const std::vector<Word> words = pdf.onPage(page);
    // The bound keeps the window inside the word list. With 5 words on the page and a two-word
    // text, i runs from 0 to 3.
    for (size_t i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        // A word counts only if its text is equal and its top is within 0.2 of the first word's
        // top. This keeps the same words on a lower line from being joined into the phrase.
        for (int k = 0; k < parts.size() && match; ++k)
            match = words[i + size_t(k)].text == parts[k] &&
                    std::abs(words[i + size_t(k)].yMin - words[i].yMin) < 0.2;
        // The right edge is taken from the last word of the phrase, which the right-aligned and
        // centred checks need.
        if (match)
            out.push_back({words[i].xMin, words[i + size_t(parts.size()) - 1].xMax, words[i].yMin});
    }
    return out;
}

// Where the layout tables put each text component (thousandths of a millimetre, relative to its band):
// the expectations, written down from the tables apart from the templates under test.
struct Expected
{
    // report and band name where a component sits, name is its component name, and text is the
    // caption a label shows. An empty text marks a data field, which has no fixed caption.
    const char *report, *band, *name, *text; // text: a label's caption
    // All three values are in thousandths of a millimetre relative to the band; 171186 means
    // 171.186 mm from the band's left edge.
    int left, top, width;
    // componentNamed reads 'R' as right and 'C' as centre, and any other character as left.
    char align; // L, R or C
};
// One row per text component of both layouts, labels and data fields alike. componentNamed takes
// positions for any row. misplacedLabels checks only rows with a caption. Lookups match on band
// and component name.
const Expected expectedTexts[] = {
    {"ppReport1", "ppHeaderBand1", "ppLabel1", "Relatório de Divergências da Recepção Física", 171186, 13229,
     113242, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel17", "Empresa:", 528, 21166, 19314, 'R'},
    {"ppReport1", "ppHeaderBand1", "pplblEmpresa", "lblEmpresa", 20638, 21166, 114300, 'L'},
    {"ppReport1", "ppHeaderBand1", "ppLabel6", "Período:", 528, 25135, 19314, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppDBText5", "", 20638, 25135, 114300, 'L'},
    {"ppReport1", "ppHeaderBand1", "ppLabel20", "Recepção Física:", 529, 29104, 19314, 'R'},
    {"ppReport1", "ppHeaderBand1", "pplblRecepcao", "lblRecepcao", 20638, 29104, 114300, 'L'},
    {"ppReport1", "ppHeaderBand1", "ppLabel57", "EST11", 271992, 29104, 10760, 'L'},
    {"ppReport1", "ppHeaderBand1", "ppLabel2", "Nota Fiscal", 74348, 36513, 22225, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel27", "Recepção", 97367, 36513, 22225, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel5", "Ajus. Entr.", 120386, 36513, 15081, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel8", "Ajus. Sai.", 136261, 36513, 15081, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel9", "NF Compl.", 152136, 36513, 20638, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel10", "NF Dev.", 173567, 36513, 20638, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel16", "Diferença", 194998, 36513, 22225, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel7", "Produto", 0, 40481, 11641, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel11", "Tolerância", 60589, 40481, 12700, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel24", "Pç", 74348, 40481, 6525, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel25", "Kg", 81491, 40481, 14994, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel28", "Pç", 97366, 40481, 6525, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel29", "Kg", 104511, 40481, 14994, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel4", "( - )", 120386, 40481, 14994, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel3", "( + )", 136261, 40481, 14994, 'C'},
    {"ppReport1", "ppHeaderBand1", "ppLabel13", "Pç", 152136, 40481, 5027, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel12", "Kg", 157691, 40481, 14994, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel14", "Pç", 173566, 40481, 5027, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel15", "Kg", 179124, 40481, 14994, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel22", "Pç", 194999, 40481, 6525, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel26", "Kg", 202141, 40481, 14994, 'R'},
    {"ppReport1", "ppHeaderBand1", "ppLabel23", "Resolução", 218282, 40481, 66411, 'L'},
    {"ppReport1", "ppGroupHeaderBand2", "ppLabel18", "Nota Fiscal:", 0, 3440, 16404, 'R'},
    {"ppReport1", "ppGroupHeaderBand2", "ppDBText19", "", 17198, 3440, 15610, 'R'},
    {"ppReport1", "ppGroupHeaderBand2", "ppLabel21", "Série:", 33602, 3440, 8202, 'R'},
    {"ppReport1", "ppGroupHeaderBand2", "ppDBText14", "", 42598, 3440, 5292, 'L'},
    {"ppReport1", "ppGroupHeaderBand2", "ppLabel19", "Divergencias:", 52917, 3440, 20373, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText8", "", 0, 529, 11641, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText9", "", 12435, 529, 47625, 'L'},
    {"ppReport1", "ppDetailBand1", "ppDBText18", "", 60589, 529, 12700, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText1", "", 74348, 529, 6525, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText2", "", 81491, 529, 14994, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText3", "", 97366, 529, 6525, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText4", "", 104511, 529, 14994, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText6", "", 120386, 529, 14994, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText7", "", 136261, 529, 14994, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText10", "", 152136, 529, 5027, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText11", "", 157691, 529, 14994, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText12", "", 173566, 529, 5027, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText13", "", 179124, 529, 14994, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText17", "", 194999, 529, 6525, 'R'},
    {"ppReport1", "ppDetailBand1", "ppDBText22", "", 202141, 529, 14994, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc10", "", 74348, 528, 6525, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc9", "", 81491, 528, 14994, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc8", "", 97366, 528, 6525, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc7", "", 104511, 528, 14994, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc12", "", 120386, 528, 14994, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc11", "", 136261, 528, 14994, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc6", "", 152136, 528, 5027, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc5", "", 157691, 528, 14994, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc4", "", 173566, 528, 5027, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc3", "", 179124, 528, 14994, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc2", "", 194999, 528, 6525, 'R'},
    {"ppReport1", "ppGroupFooterBand2", "ppDBCalc1", "", 202141, 528, 14994, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppLabel53", "Total Geral", 1323, 4498, 12700, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc22", "", 74348, 4498, 6525, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc21", "", 81491, 4498, 14994, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc20", "", 97366, 4498, 6525, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc19", "", 104511, 4498, 14994, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc24", "", 120386, 4498, 14994, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc23", "", 136261, 4498, 14994, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc18", "", 152136, 4498, 5027, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc17", "", 157691, 4498, 14994, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc16", "", 173566, 4498, 5027, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc15", "", 179124, 4498, 14994, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc14", "", 194999, 4498, 6525, 'R'},
    {"ppReport1", "ppSummaryBand1", "ppDBCalc13", "", 202141, 4498, 14994, 'R'},
    {"ppReport1", "ppFooterBand1", "ppLabel50", "TOLVRIC - Sistemas Corporativos", 265, 529, 39688, 'L'},
    {"ppReport1", "ppFooterBand1", "ppNomeUsuario1", "NomeUsuario1", 117211, 529, 16404, 'L'},
    {"ppReport1", "ppFooterBand1", "ppLabel52", "Emissão", 220134, 529, 9525, 'L'},
    {"ppReport1", "ppFooterBand1", "ppSystemVariable5", "", 232040, 529, 22225, 'L'},
    {"ppReport1", "ppFooterBand1", "ppSystemVariable6", "", 274109, 529, 9525, 'R'},
    {"ppReport", "ppHeaderBand", "ppLblTitulo", "Recepção de Produtos", 135202, 11377, 61648, 'R'},
    {"ppReport", "ppHeaderBand", "ppLabel42", "Empresa :", 4392, 18521, 22860, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText30", "", 27781, 18521, 17780, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel40", "Código :", 11430, 25929, 20320, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText28", "", 32279, 25929, 48260, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel30", "Tipo Recepção :", 794, 30427, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText15", "", 32279, 30427, 33020, 'L'},
    {"ppReport", "ppHeaderBand", "ppdbPlacaVeiculo", "", 159809, 32279, 37042, 'L'},
    {"ppReport", "ppHeaderBand", "ppLblPlacaVeiculo", "Placa Veículo :", 135732, 33338, 23283, 'R'},
    {"ppReport", "ppHeaderBand", "ppLabel31", "Entidade :", 794, 34925, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText16", "", 32279, 34925, 20320, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel32", "Pedido :", 794, 39423, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText20", "", 32279, 39423, 33020, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel34", "Ordem Compra :", 794, 43921, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText23", "", 32279, 43921, 30480, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel33", "Documento Entrada :", 794, 48419, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText21", "", 32279, 48419, 27781, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel41", "Série :", 60590, 48419, 10319, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText29", "", 71438, 48419, 12700, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel35", "Data Recepção :", 794, 52917, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText24", "", 32279, 52917, 33020, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel36", "Motivo Devolução :", 794, 57415, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText25", "", 32279, 57415, 40640, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel37", "Almoxarifado :", 794, 61913, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText26", "", 32279, 61913, 30480, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel38", "Transportadora :", 794, 66411, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppDBText27", "", 32279, 66411, 35560, 'L'},
    {"ppReport", "ppHeaderBand", "ppLabel39", "Observações :", 794, 70908, 30956, 'R'},
    {"ppReport", "ppHeaderBand", "ppLabel43",
     "Não apagar esse label serve para dar espeço entre a descricao do produto e a observação", 25929, 75291,
     86106, 'L'},
    {"ppReport", "ppGroupHeaderBand3", "ppLabel55", "Produto :", 1058, 265, 22860, 'R'},
    {"ppReport", "ppGroupHeaderBand3", "ppDBText35", "", 24342, 265, 171186, 'L'},
    {"ppReport", "ppDetailBandSub", "ppDBText36", "", 0, 265, 12171, 'C'},
    {"ppReport", "ppDetailBandSub", "ppLabel56", "-", 10848, 529, 1323, 'C'},
    {"ppReport", "ppSummaryBand2", "ppLabel58", "Total do Produto:", 1323, 529, 26458, 'L'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc25", "", 28839, 529, 17463, 'R'},
    {"ppReport", "ppSummaryBand2", "ppDBText37", "", 47361, 529, 17198, 'L'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc26", "", 66147, 529, 24872, 'R'},
    {"ppReport", "ppSummaryBand2", "ppLabel59", "Peças", 92075, 529, 12700, 'L'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc27", "", 109538, 529, 25135, 'R'},
    {"ppReport", "ppSummaryBand2", "ppDBText38", "", 135733, 529, 10053, 'L'},
    {"ppReport", "ppSummaryBand2", "ppLabel60", "Média Cx:", 155575, 529, 13494, 'R'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc28", "", 169598, 529, 15346, 'R'},
    {"ppReport", "ppSummaryBand2", "ppDBText39", "", 186267, 529, 10054, 'L'},
    {"ppReport", "ppSummaryBand2", "ppLabel61", "Acima Peso Líquido:", 1323, 6085, 48154, 'L'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc29", "", 66146, 6085, 24871, 'R'},
    {"ppReport", "ppSummaryBand2", "ppLabel63", "Peças", 92075, 6085, 12700, 'L'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc31", "", 109538, 6085, 25135, 'R'},
    {"ppReport", "ppSummaryBand2", "ppDBText40", "", 135732, 6085, 10054, 'L'},
    {"ppReport", "ppSummaryBand2", "ppLabel62", "Abaixo Peso Líquido", 1323, 11113, 48154, 'L'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc30", "", 66146, 11113, 24871, 'R'},
    {"ppReport", "ppSummaryBand2", "ppLabel64", "Peças", 92075, 11113, 12700, 'L'},
    {"ppReport", "ppSummaryBand2", "ppDBCalc32", "", 109538, 11113, 25135, 'R'},
    {"ppReport", "ppSummaryBand2", "ppDBText41", "", 135732, 11113, 10054, 'L'},
    {"ppReport", "ppSummaryBand", "ppLabel49", "Total Geral:", 2381, 3175, 17992, 'L'},
    {"ppReport", "ppSummaryBand", "ppTotalCaixa", "", 21167, 3175, 25135, 'R'},
    {"ppReport", "ppSummaryBand", "ppDBText32", "", 47361, 3175, 17198, 'L'},
    {"ppReport", "ppSummaryBand", "ppTotalPeca", "", 66147, 3175, 24872, 'R'},
    {"ppReport", "ppSummaryBand", "ppLabel51", "Peças", 92075, 3175, 12700, 'L'},
    {"ppReport", "ppSummaryBand", "ppTotalPeso", "", 109538, 3175, 25136, 'R'},
    {"ppReport", "ppSummaryBand", "ppDBText33", "", 135733, 3175, 10053, 'L'},
    {"ppReport", "ppSummaryBand", "ppLabel54", "Média Cx:", 155575, 3175, 13495, 'R'},
    {"ppReport", "ppSummaryBand", "ppMediaTotalPeso", "", 169599, 3175, 15347, 'R'},
    {"ppReport", "ppSummaryBand", "ppDBText34", "", 186266, 3175, 10053, 'L'},
    {"ppReport", "ppFooterBand2", "ppLabel45", "Tolvric SOFTWARE", 0, 529, 31221, 'L'},
    {"ppReport", "ppFooterBand2", "ppLabel48", "Usuário:", 73290, 529, 14817, 'R'},
    {"ppReport", "ppFooterBand2", "ppDBText31", "", 88371, 529, 17780, 'L'},
    {"ppReport", "ppFooterBand2", "ppLabel46", "Emissão:", 138377, 529, 14023, 'L'},
    {"ppReport", "ppFooterBand2", "ppSystemVariable1", "", 153723, 529, 16404, 'L'},
    {"ppReport", "ppFooterBand2", "ppLabel47", "Pag.:", 178859, 529, 7408, 'L'},
    {"ppReport", "ppFooterBand2", "ppSystemVariable2", "", 194998, 529, 1852, 'R'},
};

// Labels whose caption the events replace: checked with the text the event set.
bool setByEvents(const QString &name)
{
    // For these four labels misplacedLabels searches for the text the running component holds, not
    // the caption in the table.
    static const QStringList names = {"pplblEmpresa", "pplblRecepcao", "ppNomeUsuario1", "ppLblTitulo"};
    return names.contains(name);
}

/// A text component as its layout table gives it (box and alignment only).
ComponentTemplate componentNamed(const BandTemplate &band, const QString &name)
{
    // Linear search on band name and component name; the first matching row wins.
    for (const Expected &e : expectedTexts)
        if (band.name == QLatin1String(e.band) && name == QLatin1String(e.name)) {
            ComponentTemplate c;
            c.name = name;
            c.text = QString::fromUtf8(e.text);
            // Dividing by 1000 turns the table units into millimetres, so 13229 becomes 13.229 mm.
            c.mmLeft = e.left / 1000.0;
            c.mmTop = e.top / 1000.0;
            c.mmWidth = e.width / 1000.0;
            c.alignment = e.align == 'R'   ? Alignment::Right
                          : e.align == 'C' ? Alignment::Center
                                           : Alignment::Left;
            return c;
        }
    // qFatal aborts the whole test run. A misspelt name therefore stops every test, not just the
    // current check.
    qFatal("no component %s in the tables", qPrintable(name));
}

/// Checks every label of a band's table (those the events leave visible) against where the table
/// puts it, the band's top at mmBandTop on the page; returns a description of each fault.
QStringList misplacedLabels(const PdfText &pdf, int page, const Report &report, const BandTemplate &band,
                            double mmBandTop, double mmLeftMargin)
{
    // Collects one message per fault instead of stopping at the first, so a single failing page
    // reports every misplaced label.
    QStringList faults;
    int labels = 0;
    // Rows of other bands and rows without a caption (data fields) are skipped; only labels with
    // fixed text are checked here.
    for (const Expected &e : expectedTexts) {
        if (band.name != QLatin1String(e.band) || !*e.text)
            continue;
        // Counts the band's labels so that a band name with no rows in the table is reported below
        // instead of passing with nothing checked.
        ++labels;
        const ComponentTemplate c = componentNamed(band, QString::fromLatin1(e.name));
        // Looks the component up in the running report, which reflects what the events changed,
        // such as visibility or text.
        const Component *running = report.findComponent(c.name);
        if (!running) {
            faults << QStringLiteral("%1 missing").arg(c.name);
            continue;
        }
        // Components hidden by the events are not searched for, so the plate caption is not
        // expected on a receipt without a plate.
        if (!running->isVisible() || c.name == QLatin1String("ppLabel43")) // the invisible spacer
            continue;
        const QString text = setByEvents(c.name) ? running->text() : c.text;
        // Absolute page position is the band's top plus the component's offset, and the left
        // margin plus its left. For ppLabel2 in the listing that gives left 80.698 mm and right
        // 102.923 mm.
        const double top = mmBandTop + c.mmTop;
        const double left = mmLeftMargin + c.mmLeft, right = left + c.mmWidth;
        bool placed = false;
        QString seen;
        // Tries every occurrence of the text on the page, and one in the right place is enough.
        // Captions such as "Pç" and "Kg" appear several times in the column heading.
        for (const Found &f : lineOf(pdf, page, text)) {
            bool xOk = false;
            // Right alignment compares right edges, centre compares midpoints, and left compares
            // left edges. For ppLabel2 the expected midpoint is (80.698 + 102.923) / 2 = 91.8105
            // mm.
            if (c.alignment == Alignment::Right)
                xOk = near(f.xMax, right);
            else if (c.alignment == Alignment::Center)
                xOk = near((f.xMin + f.xMax) / 2, (left + right) / 2);
            else
                xOk = near(f.xMin, left);
            placed = placed || (xOk && near(f.yMin, top));
            // Records where each occurrence was found, so the message shows the actual coordinates
            // next to the expected ones.
            seen += QStringLiteral(" (%1, %2)").arg(f.xMin, 0, 'f', 2).arg(f.yMin, 0, 'f', 2);
        }
        if (!placed)
            faults << QStringLiteral("%1 \"%2\" expected at x %3..%4, top %5; found%6")
                          .arg(c.name, text)
                          .arg(left, 0, 'f', 2)
                          .arg(right, 0, 'f', 2)
                          .arg(top, 0, 'f', 2)
                          .arg(seen.isEmpty() ? QStringLiteral(" nothing") : seen);
    }
    // A band with nothing to check counts as a fault, so a wrong band name cannot pass silently.
    if (labels == 0)
        faults << QStringLiteral("no labels listed for %1").arg(band.name);
    return faults;
}

// Searches the five fixed bands first, skipping empty pointers, and then each group's header and
// footer in order. It returns a reference into the template, which stays valid only while that
// template lives. qFatal stops the run if the name is not found.
const BandTemplate &bandNamed(const ReportTemplate &t, const QString &name)
{
    for (const std::unique_ptr<BandTemplate> *b : {&t.header, &t.detail, &t.summary, &t.footer, &t.title})
        if (*b && (*b)->name == name)
            return **b;
    for (const GroupTemplate &g : t.groups) {
        if (g.header.name == name)
            return g.header;
        if (g.footer.name == name)
            return g.footer;
    }
    qFatal("no band %s", qPrintable(name));
}

// A word whose right edge is where a right-aligned component ends, on the line starting at mmTop.
std::vector<Word> atRightEdge(const PdfText &pdf, int page, double mmRight, double mmTop)
{
    std::vector<Word> out;
    for (const Word &w : pdf.onPage(page))
        if (near(w.xMax, mmRight) && near(w.yMin, mmTop))
            out.push_back(w);
    return out;
}

} // namespace

// Renders the listing report and the detail report to PDF and checks positions and totals in each.
// Both slots read the same generated database through two connections: the engine's "Data_Base"
// and the test's own "raw".
class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listing();
    void detail_data();
    void detail();

private:
    // The query is bound to the connection named "Data_Base", the same name m_database is given.
    // It only holds its SQL until the caller sets parameters and opens it, and the caller owns it.
    std::unique_ptr<db::Query> query(const QStringList &lines)
    {
        auto q = std::make_unique<db::Query>(nullptr, QStringLiteral("Data_Base"));
        q->setSql(lines);
        return q;
    }
    // When EST11_LAYOUT_OUT is set the PDF goes to that folder and is kept. Otherwise it goes to
    // m_out, which is removed with the test object.
    QString output(const QString &name) const
    {
        const QString kept = qEnvironmentVariable("EST11_LAYOUT_OUT");
        return kept.isEmpty() ? m_out.filePath(name) : QDir(kept).filePath(name);
    }

    // Owns the generated database. cleanupTestCase releases it last, after both connections that
    // read it.
    std::unique_ptr<ErpFixture> m_fixture;
    std::unique_ptr<db::Database> m_database;
    QSqlDatabase m_raw; // the test's own reading of the same database
    // Default folder for the PDFs; output() uses it only when EST11_LAYOUT_OUT is not set.
    QTemporaryDir m_out;
};

// Builds the demo database once for both slots and opens the two connections. pinLocale runs
// first, before any number is formatted or rendered.
void TestLayouts::initTestCase()
{
    pinLocale();
    erp::DemoSize size = ErpFixture::smallSize();
    // Twenty-four receipts give the listing several groups, and the report needs at least two.
    // Seventeen boxes give the first product the 16 + 1 weights that detail() checks row by row.
    size.receipts = 24;
    size.productsPerReceipt = 36; // a receipt of the listing longer than a page
    size.boxesPerProduct = 17;    // sixteen weights and one
    m_fixture = std::make_unique<ErpFixture>(size);
    // The connection name must be "Data_Base", because query() and the hook below create their
    // queries against that name.
    m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    m_database->setParams({"SERVER NAME=" + m_fixture->path(), "USER NAME=" + erp::demoUser(),
                           "PASSWORD=" + erp::demoPassword(), "DEFAULT COMPANY=1"});
    // Runs on the engine's connection after it connects. It sets the role, then the NLS
    // parameters, then the company, taken from the DEFAULT COMPANY parameter given just above (1).
    m_database->afterConnect = [](db::Database &database) {
        db::Query q(nullptr, QStringLiteral("Data_Base"));
        q.setSql("SET ROLE VELDA_USER IDENTIFIED BY " + erp::rolePassword());
        q.execSQL();
        q.setSql("BEGIN VELDA.SET_NLS_PARAMETERS; END;");
        q.execSQL();
        q.setSql("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;");
        q.paramByName("empresa").setAsFloat(database.param("DEFAULT COMPANY").toDouble());
        q.execSQL();
    };
    // A separate connection so the expected sums come from plain SQL and not from the engine being
    // tested.
    m_raw = m_fixture->open(QStringLiteral("raw"));
    QVERIFY(m_raw.isOpen());
}

// The QSqlDatabase handle is dropped before its connection is removed; Qt warns when a connection
// that is still referenced is removed. The fixture goes last because both connections read its
// database.
void TestLayouts::cleanupTestCase()
{
    m_raw = QSqlDatabase();
    ErpFixture::close(QStringLiteral("raw"));
    m_database.reset();
    m_fixture.reset();
}

void TestLayouts::listing()
{
    // GIVEN every receipt of company 1 over a wide period
    auto open = [&] {
        auto q = query(report::statements::qRelatorio());
        q->paramByName("P_CODIGO_EMPRESA").setAsFloat(1);
        // 0 selects every receipt, matching the "0 - <Todas>" text the event writes into the
        // header.
        q->paramByName("P_ID_RECEPCAO_PRODUTO").setAsFloat(0);
        // The period starts 400 days back, so every generated receipt dated before today falls
        // inside it.
        q->paramByName("P_DATA_INICIAL").setAsDateTime(QDate::currentDate().addDays(-400).startOfDay());
        // up to yesterday: today holds the receipt whose accounting is inconsistent, which the listing
        // refuses
        q->paramByName("P_DATA_FINAL").setAsDateTime(QDate::currentDate().addDays(-1).startOfDay());
        q->paramByName("PESO_AJUSTE").setAsFloat(2); // kg per box: enough to turn differences negative
        q->open();
        return q;
    };
    // the sums the footers must show, added up here from the rows themselves
    const QStringList summed = {"QTDE_NOTA",           "PESO_NOTA",           "QTDE_RECEPCAO",
                                "PESO_RECEPCAO",       "AJUSTE_ENTRADA",      "AJUSTE_SAIDA",
                                "QTDE_NF_COMPLEMENTO", "PESO_NF_COMPLEMENTO", "QTDE_NF_DEVOLUCAO",
                                "PESO_NF_DEVOLUCAO",   "DIFERENCA_QTDE",      "DIFERENCA_PESO"};
    // receipts keeps the ids in the order they first appear, which the footer check below relies
    // on. perReceipt holds one running sum per entry of summed, in the same order.
    QList<double> receipts;
    QMap<double, QList<double>> perReceipt;
    QSet<double> tolerances;
    // Starts at 0, so it stays 0 unless some row has a negative weight difference. The check near
    // the end uses that to prove the data has one.
    double negativeKg = 0;
    QList<double> total(summed.size(), 0.0);
    {
        auto rows = open();
        for (rows->first(); !rows->eof(); rows->next()) {
            const double id = rows->fieldByName("ID_RECEPCAO_PRODUTO").asFloat();
            if (!perReceipt.contains(id)) {
                receipts << id;
                perReceipt[id] = QList<double>(summed.size(), 0.0);
            }
            tolerances << rows->fieldByName("TOLERANCIA").asFloat();
            negativeKg = std::min(negativeKg, rows->fieldByName("DIFERENCA_PESO").asFloat());
            for (int i = 0; i < summed.size(); ++i) {
                // Index 11 of summed is DIFERENCA_PESO, the column the receipt footers are checked
                // against below.
                perReceipt[id][i] += rows->fieldByName(summed[i]).asFloat();
                total[i] += rows->fieldByName(summed[i]).asFloat();
            }
        }
    }
    // With fewer than two receipts the group header, group footer and page continuation checks
    // would prove little.
    QVERIFY(receipts.size() >= 2);

    auto q = open();
    // The pipeline wraps the second query and is registered under the name the template's
    // components use.
    QueryPipeline pipeline(*q);
    Report report(templateFile(QStringLiteral("ppReport1")));
    report.setPipeline(QStringLiteral("ppDBPipeline1"), &pipeline);
    int reportEvents = 0;
    // Does what the window's report event does. reportEvents confirms it runs once for the whole
    // report, not once per page.
    report.beforePrint = [&] {
        ++reportEvents;
        report.component(QStringLiteral("pplblEmpresa")).setText(QStringLiteral("1 - EMPRESA UM"));
        report.component(QStringLiteral("pplblRecepcao")).setText(QStringLiteral("0 - <Todas>"));
        report.component(QStringLiteral("ppNomeUsuario1"))
            .setText(QStringLiteral("Usuário: ") + erp::demoUser());
    };
    ReportDocument document(report);
    const QString file = output(QStringLiteral("ppReport1.pdf"));
    writePdf(document, file);
    const PdfText pdf = readPdf(file);
    const ReportTemplate &t = report.definition();
    const int pages = document.pageCount();
    QCOMPARE(reportEvents, 1);
    QVERIFY2(pages >= 2, "the listing should run over pages");
    // Width 297 mm means landscape A4. The footer position below uses the matching height of 210
    // mm.
    QVERIFY(near(pdf.pagesMm[0].width(), 297.0)); // landscape

    // THEN the page header and footer labels are where the layout puts them, on every page
    const double margin = 6.35;
    const BandTemplate &footer = bandNamed(t, QStringLiteral("ppFooterBand1"));
    // The page footer sits at the bottom margin. With a footer 10 mm high its top would be 210 −
    // 6.35 − 10 = 193.65 mm.
    const double footerTop = 210 - margin - footer.mmHeight;
    for (int p = 0; p < pages; ++p) {
        QStringList faults =
            misplacedLabels(pdf, p, report, bandNamed(t, QStringLiteral("ppHeaderBand1")), margin, margin);
        faults += misplacedLabels(pdf, p, report, footer, footerTop, margin);
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("page %1: ").arg(p + 1) + faults.join(QLatin1String("; "))));
        // page N of M, right-aligned in its box
        const ComponentTemplate &nOfM = componentNamed(footer, QStringLiteral("ppSystemVariable6"));
        // The page number is checked with its true values for each page, "Página 1 de N" and so
        // on. Exactly one such line must appear, right-aligned in ppSystemVariable6's box.
        const auto found = lineOf(pdf, p, QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages));
        QCOMPARE(int(found.size()), 1);
        QVERIFY(near(found[0].xMax, margin + nOfM.mmLeft + nOfM.mmWidth));
        QVERIFY(near(found[0].yMin, footerTop + nOfM.mmTop));
    }

    // each receipt's group header: its labels in place; a page of the body starts with one (a new
    // receipt kept together, or the header repeated on a continuation page)
    const BandTemplate &groupHeader = bandNamed(t, QStringLiteral("ppGroupHeaderBand2"));
    // Where the first band below the page header starts. A group header placed here opens the page
    // body.
    const double bodyTop = margin + bandNamed(t, QStringLiteral("ppHeaderBand1")).mmHeight;
    int headers = 0;
    for (int p = 0; p < pages; ++p) {
        const auto starts = lineOf(pdf, p, QStringLiteral("Nota Fiscal:"));
        bool atTop = false;
        for (const Found &f : starts) {
            if (f.yMin < bodyTop) // the column heading's "Nota Fiscal" has no colon; this is safe
                continue;
            ++headers;
            // The band's top is found by taking the label's offset inside the band (3.44 mm for
            // ppLabel18) away from where its caption was found.
            const double bandTop = f.yMin - componentNamed(groupHeader, QStringLiteral("ppLabel18")).mmTop;
            atTop = atTop || near(bandTop, bodyTop);
            const QStringList faults = misplacedLabels(pdf, p, report, groupHeader, bandTop, margin);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
        }
        QVERIFY2(atTop,
                 qPrintable(QStringLiteral("page %1 does not start with a receipt header").arg(p + 1)));
    }
    // Each receipt prints its header at least once. A count above the number of receipts therefore
    // means some header was repeated on a continuation page.
    QVERIFY2(headers > receipts.size(), "no receipt continued on a page with its header repeated");

    // each receipt's footer and the grand total: the twelve sums, each in its column
    const BandTemplate &groupFooter = bandNamed(t, QStringLiteral("ppGroupFooterBand2"));
    const BandTemplate &summary = bandNamed(t, QStringLiteral("ppSummaryBand1"));
    // as the tables format them: pieces in the general format, kilograms with four decimals
    auto text = [&](const QString &field, double v) {
        return field.contains(QLatin1String("QTDE"))
                   ? format::FloatToStr(v)
                   : format::FormatFloat(QStringLiteral("#,0.0000;-#,0.0000"), v);
    };
    // The grand total prints only once, on the last page.
    const auto totalLine = lineOf(pdf, pages - 1, QStringLiteral("Total Geral"));
    QCOMPARE(int(totalLine.size()), 1);
    // The summary band's top is worked out from where "Total Geral" was found, minus ppLabel53's
    // offset of 4.498 mm.
    const double summaryTop = totalLine[0].yMin - componentNamed(summary, QStringLiteral("ppLabel53")).mmTop;

    int checked = 0;
    // Each DBCalc of the summary template must total one of the twelve summed fields. The check
    // takes its position from the table, not from the template being tested.
    for (const ComponentTemplate &c : summary.components) {
        if (c.kind != ComponentKind::DBCalc)
            continue;
        // A DBCalc whose field is not among the summed names fails here instead of being skipped.
        const int i = summed.indexOf(c.field);
        QVERIFY(i >= 0);
        const ComponentTemplate placed = componentNamed(summary, c.name);
        const auto words =
            atRightEdge(pdf, pages - 1, margin + placed.mmLeft + placed.mmWidth, summaryTop + placed.mmTop);
        QVERIFY2(words.size() == 1 && words[0].text == text(c.field, total[i]),
                 qPrintable(QStringLiteral("%1: expected %2").arg(c.name, text(c.field, total[i]))));
        ++checked;
    }
    // Twelve is the number of summed fields, so every column has exactly one total.
    QCOMPARE(checked, 12);
    // receipt footers: the receipt's difference in kilograms, in order, in its column
    const ComponentTemplate &diff = componentNamed(groupFooter, QStringLiteral("ppDBCalc1"));
    // Walks pages and words in reading order and moves to the next receipt only after the current
    // one's difference is found in the column. This checks that the footers print in the order the
    // rows came.
    int next = 0;
    for (int p = 0; p < pages && next < receipts.size(); ++p)
        for (const Word &w : pdf.onPage(p))
            if (next < receipts.size() &&
                w.text == text(QStringLiteral("DIFERENCA_PESO"), perReceipt[receipts[next]][11]) &&
                w.yMin > bodyTop && near(w.xMax, margin + diff.mmLeft + diff.mmWidth))
                ++next;
    QCOMPARE(next, int(receipts.size()));

    // the tolerance prints its value with a literal percent sign (2.5 prints 2,50%), a negative
    // difference in kilograms with a leading minus and four decimals, each in its column
    const BandTemplate &detailBand = bandNamed(t, QStringLiteral("ppDetailBand1"));
    // True when any page holds a word with this exact text whose right edge lies on the right edge
    // of the named detail column.
    auto inColumn = [&](const QString &name, const QString &text) {
        const ComponentTemplate &c = componentNamed(detailBand, name);
        for (int p = 0; p < pages; ++p)
            for (const Word &w : pdf.onPage(p))
                if (w.text == text && near(w.xMax, margin + c.mmLeft + c.mmWidth))
                    return true;
        return false;
    };
    QVERIFY(!tolerances.isEmpty());
    for (double tolerance : tolerances)
        QVERIFY2(inColumn(QStringLiteral("ppDBText18"),
                          format::FormatFloat(QStringLiteral("#,0.00%;-#,0.00%"), tolerance)),
                 qPrintable(QString::number(tolerance)));
    // Pins the tolerance format itself: 2.5 prints as "2,50%", with the percent sign shown as is
    // and the value not multiplied by 100.
    QCOMPARE(format::FormatFloat(QStringLiteral("#,0.00%;-#,0.00%"), 2.5), QStringLiteral("2,50%"));
    QVERIFY2(negativeKg < 0, "the data should hold a negative difference");
    const QString negative = format::FormatFloat(QStringLiteral("#,0.0000;-#,0.0000"), negativeKg);
    // A negative value must print as a minus sign, the integer digits with dot separators, a
    // decimal comma and four decimals.
    QVERIFY(QRegularExpression(QStringLiteral("^-[0-9.]+,[0-9]{4}$")).match(negative).hasMatch());
    QVERIFY2(inColumn(QStringLiteral("ppDBText22"), negative), qPrintable(negative));

    // the outline has a node per invoice
    int invoices = 0;
    // Adds up the children of each top-level outline node; at least one must exist.
    for (const OutlineNode &page : document.outline().children)
        invoices += int(page.children.size());
    QVERIFY(invoices >= 1);
}

// Three receipts picked out by the fixture: one with a plate, one without a plate and with a
// weight adjustment, and one with materials only. Every tag except the last starts with 'a', which
// detail() uses to name its PDF.
void TestLayouts::detail_data()
{
    QTest::addColumn<int>("receipt");
    QTest::addColumn<bool>("plate");
    QTest::addColumn<double>("kgPerBox"); // the weight adjustment entered in the window
    QTest::newRow("a receipt with a plate") << m_fixture->info().firstReceipt << true << 0.0;
    QTest::newRow("a receipt without a plate, weights adjusted")
        << m_fixture->info().withoutPlateReceipt << false << 0.35;
    QTest::newRow("materials only: no product items, totals 0")
        << m_fixture->info().materialsOnlyReceipt << true << 0.0;
}

// Renders one receipt's detail report. The header query gives one row per product. The event
// handlers reopen the item query for each product's subreport and the totals query for the
// summary. The test then recomputes every figure from raw SQL and compares it with the printed
// words.
void TestLayouts::detail()
{
    QFETCH(int, receipt);
    QFETCH(bool, plate);
    QFETCH(double, kgPerBox);
    QVERIFY(receipt > 0);
    auto header = query(report::statements::qRRecepcao());
    header->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(receipt);
    header->open();
    // An empty header query would render an empty report and make every later check meaningless.
    QVERIFY(!header->isEmpty());
    // Confirms the fixture's receipt matches the data row, with a plate or without one, before the
    // layout is judged on it.
    QCOMPARE(!header->fieldByName("PLACA_VEICULO").asString().isEmpty(), plate);
    auto items = query(report::statements::qRItemRecepcao());
    auto totals = query(report::statements::qTotalRecepcao());
    QueryPipeline headerRows(*header), itemRows(*items);
    Report report(templateFile(QStringLiteral("ppReport")));
    report.setPipeline(QStringLiteral("pip_RRecepcao"), &headerRows);
    report.setPipeline(QStringLiteral("pip_RItemRecepcao"), &itemRows);
    // what the window's handlers do
    int footers = 0;
    // Each page header puts the receipt number in the title and shows the plate caption and value
    // only when the current header row has a plate.
    report.band(QStringLiteral("ppHeaderBand")).beforePrint = [&] {
        report.component(QStringLiteral("ppLblTitulo"))
            .setText(QStringLiteral("Recepção de Produtos - ") +
                     header->fieldByName("ID_RECEPCAO_PRODUTO").asString());
        const bool withPlate = !header->fieldByName("PLACA_VEICULO").asString().isEmpty();
        report.component(QStringLiteral("ppLblPlacaVeiculo")).setVisible(withPlate);
        report.component(QStringLiteral("ppdbPlacaVeiculo")).setVisible(withPlate);
    };
    // Runs before each product footer. It reopens the item query for the current header row's
    // receipt and product with the entered adjustment, so the subreport prints that product's
    // weights. footers must end up equal to the number of header rows.
    report.band(QStringLiteral("ppGroupFooterBand")).beforePrint = [&] {
        ++footers;
        items->close();
        items->paramByName("ID_RECEPCAO_PRODUTO")
            .setAsFloat(header->fieldByName("ID_RECEPCAO_PRODUTO").asFloat());
        items->paramByName("CHAVE_MATERIA").setAsFloat(header->fieldByName("SEQUENCIAL_PRODUTO").asFloat());
        items->paramByName("PESO_AJUSTE").setAsFloat(kgPerBox);
        items->open();
    };
    // Reopens the totals query for the receipt and copies its four sums into the summary
    // components. The query has to be closed first so that the new parameters take effect.
    report.band(QStringLiteral("ppSummaryBand")).beforePrint = [&] {
        totals->close();
        totals->paramByName("ID_RECEPCAO_PRODUTO")
            .setAsFloat(header->fieldByName("ID_RECEPCAO_PRODUTO").asFloat());
        totals->paramByName("PESO_AJUSTE").setAsFloat(kgPerBox);
        totals->open();
        report.component(QStringLiteral("ppTotalCaixa"))
            .setValue(totals->fieldByName("t_quantidade_caixa").asFloat());
        report.component(QStringLiteral("ppTotalPeca"))
            .setValue(totals->fieldByName("t_quantidade_peca").asFloat());
        report.component(QStringLiteral("ppTotalPeso")).setValue(totals->fieldByName("t_peso").asFloat());
        report.component(QStringLiteral("ppMediaTotalPeso"))
            .setValue(totals->fieldByName("m_caixa").asFloat());
    };
    // Counts the header rows, one per product. Each of them should fire the product footer event
    // once.
    int products = 0;
    for (header->first(); !header->eof(); header->next())
        ++products;
    ReportDocument document(report);
    const QString file =
        output(QStringLiteral("ppReport-%1.pdf").arg(QTest::currentDataTag()[0] == 'a' ? receipt : -receipt));
    writePdf(document, file);
    const PdfText pdf = readPdf(file);
    const ReportTemplate &t = report.definition();
    QCOMPARE(footers, products);
    // 210.079 mm wide means portrait; 296.863 below is the matching height.
    QVERIFY(near(pdf.pagesMm[0].width(), 210.079)); // portrait

    // THEN the header's labels are where the layout puts them (the plate's only with a plate)
    const double margin = 6.35;
    const BandTemplate &headerBand = bandNamed(t, QStringLiteral("ppHeaderBand"));
    QStringList faults = misplacedLabels(pdf, 0, report, headerBand, margin, margin);
    // the title as the event sets it, right-aligned in its box
    const ComponentTemplate &title = componentNamed(headerBand, QStringLiteral("ppLblTitulo"));
    // The title must show the text the event built with this receipt's number, right-aligned in
    // its box.
    const auto titleLine = lineOf(pdf, 0, QStringLiteral("Recepção de Produtos - %1").arg(receipt));
    QCOMPARE(int(titleLine.size()), 1);
    QVERIFY(near(titleLine[0].xMax, margin + title.mmLeft + title.mmWidth));
    // the plate caption and the plate in 14-point type only with a plate
    QCOMPARE(lineOf(pdf, 0, QStringLiteral("Placa Veículo :")).size(), size_t(plate ? 1 : 0));
    if (plate) {
        const ComponentTemplate &plateText = componentNamed(headerBand, QStringLiteral("ppdbPlacaVeiculo"));
        const QString value = header->fieldByName("PLACA_VEICULO").asString();
        // Rewinds to the first header row before reading the plate that is searched for on page 0.
        header->first();
        const auto found = lineOf(pdf, 0, header->fieldByName("PLACA_VEICULO").asString());
        QVERIFY2(!found.empty(), qPrintable(value));
        QVERIFY(near(found[0].xMin, margin + plateText.mmLeft));
        const auto words = pdf.find(header->fieldByName("PLACA_VEICULO").asString().split(' ').first(), 0);
        QVERIFY(words[0].yMax - words[0].yMin > 4.5); // 14 pt: about 5.7 mm from ascent to descent
    }

    // the footer's labels on the last page
    const BandTemplate &footer = bandNamed(t, QStringLiteral("ppFooterBand2"));
    const int last = document.pageCount() - 1;
    // The footer's top is the page height minus the bottom margin minus the footer's height.
    faults += misplacedLabels(pdf, last, report, footer, 296.863 - margin - footer.mmHeight, margin);

    // each product: "Produto :" and its band, then the weights sixteen to a row, then its totals
    const BandTemplate &groupHeader = bandNamed(t, QStringLiteral("ppGroupHeaderBand3"));
    const BandTemplate &productFooter = bandNamed(t, QStringLiteral("ppGroupFooterBand"));
    // The product footer holds only the subPesos subreport. Its 16 columns are what lay the
    // weights out sixteen to a row.
    QCOMPARE(int(productFooter.components.size()), 1);
    QCOMPARE(productFooter.components[0].name, QStringLiteral("subPesos"));
    const ReportTemplate &child = *productFooter.components[0].subreport;
    QCOMPARE(child.columns, 16);
    // the products' figures, added up here from the items with the adjustment applied
    struct Figures
    {
        // Sums for one product: boxes, pieces and weight overall, and pieces and weight split by
        // whether the adjusted weight is at least the net weight.
        double boxes = 0, pieces = 0, weight = 0, above = 0, aboveWeight = 0, below = 0, belowWeight = 0;
        QStringList weights; // as printed, in the items' order
    };
    QList<Figures> expected;
    double allBoxes = 0;
    // For each product, reads each item's gross weight, quantity, the product's net weight and the
    // item's adjustments. Adjustments of type 'E' count positive and all others negative. Items
    // come in id order, the order the subreport prints them.
    for (header->first(); !header->eof(); header->next()) {
        const QVariantMap key{{"R", double(receipt)},
                              {"P", header->fieldByName("SEQUENCIAL_PRODUTO").asFloat()}};
        Figures f;
        QList<double> adjusted;
        for (const QVariantList &b : rowsOf(
                 m_raw,
                 "select i.peso, i.quantidade, p.peso_liquido, (select sum(case a.tipo_ajuste when 'E' then "
                 "a.peso_ajuste else -a.peso_ajuste end) from velda_ven.ajuste_item_recepcao a where "
                 "a.id_item_recepcao_produto = i.id_item_recepcao_produto) from "
                 "velda_ven.item_recepcao_produto i, "
                 "velda_ven.produto p where p.sequencial_produto = i.sequencial_produto and "
                 "i.id_recepcao_produto = :R and i.sequencial_produto = :P order by "
                 "i.id_item_recepcao_produto",
                 key)) {
            const double weight = b[0].toDouble() - (kgPerBox + b[3].toDouble());
            // The 1e-9 margin keeps a weight that equals the net weight, apart from rounding, on
            // the above side.
            const bool isBelow = weight < b[2].toDouble() - 1e-9; // equal to the net weight counts above
            f.boxes += 1;
            f.pieces += b[1].toDouble();
            f.weight += weight;
            (isBelow ? f.below : f.above) += b[1].toDouble();
            (isBelow ? f.belowWeight : f.aboveWeight) += weight;
            adjusted << weight;
        }
        for (double w : adjusted)
            f.weights << format::FormatFloat(QStringLiteral("#,0.000;-#,0.000 -"), w);
        allBoxes += f.boxes;
        expected << f;
    }

    int productHeaders = 0;
    // One entry per "Total do Produto:" line found, in page order. These line up with the products
    // that have items.
    std::vector<std::pair<int, double>> totalLines; // page and band top of each product's totals
    for (int p = 0; p <= last; ++p) {
        for (const Found &f : lineOf(pdf, p, QStringLiteral("Produto :"))) {
            ++productHeaders;
            // 0.265 mm is ppLabel55's offset in its band, so this recovers the group header's top.
            faults += misplacedLabels(pdf, p, report, groupHeader, f.yMin - 0.265, margin);
        }
        for (const Found &f : lineOf(pdf, p, QStringLiteral("Total do Produto:"))) {
            // 0.529 mm is ppLabel58's offset in the subreport's summary band.
            totalLines.emplace_back(p, f.yMin - 0.529);
            faults += misplacedLabels(pdf, p, report, *child.summary, f.yMin - 0.529, margin);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    // At least one header per product; a product that runs onto a new page can repeat its header.
    QVERIFY(productHeaders >= products);
    // a product without items prints no totals (a receipt of materials only prints none)
    QList<Figures> withItems;
    // Only products with at least one box print totals, so the expected list is filtered the same
    // way before it is paired with the printed lines.
    for (const Figures &f : expected)
        if (f.boxes > 0)
            withItems << f;
    QCOMPARE(int(totalLines.size()), int(withItems.size()));
    // Reads the single word right-aligned in the named component's box. If the count is not one it
    // returns "(n words)", so a failed comparison shows what was found.
    auto valueAt = [&](int page, double bandTop, const QString &name) {
        const ComponentTemplate c = componentNamed(*child.summary, name);
        const auto words = atRightEdge(pdf, page, margin + c.mmLeft + c.mmWidth, bandTop + c.mmTop);
        return words.size() == 1 ? words[0].text : QStringLiteral("(%1 words)").arg(words.size());
    };
    const QString W = QStringLiteral("#,0.000;-#,0.000");
    for (int i = 0; i < withItems.size(); ++i) {
        const Figures &f = withItems[i];
        const auto [page, top] = totalLines[size_t(i)];
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc25")), format::FloatToStr(f.boxes));
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc26")), format::FloatToStr(f.pieces));
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc27")), format::FormatFloat(W, f.weight));
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc28")),
                 format::FormatFloat(W, f.weight / f.boxes));
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc29")), format::FloatToStr(f.above));
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc31")), format::FormatFloat(W, f.aboveWeight));
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc30")), format::FloatToStr(f.below));
        QCOMPARE(valueAt(page, top, QStringLiteral("ppDBCalc32")), format::FormatFloat(W, f.belowWeight));
    }

    // the first product's weights: sixteen on the first row, the seventeenth alone on the next,
    // each followed by its hyphen
    if (!withItems.isEmpty()) {
        const Figures &f = withItems[0];
        // The fixture generates 17 boxes per product, giving one full row of sixteen and a second
        // row with one weight.
        QCOMPARE(int(f.boxes), 17);
        const auto firstHeader = lineOf(pdf, 0, QStringLiteral("Produto :"));
        // The first weight row starts below the product header: the header's top, plus its height,
        // plus ppDBText36's 0.265 mm offset.
        const double rowTop = firstHeader[0].yMin - 0.265 + groupHeader.mmHeight + 0.265;
        // Rows are 4.233 mm apart (one sixth of an inch). Only words under 4 mm tall are taken, so
        // larger type on the same height is ignored.
        for (int row = 0; row < 2; ++row) {
            QStringList printed;
            int hyphens = 0;
            for (const Word &w : pdf.onPage(0))
                if (near(w.yMin, rowTop + row * 4.233) && w.yMax - w.yMin < 4)
                    w.text == QLatin1String("-") ? ++hyphens : (printed << w.text, 0);
            // Row 0 must show weights 0 to 15 and row 1 only weight 16, both in item order.
            QCOMPARE(printed, f.weights.mid(row * 16, 16));
            QCOMPARE(hyphens, row == 0 ? 16 : 1);
        }
        const auto one = pdf.find(f.weights[0], 0);
        // The first weight is centred in the 12.171 mm column at the left margin, so its middle
        // should be near 6.35 + 6.0855 = 12.4355 mm.
        QVERIFY(near((one[0].xMin + one[0].xMax) / 2, margin + 12.171 / 2)); // ppDBText36, centred
    }

    // the receipt's totals: boxes as the database counts them (0 when it has no product items)
    const auto grand = lineOf(pdf, last, QStringLiteral("Total Geral:"));
    QCOMPARE(int(grand.size()), 1);
    const BandTemplate &summary = bandNamed(t, QStringLiteral("ppSummaryBand"));
    // The summary band's top is found from "Total Geral:" minus ppLabel49's offset of 3.175 mm.
    const double summaryTop = grand[0].yMin - componentNamed(summary, QStringLiteral("ppLabel49")).mmTop;
    auto total = [&](const QString &name) {
        const ComponentTemplate &c = componentNamed(summary, name);
        const auto words = atRightEdge(pdf, last, margin + c.mmLeft + c.mmWidth, summaryTop + c.mmTop);
        return words.size() == 1 ? words[0].text : QStringLiteral("(%1 words)").arg(words.size());
    };
    // Pieces and weight are summed over every product. A product without items adds 0, so the
    // materials-only receipt totals 0.
    double pieces = 0, weight = 0;
    for (const Figures &f : expected) {
        pieces += f.pieces;
        weight += f.weight;
    }
    // Compares the printed box total with the formatted box total the test computed.
    QCOMPARE(total(QStringLiteral("ppTotalCaixa")), format::FormatFloat(QStringLiteral("0,;-0,"), allBoxes));
    QCOMPARE(total(QStringLiteral("ppTotalPeca")), format::FormatFloat(QStringLiteral("0,;-0,"), pieces));
    QCOMPARE(total(QStringLiteral("ppTotalPeso")), format::FormatFloat(W, weight));
    // A receipt with no boxes expects the average to be 0, so the comparison never divides by
    // zero.
    QCOMPARE(total(QStringLiteral("ppMediaTotalPeso")),
             format::FormatFloat(W, allBoxes ? weight / allBoxes : 0));
}

// Creates the application object and runs every private slot of TestLayouts in order, with data
// rows for detail().
QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
