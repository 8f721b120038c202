// Time to translate the receipt-detail statement (the longest the report sends): the first time,
// and again from the cache. Prints its figures; not a test.
// Usage: bench_translate [uncached runs [cached runs]]   (default 2,000 and 200,000)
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
    return length > 0 ? 0 : 1;
}
