#pragma once

#include "framework/LanguageDispatcher.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

/// A window's translator: bound to a language dispatcher (the library's main one unless told), it
/// follows the dispatcher's active language. The texts themselves live in the library's catalogues
/// and the window retranslates on QEvent::LanguageChange; this object says which language is active
/// and which properties are never translated.
class TsiLang : public QObject
{
    Q_OBJECT

public:
    explicit TsiLang(QObject *owner);

    /// "Portuguese", "Spanish", "English".
    QStringList LangNames() const;
    /// 1 Portuguese, 2 Spanish, 3 English: the dispatcher's, or 1 when unbound.
    int ActiveLanguage() const;
    LanguageDispatcher *LangDispatcher() const { return m_dispatcher; }
    void setLangDispatcher(LanguageDispatcher *dispatcher);

    /// Properties left untouched in every language.
    static QStringList DoNotTranslate();

signals:
    void languageChanged(int language);

private:
    QPointer<LanguageDispatcher> m_dispatcher;
    QMetaObject::Connection m_connection;
};
