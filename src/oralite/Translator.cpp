#include "Translator.h"

// Pass-through until the dialect translator lands.
namespace oralite {

Translator::Translator(const RoutineCatalog &catalog) : m_catalog(catalog) {}

Translation Translator::translate(const QString &oracleSql) const
{
    Translation t;
    TranslatedStatement s;
    s.sql = oracleSql;
    s.returnsRows = oracleSql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
    t.statements.append(s);
    return t;
}

} // namespace oralite
