#pragma once

#include "est11db_export.h"

#include "OraError.h"

#include <QList>
#include <QString>

#include <optional>

namespace oralite {

/// One significant token of Oracle SQL or PL/SQL text. Whitespace and comments are not tokens;
/// they only set spaceBefore/newlineBefore of the token that follows them.
struct EST11DB_EXPORT Token
{
    enum class Type {
        Word,        // unquoted identifier or keyword, as written
        QuotedIdent, // "name": value holds the name, doubled quotes undone
        String,      // '...', N'...', q'[...]': value holds the content, doubled quotes undone
        Number,
        Bind,      // :NAME or :1, text as written
        Op,        // punctuation and operators: ( ) , . ; || <= := ...
        OuterJoin, // (+), spaces inside allowed
        End        // after the last token
    };
    Type type = Type::End;
    QString text;  // as written in the source
    QString value; // String and QuotedIdent: the content
    QString upper; // Word: the text in upper case, for keyword tests
    int pos = 0;   // offset of the token in the source text
    bool spaceBefore = false;
    bool newlineBefore = false;

    /// keyword in upper case
    bool isWord(QLatin1StringView keyword) const { return type == Type::Word && upper == keyword; }
    bool isOp(QLatin1StringView op) const { return type == Type::Op && text == op; }
};

struct EST11DB_EXPORT Tokens
{
    QList<Token> tokens; // always ends with one Token::Type::End
    std::optional<OraError> error;
};

/// Splits Oracle text into tokens. Reports Oracle's errors for an unterminated literal
/// (ORA-01756), an unterminated or empty quoted identifier (ORA-01740, ORA-01741) and a character
/// that Oracle's SQL does not know (ORA-00911): such characters ([, `, ?, @, $ ...) mean something
/// else to SQLite, so they must never reach it.
EST11DB_EXPORT Tokens tokenize(const QString &sql);

/// The text of a string literal with the given content, single quotes doubled.
EST11DB_EXPORT QString quoteLiteral(const QString &value);
/// The text of a quoted identifier, double quotes doubled.
EST11DB_EXPORT QString quoteIdentifier(const QString &name);

} // namespace oralite
