// Feeds arbitrary text to the dialect translator. Besides not crashing, the translation must keep
// every string literal and bind variable of the input a literal or bind variable as SQLite reads the
// output: text that came in as data never comes out as SQL.
#include "Connection.h"
#include "Routines.h"
#include "Tokenizer.h"
#include "Translator.h"
#include "TranslatorImpl.h"

#include <QDate>
#include <QMap>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

using namespace oralite;

// The fuzzer links the translator without the driver: the schema names the connection attaches.
QStringList oralite::attachedSchemas()
{
    return {QStringLiteral("VELDA"), QStringLiteral("VELDA_FIS"), QStringLiteral("VELDA_VEN"),
            QStringLiteral("VELDA_MAT")};
}

namespace {

// The literals are the values of single-quoted strings, with doubled quotes collapsed. The binds
// are the raw parameter texts. valid drops to false on an unterminated quote, a blob literal, or a
// prefix character with no name after it.
struct Pieces
{
    QStringList literals;
    QStringList binds;
    bool valid = true;
};

bool idChar(QChar c)
{
    // ASCII letters, digits, '_' and '$', plus every code unit at or above 0x80.
    return (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_' || c == u'$')) || c.unicode() >= 0x80;
}

// The literals and parameters of SQLite text, found the way SQLite's own tokenizer finds them.
Pieces sqlitePieces(const QString &s)
{
    Pieces p;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            ++i;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            // Stops at the newline and leaves it for the whitespace branch.
            while (i < n && s.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const int close = int(s.indexOf(QLatin1String("*/"), i + 2));
            // An unterminated block comment swallows the rest of the text without marking it
            // invalid.
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString v;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == close) {
                    // A doubled closing quote reads as one character, so 'it''s' records it's.
                    // Inside brackets ']' always closes. Only single-quoted values are kept; the
                    // other quote kinds are identifiers and are skipped.
                    if (c != u'[' && j + 1 < n && s.at(j + 1) == close) {
                        v += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                v += s.at(j++);
            }
            if (!closed)
                p.valid = false;
            if (c == u'\'')
                p.literals.append(v);
            i = j;
        } else if ((c == u'x' || c == u'X') && i + 1 < n && s.at(i + 1) == u'\'') {
            p.valid = false; // a blob literal: the translator never writes one
            i += 2;
        } else if (c == u'?') {
            // The digits are kept with the '?', so ?12 is recorded as "?12" and a bare ? as "?".
            int j = i + 1;
            while (j < n && s.at(j).isDigit())
                ++j;
            p.binds.append(s.mid(i, j - i));
            i = j;
        } else if (c == u':' || c == u'@' || c == u'$' || c == u'#') {
            int j = i + 1;
            while (j < n && idChar(s.at(j)))
                ++j;
            // A bare '@', '$' or '#' is invalid. A bare ':' is skipped, and in ":=" the '=' then
            // falls to the last branch.
            if (j == i + 1 &&
                c != u':') // a lone ':' (of ':=') is an illegal token to SQLite, not a parameter
                p.valid = false;
            else if (j > i + 1)
                p.binds.append(s.mid(i, j - i));
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s.at(i + 1).isDigit())) {
            int j = i;
            // The scan takes trailing identifier characters and a sign right after e or E, so 1e+5
            // or 1abc is one token.
            while (j < n &&
                   (idChar(s.at(j)) || s.at(j) == u'.' ||
                    ((s.at(j) == u'+' || s.at(j) == u'-') && (s.at(j - 1) == u'e' || s.at(j - 1) == u'E'))))
                ++j;
            i = j;
        } else if (idChar(c)) {
            while (i < n && idChar(s.at(i)))
                ++i;
        } else {
            // Operators and punctuation are skipped one character at a time.
            ++i;
        }
    }
    return p;
}

// What an input literal may legitimately become: itself, or the canonical text of a date.
QStringList allowedForms(const QString &value)
{
    QStringList forms{value};
    // Adds the translator's canonical text when canonicalDate gives one.
    if (const auto d = translation::canonicalDate(value))
        forms.append(*d);
    const QString v = value.trimmed();
    // If the first ten characters parse as yyyy-MM-dd, the date with a time is also allowed. The
    // time is the eight characters after index 10, or 00:00:00 when there is nothing past the
    // date, and it is not validated.
    const QDate d = QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        forms.append(d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                     (v.size() > 10 ? v.mid(11, 8) : QStringLiteral("00:00:00")));
    return forms;
}

