// The two EST11 reports from the embedded database to PDF through the batch mode's path (the library's
// PDF export: the window's checks, statements, layouts and events), against a floor that reads the same
// rows with raw sqlite3 and draws the same texts and lines with QPainter on QPdfWriter.
//
//   bench_report           builds the database once, runs every variant in its own process, prints a table
//   bench_report run <variant> <database> <file>    one run; prints "seconds peak-kB"
//   bench_report build <database>    only builds the database (to profile one run against it)
//
// Variants: detail (200 products x 200 boxes), listing (50,000 rows), listing25k (25,000 rows, to see
// memory against pages), floor-detail, floor-listing.

#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "format/FormatFloat.h"
#include "host/U_Library.h"
#include "oralite/Driver.h"
#include "report/BatchReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>
#include "../BenchSupport.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kDetailReceipt = 900001;
constexpr int kListingReceipt = 900002;
constexpr int kHalfListingReceipt = 900003;
constexpr int kDetailProducts = 200;
constexpr int kBoxesPerProduct = 200;
constexpr int kListingRows = 50000;
constexpr qint64 kFirstProduct = 1000000;

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

/// The demo database plus three big receipts of company 1, dated today.
void buildDatabase(const QString &path)
{
    erp::DemoSize size;
    size.receipts = 8;
    erp::createDatabase(path, size);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), QStringLiteral("bench-build"));
    db.setDatabaseName(path);
    db.setUserName(erp::demoUser());
    db.setPassword(erp::demoPassword());
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    db.transaction();
    QSqlQuery q(db);
    q.prepare("insert into VELDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, ESPECIE_VOLUME, "
              "CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO, TOLERANCIA_PESO) values (:S, :C, :D, 'CX', 'KG', 10, 1.5)");
    for (int i = 0; i < kListingRows; ++i) {
        q.bindValue(":S", double(kFirstProduct + i));
        q.bindValue(":C", QStringLiteral("B-%1").arg(i));
        q.bindValue(":D", QStringLiteral("Produto de carga %1 embalado a vácuo").arg(i));
        exec(q);
    }
    q.prepare("select min(ID_ENTIDADE) from VELDA_VEN.ENTIDADE");
    exec(q);
    q.next();
    const double entity = q.value(0).toDouble();
    q.prepare("insert into VELDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, "
              "TIPO_RECEPCAO, PLACA_VEICULO, DATA_RECEPCAO, NUMERO_NOTA_ENTRADA, SERIE) "
              "values (:R, 1, :E, 'E', 'BEN1C23', :T, :N, '1')");
    for (int receipt : {kDetailReceipt, kListingReceipt, kHalfListingReceipt}) {
        q.bindValue(":R", double(receipt));
        q.bindValue(":E", entity);
        q.bindValue(":T", QDate::currentDate().startOfDay());
        q.bindValue(":N", double(receipt));
        exec(q);
    }
    q.prepare("insert into VELDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
              "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) values (:I, :R, :S, :P, :Q)");
    qint64 item = 90000000;
    auto addItem = [&](int receipt, qint64 product, double kg) {
        q.bindValue(":I", double(++item));
        q.bindValue(":R", double(receipt));
        q.bindValue(":S", double(product));
        q.bindValue(":P", kg);
        q.bindValue(":Q", 4.0);
        exec(q);
    };
    for (int p = 0; p < kDetailProducts; ++p)
        for (int b = 0; b < kBoxesPerProduct; ++b)
            addItem(kDetailReceipt, kFirstProduct + p, 9.4 + (b % 13) * 0.1);
    for (int p = 0; p < kListingRows; ++p) {
        addItem(kListingReceipt, kFirstProduct + p, 10.25);
        if (p < kListingRows / 2)
            addItem(kHalfListingReceipt, kFirstProduct + p, 10.25);
    }
    db.commit();
    db.close();
}

// --- the report through the batch export

int runReport(const QString &variant, const QString &database, const QString &file)
{
    oralite::registerDriver();
    erp::registerRoutines();
    est11::loadLibrary();
    db::Handle handle =
        db::Session::defaultSession().open(QStringLiteral("QORALITE"), database, erp::demoUser(), erp::demoPassword());
    DBSync(nullptr, handle, nullptr);
    const bool detail = variant == QLatin1String("detail");
    const int receipt = detail ? kDetailReceipt : variant == QLatin1String("listing") ? kListingReceipt
                                                                                       : kHalfListingReceipt;
    char message[512] = {};
    QElapsedTimer timer;
    timer.start();
    const int failed = Ex_PDF_RDivergenciaRecepcaoFisicaPeso(QFile::encodeName(file).constData(), detail ? 1 : 0, 1,
                                                             receipt, "", "", 0, message, sizeof message);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (failed) {
        std::fprintf(stderr, "bench_report: %s\n", message);
        return 1;
    }
    std::printf("%.3f %ld\n", seconds, peakKb());
    LibExit();
    db::Session::defaultSession().close(handle);
    return 0;
}

