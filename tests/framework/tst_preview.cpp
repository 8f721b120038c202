// The preview window as a user drives it: generation once per showing, the page box, the paging
// keys, zoom, the context menu's shortcuts, the outline, and release after the modal showing; a long
// report shows its first page while the rest is laid out, and Esc stops that at once.

#include "FormTestSupport.h"
#include "PreviewTestSupport.h"

#include "controls/NumEdit.h"
#include "engine/Report.h"
#include "engine/ReportDocument.h"
#include "engine/Viewer.h"
#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPrintDialog>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <stdexcept>

// Drives the preview window through its modal showing and checks what a user sees: the page box
// and paging keys, zoom entries, shortcuts, the context menu, the print dialog, error handling and
// the window's release. init builds a fresh grouped report whose report event counts generations
// and can throw once. Each test hands its steps to run, which queues them on a zero timer so they
// execute inside Execute's modal loop once the window is active, then closes the window. The
// long-report tests replace the source through useLongReport, count detail-band events in
// m_details and pass waitForPages false, so their steps start while pages are still being laid
// out.
class tst_Preview : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: the quiet message handler is installed before the application object that all
    // tests share.
    void initTestCase()
    {
        formtest::installQuietHandler();
        Application::create();
    }

    // Runs before every test, so each one starts with an empty error log, a new report and zeroed
    // counters.
    void init()
    {
        m_errors = {};
        m_errors.install();
        m_source = std::make_unique<previewtest::GroupedReport>();
        m_generations = 0;
        m_failFirst = false;
        // Each generation pass runs this event once, so m_generations counts passes; with
        // m_failFirst set, the first pass throws and the second succeeds.
        m_source->report.beforePrint = [this] {
            ++m_generations;
            if (m_failFirst && m_generations == 1)
                throw std::runtime_error("ORA-01476: divisor is equal to zero");
        };
    }

    // Drops the report after each test so the next init or useLongReport builds a new one.
    void cleanup() { m_source.reset(); }

    // Checks the state after the first showing, then checks that zooming and Ctrl+Z then Ctrl+G do
    // not lay the report out again. Ctrl+Z moves focus to the zoom box and Ctrl+G brings it back
    // to the page box.
    void opensMaximisedAndGeneratesOnce()
    {
        run([this](TF_Preview *p) {
            QVERIFY(p->isMaximized());
            QVERIFY(p->isModal() || p->windowModality() != Qt::NonModal);
            QVERIFY(p->NumEdit1->hasFocus());
            QVERIFY(p->Executed());
            QCOMPARE(m_generations, 1);
            QVERIFY(p->ppViewer1->pageCount() > 5);
            // the page box shows the first page, the status line the viewer's text
            QCOMPARE(p->NumEdit1->Value(), 1.0);
            QCOMPARE(p->L_Status->text(), QStringLiteral("Página 1 de %1").arg(p->ppViewer1->pageCount()));
            QCOMPARE(p->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
            QCOMPARE(p->AdrockComboBox1->count(), 9);
            // zooming and coming back to the page box do not generate again
            chooseZoom(p, QStringLiteral("50%"));
            QVERIFY(p->NumEdit1->hasFocus());
            QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(p, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(p->NumEdit1->hasFocus());
            QCOMPARE(m_generations, 1);
        });
        // a new showing of the same report generates again
        run([this](TF_Preview *) { QCOMPARE(m_generations, 2); });
    }

    // SpeedButton3 to 6 act as first, previous, next and last page. The page box follows each
    // move, and a value typed into it moves the viewer once Enter or loss of focus commits it.
    void pageBoxFollowsAndLeads()
    {
        run([](TF_Preview *p) {
            p->SpeedButton5->click();
            QCOMPARE(p->ppViewer1->currentPage(), 2);
            QCOMPARE(p->NumEdit1->Value(), 2.0);
            // typing 5 and Enter goes there without leaving the box
            p->NumEdit1->selectAll();
            QTest::keyClicks(p->NumEdit1, "5");
            QTest::keyClick(p->NumEdit1, Qt::Key_Return);
            QCOMPARE(p->ppViewer1->currentPage(), 5);
            QVERIFY(p->NumEdit1->hasFocus());
            // leaving the box goes to the page typed
            p->NumEdit1->selectAll();
            QTest::keyClicks(p->NumEdit1, "3");
            // Moving focus to the zoom box commits the typed 3 without Enter.
            p->AdrockComboBox1->setFocus();
            QCOMPARE(p->ppViewer1->currentPage(), 3);
            p->SpeedButton6->click();
            QCOMPARE(p->NumEdit1->Value(), double(p->ppViewer1->pageCount()));
            p->SpeedButton4->click();
            QCOMPARE(p->ppViewer1->currentPage(), p->ppViewer1->pageCount() - 1);
            p->SpeedButton3->click();
            QCOMPARE(p->NumEdit1->Value(), 1.0);
        });
    }

    void pagingKeys()
    {
        run([](TF_Preview *p) {
            engine::ReportViewer *v = p->ppViewer1;
            // The largest vertical scroll position within a page: with a range of 1500 and a
            // visible extent of 600 it is 900.
            auto bottom = [v] { return v->scrollRange(Qt::Vertical) - v->clientExtent(Qt::Vertical); };
            QVERIFY2(bottom() > 0, "the page must be taller than the viewer");
            v->gotoPage(2);
            // Page Down in the middle of a page scrolls by ten lines
            QTest::keyClick(p->NumEdit1, Qt::Key_PageDown);
            // qMin covers a viewer tall enough that ten lines would pass the page's bottom.
            QCOMPARE(v->scrollPosition(Qt::Vertical), qMin(bottom(), 10 * v->lineIncrement(Qt::Vertical)));
            // at the bottom of page 2 it shows the top of page 3, and Page Up goes back to the bottom
            v->setScrollPosition(Qt::Vertical, bottom());
            QTest::keyClick(p->NumEdit1, Qt::Key_PageDown);
            QCOMPARE(v->currentPage(), 3);
            QCOMPARE(v->scrollPosition(Qt::Vertical), 0);
            QCOMPARE(p->NumEdit1->Value(), 3.0);
            QTest::keyClick(p->NumEdit1, Qt::Key_PageUp);
            QCOMPARE(v->currentPage(), 2);
            QCOMPARE(v->scrollPosition(Qt::Vertical), bottom());
            // Home and End: the page's top and bottom; with Ctrl alone the first and last pages
            QTest::keyClick(p->NumEdit1, Qt::Key_Home);
            QCOMPARE(v->scrollPosition(Qt::Vertical), 0);
            QCOMPARE(v->currentPage(), 2);
            // Ctrl with Shift is not Ctrl alone, so this End stays on page 2 and only scrolls to
            // its bottom.
            QTest::keyClick(p->NumEdit1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(v->currentPage(), 2);
            QCOMPARE(v->scrollPosition(Qt::Vertical), bottom());
            // Starting at the bottom, Down then Up must end one line increment above it, so Down
            // does not carry past the page's bottom.
            QTest::keyClick(p->NumEdit1, Qt::Key_Down);
            QTest::keyClick(p->NumEdit1, Qt::Key_Up);
            QCOMPARE(v->scrollPosition(Qt::Vertical), bottom() - v->lineIncrement(Qt::Vertical));
            QTest::keyClick(p->NumEdit1, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(v->currentPage(), v->pageCount());
            QCOMPARE(p->NumEdit1->Value(), double(v->pageCount()));
            QTest::keyClick(p->NumEdit1, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(v->currentPage(), 1);
        });
    }

    void zoomEntries()
    {
        run([](TF_Preview *p) {
            engine::ReportViewer *v = p->ppViewer1;
            chooseZoom(p, QStringLiteral("Tamanho Normal"));
            // The pixel scale at normal size is kept so the 100% entry can be checked to give the
            // same scale.
            const double normal = v->pixelsPerMm();
            QCOMPARE(v->zoomSetting(), engine::ZoomSetting::Percentage);
            QCOMPARE(v->zoomPercentage(), 100);
            chooseZoom(p, QStringLiteral("25%"));
            QCOMPARE(v->zoomPercentage(), 25);
            chooseZoom(p, QStringLiteral("100%"));
            QCOMPARE(v->pixelsPerMm(), normal);
            chooseZoom(p, QStringLiteral("Página Inteira"));
            QCOMPARE(v->zoomSetting(), engine::ZoomSetting::WholePage);
            QVERIFY(v->pixelsPerMm() * 297.0 <= v->clientExtent(Qt::Vertical)); // the A4 page's height fits
            chooseZoom(p, QStringLiteral("Largura da Página"));
            QCOMPARE(v->zoomSetting(), engine::ZoomSetting::PageWidth);
            // Focus returns to the page box after a zoom choice, even though chooseZoom focused
            // the combo box.
            QVERIFY(p->NumEdit1->hasFocus());
        });
    }

    // Ctrl+Z, Ctrl+G and Ctrl+L reach the zoom box, the page box and the outline from wherever
    // focus is, and Esc from the outline closes the window.
    void shortcutsWorkAnywhere()
    {
        bool closed = false;
        run([&closed](TF_Preview *p) {
            QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier); // from the page box: not the edit's undo
            QVERIFY(p->AdrockComboBox1->hasFocus());
            QTest::keyClick(p, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(p->NumEdit1->hasFocus());
            QVERIFY(p->ppViewer1->outlineView()->isVisible()); // the report enables its outline
            QTest::keyClick(p, Qt::Key_L, Qt::ControlModifier);
            QVERIFY(p->ppViewer1->outlineView()->hasFocus());
            QTest::keyClick(p->ppViewer1->outlineView(), Qt::Key_Escape);
            // Read inside the steps because run closes the window anyway after they return; only
            // Esc can have hidden it by this point.
            closed = !p->isVisible();
        });
        QVERIFY(closed);
    }

    void contextMenuOffersOnlyTheReportsAids_data()
    {
        QTest::addColumn<bool>("outline");
        QTest::addColumn<bool>("search");
        QTest::newRow("outline, no search") << true << false;
        QTest::newRow("search, no outline") << false << true;
        QTest::newRow("neither (the receipt detail)") << false << false;
    }

    // Each row sets the report's outline and text-search settings before the showing. The menu is
    // read as the object names of its visible, non-separator actions, in menu order.
    void contextMenuOffersOnlyTheReportsAids()
    {
        QFETCH(bool, outline);
        QFETCH(bool, search);
        m_source->report.settings().outlineEnabled = outline;
        m_source->report.settings().outlineVisible = outline;
        m_source->report.settings().textSearchEnabled = search;
        QStringList offered;
        run([&offered](TF_Preview *p) {
            // A mouse context-menu event at (20, 20) in window coordinates, with its global
            // position mapped, is sent straight to the window.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), p->mapToGlobal(QPoint(20, 20)));
            QCoreApplication::sendEvent(p, &event);
            // Polls, because the menu may appear only after further event processing.
            QTRY_VERIFY(p->PopupMenu1->isVisible());
            for (QAction *action : p->PopupMenu1->actions())
                if (action->isVisible() && !action->isSeparator())
                    offered << action->objectName();
            p->PopupMenu1->hide();
        });
        // Print, go to page, zoom and exit are expected in every row; search is listed before the
        // outline.
        QStringList expected{"Imprime1", "Irparapgina1", "Zoom1"};
        if (search)
            expected << "Localizar1";
        if (outline)
            expected << "Indice1";
        expected << "Sair1";
        QCOMPARE(offered, expected);
    }

    void printGoesThroughTheEnginesDialog()
    {
        bool dialogShown = false;
        run([&dialogShown](TF_Preview *p) {
            // Queued before Ctrl+P, this fires inside the print dialog's modal loop, where the
            // active modal widget is that dialog; rejecting it lets the key handling return.
            QTimer::singleShot(0, p, [&dialogShown] {
                auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
                dialogShown = dialog != nullptr;
                if (dialog)
                    dialog->reject();
            });
            QTest::keyClick(p, Qt::Key_P, Qt::ControlModifier);
            // Cancelling the print dialog leaves the preview open.
            QVERIFY(p->isVisible());
        });
        QVERIFY(dialogShown);
    }

    void failedGenerationIsReportedAndRetried()
    {
        // Makes the first generation's event throw: the window must still open, show the error
        // once and allow a retry.
        m_failFirst = true;
        run([this](TF_Preview *p) {
            QCOMPARE(m_errors.messages, QStringList{"ORA-01476: divisor is equal to zero"});
            QVERIFY(!p->Executed());
            QVERIFY(p->isVisible());
            // A failed generation must not leave an override cursor set.
            QVERIFY(!QApplication::overrideCursor());
            // the page box's next entry tries again
            QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(p, Qt::Key_G, Qt::ControlModifier);
            // Coming back to the page box is what retries: the second pass succeeds and the event
            // has now run twice.
            QVERIFY(p->Executed());
            QCOMPARE(m_generations, 2);
            QCOMPARE(p->NumEdit1->Value(), 1.0);
        });
    }

    // With 60000 rows the preview shows page 1 while later pages are still being laid out, so the
    // steps start without waiting for the end.
    void firstPageShowsWhileTheRestIsLaidOut()
    {
        useLongReport();
        int pagesWhenShown = 0;
        run(
            [&](TF_Preview *p) {
                engine::ReportViewer *v = p->ppViewer1;
                // Polls, because the first page arrives through further event processing.
                QTRY_COMPARE(v->currentPage(), 1);
                QVERIFY2(p->Generating(), "a report this long is still being laid out behind its first page");
                pagesWhenShown = v->pageCount();
                QVERIFY(!p->Document()->isGenerated());
                // the page is on screen, its page count not known yet
                QVERIFY(!blank(v->pageArea()->grab().toImage()));
                // Until the page count is known, the page's text holds an ellipsis where the total
                // goes.
                QVERIFY(p->Document()->pageText(0).contains(QStringLiteral("Página 1 de …")));
                QVERIFY2(p->L_Status->text().contains(QStringLiteral("gerando a página")),
                         qPrintable(p->L_Status->text()));
                // the clerk pages through what exists meanwhile
                QTRY_VERIFY(v->pageCount() >= 3);
                p->SpeedButton5->click();
                QCOMPARE(v->currentPage(), 2);
                QCOMPARE(p->NumEdit1->Value(), 2.0);
                // the rest follows; the page shown stays, and now says how many there are
                QTRY_VERIFY_WITH_TIMEOUT(p->Document()->isGenerated(), 60000);
                QVERIFY(!p->Generating());
                const int pages = v->pageCount();
                QVERIFY(pages > pagesWhenShown);
                QCOMPARE(v->currentPage(), 2);
                QCOMPARE(p->L_Status->text(), QStringLiteral("Página 2 de %1").arg(pages));
                // Once the total is known, it is written into pages already laid out, as page 2's
                // text shows.
                QVERIFY(p->Document()->pageText(1).contains(QStringLiteral("Página 2 de %1").arg(pages)));
                // The thumbnail list and the outline's top level each end with one entry per page.
                QCOMPARE(v->thumbnailView()->model()->rowCount(), pages);
                QCOMPARE(int(p->Document()->outline().children.size()), pages);
                QVERIFY(p->cursor().shape() != Qt::BusyCursor);
            },
            /*waitForPages=*/false);
        QVERIFY(pagesWhenShown > 0);
        // every band's event ran once, paging meanwhile notwithstanding
        QCOMPARE(m_details, kLongRows);
        QCOMPARE(m_generations, 1);
    }

    void escapeStopsGenerationAndCloses_data()
    {
        QTest::addColumn<bool>("sair");
        QTest::newRow("Esc") << false;
        QTest::newRow("Sair") << true;
    }

    // Esc in the page box and the Sair button must each stop the layout and close the window at
    // once. The document is held in a QPointer so it can be inspected right after closing.
    void escapeStopsGenerationAndCloses()
    {
        QFETCH(bool, sair);
        useLongReport();
        QPointer<engine::ReportDocument> document;
        bool closedAtOnce = false;
        run(
            [&](TF_Preview *p) {
                QTRY_COMPARE(p->ppViewer1->currentPage(), 1);
                QVERIFY(p->Generating());
                document = p->Document();
                if (sair)
                    p->B_Sair->click();
                else
                    QTest::keyClick(p->NumEdit1, Qt::Key_Escape);
                // closed by the key itself, not after the remaining pages
                closedAtOnce = !p->isVisible() && !p->Generating() && !document->isGenerated();
            },
            /*waitForPages=*/false);
        QVERIFY(closedAtOnce);
        // no slice runs after the window closed
        const int details = m_details;
        // Processes events for 200 ms; any slice still scheduled would raise m_details in that
        // time.
        QTest::qWait(200);
        QCOMPARE(m_details, details);
        // Fewer detail events than rows shows the generation really stopped partway.
        QVERIFY(details < kLongRows);
        QVERIFY(!QApplication::overrideCursor());
    }

    void printingFinishesTheReportFirst()
    {
        // 6000 rows keep the forced finish short while still giving well over 100 pages.
        useLongReport(6000);
        bool wholeReport = false;
        int offered = 0;
        int pages = 0;
        run(
            [&](TF_Preview *p) {
                QTRY_COMPARE(p->ppViewer1->currentPage(), 1);
                QVERIFY(p->Generating());
                // Queued before the click, this runs inside the print dialog's modal loop, so it
                // sees the document as it stands when the dialog is open.
                QTimer::singleShot(0, p, [&] {
                    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
                    QVERIFY(dialog);
                    wholeReport = p->Document()->isGenerated() && m_details == 6000;
                    offered = dialog->maxPage();
                    pages = p->Document()->pageCount();
                    dialog->reject();
                });
                p->B_Imprime->click();
                // By the time the click returns, the remaining pages have been laid out and the
                // dialog dismissed.
                QVERIFY(!p->Generating());
                QCOMPARE(p->L_Status->text(), QStringLiteral("Página 1 de %1").arg(pages));
            },
            /*waitForPages=*/false);
        // the print dialog came after the last page, offering every page
        QVERIFY(wholeReport);
        QVERIFY(pages > 100);
        // The dialog's last page equals the document's page count, so every page can be printed.
        QCOMPARE(offered, pages);
        QCOMPARE(m_details, 6000);
        QCOMPARE(m_generations, 1);
    }

    void failureWhileLayingOutStopsAndIsRetried()
    {
        useLongReport();
        bool failNow = true;
        // Replaces the counting event from useLongReport: the 5000th detail band throws while
        // failNow is true.
        m_source->report.band(QStringLiteral("bandDetail")).beforePrint = [&] {
            if (++m_details == 5000 && failNow)
                throw std::runtime_error("ORA-01476: divisor is equal to zero");
        };
        run(
            [&](TF_Preview *p) {
                // the error of a band event half-way is reported once and ends generation
                QTRY_COMPARE(m_errors.messages, QStringList{"ORA-01476: divisor is equal to zero"});
                QVERIFY(!p->Generating());
                QVERIFY(!p->Executed());
                QVERIFY(p->isVisible());
                // Waits 100 ms so any slice scheduled after the failure would push the count above
                // 5000.
                QTest::qWait(100);
                QCOMPARE(m_details, 5000);
                // the page box's next entry runs a whole new pass
                failNow = false;
                // Resets the counter so the retry's count can be compared with the full row count.
                m_details = 0;
                QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
                QTest::keyClick(p, Qt::Key_G, Qt::ControlModifier);
                QVERIFY(p->Executed());
                QTRY_VERIFY_WITH_TIMEOUT(p->Document()->isGenerated(), 60000);
                QCOMPARE(m_details, kLongRows);
                QCOMPARE(m_generations, 2);
                QCOMPARE(p->L_Status->text(),
                         QStringLiteral("Página 1 de %1").arg(p->ppViewer1->pageCount()));
                // The successful retry adds no message; the log still holds only the first
                // failure.
                QCOMPARE(m_errors.messages.size(), 1);
            },
            /*waitForPages=*/false);
    }

    void showModalReleasesTheWindow_data()
    {
        QTest::addColumn<bool>("throughPrintForm");
        QTest::newRow("preview window's own routine") << false;
        QTest::newRow("print form's Preview") << true;
    }

    // The window's own routine and the print form's Preview each show the global F_Preview
    // modally, and the queued timer closes it with Esc. Afterwards the window object must be
    // destroyed and the global cleared.
    void showModalReleasesTheWindow()
    {
        QFETCH(bool, throughPrintForm);
        QPointer<TF_Preview> shown;
        // Fires once the modal showing's event loop runs, which is when F_Preview points at the
        // window.
        QTimer::singleShot(0, this, [&] {
            shown = F_Preview;
            QVERIFY(shown);
            QVERIFY(QTest::qWaitForWindowActive(shown));
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        if (throughPrintForm) {
            TF_Print_Form5 form;
            form.Preview(&form, m_source->report);
        } else {
            TF_Preview::ShowModal(nullptr, m_source->report);
        }
        QVERIFY(shown);
        // Polls until the QPointer is null, meaning the window object has been destroyed.
        QTRY_VERIFY(shown.isNull());
        QVERIFY(F_Preview.isNull());
    }

private:
    static constexpr int kLongRows = 60000; // about 1,200 pages

    // A report far longer than one slice lays out, counting its detail bands' events.
    void useLongReport(int rows = kLongRows)
    {
        // Replaces the report built in init, so the failing-generation hook is gone: the report
        // event only counts passes, and m_details restarts from zero.
        m_source = std::make_unique<previewtest::GroupedReport>(rows);
        m_source->report.beforePrint = [this] { ++m_generations; };
        m_details = 0;
        m_source->report.band(QStringLiteral("bandDetail")).beforePrint = [this] { ++m_details; };
    }

    // Something is drawn: not every pixel the same colour.
    static bool blank(const QImage &image)
    {
        // Samples every second pixel in both directions against the top-left one; a 400×300 grab
        // gives 200×150 = 30000 checks.
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixel(x, y) != first)
                    return false;
        return true;
    }

    // Shows the preview of the report modally, runs the steps once it is active (and, unless told
    // otherwise, its pages are all laid out), then closes it.
    void run(const std::function<void(TF_Preview *)> &steps, bool waitForPages = true)
    {
        // The window lives on this stack frame, and Execute blocks in its modal loop until the
        // steps close it.
        TF_Preview preview;
        // Queued before Execute, so this runs inside Execute's modal loop.
        QTimer::singleShot(0, this, [&] {
            if (QTest::qWaitForWindowActive(&preview)) {
                if (waitForPages)
                    [&] { QTRY_VERIFY_WITH_TIMEOUT(!preview.Generating(), 60000); }();
                if (!QTest::currentTestFailed())
                    steps(&preview);
            } else {
                QTest::qFail("the preview did not become active", __FILE__, __LINE__);
            }
            // Closing on every path lets Execute return even after a failure.
            preview.close();
        });
        preview.Execute(m_source->report);
        QVERIFY(!preview.isVisible());
    }

    // Picks the entry by its text and emits activated by hand, since setCurrentIndex does not emit
    // activated. Focus goes to the box first, as it would for a user choosing there. A missing
    // entry fails the test and returns early.
    static void chooseZoom(TF_Preview *p, const QString &entry)
    {
        const int index = p->AdrockComboBox1->findText(entry);
        QVERIFY(index >= 0);
        p->AdrockComboBox1->setFocus();
        p->AdrockComboBox1->setCurrentIndex(index);
        emit p->AdrockComboBox1->activated(index);
    }

    std::unique_ptr<previewtest::GroupedReport> m_source;
    formtest::ErrorLog m_errors;
    // Times the report-level event ran: one per generation pass.
    int m_generations = 0;
    // Detail-band events, counted by the hook from useLongReport or by the failing hook in
    // failureWhileLayingOutStopsAndIsRetried.
    int m_details = 0;
    bool m_failFirst = false;
};

QTEST_MAIN(tst_Preview)
#include "tst_preview.moc"
