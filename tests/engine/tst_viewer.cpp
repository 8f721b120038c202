// The report viewer driven as a user drives it: zoom, paging, keys, outline, thumbnails and search,
// over a small document of hand-built pages.

#include "engine/Document.h"
#include "engine/Viewer.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace engine;

namespace {

constexpr int kPages = 5;
constexpr QSizeF kA4Mm{210.0, 297.0};

TextRun run(double mmX, double mmBaseline, const QString &text)
{
    TextRun r;
    r.mmOrigin = {mmX, mmBaseline};
    r.text = text;
    r.font.ptSize = 10;
    r.mmAscent = 3.2;
    r.mmDescent = 0.8;
    r.mmWidth = 1.9 * text.size(); // close enough to Arial 10 for boxes; drawing does not depend on it
    return r;
}

// Pages 2 and 4 carry the word searched for, page 4 twice on one line.
Page makePage(int index)
{
    Page page;
    page.index = index;
    page.mmSize = kA4Mm;
    page.items.push_back(RectItem{QRectF(10, 10, 190, 12), true, 0xffd7d7d7, 0.5, 0xff000000});
    page.items.push_back(run(12, 18, QStringLiteral("Divergências da Recepção Física")));
    page.items.push_back(LineItem{QPointF(10, 30), QPointF(200, 30), 0.75, 0xff000000});
    for (int line = 0; line < 20; ++line)
        page.items.push_back(
            run(12, 40 + line * 10, QStringLiteral("Produto %1-%2").arg(index + 1).arg(line)));
    if (index == 1)
        page.items.push_back(run(12, 250, QStringLiteral("Nota com ALVO")));
    if (index == 3)
        page.items.push_back(run(12, 120, QStringLiteral("alvo e outro alvo")));
    page.items.push_back(run(180, 290, QStringLiteral("Pag.: %1").arg(index + 1)));
    return page;
}

// A finished report in memory: generate() counts the pages with the engine's kind of progress text.
class PageListDocument : public Document
{
public:
    PageListDocument()
    {
        m_settings.outlineEnabled = m_settings.outlineVisible = true;
        m_settings.thumbnailsEnabled = m_settings.thumbnailsVisible = true;
        m_settings.textSearchEnabled = true;
        m_settings.defaultSearchText = QStringLiteral("<FindText>");
        m_outline.children.clear();
        for (int i = 0; i < kPages; ++i) {
            OutlineNode pageNode{QStringLiteral("Página %1").arg(i + 1), i, 0, {}};
            if (i == 2)
                pageNode.children.push_back(OutlineNode{QStringLiteral("Nota 4711"), 2, 100.0, {}});
            m_outline.children.push_back(pageNode);
        }
    }

    void generate() override
    {
        m_pages.clear();
        for (int i = 0; i < kPages; ++i) {
            emit statusChanged(QStringLiteral("Gerando página %1").arg(i + 1));
            m_pages.push_back(std::make_shared<const Page>(makePage(i)));
        }
        m_generated = true;
        ++generateCount;
        emit pageCountChanged(kPages);
        emit generated();
    }
    bool isGenerated() const override { return m_generated; }
    int pageCount() const override { return int(m_pages.size()); }
    std::shared_ptr<const Page> page(int index) override
    {
        if (index == failingPage)
            throw std::runtime_error("ORA-20001: falha no evento da banda");
        return index >= 0 && index < pageCount() ? m_pages[size_t(index)] : nullptr;
    }
    const OutlineNode &outline() const override { return m_outline; }
    const ReportSettings &settings() const override { return m_settings; }

    ReportSettings m_settings;
    int generateCount = 0;
    int failingPage = -1; // page(failingPage) throws, as a report event that fails would

private:
    bool m_generated = false;
    std::vector<std::shared_ptr<const Page>> m_pages;
    OutlineNode m_outline;
};

QAbstractScrollArea *areaOf(ReportViewer &viewer)
{
    return static_cast<QAbstractScrollArea *>(viewer.pageArea());
}

} // namespace

