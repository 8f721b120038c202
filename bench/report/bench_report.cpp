// The two EST11 reports from the embedded database to PDF through the batch mode's path (the library's
// PDF export: the window's checks, statements, layouts and events), against a floor that reads the same
// rows with raw sqlite3 and draws the same texts and lines with QPainter on QPdfWriter. Both run in a
// process set up as the host leaves it (library loaded with its windows, session open), so "base MB",
// the peak before the work, is the same for both and the peaks compare the work.
//
//   bench_report           builds the database once, runs every variant five times in processes of its own,
//                          prints a table of medians
//   bench_report smoke     the same on a few hundred rows, once each; exits non-zero when a variant fails
//   bench_report run <variant> <database> <file>    one run; prints "seconds cpu-seconds peak-kB base-kB"
//   bench_report build <database>    only builds the database (to profile one run against it)
//
// Variants: detail (200 products x 200 boxes), detail100 (100 products, to see memory against pages),
// listing (50,000 rows), listing25k (25,000 rows, the same for the listing), floor-detail, floor-listing.

#include "Floor.h"
#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "format/FormatFloat.h"
#include "library/BatchReport.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "../BenchSupport.h"
#include "ReportBench.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kDetailReceipt = 900001;
constexpr int kListingReceipt = 900002;
constexpr int kHalfListingReceipt = 900003;
constexpr int kHalfDetailReceipt = 900004;
int kDetailProducts = 200;
int kBoxesPerProduct = 200;
int kListingRows = 50000;
constexpr qint64 kFirstProduct = 1000000;

/// The demo database plus four big receipts of company 1, dated today.
void buildDatabase(const QString &path)
{
    benchdata::ReceiptWriter writer(path, 90000000);
    writer.addProducts(kFirstProduct, kListingRows, QStringLiteral("B"),
                       QStringLiteral("Produto de carga %1 embalado a vácuo"));
    for (int receipt : {kDetailReceipt, kListingReceipt, kHalfListingReceipt, kHalfDetailReceipt})
        writer.addReceipt(receipt);
    for (int p = 0; p < kDetailProducts; ++p)
        for (int b = 0; b < kBoxesPerProduct; ++b) {
            writer.addBox(kDetailReceipt, kFirstProduct + p, 9.4 + (b % 13) * 0.1);
            if (p < kDetailProducts / 2)
                writer.addBox(kHalfDetailReceipt, kFirstProduct + p, 9.4 + (b % 13) * 0.1);
        }
    for (int p = 0; p < kListingRows; ++p) {
        writer.addBox(kListingReceipt, kFirstProduct + p, 10.25);
        if (p < kListingRows / 2)
            writer.addBox(kHalfListingReceipt, kFirstProduct + p, 10.25);
    }
    writer.commit();
}

// --- the report through the batch export