// --- the floor: raw sqlite3 rows, QPainter on QPdfWriter

class Rows
{
public:
    // Table names SCHEMA.TABLE, as the one database file names them.
    Rows(sqlite3 *db, const char *sql)
    {
        const QByteArray text = oralite::physicalSql(QString::fromUtf8(sql)).toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Rows() { sqlite3_finalize(m_stmt); }
    Rows &bind(int index, double value)
    {
        sqlite3_bind_double(m_stmt, index, value);
        return *this;
    }
    bool step() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    void reset() { sqlite3_reset(m_stmt); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)));
    }
    double number(int column) const { return sqlite3_column_double(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

/// Millimetre drawing on a PDF page, as the engine's page painter does.
struct Page
{
    QPdfWriter &writer;
    QPainter &painter;
    double pxPerMm;
    void text(double mmLeft, double mmTop, double mmWidth, const QString &s, bool right = false)
    {
        painter.drawText(QRectF(mmLeft * pxPerMm, mmTop * pxPerMm, mmWidth * pxPerMm, 4 * pxPerMm),
                         (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, s);
    }
    void line(double x1, double y1, double x2, double y2)
    {
        painter.drawLine(QPointF(x1 * pxPerMm, y1 * pxPerMm), QPointF(x2 * pxPerMm, y2 * pxPerMm));
    }
};

QString fmt(double value, const char *format)
{
    return format::FormatFloat(QString::fromLatin1(format), value);
}

int runFloor(const QString &variant, const QString &database, const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + database.toStdString());
    const bool detail = variant == QLatin1String("floor-detail");

    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(detail ? QPageLayout::Portrait : QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(7);
    painter.setFont(font);
    Page page{writer, painter, 1200 / 25.4};
    const double mmPageHeight = detail ? 297 : 210;
    const double mmBodyBottom = mmPageHeight - 15;
    int pageNumber = 1;
    double y = 0;
    auto header = [&] {
        page.text(10, 8, 120, QStringLiteral("Relatório / Recepção de Produtos - %1").arg(kDetailReceipt));
        for (int i = 0; i < 12; ++i)
            page.text(10 + (i % 2) * 90, 16 + (i / 2) * 4, 80, QStringLiteral("Campo %1 : valor do cabeçalho").arg(i));
        // Header and row heights follow the layouts, so the floor fills as many pages as the report.
        page.line(10, 42, detail ? 200 : 287, 42);
        page.text(10, mmPageHeight - 10, 60, QStringLiteral("Usuário: DEMO"));
        page.text(detail ? 160 : 250, mmPageHeight - 10, 35, QStringLiteral("Página %1").arg(pageNumber), true);
        y = detail ? 84 : 45;
    };
    auto room = [&](double mmHeight) {
        if (y + mmHeight <= mmBodyBottom)
            return;
        writer.newPage();
        ++pageNumber;
        header();
    };
    header();
    if (detail) {
        Rows products(db, "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.PESO_LIQUIDO "
                          "FROM VELDA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO IN (SELECT DISTINCT SEQUENCIAL_PRODUTO "
                          "FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = ?1) ORDER BY 1");
        Rows items(db, "SELECT PESO, QUANTIDADE FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = ?1 "
                       "AND SEQUENCIAL_PRODUTO = ?2");
        products.bind(1, kDetailReceipt);
        while (products.step()) {
            room(5);
            page.text(10, y, 150, QStringLiteral("Produto : %1 - %2").arg(products.text(1), products.text(2)));
            y += 5;
            items.bind(1, kDetailReceipt).bind(2, products.number(0));
            int column = 0;
            double weight = 0, pieces = 0, above = 0;
            int boxes = 0;
            while (items.step()) {
                if (column == 0)
                    room(4.2);
                page.text(10 + column * 12.192, y, 11.5, fmt(items.number(0), "#,0.000") + QStringLiteral(" -"), true);
                weight += items.number(0);
                pieces += items.number(1);
                above += items.number(0) >= products.number(3) ? items.number(1) : 0;
                ++boxes;
                if (++column == 16) {
                    column = 0;
                    y += 4.2;
                }
            }
            items.reset();
            if (column)
                y += 4.2;
            room(24);
            page.line(10, y, 200, y);
            page.text(10, y + 1, 30, QStringLiteral("Total do Produto:"));
            page.text(45, y + 1, 25, fmt(boxes, "0,") + QStringLiteral(" CAIXA"), true);
            page.text(80, y + 1, 25, fmt(pieces, "0,") + QStringLiteral(" Peças"), true);
            page.text(115, y + 1, 25, fmt(weight, "#,0.000") + QStringLiteral(" KG"), true);
            page.text(160, y + 1, 25, fmt(weight / boxes, "#,0.000") + QStringLiteral(" KG"), true);
            page.text(10, y + 6, 30, QStringLiteral("Acima Peso Líquido:"));
            page.text(80, y + 6, 25, fmt(above, "0,") + QStringLiteral(" Peças"), true);
            page.text(10, y + 10, 30, QStringLiteral("Abaixo Peso Liquido"));
            page.text(80, y + 10, 25, fmt(pieces - above, "0,") + QStringLiteral(" Peças"), true);
            page.line(10, y + 15, 200, y + 15);
            y += 24;
        }
    } else {
        Rows rows(db, "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.TOLERANCIA_PESO, SUM(I.QUANTIDADE), SUM(I.PESO) "
                      "FROM VELDA_VEN.ITEM_RECEPCAO_PRODUTO I JOIN VELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                      "WHERE I.ID_RECEPCAO_PRODUTO = ?1 GROUP BY I.SEQUENCIAL_PRODUTO ORDER BY I.SEQUENCIAL_PRODUTO");
        rows.bind(1, kListingReceipt);
        const double lefts[] = {95, 105, 115, 130, 140, 155, 170, 180, 195, 205, 220, 230};
        while (rows.step()) {
            room(4.9);
            page.text(10, y, 15, rows.text(0), true);
            page.text(27, y, 55, rows.text(1));
            page.text(82, y, 12, fmt(rows.number(2), "0.00%"), true);
            for (int c = 0; c < 12; ++c) {
                const double v = c % 2 ? rows.number(4) : rows.number(3);
                page.text(lefts[c], y, 10, fmt(v, c % 2 ? "#,0.0000;-#,0.0000" : "0"), true);
                page.line(lefts[c] + 10.2, y, lefts[c] + 10.2, y + 4.9);
            }
            page.text(243, y, 44, QStringLiteral("Peso 0,250 kg acima da nota além da tolerância:"));
            page.text(243, y + 2.4, 44, QStringLiteral("solicitar nota fiscal complementar."));
            y += 4.9;
        }
    }
    painter.end();
    sqlite3_close(db);
    std::printf("%.3f %ld\n", timer.nsecsElapsed() / 1e9, peakKb());
    return 0;
}

int pagesOf(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(60000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // As erp-host's batch mode runs: offscreen, and TZ pinned (glibc otherwise re-reads the zone file
    // for every date conversion).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = QApplication::arguments();
    try {
        if (args.size() == 5 && args.at(1) == QLatin1String("run")) {
            if (args.at(2).startsWith(QLatin1String("floor")))
                return runFloor(args.at(2), args.at(3), args.at(4));
            return runReport(args.at(2), args.at(3), args.at(4));
        }
        if (args.size() == 3 && args.at(1) == QLatin1String("build")) {
            oralite::registerDriver();
            erp::registerRoutines();
            buildDatabase(args.at(2));
            return 0;
        }
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("erp.db"));
        QElapsedTimer build;
        build.start();
        oralite::registerDriver();
        erp::registerRoutines();
        buildDatabase(database);
        std::printf("database with %d + %d + %d receipt lines built in %.1f s\n", kDetailProducts * kBoxesPerProduct,
                    kListingRows, kListingRows / 2, build.nsecsElapsed() / 1e9);
        std::printf("%-14s %9s %7s %9s %10s %8s\n", "variant", "seconds", "pages", "pages/s", "peak MB", "ratio");
        QHash<QString, double> seconds;
        for (const QString variant : {"floor-detail", "detail", "floor-listing", "listing", "listing25k"}) {
            const QString file = dir.filePath(variant + QStringLiteral(".pdf"));
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QApplication::applicationFilePath(), {QStringLiteral("run"), variant, database, file});
            child.waitForFinished(-1);
            const QStringList out = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char(' '));
            if (child.exitCode() != 0 || out.size() < 2) {
                std::printf("%-14s failed\n", qPrintable(variant));
                continue;
            }
            const double s = out.at(0).toDouble();
            seconds[variant] = s;
            const int pages = pagesOf(file);
            const QString floor = variant.startsWith(QLatin1String("listing")) ? QStringLiteral("floor-listing")
                                                                                : QStringLiteral("floor-detail");
            const QString ratio = variant.startsWith(QLatin1String("floor")) || variant == QLatin1String("listing25k")
                                      ? QStringLiteral("-")
                                      : QString::number(s / seconds.value(floor, s), 'f', 2);
            std::printf("%-14s %9.2f %7d %9.1f %10.1f %8s\n", qPrintable(variant), s, pages, pages / s,
                        out.at(1).toDouble() / 1024, qPrintable(ratio));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
