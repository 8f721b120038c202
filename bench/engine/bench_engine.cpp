// A 100,000-row grouped table (8 columns, a group footer sum every 20 rows, page header and footer
// with "page N of M") written to PDF by the engine, by the engine's printer device (printing to a
// PDF file: there is no printer here), and by a plain QPainter + QPdfWriter program that draws the
// same texts and lines (the floor). Each run is its own process so its peak memory is its own.
//
//   bench_engine                 runs every variant at 25k, 50k and 100k rows and prints the table
//   bench_engine <variant> <rows> <file>   one run; variant: engine | printer | floor

#include "engine/Devices.h"
#include "engine/PagePainter.h"
#include "engine/Report.h"
#include "engine/ReportDocument.h"
#include "format/DateTime.h"
#include "format/FormatFloat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "../BenchSupport.h"

#include <cstdio>

namespace {

// Used both by cell's GRUPO value and by the floor's group footers, so the engine and the floor
// break groups at the same rows.
constexpr int rowsPerGroup = 20;

// Column lefts and widths in mm, and whether the column is right-aligned.
struct Column
{
    // The name of the field the pipeline serves and the template's dbText binds.
    const char *field;
    // The UTF-8 text of the column heading, used in the template's heading labels and in the
    // floor's page header.
    const char *head;
    // In mm from the left margin. The template gets these ×1000.
    double left, width;
    bool right;
    // An empty string means default formatting: FloatToStr for numbers in the floor, and an empty
    // "format" in the template.
    const char *format;
};
// The order here matches cell's cases 0 to 7 and fieldNames, so a column's index is its field's
// index.
const Column columns[8] = {
    {"CODIGO", "Código", 0, 16, true, ""},         {"NOME", "Nome", 18, 45, false, ""},
    {"DATA", "Data", 65, 18, false, "dd/mm/yyyy"}, {"QTDE", "Qtde", 85, 14, true, ""},
    {"PRECO", "Preço", 101, 20, true, "#,0.00"},   {"VALOR", "Valor", 123, 24, true, "#,0.00"},
    {"SITUACAO", "Situação", 150, 18, false, ""},  {"PESO", "Peso", 170, 27, true, "#,0.000"},
};

QVariant cell(qint64 row, int column)
{
    switch (column) {
    case 0:
        return double(row + 1);
    case 1:
        return QStringLiteral("Produto %1").arg(row % 9973);
    case 2:
        return QDateTime(QDate(2026, 1, 1).addDays(row % 365), QTime());
    case 3:
        return double(row % 97);
    case 4:
        return (row % 1000) * 1.25;
    case 5:
        return double(row % 97) * (row % 1000) * 1.25;
    case 6:
        // Every row whose index is a multiple of 7 is "Fechado"; all the others are "Aberto".
        return row % 7 ? QStringLiteral("Aberto") : QStringLiteral("Fechado");
    case 7:
        return (row % 5000) * 0.137;
    // GRUPO is row / 20. Rows 0 to 19 give 0 and row 20 gives 1, so the group named grp in the
    // template breaks every 20 rows.
    case 8:
        return double(row / rowsPerGroup);
    }
    // A column outside 0 to 8 gives an invalid QVariant.
    return {};
}

// Template coordinates are thousandths of a mm: a column at 18 mm becomes 18000. Each column adds
// one dbText to the detail band and one label to the header.
QByteArray templateJson()
{
    QString detail, heads;
    for (const Column &c : columns) {
        detail +=
            QStringLiteral(
                R"({"kind":"dbText","field":"%1","format":"%2","left":%3,"top":300,"width":%4,"height":3500,"font":{"size":7},"align":"%5"},)")
                .arg(QLatin1String(c.field), QLatin1String(c.format))
                .arg(c.left * 1000)
                .arg(c.width * 1000)
                .arg(c.right ? QLatin1String("right") : QLatin1String("left"));
        heads +=
            QStringLiteral(
                R"({"kind":"label","text":"%1","left":%2,"top":13000,"width":%3,"height":3500,"font":{"size":7,"bold":true},"align":"%4","autoSize":false},)")
                .arg(QString::fromUtf8(c.head))
                .arg(c.left * 1000)
                .arg(c.width * 1000)
                .arg(c.right ? QLatin1String("right") : QLatin1String("left"));
    }
    // Only the detail list loses its trailing comma. The heading labels keep theirs because the
    // template puts another component after them.
    detail.chop(1);
    // The "rows" pipeline name here must match the name runEngine registers. The group footer sums
    // VALOR, resets it per group and sits in a 5 mm band.
    return QStringLiteral(R"({
 "name":"bench","pipeline":"rows",
 "settings":{"paper":{"width":210000,"height":297000},"margins":{"left":6350,"top":6350,"right":6350,"bottom":6350}},
 "bands":[
  {"kind":"header","height":18000,"components":[
    {"kind":"label","text":"Relação de Produtos","left":0,"top":2000,"width":100000,"height":6000,"font":{"size":14,"bold":true}},
    {"kind":"line","position":"top","left":0,"top":11000,"width":197300,"height":265,"parentWidth":true},
    %1
    {"kind":"line","position":"top","left":0,"top":17000,"width":197300,"height":265,"parentWidth":true}]},
  {"kind":"detail","height":4000,"components":[%2]},
  {"kind":"footer","height":6000,"components":[
    {"kind":"line","position":"top","left":0,"top":0,"width":197300,"height":265,"parentWidth":true},
    {"kind":"label","text":"Velda - Sistemas Corporativos","left":0,"top":1000,"width":60000,"height":3500,"font":{"size":7}},
    {"kind":"systemVariable","variable":"pageNofM","left":160000,"top":1000,"width":37000,"height":3500,"font":{"size":7},"align":"right"}]}
 ],
 "groups":[{"name":"grp","breakField":"GRUPO",
   "header":{"height":0},
   "footer":{"height":5000,"components":[
     {"kind":"line","position":"top","left":123000,"top":200,"width":74000,"height":265},
     {"kind":"label","text":"Total do grupo","left":85000,"top":800,"width":36000,"height":3500,"font":{"size":7,"bold":true},"align":"right","autoSize":false},
     {"kind":"dbCalc","calc":"sum","field":"VALOR","resetGroup":"grp","format":"#,0.00","left":123000,"top":800,"width":24000,"height":3500,"font":{"size":7,"bold":true},"align":"right"}]}}]
})")
        .arg(heads, detail)
        .toUtf8();
}

