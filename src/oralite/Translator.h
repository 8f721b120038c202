#pragma once

#include "est11db_export.h"

#include "OraError.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace oralite {

class RoutineCatalog;
struct TranslationCache;

/// One SQLite statement made from Oracle text. A block "BEGIN ... END;" gives one per call or
/// DML statement, in order; a procedure call becomes "SELECT flat_name(args)".
struct EST11DB_EXPORT TranslatedStatement
{
    enum class Kind { Sql, SetRole };
    Kind kind = Kind::Sql;
    QString sql; // SQLite text; bind variables kept as ":NAME", exactly as written
    bool returnsRows = false;
    /// Of a query's select list, the columns that are text by their expression (a literal, "||", TO_CHAR
    /// ...): never read as a DATE, whatever their shape. Empty when the list holds a "*".
    QList<bool> textColumns;
    QString role;     // SetRole: role name, upper case
    QString password; // SetRole: never logged nor shown
};

struct EST11DB_EXPORT Translation
{
    QList<TranslatedStatement> statements;
    /// An error the translator itself detects in Oracle's form (ORA-06550 for a bad block,
    /// ORA-01468/ORA-01719 for misused (+), ORA-00933/ORA-00907 where it is sure of the syntax).
    std::optional<OraError> error;
};

/// Turns the Oracle dialect of the library's statements into SQLite text. Thread-compatible;
/// caches translations by text (and by the catalogue's generation).
class EST11DB_EXPORT Translator
{
public:
    explicit Translator(const RoutineCatalog &catalog);

    Translation translate(const QString &oracleSql) const;

    /// The longest statement taken, in characters: the translation costs a small multiple of the
    /// text, and no statement of the library comes near this.
    static constexpr qsizetype maxStatementLength = 1 << 20;

private:
    const RoutineCatalog &m_catalog;
    std::shared_ptr<TranslationCache> m_cache;
};

} // namespace oralite
