/*
 * Turns Oracle SQL or PL/SQL text into a list of tokens for the translator, and builds quoted
 * literals and identifiers back from plain values. tokenize hands the text to a one-shot Scanner
 * whose run loop skips blanks and comments, records whether a blank or line break came before each
 * token, and calls scanToken to classify the token and move the shared cursor m_i. Each
 * sub-scanner either leaves m_i just past its token or stores an Oracle error and returns false,
 * which stops the loop. The list ends with an End token whether or not an error occurred.
 */
#include "Tokenizer.h"

namespace oralite {

namespace {

// A digit first goes to scanNumber instead; '_', '$' or '#' first reach none of the later cases
// and end as ORA-00911.
bool isIdentStart(QChar c)
{
    return c.isLetter();
}

bool isIdentPart(QChar c)
{
    // After the first letter '$' and '#' are allowed too, so "A$B#1" is one Word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Characters a bind name may hold; '$' and '#' are left out because SQLite would end the name there.
bool isBindPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class Scanner
{
public:
    // Keeps a reference to the text, so the QString must outlive the Scanner; tokenize uses it for
    // one run() call only.
    explicit Scanner(const QString &sql) : m_s(sql), m_n(int(sql.size())) {}

    Tokens run()
    {
        Tokens out;
        bool space = false;
        bool newline = false;
        // Checked once over the whole text; on a hit m_i jumps to the end, the loop does nothing
        // and only the End token is appended.
        if (m_s.contains(QChar(0))) { // SQLite would end the text there, also inside a literal
            out.error = OraError(911, QStringLiteral("invalid character"));
            m_i = m_n;
        }
        while (m_i < m_n) {
            const QChar c = m_s.at(m_i);
            if (c.isSpace()) {
                space = true;
                // A lone '\r' sets newlineBefore as well as "\r\n" does.
                if (c == u'\n' || c == u'\r')
                    newline = true;
                ++m_i;
                continue;
            }
            // The comment stops before its '\n', so the next pass reads that '\n' as a blank and
            // sets newline.
            if (c == u'-' && peek(1) == u'-') {
                while (m_i < m_n && m_s.at(m_i) != u'\n')
                    ++m_i;
                space = true;
                continue;
            }
            if (c == u'/' && peek(1) == u'*') {
                const int close = m_s.indexOf(QLatin1String("*/"), m_i + 2);
                m_i = close < 0 ? m_n : close + 2;
                space = true;
                continue;
            }
            Token t;
            t.pos = m_i;
            t.spaceBefore = space;
            t.newlineBefore = newline;
            // The flags reset only when a token starts, so all blanks and comments between two
            // tokens fold into the next token's flags.
            space = newline = false;
            if (!scanToken(t)) {
                out.error = m_error;
                break;
            }
            // text is the raw slice from pos to where scanToken left m_i, so a literal keeps its
            // prefix and quotes here while value holds the content.
            t.text = m_s.mid(t.pos, m_i - t.pos);
            if (t.type == Token::Type::Word)
                t.upper = t.text.toUpper();
            out.tokens.append(t);
        }
        // The End token sits at offset m_n and carries any trailing blank flags; it is appended
        // after an error too.
        Token end;
        end.pos = m_n;
        end.spaceBefore = space;
        end.newlineBefore = newline;
        out.tokens.append(end);
        return out;
    }

private:
    // A null QChar past the end matches none of the characters callers compare with, so they need
    // no bounds check.
    QChar peek(int ahead) const { return m_i + ahead < m_n ? m_s.at(m_i + ahead) : QChar(); }

    // Stores the error for run() and returns false so callers can write "return fail(...)".
    bool fail(int code, const QString &text)
    {
        m_error = OraError(code, text);
        return false;
    }

    bool scanToken(Token &t)
    {
        const QChar c = m_s.at(m_i);
        // N'...', q'[...]', nq'[...]'
        if (c == u'n' || c == u'N' || c == u'q' || c == u'Q') {
            int j = m_i;
            if (c == u'n' || c == u'N')
                ++j;
            const bool q = j < m_n && (m_s.at(j) == u'q' || m_s.at(j) == u'Q');
            if (q)
                ++j;
            // Only a quote right after the prefix makes a literal; "NQX" or "name" leave m_i
            // unchanged and scan as a Word below.
            if (j < m_n && m_s.at(j) == u'\'' && j > m_i) {
                m_i = j;
                // m_i is now on the quote; both scanners step past it themselves.
                return q ? scanQQuote(t) : scanString(t);
            }
        }
        if (isIdentStart(c)) {
            t.type = Token::Type::Word;
            while (m_i < m_n && isIdentPart(m_s.at(m_i)))
                ++m_i;
            return true;
        }
        if (c == u'\'')
            return scanString(t);
        if (c == u'"')
            return scanQuotedIdent(t);
        // ".5" starts a number only because a digit follows the dot; a lone "." becomes an Op.
        if (c.isDigit() || (c == u'.' && peek(1).isDigit()))
            return scanNumber(t);
        // A ':' not followed by a bind character is handled below: ":=" is a two-character Op,
        // anything else fails with ORA-00911.
        if (c == u':' && isBindPart(peek(1))) {
            t.type = Token::Type::Bind;
            ++m_i;
            while (m_i < m_n && isBindPart(m_s.at(m_i)))
                ++m_i;
            return true;
        }
        // If no ')' follows the '+', m_i is untouched and the '(' becomes an ordinary Op below.
        if (c == u'(') {
            // (+), with or without blanks inside
            int j = m_i + 1;
            while (j < m_n && m_s.at(j).isSpace())
                ++j;
            if (j < m_n && m_s.at(j) == u'+') {
                ++j;
                while (j < m_n && m_s.at(j).isSpace())
                    ++j;
                if (j < m_n && m_s.at(j) == u')') {
                    t.type = Token::Type::OuterJoin;
                    m_i = j + 1;
                    return true;
                }
            }
        }
        // Two-character operators are tried before single characters so "<=" is not split into "<"
        // and "=".
        static const char *const twoChar[] = {
            "||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", "**", ".."};
        for (const char *op : twoChar) {
            if (c == QLatin1Char(op[0]) && peek(1) == QLatin1Char(op[1])) {
                t.type = Token::Type::Op;
                m_i += 2;
                return true;
            }
        }
        // Characters outside this set, such as '[', '`', '?' or '@', reach the ORA-00911 failure.
        if (QStringView(u"(),.;+-*/=<>").contains(c)) {
            t.type = Token::Type::Op;
            ++m_i;
            return true;
        }
        return fail(911, QStringLiteral("invalid character"));
    }

    bool scanString(Token &t)
    {
        t.type = Token::Type::String;
        ++m_i; // opening quote
        QString value;
        while (m_i < m_n) {
            const QChar c = m_s.at(m_i);
            if (c == u'\'') {
                // A doubled quote adds one quote: "'it''s'" gives value "it's" while text stays
                // "'it''s'".
                if (peek(1) == u'\'') {
                    value += c;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                t.value = value;
                return true;
            }
            value += c;
            ++m_i;
        }
        // Reached only when the text ends inside the literal.
        return fail(1756, QStringLiteral("quoted string not properly terminated"));
    }

    bool scanQQuote(Token &t)
    {
        t.type = Token::Type::String;
        ++m_i; // quote
        if (m_i >= m_n)
            return fail(1756, QStringLiteral("quoted string not properly terminated"));
        QChar open = m_s.at(m_i);
        if (open.isSpace())
            return fail(911, QStringLiteral("invalid character"));
        // The four bracket openers close with their partner; any other non-blank delimiter closes
        // with itself.
        QChar close = open;
        if (open == u'[')
            close = u']';
        else if (open == u'{')
            close = u'}';
        else if (open == u'(')
            close = u')';
        else if (open == u'<')
            close = u'>';
        const int start = ++m_i;
        // The literal ends at the first close delimiter followed by a quote, with no escape:
        // "q'[a]'b]'" yields value "a". Stopping at m_i + 1 < m_n keeps the pair test inside the
        // text.
        while (m_i + 1 < m_n) {
            if (m_s.at(m_i) == close && m_s.at(m_i + 1) == u'\'') {
                t.value = m_s.mid(start, m_i - start);
                m_i += 2;
                return true;
            }
            ++m_i;
        }
        m_i = m_n;
        return fail(1756, QStringLiteral("quoted string not properly terminated"));
    }

    bool scanQuotedIdent(Token &t)
    {
        t.type = Token::Type::QuotedIdent;
        ++m_i;
        QString value;
        while (m_i < m_n) {
            const QChar c = m_s.at(m_i);
            if (c == u'"') {
                if (peek(1) == u'"') {
                    value += c;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                // The closing quote is consumed before the empty check, so "" fails with ORA-01741
                // rather than ORA-01740.
                if (value.isEmpty())
                    return fail(1741, QStringLiteral("illegal zero-length identifier"));
                t.value = value;
                return true;
            }
            value += c;
            ++m_i;
        }
        return fail(1740, QStringLiteral("missing double quote in identifier"));
    }

    bool scanNumber(Token &t)
    {
        // Digits, an optional fraction, then an exponent only when a digit follows the optional
        // sign: "1e" is Number "1" then Word "e", and "1..2" is Number, Op "..", Number.
        t.type = Token::Type::Number;
        while (m_i < m_n && m_s.at(m_i).isDigit())
            ++m_i;
        // "1..2" is a range in PL/SQL, not a number followed by ".2"
        if (m_i < m_n && m_s.at(m_i) == u'.' && peek(1) != u'.') {
            ++m_i;
            while (m_i < m_n && m_s.at(m_i).isDigit())
                ++m_i;
        }
        if (m_i < m_n && (m_s.at(m_i) == u'e' || m_s.at(m_i) == u'E')) {
            int j = m_i + 1;
            if (j < m_n && (m_s.at(j) == u'+' || m_s.at(j) == u'-'))
                ++j;
            if (j < m_n && m_s.at(j).isDigit()) {
                m_i = j;
                while (m_i < m_n && m_s.at(m_i).isDigit())
                    ++m_i;
            }
        }
        // Digits that QChar calls digits but SQLite does not (other scripts) are not numbers to it.
        for (int k = t.pos; k < m_i; ++k) {
            if (m_s.at(k).unicode() > 0x7f)
                return fail(911, QStringLiteral("invalid character"));
        }
        return true;
    }

    const QString &m_s;
    int m_n;
    int m_i = 0;
    std::optional<OraError> m_error;
};

} // namespace

Tokens tokenize(const QString &sql)
{
    return Scanner(sql).run();
}

QString quoteLiteral(const QString &value)
{
    // Reverses scanString: "it's" becomes "'it''s'".
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString quoteIdentifier(const QString &name)
{
    // a"b becomes "a""b", the form scanQuotedIdent reads back as a"b.
    QString v = name;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace oralite