class tst_Viewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void zoomScale_data();
    void zoomScale();
    void zoomModesFitTheWidget();
    void pagingEmitsPageAndStatus_data();
    void pagingEmitsPageAndStatus();
    void statusReportsProgressThenPage();
    void scrollBarsFollowZoomAndGotoPage();
    void largeZoomDrawsTheVisiblePart();
    void pagingKeys_data();
    void pagingKeys();
    void outlineClickJumpsToNode();
    void thumbnailClickJumpsToPage();
    void previewAidsFollowSettings();
    void findNextHighlightsAdvancesAndWraps();
    void findNothingClearsHighlight();
    void errorOfAPageGoesToTheHandler();

private:
    std::unique_ptr<PageListDocument> m_doc;
    std::unique_ptr<ReportViewer> m_viewer;
};

void tst_Viewer::init()
{
    m_doc = std::make_unique<PageListDocument>();
    m_viewer = std::make_unique<ReportViewer>();
    m_viewer->resize(1000, 700);
    m_viewer->setDocument(m_doc.get());
    m_viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
}

void tst_Viewer::cleanup()
{
    m_viewer.reset();
    m_doc.reset();
}

void tst_Viewer::zoomScale_data()
{
    QTest::addColumn<ZoomSetting>("setting");
    QTest::addColumn<int>("percentage");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<double>("expected");

    // A4 portrait, dead space 30, a 15-pixel scroll bar, 96 dpi.
    QTest::newRow("page width of a short viewport leaves room for the vertical scroll bar")
        << ZoomSetting::PageWidth << 100 << QSize(800, 600) << (800.0 - 60 - 15) / 210;
    QTest::newRow("page width of a viewport taller than the page needs no scroll bar")
        << ZoomSetting::PageWidth << 100 << QSize(400, 2000) << (400.0 - 60) / 210;
    QTest::newRow("whole page in a wide viewport fits the height")
        << ZoomSetting::WholePage << 100 << QSize(1200, 600) << (600.0 - 60) / 297;
    QTest::newRow("whole page in a tall viewport fits the width")
        << ZoomSetting::WholePage << 100 << QSize(300, 1200) << (300.0 - 60) / 210;
    QTest::newRow("percentage 100 is the real size on the screen")
        << ZoomSetting::Percentage << 100 << QSize(800, 600) << 96.0 / 25.4;
    QTest::newRow("percentage 150 ignores the viewport")
        << ZoomSetting::Percentage << 150 << QSize(10, 10) << 1.5 * 96.0 / 25.4;
}

void tst_Viewer::zoomScale()
{
    QFETCH(ZoomSetting, setting);
    QFETCH(int, percentage);
    QFETCH(QSize, viewport);
    QFETCH(double, expected);
    ZoomInput in;
    in.setting = setting;
    in.percentage = percentage;
    in.pageMm = kA4Mm;
    in.viewportPx = viewport;
    in.deadSpacePx = 30;
    in.scrollBarExtentPx = 15;
    in.logicalDpiX = 96;
    QCOMPARE(scaleForZoom(in), expected);
}

void tst_Viewer::zoomModesFitTheWidget()
{
    ReportViewer &v = *m_viewer;
    auto *area = areaOf(v);

    // GIVEN the stored setting, page width: the page and its dead space span the client width exactly.
    QCOMPARE(v.zoomSetting(), ZoomSetting::PageWidth);
    QVERIFY(qAbs(v.scrollRange(Qt::Horizontal) - v.clientExtent(Qt::Horizontal)) <= 1);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QVERIFY(area->verticalScrollBar()->maximum() > 0);

    // WHEN whole page: THEN the page fits both ways and the height is the binding one in a wide widget.
    v.setZoomSetting(ZoomSetting::WholePage);
    QVERIFY(v.scrollRange(Qt::Vertical) <= v.clientExtent(Qt::Vertical));
    QVERIFY(v.scrollRange(Qt::Horizontal) <= v.clientExtent(Qt::Horizontal));
    QVERIFY(qAbs(v.scrollRange(Qt::Vertical) - v.clientExtent(Qt::Vertical)) <= 1);
    QCOMPARE(area->verticalScrollBar()->maximum(), 0);

    // WHEN 100%: THEN the page shows at its real size on this screen, whatever the widget's size.
    v.setZoomPercentage(100);
    QCOMPARE(v.zoomSetting(), ZoomSetting::Percentage);
    QCOMPARE(v.pixelsPerMm(), v.logicalDpiX() / 25.4);
    QCOMPARE(v.effectivePercentage(), 100);
    QCOMPARE(v.scrollRange(Qt::Vertical), qCeil(297 * v.pixelsPerMm()) + 2 * v.deadSpace());

    // WHEN the widget shrinks under whole page: THEN the scale follows it.
    v.setZoomSetting(ZoomSetting::WholePage);
    const double before = v.pixelsPerMm();
    v.resize(600, 400);
    QTRY_VERIFY(v.pixelsPerMm() < before);
    QVERIFY(qAbs(v.scrollRange(Qt::Vertical) - v.clientExtent(Qt::Vertical)) <= 1);
}

