// The receipt detail's workload: products, each with a group footer whose before-print event
// re-queries the product's boxes from the embedded database, and a child subreport printing the
// weights sixteen to a row. Printed to PDF by the engine, and by a plain QPainter + QPdfWriter
// program that reads the same rows with the same statements and draws the same texts (the floor).
// Each run is its own process so its peak memory is its own.
//
//   bench_detail [products [boxes]]          runs both variants (default 200 x 200) and prints the table
//   bench_detail <variant> <products> <boxes> <dir>   one run; variant: engine | floor

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "engine/Devices.h"
#include "engine/PagePainter.h"
#include "engine/QueryPipeline.h"
#include "engine/Report.h"
#include "engine/ReportDocument.h"
#include "format/FormatFloat.h"
#include "oralite/Driver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "../BenchSupport.h"

#include <cstdio>
#include <memory>

namespace {

// Products come back in order of their sequence number. The engine variant opens this once and
// walks it from start to end.
const QString productsSql =
    QStringLiteral("select SEQUENCIAL_PRODUTO, PRODUTO, UNIDADE from VELDA.PRODUTOS order by 1");
// Takes the product as the :PRODUTO parameter. The engine variant closes and reopens this query
// once per product, from the band handler in runEngine.
const QString boxesSql =
    QStringLiteral("select PESO from VELDA.CAIXAS where PRODUTO = :PRODUTO order by PESO");

// Opens erp.db in the given directory through the default session and wraps the handle in a
// db::Database, all in the constructor. The parent builds one to fill the file, and each child
// process builds its own to read it.
struct Connection
{
    db::Handle handle = nullptr;
    // Held by pointer so the destructor can drop the Database before the session closes the handle
    // it adopted.
    std::unique_ptr<db::Database> database;

