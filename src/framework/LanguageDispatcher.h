#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

#include <memory>

/// The language dispatcher: one active language for all the library's windows, numbered from 1
/// (1 Portuguese, 2 Spanish, 3 English). Portuguese is the source language of every text; the other
/// two install their compiled catalogue into the application, which sends QEvent::LanguageChange to
/// every window so it retranslates. Qt's own texts (print dialog, context menus) follow through Qt's
/// catalogues where they are installed. Windows may also follow languageChanged().
class LanguageDispatcher : public QObject
{
    Q_OBJECT

public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    /// "Portuguese", "Spanish", "English".
    static QStringList languageNames();
    /// The library's dispatcher (the data module's): the first one created that still exists; null
    /// when there is none. Windows' translators bind to it.
    static LanguageDispatcher *main();

    int activeLanguage() const { return m_active; }
    /// Activates a language; a number outside 1..3 activates Portuguese.
    void setActiveLanguage(int language);

    /// A translator kept above the language's catalogue (the control-suite localizer), so its texts
    /// win over the catalogue's. The dispatcher does not own it.
    void addOverlay(QTranslator *translator);
    void removeOverlay(QTranslator *translator);

signals:
    void languageChanged(int language);

private:
    void removeCatalogues();
    void reinstallOverlays();

    int m_active = Portuguese;
    std::unique_ptr<QTranslator> m_catalogue;
    std::unique_ptr<QTranslator> m_qtCatalogue; // Qt's own texts
    QList<QPointer<QTranslator>> m_overlays;
};
