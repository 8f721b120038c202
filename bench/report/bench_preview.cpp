// The preview of a long receipt detail as the clerk sees it: from the click on "Visualiza" in the EST11
// window to the first page on screen while the rest is still being laid out, and from Esc to the
// window closed and the clerk back in the report window. A second showing lets generation run to its
// end, for its whole cost. Then "Imprime": from the click to the print dialog, and from its Cancel to
// the clerk back in the report window (nothing is printed).
//
//   bench_preview [products boxes]    default 30 products x 10,000 boxes
//   bench_preview smoke               2 x 300 boxes; fails when the first page does not show, Esc
//                                     leaves the window open or generation running, or the print dialog
//                                     does not come
//   bench_preview build <database> [products boxes]   only builds the database (receipt 910001, company 1,
//                                     today), to look at the preview in erp-host
//
// Figures are wall time and the process's CPU time (the machine is shared: CPU time is what other work
// inflates least).

#include "controls/NumEdit.h"
#include "db/Session.h"
#include "engine/ReportDocument.h"
#include "engine/Viewer.h"
#include "erp/ErpDatabase.h"
#include "framework/U_Preview.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../BenchSupport.h"
#include "ReportBench.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kReceipt = 910001;
constexpr qint64 kFirstProduct = 2000000;

/// The demo database plus one receipt of company 1, dated today, with `products` x `boxes` boxes.
void buildDatabase(const QString &path, int products, int boxes)
{
    benchdata::ReceiptWriter writer(path, 95000000);
    writer.addProducts(kFirstProduct, products, QStringLiteral("P"), QStringLiteral("Produto pesado %1 em caixas"));
    writer.addReceipt(kReceipt);
    for (int p = 0; p < products; ++p)
        for (int b = 0; b < boxes; ++b)
            writer.addBox(kReceipt, kFirstProduct + p, 9.4 + (b % 13) * 0.1);
    writer.commit();
}

// Calls back when a widget is shown.
class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(std::function<void(QObject *)> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_shown(watched);
        return false;
    }

private:
    std::function<void(QObject *)> m_shown;
};

struct Clock
{
    QElapsedTimer wall;
    double cpu = 0;
    void start()
    {
        wall.start();
        cpu = cpuMs();
    }
    double wallMs() const { return wall.nsecsElapsed() / 1e6; }
    double cpuMsSince() const { return cpuMs() - cpu; }
};

struct Showing
{
    bool pageShown = false;
    bool generatingWhenShown = false;
    int pagesWhenShown = 0;
    double firstPageWallMs = 0, firstPageCpuMs = 0;
    double allPagesWallMs = 0, allPagesCpuMs = 0; // only when generation ran to its end
    int pagesAtEsc = 0;
    bool generatingAtEsc = false;
    double escToHiddenMs = 0;    // the key handled: window hidden, generation stopped
    double escToBackMs = 0;      // the report window's click returned (statements closed)
    bool stoppedAfterEsc = false;
};

/// Clicks "Visualiza" with the detail chosen; once the preview shows its first page (and, with
/// `toTheEnd`, once its last page is laid out), presses Esc. The key comes from another thread, at a
/// moment the preview does not choose, as a clerk's key does: it waits for the slice being laid out.
Showing show(TF_RDivergenciaRecepcaoFisicaPeso &window, bool toTheEnd)
{
    using Steady = std::chrono::steady_clock;
    Showing s;
    Clock clock;
    std::atomic<Steady::time_point::rep> pressedAt{0};
    std::thread presser;
    bool pressing = false;
    QPointer<TF_Preview> preview;
    auto closed = [&](TF_Preview *p) {
        s.escToHiddenMs = std::chrono::duration<double, std::milli>(Steady::now().time_since_epoch() -
                                                                    Steady::duration(pressedAt.load()))
                              .count();
        const bool generated = p->Document()->isGenerated();
        s.generatingAtEsc = !generated;
        s.pagesAtEsc = p->ppViewer1->pageCount();
        s.stoppedAfterEsc = !p->isVisible() && !p->Generating() && (generated || !toTheEnd);
    };
    auto press = [&](TF_Preview *p) {
        pressing = true;
        presser = std::thread([&pressedAt, &closed, p, wait = toTheEnd ? 0 : 200] {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            pressedAt = Steady::now().time_since_epoch().count();
            QMetaObject::invokeMethod(
                p,
                [p, &closed] {
                    QTest::keyClick(p, Qt::Key_Escape);
                    closed(p);
                },
                Qt::QueuedConnection);
        });
    };
    // The preview's viewer says when page 1 is shown (generation starts after the window shows).
    ShowWatcher watcher([&](QObject *shown) {
        auto *p = qobject_cast<TF_Preview *>(shown);
        if (!p || preview)
            return;
        preview = p;
        QObject::connect(p->ppViewer1, &engine::ReportViewer::pageChanged, p, [&, p](int page) {
            if (s.pageShown || page != 1)
                return;
            p->ppViewer1->pageArea()->grab(); // painted as the screen would
            s.pageShown = true;
            s.firstPageWallMs = clock.wallMs();
            s.firstPageCpuMs = clock.cpuMsSince();
            s.generatingWhenShown = p->Generating();
            s.pagesWhenShown = p->ppViewer1->pageCount();
        });
        QObject::connect(p->ppViewer1, &engine::ReportViewer::statusChanged, p, [&, p] {
            if (pressing || !s.pageShown)
                return;
            if (!toTheEnd) {
                press(p);
            } else if (p->Document()->isGenerated()) {
                s.allPagesWallMs = clock.wallMs();
                s.allPagesCpuMs = clock.cpuMsSince();
                press(p);
            }
        });
    });
    window.rbDetalhesRecepcao->setChecked(true);
    clock.start();
    QTest::mouseClick(window.B_Visualiza, Qt::LeftButton);
    if (presser.joinable())
        presser.join();
    if (pressedAt)
        s.escToBackMs = std::chrono::duration<double, std::milli>(Steady::now().time_since_epoch() -
                                                                  Steady::duration(pressedAt.load()))
                            .count();
    return s;
}