    explicit Connection(const QString &dir)
    {
        oralite::registerDriver();
        handle = db::Session::defaultSession().open(QStringLiteral("QORALITE"),
                                                    dir + QStringLiteral("/erp.db"), QStringLiteral("VELDA"),
                                                    QStringLiteral("velda"), QStringLiteral("bench"));
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->adopt(handle);
    }
    ~Connection()
    {
        // The Database goes first because it adopted the handle. Closing the handle under it would
        // reverse that order.
        database.reset();
        db::Session::defaultSession().close(handle);
    }
    void exec(const QString &sql) const
    {
        // Runs on the session's QSqlDatabase directly, not through db::Query. Any failure aborts
        // the process, so set-up never goes on with a half-built table.
        QSqlQuery q(db::Session::defaultSession().connection(handle));
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
};

void createDatabase(const QString &dir, int products, int boxes)
{
    // Runs once in the parent, before either child starts. Both children then read the same file
    // from the same directory.
    Connection c(dir);
    c.exec(QStringLiteral("CREATE TABLE VELDA.PRODUTOS (SEQUENCIAL_PRODUTO NUMBER, PRODUTO VARCHAR2(40), "
                          "UNIDADE VARCHAR2(3))"));
    c.exec(QStringLiteral("CREATE TABLE VELDA.CAIXAS (PRODUTO NUMBER, PESO NUMBER)"));
    for (int p = 1; p <= products; ++p)
        c.exec(QStringLiteral("INSERT INTO VELDA.PRODUTOS VALUES (%1, 'Produto %1', 'KG')").arg(p));
    // Only product 1 gets boxes here. Its weights are 20 + (b*37 % 1000)/100: b = 1 gives 20.37,
    // and b = 30 gives 1110 % 1000 = 110, so 21.1.
    for (int b = 0; b < boxes; ++b)
        c.exec(QStringLiteral("INSERT INTO VELDA.CAIXAS VALUES (1, %1)").arg(20 + (b * 37 % 1000) / 100.0));
    // Copies product 1's boxes to every other product in one statement. Each product therefore
    // ends with the same box count, for example 200 × 200 = 40,000 rows in all.
    c.exec(QStringLiteral(
        "INSERT INTO VELDA.CAIXAS SELECT P.SEQUENCIAL_PRODUTO, C.PESO + P.SEQUENCIAL_PRODUTO / 100 "
        "FROM VELDA.PRODUTOS P, VELDA.CAIXAS C WHERE C.PRODUTO = 1 AND P.SEQUENCIAL_PRODUTO > 1"));
}

int runEngine(const QString &dir, const QString &file)
{
    Connection c(dir);
    db::Query products;
    products.setSql(productsSql);
    // Products is opened up front. Items is left closed until the band handler first binds a
    // product and opens it.
    products.open();
    db::Query items;
    items.setSql(boxesSql);
    // The report reads the queries only through these pipelines, registered below under the names
    // it asks for.
    engine::QueryPipeline productRows(products);
    engine::QueryPipeline itemRows(items);
    engine::Report report(QStringLiteral(ENGINE_FIXTURES "/subreport.json"));
    report.setPipeline(QStringLiteral("produtos"), &productRows);
    report.setPipeline(QStringLiteral("itens"), &itemRows);
    int calls = 0;
    // Before each print of bandItens, this closes items, copies the current product's
    // SEQUENCIAL_PRODUTO into PRODUTO and reopens it. The subreport then reads that product's
    // boxes. Each call is counted and later reported as handler_calls.
    report.band(QStringLiteral("bandItens")).beforePrint = [&] {
        ++calls;
        items.close();
        // The value comes from whatever row the products pipeline is on when the band prints, so
        // it tracks the report's position.
        items.paramByName(QStringLiteral("PRODUTO"))
            .setAsFloat(products.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
        items.open();
    };
    engine::ReportDocument document(report);
    engine::writePdf(document, file);
    // These key-value lines are what the parent process parses from this child's output.
    std::printf("pages %d\nhandler_calls %d\n", document.pageCount(), calls);
    return calls;
}

void runFloor(const QString &dir, const QString &file)
{
    Connection c(dir);
    QSqlDatabase connection = db::Session::defaultSession().connection(c.handle);
    QPdfWriter writer(file);
    // At 1200 dpi, px is 1200/25.4 ≈ 47.24 device units per mm. Every position below is given in
    // mm and multiplied by px.
    writer.setResolution(1200);
    // No margins, so the mm coordinates count from the paper's edge.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double px = writer.resolution() / 25.4;
    // Builds each font through engine::deviceFont from the same kind of FontSpec, so the text is
    // measured with the engine's fonts.
    auto font = [&](double pt, bool bold) {
        engine::FontSpec font;
        font.ptSize = pt;
        font.bold = bold;
        return engine::deviceFont(font, px, writer.logicalDpiY());
    };
    const QFont title = font(14, true), product = font(9, true), small = font(8, false),
                plain = font(9, false);
    const double left = 6.35, top = 6.35, bottom = 296.863 - 6.35 - 5.027;
    // Each text goes in a box 5 mm tall, top-aligned, with the given horizontal alignment.
    auto text = [&](const QFont &f, const QString &s, double x, double y, double w, Qt::Alignment a) {
        painter.setFont(f);
        painter.drawText(QRectF(x * px, y * px, w * px, 5 * px), int(a | Qt::AlignTop), s);
    };
    int page = 0;
    double y = 0;
    // New pages start only from the second call on. The first call draws on the writer's own first
    // page. page is incremented in the test, so the number drawn is already the current page: 1 on
    // the first.
    auto startPage = [&] {
        if (page++ > 0)
            writer.newPage();
        text(title, QStringLiteral("Recepcao de Produtos"), left + 100, top + 2, 90, Qt::AlignRight);
        text(plain, QString::number(page), left + 195, bottom + 0.5, 2, Qt::AlignRight);
        y = top + 10;
    };
    startPage();
    // Both queries share one connection. The boxes statement is prepared once and rebound per
    // product, where the engine variant closes and reopens its query.
    QSqlQuery products(connection), boxes(connection);
    products.exec(
        QStringLiteral("SELECT SEQUENCIAL_PRODUTO, PRODUTO, UNIDADE FROM VELDA.PRODUTOS ORDER BY 1"));
    boxes.prepare(QStringLiteral("SELECT PESO FROM VELDA.CAIXAS WHERE PRODUTO = :PRODUTO ORDER BY PESO"));
    while (products.next()) {
        // A product heading takes 5.3 mm and moves to a new page if it would cross bottom.
        if (y + 5.3 > bottom)
            startPage();
        text(product, QStringLiteral("Produto :"), left + 1, y + 0.3, 22.9, Qt::AlignRight);
        text(product, products.value(1).toString(), left + 24.3, y + 0.3, 171, Qt::AlignLeft);
        y += 5.3;
        boxes.bindValue(QStringLiteral(":PRODUTO"), products.value(0));
        boxes.exec();
        int column = 0, count = 0;
        double sum = 0;
        while (boxes.next()) {
            // The page-break test runs only at column 0, so a row of sixteen weights is never
            // split across pages.
            if (column == 0 && y + 4.233 > bottom)
                startPage();
            const double weight = boxes.value(0).toDouble();
            text(small, format::FormatFloat(QStringLiteral("#,0.000;-#,0.000 -"), weight),
                 left + column * 12.192, y + 0.265, 12.171, Qt::AlignHCenter);
            text(small, QStringLiteral("-"), left + column * 12.192 + 10.848, y + 0.529, 1.323,
                 Qt::AlignHCenter);
            sum += weight;
            ++count;
            // After the sixteenth weight the row is full, so y advances and the next weight starts
            // a new row.
            if (++column == 16) {
                column = 0;
                y += 4.233;
            }
        }
        // A partial last row still takes a row's height. With 200 boxes that is 12 full rows plus
        // one of 8, so 13 rows.
        if (column)
            y += 4.233;
        // The product footer needs 6 mm and moves to a new page if it would not fit.
        if (y + 6 > bottom)
            startPage();
        text(plain, QStringLiteral("Total do Produto:"), left + 1.3, y + 0.5, 26.5, Qt::AlignLeft);
        text(small, QString::number(count), left + 28.8, y + 0.5, 17.5, Qt::AlignRight);
        text(small, format::FormatFloat(QStringLiteral("#,0.000;-#,0.000"), sum), left + 109.5, y + 0.5, 25.1,
             Qt::AlignRight);
        text(small, products.value(2).toString(), left + 135.7, y + 0.5, 10, Qt::AlignLeft);
        y += 6;
    }
    // Ending the painter finishes the PDF before the page count is printed.
    painter.end();
    // Prints handler_calls as 0 so the parent reads the same keys from both variants.
    std::printf("pages %d\nhandler_calls 0\n", page);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Five arguments (the program plus four) mean a single child run. The database already exists
    // in dir, and the products and boxes arguments are not read here.
    if (args.size() >= 5) {
        const QString variant = args[1];
        const QString dir = args[4];
        QElapsedTimer timer;
        timer.start();
        // Timing starts here, so application start-up is left out. The CPU figure is a difference
        // of process totals.
        const double cpuStart = cpuMs();
        const QString file = dir + QStringLiteral("/%1.pdf").arg(variant);
        // Any variant other than "floor" runs the engine.
        if (variant == QLatin1String("floor"))
            runFloor(dir, file);
        else
            runEngine(dir, file);
        std::printf("ms %lld\ncpu_ms %.0f\npeak_kb %ld\n", timer.elapsed(), cpuMs() - cpuStart, peakKb());
        return 0;
    }
    // The defaults are 200 × 200. A non-numeric argument turns into 0.
    const int products = args.size() > 1 ? args[1].toInt() : 200;
    const int boxes = args.size() > 2 ? args[2].toInt() : 200;
    QTemporaryDir dir;
    createDatabase(dir.path(), products, boxes);
    std::printf("%d products x %d boxes\n%-8s %6s %9s %9s %9s %9s %9s\n", products, boxes, "variant", "pages",
                "calls", "seconds", "cpu s", "pages/s", "peak MB");
    double floorSeconds = 0, floorCpu = 0;
    bool failed = false;
    // The floor runs first, so its times are known by the time the engine's line prints its ratio.
    for (const char *variant : {"floor", "engine"}) {
        QProcess child;
        // A child's stderr passes straight through. Its stdout is kept for parsing.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(variant), QString::number(products), QString::number(boxes), dir.path()});
        child.waitForFinished(-1);
        const bool ran = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        int pages = 0, calls = 0;
        double ms = 0, cpu = 0, kb = 0;
        // Only lines of exactly two space-separated parts are read. Anything else the child prints
        // is skipped.
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            if (parts[0] == "pages")
                pages = parts[1].toInt();
            if (parts[0] == "handler_calls")
                calls = parts[1].toInt();
            if (parts[0] == "ms")
                ms = parts[1].toDouble();
            if (parts[0] == "cpu_ms")
                cpu = parts[1].toDouble() / 1000;
            if (parts[0] == "peak_kb")
                kb = parts[1].toDouble();
        }
        // A run counts as failed on an abnormal exit, a non-zero exit code or no positive page
        // count. It then prints no figures.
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
        std::printf("%-8s %6d %9d %9.2f %9.2f %9.1f %9.1f", variant, pages, calls, seconds, cpu,
                    pages / seconds, kb / 1024);
        // The ratio is printed only when the floor succeeded, since floorSeconds stays 0
        // otherwise.
        if (QLatin1String(variant) != QLatin1String("floor") && floorSeconds > 0)
            std::printf("   %.2fx the floor (cpu %.2fx)", seconds / floorSeconds, cpu / floorCpu);
        std::printf("\n");
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
