// The report viewer's and the engine's texts follow the language dispatcher: the library's catalogues
// carry them, so a Spanish or English user sees no Portuguese in the preview window.

#include "engine/Document.h"
#include "engine/Viewer.h"
#include "framework/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

namespace {

// Two blank pages, generated with the engine's own progress text.
class BlankDocument : public engine::Document
{
public:
    // Text search is switched on in the settings the viewer reads through settings(), so findNext
    // below runs a search.
    BlankDocument() { m_settings.textSearchEnabled = true; }

    // Emits one status per page, using the engine's translatable text under the "engine::Report"
    // context, so the active catalogue decides the words. For the second page, in English, it
    // reads "Generating page 2". The pages are empty, so no search can succeed.
    void generate() override
    {
        m_pages.clear();
        for (int i = 0; i < 2; ++i) {
            emit statusChanged(QCoreApplication::translate("engine::Report", "Gerando página %1").arg(i + 1));
            auto page = std::make_shared<engine::Page>();
            page->index = i;
            page->mmSize = QSizeF(210, 297);
            m_pages.push_back(page);
        }
        emit pageCountChanged(2);
        emit generated();
    }
    // Counts as generated once generate has added pages.
    bool isGenerated() const override { return !m_pages.empty(); }
    int pageCount() const override { return int(m_pages.size()); }
    std::shared_ptr<const engine::Page> page(int index) override
    {
        // An index outside 0..pageCount()-1 gives nullptr instead of reading past the vector.
        return index >= 0 && index < pageCount() ? m_pages[size_t(index)] : nullptr;
    }
    const engine::OutlineNode &outline() const override { return m_outline; }
    const engine::ReportSettings &settings() const override { return m_settings; }

private:
    std::vector<std::shared_ptr<const engine::Page>> m_pages;
    engine::OutlineNode m_outline;
    engine::ReportSettings m_settings;
};

} // namespace

class tst_EngineTexts : public QObject
{
    Q_OBJECT

private slots:
    void viewerFollowsTheLanguage_data();
    void viewerFollowsTheLanguage();
};

void tst_EngineTexts::viewerFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("notFound");
    QTest::addColumn<QString>("findLabel");
    QTest::newRow("Portuguese is the source text") << 1 << "Gerando página 2"
                                                   << "Texto não encontrado: zzz"
                                                   << "&Localizar:";
    QTest::newRow("Spanish catalogue") << 2 << "Generando página 2"
                                       << "Texto no encontrado: zzz"
                                       << "&Buscar:";
    QTest::newRow("English catalogue") << 3 << "Generating page 2"
                                       << "Text not found: zzz"
                                       << "&Find:";
}

void tst_EngineTexts::viewerFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, progress);
    QFETCH(QString, notFound);
    QFETCH(QString, findLabel);

    LanguageDispatcher dispatcher;
    // The language is set before the viewer is built, so every text it makes follows the row's
    // language.
    dispatcher.setActiveLanguage(language);
    BlankDocument document;
    engine::ReportViewer viewer;
    viewer.setDocument(&document);

    QStringList statuses;
    // Connected before generate, so each status the viewer passes on from the document is
    // collected; the check below shows all of them when the expected one is missing.
    connect(&viewer, &engine::ReportViewer::statusChanged, this,
            [&statuses](const QString &text) { statuses << text; });
    document.generate();
    QVERIFY2(statuses.contains(progress), qPrintable(statuses.join(QLatin1String(" | "))));

    viewer.setSearchText(QStringLiteral("zzz"));
    // The blank pages hold no text, so the search fails and the status names the searched text, as
    // in "Text not found: zzz".
    QVERIFY(!viewer.findNext());
    QCOMPARE(viewer.statusText(), notFound);

    QStringList labels;
    // The find label is found among the viewer's child labels by its text.
    for (const QLabel *label : viewer.findChildren<QLabel *>())
        labels << label->text();
    QVERIFY2(labels.contains(findLabel), qPrintable(labels.join(QLatin1String(" | "))));
}

QTEST_MAIN(tst_EngineTexts)
#include "tst_enginetexts.moc"
