// Opens each lookup dialog on a statement of 1,000,000 rows and prints the time from the call to the
// first painted grid rows, and the memory the process grew by until then. Then the multi-select
// dialog over 200,000 rows: select all, unmark all and invert with the grid sorted by each column, in
// CPU time, with the count of rows marked against the rows shown. Runs offscreen.
// Usage: bench_lookup [repetitions [rows [rows to mark]]]   (median of the repetitions; default 3)
// Exits non-zero when a dialog shows no rows or a button marks other rows than those shown.

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/MarkModel.h"
#include "oralite/Driver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include "../BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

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

// False when the dialog never painted rows.
bool print(const char *name, std::vector<Figure> figures)
{
    std::sort(figures.begin(), figures.end(), [](const Figure &a, const Figure &b) { return a.ms < b.ms; });
    const Figure &median = figures[figures.size() / 2];
    std::printf(
        "%-44s first rows painted %8.1f ms (min %.1f, max %.1f)  rows in grid %5d  RSS growth %6ld kB\n",
        name, median.ms, figures.front().ms, figures.back().ms, median.rows, median.growthKb);
    std::fflush(stdout);
    return figures.front().ms >= 0 && median.rows > 0;
}

// Rows marked among those the grid shows, and in all.
struct Marked
{
    int shown = 0;
    int shownMarked = 0;
    int marked = 0;
};

Marked countMarked(TF_PesquisaGlobal5Report &dialog)
{
    Marked m;
    QSortFilterProxyModel *view = dialog.gridView();
    m.shown = view->rowCount();
    for (int shown = 0; shown < m.shown; ++shown)
        m.shownMarked += dialog.gridModel()->isMarked(view->mapToSource(view->index(shown, 0)).row()) ? 1 : 0;
    for (int row = 0; row < dialog.gridModel()->rowCount(); ++row)
        m.marked += dialog.gridModel()->isMarked(row) ? 1 : 0;
    return m;
}

// Select all, none and invert on the multi-select dialog, sorted by each column in turn. False when a
// button leaves a shown row with the wrong mark.
bool markRows(int rows)
{
    // Every row active, so the first search (active rows only) shows them all.
    TF_PesquisaGlobal5Report dialog;
    dialog.parametrosPesquisa.Sql =
        QStringLiteral("SELECT 0 AS SEL, ID, NOME, DATA, 1 AS ATIVO FROM VELDA.ITEM WHERE ID <= %1")
            .arg(rows);
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    bool ok = false;
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [&, attempt] {
        // The first search runs as the dialog shows (active rows only).
        if (!dialog.isVisible() || !dialog.Query->text().contains(QStringLiteral("WHERE Upper"))) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        ok = true;
        const double fetchStart = cpuMs();
        while (dialog.gridModel()->canFetchMore(QModelIndex()))
            dialog.gridModel()->fetchMore(QModelIndex());
        std::printf("multi-select dialog over %d rows: %d shown, all fetched in %.0f ms CPU\n", rows,
                    dialog.gridView()->rowCount(), cpuMs() - fetchStart);
        QSortFilterProxyModel *view = dialog.gridView();
        for (int column = 0; column < view->columnCount(); ++column) {
            if (dialog.cxGrid1->isColumnHidden(column))
                continue;
            const QString title = column == dialog.gridModel()->markColumn()
                                      ? QStringLiteral("the mark")
                                      : view->headerData(column, Qt::Horizontal).toString();
            const double sortStart = cpuMs();
            dialog.cxGrid1->sortByColumn(column, Qt::AscendingOrder);
            const double sortMs = cpuMs() - sortStart;
            std::printf("  sorted by %-9s (%6.0f ms)", qPrintable(title), sortMs);
            struct Button
            {
                const char *name;
                QPushButton *button;
                bool marksAll; // every shown row marked after it, else none
            };
            // Invert after none marks every row again: the count shows it.
            for (const Button &b : {Button{"all", dialog.b_SelecionarTodos, true},
                                    Button{"none", dialog.b_DesmarcarTodos, false},
                                    Button{"invert", dialog.b_InverterSelecao, true}}) {
                const double start = cpuMs();
                b.button->click();
                const double ms = cpuMs() - start;
                const Marked m = countMarked(dialog);
                std::printf("  %s %7.0f ms, %6d of %d marked", b.name, ms, m.shownMarked, m.shown);
                if (m.shownMarked != (b.marksAll ? m.shown : 0))
                    ok = false;
            }
            std::printf("\n");
            std::fflush(stdout);
            dialog.b_DesmarcarTodos->click();
        }
        dialog.reject();
    };
    QTimer::singleShot(0, *attempt);
    dialog.Open();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int totalRows = argc > 2 ? std::max(1, atoi(argv[2])) : 1000000;
    const int rowsToMark = argc > 3 ? std::max(1, atoi(argv[3])) : std::min(totalRows, 200000);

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
    // Raw SQLite names the table as the one database file holds it.
    const QByteArray fill =
        oralite::physicalSql(
            QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                           "INSERT INTO velda.ITEM (ID, NOME, DATA, ATIVO) SELECT n, 'ITEM NUMERO ' || n, "
                           "strftime('%Y-%m-%d 00:00:00', '2020-01-01', '+' || (n % 2000) || ' days'), n % 5 "
                           "<> 0 FROM c")
                .arg(totalRows))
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
    bool ok = true;
    const QString statement = QStringLiteral("SELECT ID, NOME, DATA FROM VELDA.ITEM");

    {
        TF_PesquisaGlobal5 dialog;
        std::vector<Figure> figures;
        for (int i = 0; i < repetitions; ++i)
            figures.push_back(measure(
                dialog.DBGrid1, [] { return true; },
                [&] { dialog.Open(statement, 1, 2, 3, pgWordSearch, QString()); }));
        ok = print("TF_PesquisaGlobal5 (word search)", figures) && ok;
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
        ok = print("TF_PesquisaGlobal5Report (multi, first search)", figures) && ok;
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
        ok = print("TF_PesquisaGlobal (bound WordSearch)", figures) && ok;
    }
    {
        TF_PesquisaGlobal2 dialog;
        std::vector<Figure> figures;
        for (int i = 0; i < repetitions; ++i)
            figures.push_back(measure(
                dialog.DBGrid1, [] { return true; }, [&] { dialog.Open(statement, 1, 2, 1, pgWordSearch); }));
        ok = print("TF_PesquisaGlobal2 (two lists)", figures) && ok;
    }
    ok = markRows(rowsToMark) && ok;
    std::printf("peak RSS of the process %ld kB\n", statusKb("VmHWM:"));
    db::Session::defaultSession().close(handle);
    return ok ? 0 : 1;
}