struct Printing
{
    bool dialogShown = false;
    double toDialogWallMs = 0, toDialogCpuMs = 0;
    double cancelToBackMs = 0;
};

/// Clicks "Imprime" with the detail chosen and cancels the print dialog as soon as it shows.
Printing printDialog(TF_RDivergenciaRecepcaoFisicaPeso &window)
{
    Printing s;
    Clock clock;
    QElapsedTimer cancelled;
    ShowWatcher watcher([&](QObject *shown) {
        auto *dialog = qobject_cast<QPrintDialog *>(shown);
        if (!dialog || s.dialogShown)
            return;
        s.dialogShown = true;
        s.toDialogWallMs = clock.wallMs();
        s.toDialogCpuMs = clock.cpuMsSince();
        QTimer::singleShot(0, dialog, [dialog, &cancelled] {
            cancelled.start();
            dialog->reject();
        });
    });
    window.rbDetalhesRecepcao->setChecked(true);
    clock.start();
    QTest::mouseClick(window.B_Imprime, Qt::LeftButton);
    if (cancelled.isValid())
        s.cancelToBackMs = cancelled.nsecsElapsed() / 1e6;
    return s;
}

void print(const char *label, const Showing &s)
{
    std::printf("%s\n", label);
    std::printf("  first page on screen after   %8.1f ms wall %8.1f ms cpu   (%d pages laid out, %s)\n",
                s.firstPageWallMs, s.firstPageCpuMs, s.pagesWhenShown,
                s.generatingWhenShown ? "generation still running" : "generation already ended");
    if (s.allPagesWallMs > 0)
        std::printf("  every page laid out after    %8.1f ms wall %8.1f ms cpu   (%d pages)\n", s.allPagesWallMs,
                    s.allPagesCpuMs, s.pagesAtEsc);
    std::printf("  Esc to window closed         %8.1f ms wall   (closed at page %d, %s)\n", s.escToHiddenMs,
                s.pagesAtEsc, s.generatingAtEsc ? "generation stopped" : "generation had ended");
    std::printf("  Esc to back in the window    %8.1f ms wall   (statements closed)\n", s.escToBackMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    benchdata::setUpLikeTheBatchMode();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = QApplication::arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("build")) {
        oralite::registerDriver();
        erp::registerRoutines();
        try {
            buildDatabase(args.at(2), args.size() > 4 ? args.at(3).toInt() : 30,
                          args.size() > 4 ? args.at(4).toInt() : 10000);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_preview: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const bool smoke = args.size() > 1 && args.at(1) == QLatin1String("smoke");
    const int products = smoke ? 2 : args.size() > 2 ? args.at(1).toInt() : 30;
    const int boxes = smoke ? 300 : args.size() > 2 ? args.at(2).toInt() : 10000;
    int status = 0;
    try {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("erp.db"));
        oralite::registerDriver();
        erp::registerRoutines();
        QElapsedTimer build;
        build.start();
        buildDatabase(path, products, boxes);
        std::printf("receipt of %d products x %d boxes built in %.1f s\n", products, boxes,
                    build.nsecsElapsed() / 1e9);

        const benchdata::HostSession host(path);
        {
            QSqlQuery company(db::Session::defaultSession().connection(host.handle()));
            if (!company.exec(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(1); END;")))
                throw std::runtime_error(company.lastError().text().toStdString());
        }
        {
            TF_RDivergenciaRecepcaoFisicaPeso window;
            window.show();
            window.activateWindow();
            if (!QTest::qWaitForWindowActive(&window))
                throw std::runtime_error("the report window did not show");
            window.edtRecepcao->setFocus();
            window.edtRecepcao->setValue(kReceipt);
            window.rbDetalhesRecepcao->setFocus();

            const Showing early = show(window, false);
            print("Esc as soon as the first page shows:", early);
            const Showing whole = show(window, true);
            print("Esc after the last page:", whole);
            const Printing printing = printDialog(window);
            std::printf("Imprime:\n  print dialog shown after     %8.1f ms wall %8.1f ms cpu\n"
                        "  Cancel to back in the window %8.1f ms wall\n",
                        printing.toDialogWallMs, printing.toDialogCpuMs, printing.cancelToBackMs);
            if (!printing.dialogShown) {
                std::fprintf(stderr, "bench_preview: the print dialog did not come\n");
                status = 1;
            }
            if (!early.pageShown || !early.stoppedAfterEsc || !whole.pageShown || !whole.stoppedAfterEsc) {
                std::fprintf(stderr, "bench_preview: the preview did not show its first page, or Esc did not "
                                     "stop generation and close it\n");
                status = 1;
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_preview: %s\n", e.what());
        return 1;
    }
    return status;
}