int runReport(const QString &variant, const QString &database, const QString &file)
{
    const benchdata::HostSession host(database);
    const bool detail = variant.startsWith(QLatin1String("detail"));
    const int receipt = variant == QLatin1String("detail")      ? kDetailReceipt
                        : variant == QLatin1String("detail100") ? kHalfDetailReceipt
                        : variant == QLatin1String("listing")   ? kListingReceipt
                                                                : kHalfListingReceipt;
    char message[512] = {};
    const long baseKb = peakKb();
    const double cpuStart = cpuMs();
    QElapsedTimer timer;
    timer.start();
    const int failed = Ex_PDF_RDivergenciaRecepcaoFisicaPeso(QFile::encodeName(file).constData(), detail ? 1 : 0, 1,
                                                             receipt, "", "", 0, message, sizeof message);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (failed) {
        std::fprintf(stderr, "bench_report: %s\n", message);
        return 1;
    }
    std::printf("%.3f %.3f %ld %ld\n", seconds, (cpuMs() - cpuStart) / 1000, peakKb(), baseKb);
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
        if (args.size() == 5 && args.at(1) == QLatin1String("run")) {
            if (args.at(2).startsWith(QLatin1String("floor-"))) {
                // In the state the report starts from (library loaded, session open), so that the peaks
                // compare the work and not the host's baseline.
                const benchdata::HostSession host(args.at(3));
                return args.at(2) == QLatin1String("floor-detail")
                           ? runFloor(true, kDetailReceipt, args.at(3), args.at(4))
                           : runFloor(false, kListingReceipt, args.at(3), args.at(4));
            }
            return runReport(args.at(2), args.at(3), args.at(4));
        }
        if (args.size() == 3 && args.at(1) == QLatin1String("build")) {
            oralite::registerDriver();
            erp::registerRoutines();
            buildDatabase(args.at(2));
            return 0;
        }
        const bool smoke = args.size() == 2 && args.at(1) == QLatin1String("smoke");
        if (smoke) {
            kDetailProducts = 6;
            kBoxesPerProduct = 20;
            kListingRows = 300;
        }
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("erp.db"));
        QElapsedTimer build;
        build.start();
        oralite::registerDriver();
        erp::registerRoutines();
        buildDatabase(database);
        std::printf("database with %d + %d + %d + %d receipt lines built in %.1f s\n",
                    kDetailProducts * kBoxesPerProduct, kDetailProducts * kBoxesPerProduct / 2, kListingRows,
                    kListingRows / 2, build.nsecsElapsed() / 1e9);
        // Each variant runs kRuns times in processes of its own, in rounds that take every variant in turn,
        // so that a floor and its report meet the same machine (other work on a shared machine and its
        // clock drift over minutes); the median run counts. The ratio compares CPU seconds, which that
        // work inflates least.
        const int kRuns = smoke ? 1 : 5;
        const QStringList variants = {"floor-detail", "detail", "detail100", "floor-listing", "listing", "listing25k"};
        struct Runs
        {
            std::vector<double> wall, cpu;
            double peakMb = 0, baseMb = 0;
            bool ok = true;
        };
        QHash<QString, Runs> runs;
        for (int run = 0; run < kRuns; ++run)
            for (const QString &variant : variants) {
                Runs &r = runs[variant];
                if (!r.ok)
                    continue;
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QApplication::applicationFilePath(),
                            {QStringLiteral("run"), variant, database, dir.filePath(variant + QStringLiteral(".pdf"))});
                child.waitForFinished(-1);
                const QStringList out =
                    QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
                r.ok = child.exitCode() == 0 && out.size() == 4;
                if (!r.ok)
                    continue;
                r.wall.push_back(out.at(0).toDouble());
                r.cpu.push_back(out.at(1).toDouble());
                r.peakMb = std::max(r.peakMb, out.at(2).toDouble() / 1024);
                r.baseMb = std::max(r.baseMb, out.at(3).toDouble() / 1024);
            }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        bool failed = false;
        std::printf("%d runs of each, medians\n", kRuns);
        std::printf("%-14s %9s %9s %7s %11s %8s %8s %9s %9s\n", "variant", "seconds", "cpu s", "pages",
                    "pages/cpu s", "base MB", "peak MB", "cpu ratio", "mem ratio");
        for (const QString &variant : variants) {
            const Runs &r = runs[variant];
            if (!r.ok) {
                std::printf("%-14s failed\n", qPrintable(variant));
                failed = true;
                continue;
            }
            const double cpu = median(r.cpu);
            const int pages = benchdata::pdfPageCount(dir.filePath(variant + QStringLiteral(".pdf")));
            const QString floor = variant.startsWith(QLatin1String("listing")) ? QStringLiteral("floor-listing")
                                                                                : QStringLiteral("floor-detail");
            const bool compared = !variant.startsWith(QLatin1String("floor")) && variant != QLatin1String("listing25k") &&
                                  variant != QLatin1String("detail100") && runs[floor].ok;
            const QString ratio = compared ? QString::number(cpu / median(runs[floor].cpu), 'f', 2) : "-";
            const QString memory = compared ? QString::number(r.peakMb / runs[floor].peakMb, 'f', 2) : "-";
            std::printf("%-14s %9.2f %9.2f %7d %11.1f %8.1f %8.1f %9s %9s\n", qPrintable(variant), median(r.wall), cpu,
                        pages, pages / cpu, r.baseMb, r.peakMb, qPrintable(ratio), qPrintable(memory));
        }
        if (failed)
            return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    return 0;
}
