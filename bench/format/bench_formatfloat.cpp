// Prints how long the number formatting takes per call, for the formats the report layouts use.
// A 100,000-row divergence listing formats about 1.2 million numbers.
// Usage: bench_formatfloat [calls per format]   (default 1,200,000)
#include "format/FormatFloat.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

int main(int argc, char **argv)
{
    format::FormatSettings::current() =
        format::FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    const int kCalls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1200000;
    qsizetype sink = 0;

    auto run = [&](const char *name, auto &&call) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kCalls; ++i)
            sink += call((i % 2 ? -1.0 : 1.0) * i * 12.3456789).size();
        const double ns = double(timer.nsecsElapsed()) / kCalls;
        out << name << ": " << QString::number(ns, 'f', 0) << " ns per call, " << kCalls << " calls in "
            << QString::number(ns * kCalls / 1e9, 'f', 2) << " s" << Qt::endl;
    };

    run("FormatFloat \"#,0.0000;-#,0.0000\"",
        [](double v) { return format::FormatFloat(QStringLiteral("#,0.0000;-#,0.0000"), v); });
    run("FormatFloat \"#,0.000;-#,0.000 -\"",
        [](double v) { return format::FormatFloat(QStringLiteral("#,0.000;-#,0.000 -"), v); });
    run("FormatFloat general", [](double v) { return format::FormatFloat(QString(), v); });
    run("FloatToStrFixed 2 decimals grouped", [](double v) { return format::FloatToStrFixed(v, 2, true); });
    out << "(checksum " << sink << ")" << Qt::endl;
    return 0;
}
