// Time to translate the receipt-detail statement (the longest the report sends): the first time,
// and again from the cache; then "select 1+1+...+1 from dual" of long chains, which take time in
// proportion to their terms or are refused at once. Prints its figures; not a test.
// Usage: bench_translate [uncached runs [cached runs [chain terms,...]]]
//        (default 2,000, 200,000 and 10000,40000,80000,200000)
#include "report/ReportStatements.h"

#include "oralite/Routines.h"
#include "oralite/Translator.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace oralite;

namespace {

QString receiptStatement()
{
    return report::statements::joined(report::statements::qRRecepcao());
}

} // namespace

int main(int argc, char **argv)
{
    RoutineCatalog &catalog = RoutineCatalog::instance();
    for (const char *name : {"VELDA.RETIRA_ENTER_FINAL", "VELDA_MAT.DESCRICAO_ALMOXARIFADO"}) {
        ScalarFunction f;
        f.name = QString::fromLatin1(name);
        catalog.add(f);
    }
    const QString sql = receiptStatement();

    const int uncachedRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    QElapsedTimer timer;
    timer.start();
    qsizetype length = 0;
    for (int n = 0; n < uncachedRuns; ++n) {
        const Translator fresh(catalog); // an empty cache every time
        length += fresh.translate(sql).statements.value(0).sql.size();
    }
    const double uncachedUs = double(timer.nsecsElapsed()) / 1000.0 / uncachedRuns;

    const int cachedRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200000;
    const Translator translator(catalog);
    translator.translate(sql);
    timer.restart();
    for (int n = 0; n < cachedRuns; ++n)
        length += translator.translate(sql).statements.size();
    const double cachedUs = double(timer.nsecsElapsed()) / 1000.0 / cachedRuns;

    std::printf("Q_RRecepcao: %lld characters of Oracle text, %lld of SQLite text\n", (long long)sql.size(),
                (long long)translator.translate(sql).statements.value(0).sql.size());
    std::printf("uncached translation: %.1f us (mean of %d)\n", uncachedUs, uncachedRuns);
    std::printf("cached translation:   %.3f us (mean of %d)\n", cachedUs, cachedRuns);

    const QStringList chains = QString::fromLatin1(argc > 3 ? argv[3] : "10000,40000,80000,200000").split(QLatin1Char(','));
    for (const char *op : {"+", "*", "||"}) {
        for (const QString &chain : chains) {
            const int terms = std::max(1, chain.toInt());
            QString text = QStringLiteral("select 1");
            text.reserve(terms * 3 + 16);
            for (int n = 1; n < terms; ++n)
                text += QLatin1String(op) + QLatin1Char('1');
            text += QStringLiteral(" from dual");
            const Translator fresh(catalog);
            timer.restart();
            const Translation t = fresh.translate(text);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            std::printf("chain of %d terms joined by %s: %.1f ms, %s\n", terms, op, ms,
                        t.error ? qPrintable(t.error->message()) : "translated");
        }
    }
    return length > 0 ? 0 : 1;
}
