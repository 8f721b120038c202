// The preview window as a user drives it: generation once per showing, the page box, the paging
// keys, zoom, the context menu's shortcuts, the outline, and release after the modal showing.

#include "FormTestSupport.h"
#include "PreviewTestSupport.h"

#include "controls/NumEdit.h"
#include "engine/ReportDocument.h"
#include "engine/Viewer.h"
#include "framework/Application.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"

#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <stdexcept>

class tst_Preview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        formtest::installQuietHandler();
        Application::create();
    }

    void init()
    {
        m_errors = {};
        m_errors.install();
        m_source = std::make_unique<previewtest::GroupedReport>();
        m_generations = 0;
        m_failFirst = false;
        m_source->report.beforePrint = [this] {
            ++m_generations;
            if (m_failFirst && m_generations == 1)
                throw std::runtime_error("ORA-01476: divisor is equal to zero");
        };
    }

    void cleanup() { m_source.reset(); }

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
            auto bottom = [v] { return v->scrollRange(Qt::Vertical) - v->clientExtent(Qt::Vertical); };
            QVERIFY2(bottom() > 0, "the page must be taller than the viewer");
            v->gotoPage(2);
            // Page Down in the middle of a page scrolls by ten lines
            QTest::keyClick(p->NumEdit1, Qt::Key_PageDown);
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
            QTest::keyClick(p->NumEdit1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(v->currentPage(), 2);
            QCOMPARE(v->scrollPosition(Qt::Vertical), bottom());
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
            QVERIFY(p->NumEdit1->hasFocus());
        });
    }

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
            closed = !p->isVisible();
        });
        QVERIFY(closed);
    }

    void printGoesThroughTheEnginesDialog()
    {
        bool dialogShown = false;
        run([&dialogShown](TF_Preview *p) {
            QTimer::singleShot(0, p, [&dialogShown] {
                auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
                dialogShown = dialog != nullptr;
                if (dialog)
                    dialog->reject();
            });
            QTest::keyClick(p, Qt::Key_P, Qt::ControlModifier);
            QVERIFY(p->isVisible());
        });
        QVERIFY(dialogShown);
    }

    void failedGenerationIsReportedAndRetried()
    {
        m_failFirst = true;
        run([this](TF_Preview *p) {
            QCOMPARE(m_errors.messages, QStringList{"ORA-01476: divisor is equal to zero"});
            QVERIFY(!p->Executed());
            QVERIFY(p->isVisible());
            QVERIFY(!QApplication::overrideCursor());
            // the page box's next entry tries again
            QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(p, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(p->Executed());
            QCOMPARE(m_generations, 2);
            QCOMPARE(p->NumEdit1->Value(), 1.0);
        });
    }

    void showModalReleasesTheWindow_data()
    {
        QTest::addColumn<bool>("throughPrintForm");
        QTest::newRow("preview window's own routine") << false;
        QTest::newRow("print form's Preview") << true;
    }

    void showModalReleasesTheWindow()
    {
        QFETCH(bool, throughPrintForm);
        QPointer<TF_Preview> shown;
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
        QTRY_VERIFY(shown.isNull());
        QVERIFY(F_Preview.isNull());
    }

private:
    // Shows the preview of the report modally, runs the steps once it is active, then closes it.
    void run(const std::function<void(TF_Preview *)> &steps)
    {
        TF_Preview preview;
        QTimer::singleShot(0, this, [&] {
            if (QTest::qWaitForWindowActive(&preview))
                steps(&preview);
            else
                QTest::qFail("the preview did not become active", __FILE__, __LINE__);
            preview.close();
        });
        preview.Execute(m_source->report);
        QVERIFY(!preview.isVisible());
    }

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
    int m_generations = 0;
    bool m_failFirst = false;
};

QTEST_MAIN(tst_Preview)
#include "tst_preview.moc"
