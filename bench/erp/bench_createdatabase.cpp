// Creates a demo database (default 100,000 receipts x 5 products x 20 boxes) and prints the time it
// took and the size of its files. Usage: bench_createdatabase [receipts [products [boxes [folder]]]]
#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    erp::DemoSize size;
    // Each missing argument falls back to its default; a non-numeric one becomes 0.
    size.receipts = args.value(1, "100000").toInt();
    size.productsPerReceipt = args.value(2, "5").toInt();
    size.boxesPerProduct = args.value(3, "20").toInt();
    size.companies = 8;
    // The folder and the database in it are removed when tmp is destroyed at the end of main,
    // after the size is read.
    QTemporaryDir tmp(args.value(4, QDir::tempPath()) + "/bench-erp-XXXXXX");
    const QString path = tmp.filePath("bench.db");
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    const erp::DemoInfo info = erp::createDatabase(path, size);
    const double seconds = timer.elapsed() / 1000.0;

    qint64 bytes = 0;
    // Adds each database file and its "-wal" companion; QFileInfo reports 0 for a file that does
    // not exist.
    for (const QString &file : oralite::databaseFiles(path))
        for (const QString &name : {file, file + "-wal"})
            bytes += QFileInfo(name).size();
    // Multiplied as qint64 so large arguments do not overflow int; the default is 100000 x 5 x 20
    // = 10,000,000. It is an upper bound, hence "up to".
    const qint64 boxes = qint64(size.receipts) * size.productsPerReceipt * size.boxesPerProduct;
    out << "receipts: " << info.receipts << ", products per receipt: " << size.productsPerReceipt
        << ", boxes per product: " << size.boxesPerProduct << " (up to " << boxes << " weighed boxes)\n";
    out << "time: " << QString::number(seconds, 'f', 1) << " s";
    // Skips the rate when the elapsed time rounds to 0, avoiding a division by zero.
    if (seconds > 0)
        out << " (" << QString::number(boxes / seconds / 1000.0, 'f', 0) << " thousand boxes/s)";
    rusage usage{};
    // User and system times are each split into seconds and microseconds; both parts are summed.
    getrusage(RUSAGE_SELF, &usage);
    out << "\nprocessor time: "
        << QString::number(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
                           'f', 1)
        << " s (user + system; the wall time above depends on the machine's load)";
    out << "\nsize on disk: " << QString::number(bytes / 1048576.0, 'f', 1) << " MiB\n";
    return 0;
}
