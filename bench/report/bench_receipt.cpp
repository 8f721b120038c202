// The receipt detail's cost against the number of boxes: receipts of 1, 3, 6 and 12 products of N boxes
// (default 10,000), with 3% of the boxes carrying a stored adjustment, and with a weight adjustment typed
// (every box then becomes a row of the adjustment function the detail's statements join). Each run goes
// through the batch mode's path (the library's PDF export) in a process of its own, and the best of the
// repetitions counts. CPU time, so other work on a shared machine inflates the figures least; the
// per-box figure stays flat when the detail is linear in its boxes.
//
//   bench_receipt [boxes per product [repetitions]]     builds the database, prints the table
//   bench_receipt run <products> <adjustment kg> <database> <file>   one run; prints "cpu-seconds peak-kB"
//   bench_receipt build <database> [boxes per product]    only builds the database (to profile one run)
//
// Exits non-zero when a run fails, so its small run in the test suite catches a benchmark that no
// longer runs.

#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"
#include "library/BatchReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "../BenchSupport.h"
#include "ReportBench.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr qint64 kFirstProduct = 2000000;
constexpr int kMaxProducts = 12;
const int kProductCounts[] = {1, 3, 6, 12};

int receiptOf(int products)
{
    return 910000 + products;
}

/// The demo database plus one receipt of company 1 per product count, boxesPerProduct boxes per product,
/// every 33rd box with a stored adjustment.
void buildDatabase(const QString &path, int boxesPerProduct)
{
    benchdata::ReceiptWriter writer(path, 95000000);
    writer.addProducts(kFirstProduct, kMaxProducts, QStringLiteral("R"),
                       QStringLiteral("Corte resfriado %1 embalado a vácuo"));
    for (int products : kProductCounts)
        writer.addReceipt(receiptOf(products));
    QSqlQuery adjustment(writer.database());
    adjustment.prepare(
        "insert into VELDA_VEN.AJUSTE_ITEM_RECEPCAO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
        "TIPO_AJUSTE, PESO_AJUSTE, MOTIVO) values (:I, :R, :T, 0.35, 'Gelo')");
    for (int products : kProductCounts) {
        for (int p = 0; p < products; ++p) {
            for (int b = 0; b < boxesPerProduct; ++b) {
                const qint64 item = writer.addBox(receiptOf(products), kFirstProduct + p, 9.4 + (b % 13) * 0.1);
                if (b % 33 == 0) {
                    adjustment.bindValue(":I", double(item));
                    adjustment.bindValue(":R", double(receiptOf(products)));
                    adjustment.bindValue(":T", b % 2 ? QStringLiteral("S") : QStringLiteral("E"));
                    benchdata::exec(adjustment);
                }
            }
        }
    }
    writer.commit();
}

int runReport(int products, double adjustmentKg, const QString &database, const QString &file)
{
    const benchdata::HostSession host(database);
    char message[512] = {};
    const double cpuStart = cpuMs();
    const int failed =
        Ex_PDF_RDivergenciaRecepcaoFisicaPeso(QFile::encodeName(file).constData(), 1, 1, receiptOf(products),
                                              "", "", adjustmentKg, message, sizeof message);
    if (failed) {
        std::fprintf(stderr, "bench_receipt: %s\n", message);
        return 1;
    }
    std::printf("%.3f %ld\n", (cpuMs() - cpuStart) / 1000, peakKb());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    benchdata::setUpLikeTheBatchMode();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = QApplication::arguments();
    try {
        if (args.size() == 6 && args.at(1) == QLatin1String("run"))
            return runReport(args.at(2).toInt(), args.at(3).toDouble(), args.at(4), args.at(5));
        if (args.size() >= 3 && args.at(1) == QLatin1String("build")) {
            oralite::registerDriver();
            erp::registerRoutines();
            buildDatabase(args.at(2), args.size() > 3 ? std::max(1, args.at(3).toInt()) : 10000);
            return 0;
        }
        const int boxesPerProduct = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 10000;
        const int repetitions = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 3;
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("erp.db"));
        QElapsedTimer build;
        build.start();
        oralite::registerDriver();
        erp::registerRoutines();
        buildDatabase(database, boxesPerProduct);
        std::printf(
            "receipts of 1, 3, 6 and 12 products x %d boxes (every 33rd box adjusted) built in %.1f s; "
            "best CPU of %d runs, each in its own process\n",
            boxesPerProduct, build.nsecsElapsed() / 1e9, repetitions);
        std::printf("%-26s %8s %7s %9s %12s %8s\n", "receipt", "boxes", "pages", "cpu s", "cpu us/box",
                    "peak MB");
        struct Variant
        {
            int products;
            double adjustmentKg;
        };
        const Variant variants[] = {{1, 0}, {3, 0}, {6, 0}, {12, 0}, {1, 0.25}, {12, 0.25}};
        bool allRan = true;
        for (const Variant &v : variants) {
            const QString name = QStringLiteral("%1 x %2%3")
                                     .arg(v.products)
                                     .arg(boxesPerProduct)
                                     .arg(v.adjustmentKg ? QStringLiteral(", weight adj.") : QString());
            const QString file =
                dir.filePath(QStringLiteral("detail-%1-%2.pdf").arg(v.products).arg(v.adjustmentKg));
            double cpu = 0, peakMb = 0;
            bool ok = true;
            for (int run = 0; ok && run < repetitions; ++run) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QApplication::applicationFilePath(),
                            {QStringLiteral("run"), QString::number(v.products),
                             QString::number(v.adjustmentKg), database, file});
                child.waitForFinished(-1);
                const QStringList out =
                    QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
                ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && out.size() == 2;
                if (!ok)
                    break;
                if (run == 0 || out.at(0).toDouble() < cpu)
                    cpu = out.at(0).toDouble();
                peakMb = std::max(peakMb, out.at(1).toDouble() / 1024);
            }
            const int pages = ok ? benchdata::pdfPageCount(file) : -1;
            if (!ok || pages <= 0) {
                std::printf("%-26s failed\n", qPrintable(name));
                allRan = false;
                continue;
            }
            const int boxes = v.products * boxesPerProduct;
            std::printf("%-26s %8d %7d %9.2f %12.1f %8.1f\n", qPrintable(name), boxes, pages, cpu,
                        cpu * 1e6 / boxes, peakMb);
            std::fflush(stdout);
        }
        return allRan ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_receipt: %s\n", e.what());
        return 1;
    }
}