void tst_Viewer::pagingEmitsPageAndStatus_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<QList<int>>("expectedSignals");

    QTest::newRow("next twice then prior") << "n,n,p" << 2 << QList<int>{2, 3, 2};
    QTest::newRow("last then first") << "l,f" << 1 << QList<int>{5, 1};
    QTest::newRow("prior on the first page stays silently") << "p" << 1 << QList<int>{};
    QTest::newRow("next on the last page stays silently") << "l,n" << 5 << QList<int>{5};
    QTest::newRow("go to a page number") << "g4" << 4 << QList<int>{4};
    QTest::newRow("go to a page past the end shows the last") << "g99" << 5 << QList<int>{5};
    QTest::newRow("go to page 0 shows the first") << "g3,g0" << 1 << QList<int>{3, 1};
    QTest::newRow("go to the page shown emits nothing") << "g1" << 1 << QList<int>{};
    QTest::newRow("go past the end from the last page announces the last again")
        << "l,g99" << 5 << QList<int>{5, 5};
}

void tst_Viewer::pagingEmitsPageAndStatus()
{
    QFETCH(QString, actions);
    QFETCH(int, expectedPage);
    QFETCH(QList<int>, expectedSignals);
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    QCOMPARE(v.currentPage(), 1);

    QSignalSpy pages(&v, &ReportViewer::pageChanged);
    for (const QString &a : actions.split(QLatin1Char(','))) {
        switch (a.at(0).toLatin1()) {
        case 'n':
            v.nextPage();
            break;
        case 'p':
            v.priorPage();
            break;
        case 'f':
            v.firstPage();
            break;
        case 'l':
            v.lastPage();
            break;
        case 'g':
            v.gotoPage(a.mid(1).toInt());
            break;
        }
    }
    QList<int> got;
    for (const QList<QVariant> &args : pages)
        got << args.at(0).toInt();
    QCOMPARE(got, expectedSignals);
    QCOMPARE(v.currentPage(), expectedPage);
    QCOMPARE(v.statusText(), QStringLiteral("Página %1 de 5").arg(expectedPage));
}

void tst_Viewer::statusReportsProgressThenPage()
{
    ReportViewer &v = *m_viewer;
    QCOMPARE(v.currentPage(), 0);
    QCOMPARE(v.pageCount(), 0);
    QSignalSpy status(&v, &ReportViewer::statusChanged);
    QSignalSpy pages(&v, &ReportViewer::pageChanged);

    m_doc->generate();

    QStringList texts;
    for (const QList<QVariant> &args : status)
        texts << args.at(0).toString();
    QCOMPARE(texts, (QStringList{"Gerando página 1", "Gerando página 2", "Gerando página 3",
                                 "Gerando página 4", "Gerando página 5", "Página 1 de 5"}));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), 1);
    QCOMPARE(m_doc->generateCount, 1); // the viewer shows what it is given; it never generates

    // A second run starts again on page 1.
    v.gotoPage(3);
    pages.clear();
    m_doc->generate();
    QCOMPARE(v.currentPage(), 1);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(v.statusText(), QStringLiteral("Página 1 de 5"));
}

