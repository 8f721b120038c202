// Opens each lookup dialog on a statement of 1,000,000 rows and prints the time from the call to the
// first painted grid rows, and the memory the process grew by until then. Runs offscreen.
// Usage: bench_lookup [repetitions]        (median of the repetitions; default 3)

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "oralite/Driver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int totalRows = 1000000;

// Resident and peak memory of the process, in kB.
long statusKb(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Times the first paint of a grid that shows rows: the paint itself is run inside the filter, so the
// figure includes drawing the rows. Then the dialog is cancelled.
class FirstPaint : public QObject
{
public:
    FirstPaint(QTableView *grid, const std::function<bool()> &ready) : m_grid(grid), m_ready(ready)
    {
        grid->viewport()->installEventFilter(this);
    }
    qint64 nsecs = -1;
    long rssKb = 0;
    int rows = 0;
    QElapsedTimer timer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || nsecs >= 0 || !m_ready() || m_grid->model()->rowCount() == 0)
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        nsecs = timer.nsecsElapsed();
        rssKb = statusKb("VmRSS:");
        rows = m_grid->model()->rowCount();
        QTimer::singleShot(0, m_grid->window(), [window = m_grid->window()] {
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        });
        return true;
    }

private:
    QTableView *m_grid;
    std::function<bool()> m_ready;
};

struct Figure
{
    double ms;
    long growthKb;
    int rows;
};

Figure measure(QTableView *grid, const std::function<bool()> &ready, const std::function<void()> &open)
{
    const long before = statusKb("VmRSS:");
    FirstPaint probe(grid, ready);
    probe.timer.start();
    open();
    return {probe.nsecs / 1e6, probe.rssKb - before, probe.rows};
}

void print(const char *name, std::vector<Figure> figures)
{
    std::sort(figures.begin(), figures.end(), [](const Figure &a, const Figure &b) { return a.ms < b.ms; });
    const Figure &median = figures[figures.size() / 2];
    std::printf(
        "%-44s first rows painted %8.1f ms (min %.1f, max %.1f)  rows in grid %5d  RSS growth %6ld kB\n",
        name, median.ms, figures.front().ms, figures.back().ms, median.rows, median.growthKb);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    oralite::registerDriver();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    db::Handle handle =
        db::Session::defaultSession().open(QStringLiteral("QORALITE"), path, QStringLiteral("VELDA"),
                                           QStringLiteral("velda"), QStringLiteral("bench"));
    {
        QSqlQuery create(db::Session::defaultSession().connection(handle));
        if (!create.exec(QStringLiteral(
                "CREATE TABLE VELDA.ITEM (ID NUMBER, NOME VARCHAR2(60), DATA DATE, ATIVO NUMBER)"))) {
            std::fprintf(stderr, "cannot create the table\n");
            return 1;
        }
    }
    QElapsedTimer filling;
    filling.start();
    const QByteArray fill =
        QStringLiteral(
            "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
            "INSERT INTO velda.ITEM (ID, NOME, DATA, ATIVO) SELECT n, 'ITEM NUMERO ' || n, "
            "strftime('%Y-%m-%d 00:00:00', '2020-01-01', '+' || (n % 2000) || ' days'), n % 5 <> 0 FROM c")
            .arg(totalRows)
            .toUtf8();
    char *message = nullptr;
    if (sqlite3_exec(oralite::sqliteHandle(handle), fill.constData(), nullptr, nullptr, &message) !=
        SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        return 1;
    }
    std::printf("table of %d rows generated in %.1f s; %d repetitions, median shown\n", totalRows,
                filling.nsecsElapsed() / 1e9, repetitions);

    db::Database alias(QStringLiteral("Data_Base"));
    alias.adopt(handle);
    const QString statement = QStringLiteral("SELECT ID, NOME, DATA FROM VELDA.ITEM");

    {
        TF_PesquisaGlobal5 dialog;
        std::vector<Figure> figures;
        for (int i = 0; i < repetitions; ++i)
            figures.push_back(measure(
                dialog.DBGrid1, [] { return true; },
                [&] { dialog.Open(statement, 1, 2, 3, pgWordSearch, QString()); }));
        print("TF_PesquisaGlobal5 (word search)", figures);
    }
    {
        TF_PesquisaGlobal5Report dialog;
        std::vector<Figure> figures;
        // Rows of the first search, which the dialog runs as it shows (active rows only).
        const auto searched = [&] { return dialog.Query->text().contains(QStringLiteral("WHERE Upper")); };
        for (int i = 0; i < repetitions; ++i) {
            figures.push_back(measure(dialog.cxGrid1, searched, [&] {
                dialog.parametrosPesquisa.Sql =
                    QStringLiteral("SELECT 0 AS SEL, ID, NOME, DATA, ATIVO FROM VELDA.ITEM");
                dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
                dialog.Open();
            }));
        }
        print("TF_PesquisaGlobal5Report (multi, first search)", figures);
    }
    {
        TF_PesquisaGlobal dialog;
        std::vector<Figure> figures;
        for (int i = 0; i < repetitions; ++i) {
            figures.push_back(measure(
                dialog.DBGrid1, [] { return true; },
                [&] {
                    dialog.Query->setSql(statement + QStringLiteral(" WHERE UPPER(NOME) LIKE :WordSearch"));
                    dialog.WordSearch = true;
                    dialog.Open();
                }));
        }
        print("TF_PesquisaGlobal (bound WordSearch)", figures);
    }
    {
        TF_PesquisaGlobal2 dialog;
        std::vector<Figure> figures;
        for (int i = 0; i < repetitions; ++i)
            figures.push_back(measure(
                dialog.DBGrid1, [] { return true; }, [&] { dialog.Open(statement, 1, 2, 1, pgWordSearch); }));
        print("TF_PesquisaGlobal2 (two lists)", figures);
    }
    std::printf("peak RSS of the process %ld kB\n", statusKb("VmHWM:"));
    db::Session::defaultSession().close(handle);
    return 0;
}