// The eight column fields followed by GRUPO, so GRUPO is index 8, matching cell's case 8.
QStringList fieldNames()
{
    QStringList names;
    for (const Column &c : columns)
        names << QLatin1String(c.field);
    names << QStringLiteral("GRUPO");
    return names;
}

void runEngine(qint64 rows, const QString &file, bool printer)
{
    engine::Report report(engine::ReportTemplate::fromJson(templateJson(), QStringLiteral("bench")));
    // Serves fieldNames() over the given number of rows, with each value coming from cell.
    engine::MemoryPipeline pipeline(fieldNames(), rows, cell);
    report.setPipeline(QStringLiteral("rows"), &pipeline);
    engine::ReportDocument document(report);
    // The printer variant goes through the printer device path with the output file given here,
    // instead of writePdf.
    if (printer)
        engine::printDocument(document, nullptr, false, file);
    else
        engine::writePdf(document, file);
    std::printf("pages %d\n", document.pageCount());
}

// The floor: the same page contents drawn straight with QPainter, no engine in between.
void runFloor(qint64 rows, const QString &file)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    const double px = writer.resolution() / 25.4;
    auto font = [&](double pt, bool bold) {
        QFont f(QStringLiteral("Liberation Sans"));
        // With px = resolution/25.4, this is pt × resolution / logicalDpiY, so the point size is
        // scaled from the device's logical DPI to its resolution.
        f.setPointSizeF(pt * 25.4 * px / p.device()->logicalDpiY());
        f.setBold(bold);
        return f;
    };
    const QFont body = font(7, false), bold = font(7, true), title = font(14, true);
    // bottom is the page height less the 6.35 mm margin and the 6 mm footer band: 297 − 6.35 − 6 =
    // 284.65 mm.
    const double left = 6.35, top = 6.35, pageHeight = 297, bottom = pageHeight - 6.35 - 6;
    // Converts 0.75 pt to mm, about 0.265 mm (the template's line height of 265), then to device
    // units.
    const double lineW = 0.75 * 25.4 / 72 * px;
    QPen pen(Qt::black, lineW);
    // Flat caps keep each line ending exactly at its end point rather than past it.
    pen.setCapStyle(Qt::FlatCap);
    // A 4 mm text box that does not clip, so text wider than its column is still drawn.
    auto text = [&](const QFont &f, const QString &t, double x, double y, double w, bool right) {
        p.setFont(f);
        p.drawText(QRectF((left + x) * px, y * px, w * px, 4 * px),
                   (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip, t);
    };
    auto hline = [&](double x1, double x2, double y) {
        p.setPen(pen);
        p.drawLine(QPointF((left + x1) * px, y * px), QPointF((left + x2) * px, y * px));
    };
    // page count first: fixed heights make it arithmetic, as a hand-written program would do it
    const double body_ = bottom - (top + 18);
    // Every page's footer shows "page N of M", so M is counted before drawing. The space for
    // content is 284.65 − (6.35 + 18) = 260.3 mm. Three groups take 3 × (20 × 4 + 5) = 255 mm and
    // a 61st row ends at 259, so the first page holds 61 rows.
    int pages = 1;
    {
        double y = 0;
        for (qint64 r = 0; r < rows; ++r) {
            // These tests must match the drawing loop's, which tests y + 4 > bottom with y
            // starting at top + 18. Otherwise M would disagree with the pages actually drawn.
            if (y + 4 > body_) {
                ++pages;
                y = 0;
            }
            y += 4;
            // A group footer follows every twentieth row and also the last row, even when the
            // final group is short.
            if ((r + 1) % rowsPerGroup == 0 || r + 1 == rows) {
                if (y + 5 > body_) {
                    ++pages;
                    y = 0;
                }
                y += 5;
            }
        }
    }
    int page = 0;
    double y = 0;
    double groupSum = 0;
    // page is incremented before drawing, so the header and footer show the page being started.
    auto startPage = [&] {
        if (page > 0)
            writer.newPage();
        ++page;
        text(title, QStringLiteral("Relação de Produtos"), 0, top + 2, 100, false);
        hline(0, 197.3, top + 11.13);
        for (const Column &c : columns)
            text(bold, QString::fromUtf8(c.head), c.left, top + 13, c.width, c.right);
        hline(0, 197.3, top + 17.13);
        // footer
        hline(0, 197.3, bottom + 0.13);
        text(body, QStringLiteral("Velda - Sistemas Corporativos"), 0, bottom + 1, 60, false);
        text(body, QStringLiteral("Página %1 de %2").arg(page).arg(pages), 160, bottom + 1, 37, true);
        y = top + 18;
    };
    startPage();
    for (qint64 r = 0; r < rows; ++r) {
        if (y + 4 > bottom)
            startPage();
        // Only the eight visible columns are drawn. GRUPO, case 8, only drives the page count and
        // the group breaks.
        for (int c = 0; c < 8; ++c) {
            const QVariant v = cell(r, c);
            QString s;
            // A double uses its column's format when there is one, and FloatToStr otherwise. A
            // date-time uses its column's format, and only DATA produces one.
            if (v.typeId() == QMetaType::Double)
                s = *columns[c].format ? format::FormatFloat(QLatin1String(columns[c].format), v.toDouble())
                                       : format::FloatToStr(v.toDouble());
            else if (v.typeId() == QMetaType::QDateTime)
                s = format::FormatDateTime(QLatin1String(columns[c].format), v.toDateTime());
            else
                s = v.toString();
            text(body, s, columns[c].left, y + 0.3, columns[c].width, columns[c].right);
        }
        // Recomputes VALOR for the group total. The total is cleared after each footer.
        groupSum += cell(r, 5).toDouble();
        y += 4;
        if ((r + 1) % rowsPerGroup == 0 || r + 1 == rows) {
            if (y + 5 > bottom)
                startPage();
            // The rule spans only the Valor-to-Peso area, from 123 to 197 mm.
            hline(123, 197, y + 0.33);
            text(bold, QStringLiteral("Total do grupo"), 85, y + 0.8, 36, true);
            text(bold, format::FormatFloat(QStringLiteral("#,0.00"), groupSum), 123, y + 0.8, 24, true);
            groupSum = 0;
            y += 5;
        }
    }
    std::printf("pages %d\n", page);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Four arguments mean a single child run: the variant, the row count and the output file.
    if (args.size() >= 4) {
        const QString variant = args[1];
        const qint64 rows = args[2].toLongLong();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        // Any variant other than "floor" runs the engine, and "printer" selects its printer
        // device.
        if (variant == QLatin1String("floor"))
            runFloor(rows, args[3]);
        else
            runEngine(rows, args[3], variant == QLatin1String("printer"));
        std::printf("ms %lld\ncpu_ms %.0f\npeak_kb %ld\n", timer.elapsed(), cpuMs() - cpuStart, peakKb());
        return 0;
    }

    QTemporaryDir dir;
    std::printf("%-8s %8s %6s %9s %9s %9s %9s\n", "variant", "rows", "pages", "seconds", "cpu s", "pages/s",
                "peak MB");
    // A single numeric argument runs that one size. Any other argument count runs 25k, 50k and
    // 100k rows.
    const QList<qint64> sizes =
        args.size() == 2 ? QList<qint64>{args[1].toLongLong()} : QList<qint64>{25000, 50000, 100000};
    bool failed = false;
    for (qint64 rows : sizes) {
        // Reset for each size, so every ratio compares runs over the same row count.
        double floorSeconds = 0, floorCpu = 0;
        for (const char *variant : {"floor", "engine", "printer"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QLatin1String(variant), QString::number(rows),
                         dir.filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(variant)).arg(rows))});
            child.waitForFinished(-1);
            const bool ran = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            int pages = 0;
            double ms = 0, cpu = 0, kb = 0;
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 2)
                    continue;
                if (parts[0] == "pages")
                    pages = parts[1].toInt();
                if (parts[0] == "ms")
                    ms = parts[1].toDouble();
                if (parts[0] == "cpu_ms")
                    cpu = parts[1].toDouble() / 1000;
                if (parts[0] == "peak_kb")
                    kb = parts[1].toDouble();
            }
            // A failed variant prints no figures and makes the exit status 1, but the other
            // variants still run.
            if (!ran || pages <= 0) {
                std::printf("%-8s failed\n", variant);
                failed = true;
                continue;
            }
            const double seconds = ms / 1000;
            if (QLatin1String(variant) == QLatin1String("floor")) {
                floorSeconds = seconds;
                floorCpu = cpu;
            }
            std::printf("%-8s %8lld %6d %9.2f %9.2f %9.1f %9.1f", variant, rows, pages, seconds, cpu,
                        pages / seconds, kb / 1024);
            if (floorSeconds > 0 && QLatin1String(variant) != QLatin1String("floor"))
                std::printf("   %.2fx the floor (cpu %.2fx)", seconds / floorSeconds, cpu / floorCpu);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return failed ? 1 : 0;
}