void tst_Viewer::scrollBarsFollowZoomAndGotoPage()
{
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    v.setZoomPercentage(100);
    const int bottom = v.scrollRange(Qt::Vertical) - v.clientExtent(Qt::Vertical);
    QVERIFY(bottom > 0);

    v.setLineIncrement(Qt::Vertical, 25);
    QCOMPARE(v.lineIncrement(Qt::Vertical), 25);
    v.setScrollPosition(Qt::Vertical, 300);
    QCOMPARE(v.scrollPosition(Qt::Vertical), 300);

    // Pages of one size: going to another page keeps the place on the page.
    v.gotoPage(4);
    QCOMPARE(v.scrollPosition(Qt::Vertical), 300);

    // Positions are clamped to 0 .. range - client extent.
    v.setScrollPosition(Qt::Vertical, 100000);
    QCOMPARE(v.scrollPosition(Qt::Vertical), bottom);
    v.setScrollPosition(Qt::Vertical, -5);
    QCOMPARE(v.scrollPosition(Qt::Vertical), 0);

    // Doubling the zoom keeps the same part of the page in view.
    v.setScrollPosition(Qt::Vertical, 400);
    const double fraction = 400.0 / v.scrollRange(Qt::Vertical);
    v.setZoomPercentage(200);
    QVERIFY(qAbs(v.scrollPosition(Qt::Vertical) - fraction * v.scrollRange(Qt::Vertical)) <= 2);
    QVERIFY(v.scrollRange(Qt::Horizontal) > v.clientExtent(Qt::Horizontal));
    v.setScrollPosition(Qt::Horizontal, 50);
    QCOMPARE(v.scrollPosition(Qt::Horizontal), 50);
}

void tst_Viewer::largeZoomDrawsTheVisiblePart()
{
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    // At 1000% an A4 page is about 8,000 x 11,000 pixels: too large to keep as a picture.
    v.setZoomPercentage(1000);
    const QImage shot = areaOf(v)->viewport()->grab().toImage();
    // 12 pixels inside the grey heading box that starts 10 mm from the page's corner.
    const int at = v.deadSpace() + qRound(10 * v.pixelsPerMm()) + 12;
    QCOMPARE(shot.pixelColor(QPoint(at, at) * shot.devicePixelRatio()).name(), QStringLiteral("#d7d7d7"));
}

void tst_Viewer::pagingKeys_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QString>("startPos"); // "top", "bottom" or a number of pixels
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<QString>("expectedPos"); // "top", "bottom", or a number

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Page Down at the bottom of page 2 shows the top of page 3")
        << 2 << "bottom" << int(Qt::Key_PageDown) << none << 3 << "top";
    QTest::newRow("Page Up at the top of page 3 shows the bottom of page 2")
        << 3 << "top" << int(Qt::Key_PageUp) << none << 2 << "bottom";
    QTest::newRow("Page Down mid-page scrolls ten line increments")
        << 2 << "100" << int(Qt::Key_PageDown) << none << 2 << "300";
    QTest::newRow("Page Up mid-page scrolls ten line increments back")
        << 2 << "450" << int(Qt::Key_PageUp) << none << 2 << "250";
    QTest::newRow("Page Up at the top of the first page stays")
        << 1 << "top" << int(Qt::Key_PageUp) << none << 1 << "top";
    QTest::newRow("Page Down at the bottom of the last page stays")
        << 5 << "bottom" << int(Qt::Key_PageDown) << none << 5 << "bottom";
    QTest::newRow("End scrolls to the bottom of the page")
        << 2 << "top" << int(Qt::Key_End) << none << 2 << "bottom";
    QTest::newRow("Ctrl+End shows the last page") << 2 << "100" << int(Qt::Key_End) << ctrl << 5 << "100";
    QTest::newRow("Ctrl+Shift+End scrolls to the bottom of the page")
        << 2 << "top" << int(Qt::Key_End) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2 << "bottom";
    QTest::newRow("Home scrolls to the top of the page")
        << 3 << "bottom" << int(Qt::Key_Home) << none << 3 << "top";
    QTest::newRow("Ctrl+Home shows the first page") << 3 << "100" << int(Qt::Key_Home) << ctrl << 1 << "100";
    QTest::newRow("Down scrolls one line increment") << 2 << "100" << int(Qt::Key_Down) << none << 2 << "120";
    QTest::newRow("Up scrolls one line increment") << 2 << "100" << int(Qt::Key_Up) << none << 2 << "80";
}

