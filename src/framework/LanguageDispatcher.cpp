/*
 * Keeps one active language for the application by swapping two owned translators in
 * QCoreApplication: the library's own catalogue and Qt's base catalogue. setActiveLanguage removes
 * both, installs the ones the language needs, then reinstalls the overlays so they stay above
 * them; changing the installed translators is what makes Qt send LanguageChange to the windows.
 * The first dispatcher constructed is the one main() returns until it is destroyed.
 */
#include "framework/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>

// Only warnings and above are logged by default, so the info-level "no Qt catalogue" message stays
// silent unless the category is enabled.
Q_LOGGING_CATEGORY(lcLanguage, "est11.framework.language", QtWarningMsg)

namespace {
// Cleared only by the dispatcher it points to, so a second dispatcher never replaces the first
// while the first still exists.
LanguageDispatcher *g_main = nullptr;
}

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent)
{
    if (!g_main)
        g_main = this;
}

LanguageDispatcher::~LanguageDispatcher()
{
    if (g_main == this)
        g_main = nullptr;
    // Without an application object there is nothing to remove the translators from; the
    // unique_ptrs still delete them.
    if (QCoreApplication::instance())
        removeCatalogues();
}

void LanguageDispatcher::removeCatalogues()
{
    // Walks the two owned slots by address so reset() clears the members themselves.
    for (std::unique_ptr<QTranslator> *installed : {&m_catalogue, &m_qtCatalogue}) {
        if (*installed) {
            QCoreApplication::removeTranslator(installed->get());
            installed->reset();
        }
    }
}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

LanguageDispatcher *LanguageDispatcher::main()
{
    return g_main;
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    // Example: 0 and 4 both become Portuguese (1).
    if (language < Portuguese || language > English)
        language = Portuguese;
    // Taken before the assignment; the catalogues are rebuilt even for the same language, but the
    // signal is emitted only on a real change.
    const bool changed = language != m_active;
    m_active = language;

    removeCatalogues();
    // Qt's own dialogs and menus (printing, page set-up, an edit's context menu) follow the language
    // where the system has Qt's catalogues; installed first, so our texts are asked before them.
    if (language != English) {
        const QString name = language == Spanish ? QStringLiteral("qtbase_es") : QStringLiteral("qtbase_pt_BR");
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            m_qtCatalogue = std::move(qt);
        } else {
            qCInfo(lcLanguage) << "no Qt catalogue" << name;
        }
    }
    // Portuguese is the source language, so it needs no catalogue: tr() hands back the source
    // text.
    if (language != Portuguese) {
        const QString suffix = language == Spanish ? QStringLiteral("es") : QStringLiteral("en");
        auto catalogue = std::make_unique<QTranslator>();
        // Reads the resource ":/i18n/est11_es" or ":/i18n/est11_en"; a failed load leaves
        // m_catalogue empty and the library's texts in Portuguese.
        if (catalogue->load(QStringLiteral(":/i18n/est11_") + suffix)) {
            QCoreApplication::installTranslator(catalogue.get());
            m_catalogue = std::move(catalogue);
        } else {
            qCWarning(lcLanguage) << "no catalogue for language" << language;
        }
    }
    // The catalogues just installed now sit above the overlays; reinstalling puts the overlays
    // back on top.
    reinstallOverlays();
    if (changed)
        emit languageChanged(m_active);
}

void LanguageDispatcher::addOverlay(QTranslator *translator)
{
    // Null and already-registered translators are ignored, so each overlay appears once in the
    // list.
    if (!translator || m_overlays.contains(translator))
        return;
    m_overlays.append(translator);
    QCoreApplication::installTranslator(translator);
}

void LanguageDispatcher::removeOverlay(QTranslator *translator)
{
    // removeAll returns how many entries it dropped, so only a registered overlay is taken out of
    // the application.
    if (m_overlays.removeAll(translator) && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator);
}

void LanguageDispatcher::reinstallOverlays()
{
    // The translator installed last is asked first.
    m_overlays.removeAll(QPointer<QTranslator>());
    for (const QPointer<QTranslator> &overlay : std::as_const(m_overlays)) {
        // Removing before installing moves each overlay to the top; an overlay later in the list
        // ends up above the earlier ones.
        QCoreApplication::removeTranslator(overlay);
        QCoreApplication::installTranslator(overlay);
    }
}
