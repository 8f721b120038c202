/*
 * Binds a window's translator object to a LanguageDispatcher (the main one at construction unless
 * rebound) and relays that dispatcher's languageChanged through its own signal. Rebinding drops
 * the earlier connection first, so only one dispatcher is followed at a time.
 */
#include "framework/SiLang.h"

#include "framework/LanguageDispatcher.h"

TsiLang::TsiLang(QObject *owner) : QObject(owner)
{
    // main() is null when no dispatcher exists yet; the object then reports Portuguese until
    // setLangDispatcher binds it.
    setLangDispatcher(LanguageDispatcher::main());
}

QStringList TsiLang::LangNames() const
{
    return LanguageDispatcher::languageNames();
}

int TsiLang::ActiveLanguage() const
{
    // m_dispatcher is a QPointer, so a dispatcher destroyed since binding reads as unbound and
    // Portuguese (1) is reported.
    return m_dispatcher ? m_dispatcher->activeLanguage() : int(LanguageDispatcher::Portuguese);
}

void TsiLang::setLangDispatcher(LanguageDispatcher *dispatcher)
{
    // On the first call the connection is still default-constructed and disconnecting it does
    // nothing.
    disconnect(m_connection);
    m_dispatcher = dispatcher;
    if (dispatcher)
        m_connection =
            connect(dispatcher, &LanguageDispatcher::languageChanged, this, &TsiLang::languageChanged);
}

QStringList TsiLang::DoNotTranslate()
{
    // A fixed list, built anew on each call.
    return {QStringLiteral("Category"),        QStringLiteral("SecondaryShortCuts"),
            QStringLiteral("HelpKeyword"),     QStringLiteral("InitialDir"),
            QStringLiteral("ActivePage"),      QStringLiteral("ImeName"),
            QStringLiteral("DefaultExt"),      QStringLiteral("FileName"),
            QStringLiteral("FieldName"),       QStringLiteral("PickList"),
            QStringLiteral("DisplayFormat"),   QStringLiteral("EditMask"),
            QStringLiteral("KeyList"),         QStringLiteral("LookupDisplayFields"),
            QStringLiteral("DropDownSpecRow"), QStringLiteral("TableName"),
            QStringLiteral("DatabaseName"),    QStringLiteral("IndexName"),
            QStringLiteral("MasterFields"),    QStringLiteral("SQL"),
            QStringLiteral("DeleteSQL"),       QStringLiteral("UpdateSQL"),
            QStringLiteral("ModifySQL"),       QStringLiteral("KeyFields"),
            QStringLiteral("LookupKeyFields"), QStringLiteral("LookupResultField"),
            QStringLiteral("DataField"),       QStringLiteral("KeyField"),
            QStringLiteral("ListField")};
}