void tst_Viewer::pagingKeys()
{
    QFETCH(int, startPage);
    QFETCH(QString, startPos);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expectedPage);
    QFETCH(QString, expectedPos);
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    v.setZoomPercentage(100);
    v.setLineIncrement(Qt::Vertical, 20);
    const int bottom = v.scrollRange(Qt::Vertical) - v.clientExtent(Qt::Vertical);
    QVERIFY(bottom > 500);
    auto pos = [bottom](const QString &p) { return p == "top" ? 0 : p == "bottom" ? bottom : p.toInt(); };

    v.gotoPage(startPage);
    v.setScrollPosition(Qt::Vertical, pos(startPos));
    // The keys reach the page area as a user presses them.
    QTest::keyClick(v.pageArea(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(v.currentPage(), expectedPage);
    QCOMPARE(v.scrollPosition(Qt::Vertical), pos(expectedPos));
}

void tst_Viewer::outlineClickJumpsToNode()
{
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    v.setZoomPercentage(100);
    QTreeView *tree = v.outlineView();
    QVERIFY(tree->isVisible());
    QCOMPARE(tree->model()->rowCount(), kPages);
    tree->expandAll();

    // The group node "Nota 4711" starts 100 mm down page 3.
    const QModelIndex pageThree = tree->model()->index(2, 0);
    const QModelIndex group = tree->model()->index(0, 0, pageThree);
    QCOMPARE(group.data().toString(), QStringLiteral("Nota 4711"));
    QSignalSpy pages(&v, &ReportViewer::pageChanged);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(group).center());

    QCOMPARE(v.currentPage(), 3);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(v.scrollPosition(Qt::Vertical), qRound(v.deadSpace() + 100.0 * v.pixelsPerMm()));

    // A page node shows the top of its page.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualRect(tree->model()->index(4, 0)).center());
    QCOMPARE(v.currentPage(), 5);
    QCOMPARE(v.scrollPosition(Qt::Vertical), v.deadSpace());

    // The outline follows paging done elsewhere.
    v.gotoPage(2);
    QCOMPARE(tree->currentIndex(), tree->model()->index(1, 0));
}

void tst_Viewer::thumbnailClickJumpsToPage()
{
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    QListView *thumbs = v.thumbnailView();
    QVERIFY(thumbs->isVisible());
    QCOMPARE(thumbs->model()->rowCount(), kPages);
    const QPixmap first = thumbs->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
    QVERIFY(!first.isNull());
    QVERIFY(first.height() > first.width()); // a portrait page

    const QModelIndex second = thumbs->model()->index(1, 0);
    thumbs->scrollTo(second);
    QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, thumbs->visualRect(second).center());
    QCOMPARE(v.currentPage(), 2);

    // Paging elsewhere moves the current thumbnail along.
    v.lastPage();
    QCOMPARE(thumbs->currentIndex().row(), kPages - 1);
}

void tst_Viewer::previewAidsFollowSettings()
{
    // The receipt detail's settings: thumbnails only, no outline and no search.
    PageListDocument detail;
    detail.m_settings.outlineEnabled = false;
    detail.m_settings.textSearchEnabled = false;
    ReportViewer v;
    v.setDocument(&detail);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QVERIFY(!v.outlineView()->isVisible());
    QVERIFY(v.thumbnailView()->isVisible());
    QVERIFY(!v.searchEdit()->isVisible());

    // The listing's settings: all three; the default "<FindText>" is a hint, so the box opens empty.
    QVERIFY(m_viewer->outlineView()->isVisible());
    QVERIFY(m_viewer->searchEdit()->isVisible());
    QCOMPARE(m_viewer->searchEdit()->text(), QString());
    QCOMPARE(m_viewer->searchEdit()->placeholderText(), QStringLiteral("Localizar texto"));

    // Any other default text is the search word the box opens with.
    PageListDocument worded;
    worded.m_settings.defaultSearchText = QStringLiteral("Parafuso");
    ReportViewer w;
    w.setDocument(&worded);
    QCOMPARE(w.searchEdit()->text(), QStringLiteral("Parafuso"));
    QCOMPARE(w.searchEdit()->placeholderText(), QString());
}