// Aborts so that the fuzzer records the input as a crash after printing both texts.
[[noreturn]] void failed(const char *what, const QString &in, const QString &out)
{
    std::fprintf(stderr, "%s\nINPUT:  %s\nOUTPUT: %s\n", what, in.toUtf8().constData(),
                 out.toUtf8().constData());
    std::abort();
}

const Translator &translator()
{
    // Built once. The catalog registers three scalar functions, a procedure, a table function and
    // a session table, so input that names them can translate.
    static const Translator t = [] {
        RoutineCatalog &c = RoutineCatalog::instance();
        for (const char *name :
             {"VELDA.PKG_VELDA.GET_EMPRESA", "VELDA.PERMISSAO_EMPRESA", "VELDA.PKG_ERRO.MENSAGEM_ERRO"}) {
            ScalarFunction f;
            f.name = QString::fromLatin1(name);
            c.add(f);
        }
        Procedure p;
        p.name = QStringLiteral("VELDA.PKG_VELDA.SET_EMPRESA");
        c.add(p);
        TableFunction t;
        t.name = QStringLiteral("VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO");
        c.add(t);
        c.addSessionTable(QStringLiteral("VELDA.VELDA_SESSION"), QStringLiteral("(NAME VARCHAR2(100))"));
        return Translator(c);
    }();
    return t;
}

} // namespace

// Each input goes through the tokenizer and the translator. Text the tokenizer refuses must also
// be refused by the translator. Any other translation error ends the run without the checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Tokens tokens = tokenize(in);
    const Translation t = translator().translate(in);
    if (tokens.error) {
        if (!t.error)
            failed("text the tokenizer refuses was translated", in, QString());
        return 0;
    }
    if (t.error)
        return 0;

    QStringList inLiterals, inBinds;
    for (const Token &tok : tokens.tokens) {
        if (tok.type == Token::Type::String && !tok.value.isEmpty())
            inLiterals.append(tok.value);
        else if (tok.type == Token::Type::Bind)
            inBinds.append(tok.text);
    }
    QStringList outLiterals, outBinds;
    QString out;
    for (const TranslatedStatement &s : t.statements) {
        // One role statement ends the whole run unchecked.
        if (s.kind == TranslatedStatement::Kind::SetRole)
            return 0; // no SQL: the role and password travel as values
        out += s.sql + QLatin1Char('\n');
        const Pieces p = sqlitePieces(s.sql);
        if (!p.valid)
            failed("output SQLite cannot tokenize", in, s.sql);
        outLiterals << p.literals;
        outBinds << p.binds;
    }
    // Sorting makes the bind check a multiset comparison: order may change, but the count and text
    // of each bind may not.
    inBinds.sort();
    outBinds.sort();
    if (inBinds != outBinds)
        failed("bind variables changed", in, out);
    if (inLiterals.size() != outLiterals.size())
        failed("string literals added or lost", in, out);
    // A multiset of the input literal values, consumed by the two passes below.
    QMap<QString, int> pool;
    for (const QString &l : inLiterals)
        ++pool[l];
    // literals that came out unchanged first, then those that became canonical dates
    QStringList changed;
    // The first pass takes exact matches, so a literal that appears unchanged never uses up a date
    // form meant for another.
    for (const QString &o : outLiterals) {
        if (o.isEmpty())
            failed("an empty literal survived (Oracle reads it as NULL)", in, out);
        if (pool.value(o) > 0)
            --pool[o];
        else
            changed.append(o);
    }
    for (const QString &o : changed) {
        bool found = false;
        // Each changed literal consumes the first remaining input value, in key order, whose
        // allowed forms contain it.
        for (auto it = pool.begin(); it != pool.end() && !found; ++it) {
            if (it.value() > 0 && allowedForms(it.key()).contains(o)) {
                --it.value();
                found = true;
            }
        }
        if (!found)
            failed("a literal came out changed", in, out);
    }
    return 0;
}