void tst_Viewer::findNextHighlightsAdvancesAndWraps()
{
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    v.setZoomSetting(ZoomSetting::WholePage);
    auto *area = areaOf(v);
    QLineEdit *edit = v.searchEdit();
    edit->clear();
    QTest::keyClicks(edit, "Alvo");

    // Enter in the search box finds the first match after the top of page 1: on page 2.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(v.currentPage(), 2);
    QCOMPARE(v.highlightPage(), 2);
    const QRectF onTwo = v.highlightMm();
    QVERIFY(QRectF(12, 246, 40, 5).contains(onTwo.center()));

    // The highlight is painted over the match.
    const QImage shot = area->viewport()->grab().toImage();
    const QSize client = area->viewport()->size();
    const int contentW = qCeil(kA4Mm.width() * v.pixelsPerMm()) + 2 * v.deadSpace();
    const int contentH = qCeil(kA4Mm.height() * v.pixelsPerMm()) + 2 * v.deadSpace();
    const QPointF origin((client.width() - contentW) / 2 + v.deadSpace(),
                         (client.height() - contentH) / 2 + v.deadSpace());
    const QPoint centre = (origin + onTwo.center() * v.pixelsPerMm()).toPoint();
    const QColor painted = shot.pixelColor(centre * shot.devicePixelRatio());
    // Yellow over white paper or black glyphs: never grey.
    QVERIFY2(painted.red() > painted.blue() + 60 && painted.green() > painted.blue() + 40,
             qPrintable(painted.name()));

    // F3 goes on: both matches of page 4, left to right, then round to page 2 again.
    QTest::keyClick(&v, Qt::Key_F3);
    QCOMPARE(v.highlightPage(), 4);
    const QRectF firstOnFour = v.highlightMm();
    QVERIFY(v.findNext());
    QCOMPARE(v.currentPage(), 4);
    QVERIFY(v.highlightMm().left() > firstOnFour.right());
    QCOMPARE(v.highlightMm().top(), firstOnFour.top());
    QVERIFY(v.findNext());
    QCOMPARE(v.currentPage(), 2);
    QCOMPARE(v.highlightMm(), onTwo);

    // Paging away and searching again starts from the page shown.
    v.gotoPage(3);
    QVERIFY(v.findNext());
    QCOMPARE(v.highlightPage(), 4);
    QCOMPARE(v.highlightMm(), firstOnFour);
}

void tst_Viewer::findNothingClearsHighlight()
{
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    v.setSearchText(QStringLiteral("alvo"));
    QVERIFY(v.findNext());
    QCOMPARE(v.highlightPage(), 2);

    v.setSearchText(QStringLiteral("inexistente"));
    QCOMPARE(v.highlightPage(), 0);
    QVERIFY(!v.findNext());
    QCOMPARE(v.highlightPage(), 0);
    QCOMPARE(v.currentPage(), 2);
    QVERIFY(v.statusText().contains(QStringLiteral("inexistente")));
}

void tst_Viewer::errorOfAPageGoesToTheHandler()
{
    ReportViewer &v = *m_viewer;
    m_doc->generate();
    QStringList errors;
    v.setErrorHandler(
        [&errors](QObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    m_doc->failingPage = 3;

    // GIVEN page 4 fails to lay out WHEN its thumbnail is clicked THEN the handler gets the error's text
    // and the viewer stays where it was.
    QListView *thumbs = v.thumbnailView();
    const QModelIndex fourth = thumbs->model()->index(3, 0);
    thumbs->scrollTo(fourth);
    QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, thumbs->visualRect(fourth).center());
    QCOMPARE(errors, QStringList{"ORA-20001: falha no evento da banda"});
    QCOMPARE(v.currentPage(), 1);
    QCOMPARE(v.statusText(), QStringLiteral("Página 1 de 5"));

    // The same through the keys: Page Down at the bottom of page 3 keeps page 3.
    v.gotoPage(3);
    QTest::keyClick(v.pageArea(), Qt::Key_End);
    QTest::keyClick(v.pageArea(), Qt::Key_PageDown);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(v.currentPage(), 3);
}

QTEST_MAIN(tst_Viewer)
#include "tst_viewer.moc"
