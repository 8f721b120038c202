// Queries and expressions: the rewrites inside one SQL statement.
#include "TranslatorImpl.h"

#include "Connection.h"

#include <QDate>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace oralite::translation {

namespace {

// Whether a character can belong to a word-like token: letters, digits, '_', '$', '#', either
// quote character, or anything outside ASCII. needsSpace uses it so two such pieces written side
// by side stay apart.
bool wordish(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'\'' || c == u'"' ||
           c.unicode() >= 0x80;
}

bool opChar(QChar c)
{
    return QStringView(u"-+*/|<>=!^~%&").contains(c);
}

// Decides whether Out::add must insert a space between the last written character p and the next
// piece's first character n even when none was asked for. Two word characters would merge
// ("SELECT" "x"), and two operator characters would form a new operator or a comment ("-" then "-"
// gives "--"). A ':' keeps a bind name apart, and a dot next to a digit would read as part of a
// number.
bool needsSpace(QChar p, QChar n)
{
    return (wordish(p) && wordish(n)) || (opChar(p) && opChar(n)) || p == u':' ||
           (p == u'.' && n.isDigit()) || (p.isDigit() && n == u'.');
}

// Words that end an operand: an identifier after a complete operand is an alias, these are not.
const QSet<QString> &keywords()
{
    // Built on the first call and shared from then on.
    static const QSet<QString> set =
        wordSet({"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "AS", "IS", "IN", "LIKE", "LIKEC", "LIKE2", "LIKE4",
                 "BETWEEN", "ESCAPE", "THEN", "ELSE", "END", "WHEN", "ORDER", "GROUP", "BY", "HAVING", "UNION",
                 "INTERSECT", "MINUS", "EXCEPT", "ASC", "DESC", "NULLS", "ON", "JOIN", "LEFT", "RIGHT", "INNER",
                 "OUTER", "FULL", "CROSS", "NATURAL", "USING", "SET", "VALUES", "INTO", "DISTINCT", "ALL", "UNIQUE",
                 "ANY", "SOME", "EXISTS", "CONNECT", "START", "WITH", "PRIOR", "FOR", "UPDATE", "DELETE", "INSERT",
                 "MERGE", "RETURNING", "DEFAULT", "OVER", "PARTITION", "WITHIN", "KEEP", "BEGIN", "DECLARE",
                 "IDENTIFIED"});
    return set;
}

// Functions whose result is text whatever their argument: a date string compared with them stays text.
const QSet<QString> &textFunctions()
{
    // Built on the first call and shared; textValued looks up the last name of a call chain in it,
    // compared in upper case.
    static const QSet<QString> set =
        wordSet({"UPPER", "LOWER", "TO_CHAR", "SUBSTR", "SUBSTRB", "TRIM", "LTRIM", "RTRIM", "REPLACE", "LPAD", "RPAD",
                 "CONCAT", "INITCAP", "TRANSLATE", "CHR", "NLS_UPPER", "NLS_LOWER", "NLS_INITCAP"});
    return set;
}

} // namespace

// Appends one piece of output. An empty piece is dropped, so it never brings a separator with it.
// Nothing goes before the first piece. After that a newline wins over a space, and with Sep::None
// a space is still added when needsSpace says the two ends would fuse: "f" then "(" gives "f(",
// while "a" then "b" gives "a b".
void Out::add(const QString &text, Sep sep)
{
    if (text.isEmpty())
        return;
    if (!m_text.isEmpty()) {
        if (sep == Sep::Newline)
            m_text += QLatin1Char('\n');
        else if (sep == Sep::Space || needsSpace(m_text.back(), text.front()))
            m_text += QLatin1Char(' ');
    }
    m_text += text;
}

// Carries the source token's own spacing into the output; a newline before the token wins over a
// space.
Out::Sep Out::sepOf(const Token &t)
{
    return t.newlineBefore ? Sep::Newline : t.spaceBefore ? Sep::Space : Sep::None;
}

// Accepts D/M/YYYY with an optional H:MM:SS (day and month of one or two digits, the year of
// exactly four) and gives it in ISO form. For example "1/2/2024" gives "2024-02-01 00:00:00".
// "31/2/2024" fails because QDate rejects it, and "1/2/2024 24:00:00" fails because QTime rejects
// hour 24.
std::optional<QString> canonicalDate(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2}):(\\d{2}))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Capture 3 is the year, 2 the month and 1 the day: the literal is read day first.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime t = m.captured(4).isEmpty()
                        ? QTime(0, 0)
                        : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           t.toString(QStringLiteral("HH:mm:ss"));
}

// For text shaped like a date (day, slash, two more slash-separated fields, optional time) that
// canonicalDate still refuses, picks the error an implicit conversion would raise. Text of another
// shape, or a valid date, gives nullopt. Checks run in a fixed order: a non-digit in any field,
// then year 0, month range, day range, day within the month, hour, minutes, seconds. For example
// "31/02/2024" passes day 1..31 but exceeds February's 29 days, giving 1839.
std::optional<OraError> dateLiteralError(const QString &text)
{
    // Shaped as the session's DD/MM/YYYY [HH24:MI:SS], and so meant as a date where a date is compared.
    static const QRegularExpression shape(QStringLiteral(
        "^\\s*(\\d{1,2})/([^/\\s]{1,2})/([^/\\s]{1,4})(?:\\s+([^:\\s]{1,2}):([^:\\s]{1,2}):([^:\\s]{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch() || canonicalDate(text))
        return std::nullopt;
    for (int i = 1; i <= 6; ++i) {
        for (QChar c : m.captured(i)) {
            // isDigit also accepts digits of other scripts; the extra bound keeps only ASCII 0-9
            // as numeric here.
            if (!c.isDigit() || c.unicode() >= 0x80)
                return OraError(1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
        }
    }
    const int day = m.captured(1).toInt(), month = m.captured(2).toInt(), year = m.captured(3).toInt();
    if (year == 0)
        return OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    if (month < 1 || month > 12)
        return OraError(1843, QStringLiteral("not a valid month"));
    if (day < 1 || day > 31)
        return OraError(1847, QStringLiteral("day of month must be between 1 and last day of month"));
    // Reached only with year nonzero and month 1..12, so the QDate built here is valid and
    // daysInMonth is meaningful.
    if (day > QDate(year, month, 1).daysInMonth())
        return OraError(1839, QStringLiteral("date not valid for month specified"));
    // With no time part the captures are empty and toInt gives 0, which passes these three checks.
    if (m.captured(4).toInt() > 23)
        return OraError(1850, QStringLiteral("hour must be between 0 and 23"));
    if (m.captured(5).toInt() > 59)
        return OraError(1851, QStringLiteral("minutes must be between 0 and 59"));
    if (m.captured(6).toInt() > 59)
        return OraError(1852, QStringLiteral("seconds must be between 0 and 59"));
    // Every field is in range but the layout still differs from canonicalDate's, e.g. "1/2/24" (a
    // two-digit year) or a minute written with one digit.
    return OraError(1861, QStringLiteral("literal does not match format string"));
}

// Writes a routine's flat name bare when every character is an ASCII letter, digit or '_', and as
// a quoted identifier otherwise.
QString flatText(const QString &qualifiedName)
{
    const QString flat = RoutineCatalog::flatName(qualifiedName);
    for (QChar c : flat) {
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_')))
            return quoteIdentifier(flat);
    }
    return flat;
}

// ---- helpers ---------------------------------------------------------------------------------

bool StatementWriter::isKeyword(int i) const
{
    // Only unquoted words can be keywords; a quoted "FROM" is a name.
    return m_t[i].type == Token::Type::Word && keywords().contains(m_t[i].upper);
}

bool StatementWriter::isSubquery(int open) const
{
    // Found for every parenthesis at once, without recursion: "((((...SELECT" may nest deeper than
    // any stack allows, and asking at each level would cost the square of the depth.
    return open >= 0 && open < m_subquery.size() && m_subquery[open];
}

bool StatementWriter::isComparison(int i) const
{
    // Covers Oracle's ^= and ~= inequality spellings beside the common ones; these are the
    // operators region rewrites around date and text literals.
    if (m_t[i].type != Token::Type::Op)
        return false;
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                    QStringLiteral("^="), QStringLiteral("~="), QStringLiteral("<"),
                                    QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
    return ops.contains(m_t[i].text);
}

// Steps over a whole parenthesized group to the token after its ')'; any other token, or a '('
// whose match is not after it, advances by one.
int StatementWriter::skip(int i) const
{
    if (op(i, "(") && m_match[i] > i)
        return m_match[i] + 1;
    return i + 1;
}

QString StatementWriter::ident(int i) const
{
    const Token &t = m_t[i];
    // A quoted identifier keeps its case as written; an unquoted one is compared upper-cased, as
    // Oracle folds it.
    return t.type == Token::Type::QuotedIdent ? t.value : t.upper;
}

// Same rule as ident, but as text to write into SQLite's statement.
QString StatementWriter::identText(int i) const
{
    const Token &t = m_t[i];
    if (t.type == Token::Type::QuotedIdent)
        return quoteIdentifier(t.value);
    const QString &up = t.upper;
    // SQLite ends an unquoted name at '#' (and reads '$' its own way): keep such names whole.
    if (up.contains(QLatin1Char('#')) || up.contains(QLatin1Char('$')))
        return quoteIdentifier(up);
    return up;
}

// Whether a name starting at i stands where only an expression can (after an operator, '(' or
// ',', or a keyword that an expression follows), so that "name(" there is a call and never the
// column list of a table (INSERT INTO t (...), CREATE TABLE t (...), REFERENCES t (...)).
bool StatementWriter::callPosition(int i) const
{
    // The first token of a statement is never in call position.
    if (i == 0)
        return false;
    const Token &t = m_t[i - 1];
    // After ')' the parentheses end an operand, and after '.' the name continues a dotted chain,
    // so neither starts an expression; any other operator does, as in "x = f(".
    if (t.type == Token::Type::Op)
        return !t.isOp(QLatin1StringView(")")) && !t.isOp(QLatin1StringView("."));
    static const QSet<QString> before =
        wordSet({"SELECT", "WHERE", "AND", "OR", "NOT", "WHEN", "THEN", "ELSE", "CASE", "HAVING", "BY", "DISTINCT",
                 "UNIQUE", "ALL", "LIKE", "BETWEEN", "ESCAPE", "PRIOR"});
    return t.type == Token::Type::Word && before.contains(t.upper);
}

// The set of attached schema names is filled once, at the first call, and reused for every later
// call in the process.
bool StatementWriter::isSchema(const QString &name)
{
    static const QSet<QString> schemas = [] {
        QSet<QString> set;
        for (const QString &schema : attachedSchemas())
            set.insert(schema);
        return set;
    }();
    return schemas.contains(name);
}

// Whether a name starting at i stands where a table does: after FROM, JOIN, UPDATE, DELETE or a
// comma of a FROM list.
bool StatementWriter::tableReference(int i) const
{
    // Decided from the one token before i alone; any comma there counts.
    if (i == 0)
        return false;
    if (op(i - 1, ","))
        return true;
    return word(i - 1, "FROM") || word(i - 1, "JOIN") || word(i - 1, "UPDATE") || word(i - 1, "DELETE");
}

// A word that is not a keyword, a quoted identifier, or AS itself can begin an alias; past the end
// there is none.
bool StatementWriter::isAlias(int i) const
{
    if (i >= m_t.size())
        return false;
    return (m_t[i].type == Token::Type::Word && !isKeyword(i)) || m_t[i].type == Token::Type::QuotedIdent ||
           word(i, "AS");
}

// Reports a dotted call whose name the catalog does not know. Each part is double-quoted and
// joined by dots: names {PKG, F} give "\"PKG\".\"F\": invalid identifier". Outside a block this is
// ORA-00904. Inside one, a DML statement reports the nested ORA-00904 inside ORA-06550, and any
// other statement reports PLS-00201 with the bare dotted name.
void StatementWriter::unknownRoutine(int i, const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted.append(QLatin1Char('"') + n + QLatin1Char('"'));
    const QString text = QStringLiteral("%1: invalid identifier").arg(quoted.join(QLatin1Char('.')));
    if (m_blockStatement < 0) {
        fail(904, text);
        return;
    }
    // inside a block nothing runs: the block fails to compile, as PL/SQL reports it
    const int s = m_blockStatement;
    if (word(s, "DELETE") || word(s, "UPDATE") || word(s, "INSERT") || word(s, "MERGE"))
        fail(6550, QStringLiteral("%1\nPL/SQL: ORA-00904: %2\nORA-06550: %3\nPL/SQL: SQL Statement ignored")
                       .arg(lineColumn(i), text, lineColumn(s)));
    else
        fail(6550, QStringLiteral("%1\nPLS-00201: identifier '%2' must be declared\nORA-06550: %1\n"
                                  "PL/SQL: Statement ignored")
                       .arg(lineColumn(i), names.join(QLatin1Char('.'))));
}

// Only the first failure is kept, so the message reported is the one nearest its cause even when
// writing goes on after it.
void StatementWriter::fail(int code, const QString &text)
{
    if (!m_error)
        m_error = OraError(code, text);
}

// ---- expression structure -------------------------------------------------------------------

int StatementWriter::chainEnd(int i, int e) const
{
    // Returns the index after a dotted name starting at i; the token at i itself is not checked.
    // Each "." must be followed by a word or quoted identifier, and a ".*" ends the chain. For
    // example "a . b . *" from i gives i + 5. The chain stops before a "." that would reach e.
    int j = i + 1;
    while (j + 1 < e && op(j, ".")) {
        const Token &n = m_t[j + 1];
        if (n.isOp(QLatin1StringView("*")))
            return j + 2;
        if (n.type != Token::Type::Word && n.type != Token::Type::QuotedIdent)
            break;
        j += 2;
    }
    return j;
}

// Returns the index just past one operand starting at i and ending by e, or -1 when no operand
// starts there. Literals and binds are one token, and a parenthesized group, CASE ... END,
// DATE/TIMESTAMP 'literal' and TABLE(...) are whole. A name may carry a call, an OVER or KEEP
// clause, a WITHIN GROUP clause and a (+) mark. Each bracket must close before e.
int StatementWriter::parsePrimary(int i, int e) const
{
    if (i >= e)
        return -1;
    const Token &t = m_t[i];
    switch (t.type) {
    case Token::Type::String:
    case Token::Type::Number:
    case Token::Type::Bind:
        return i + 1;
    case Token::Type::Op:
        if (t.text == QLatin1String("(") && m_match[i] > i && m_match[i] < e)
            return m_match[i] + 1;
        return -1;
    case Token::Type::Word:
        if (word(i, "CASE"))
            return m_caseEnd[i] >= 0 && m_caseEnd[i] < e ? m_caseEnd[i] + 1 : -1;
        if ((word(i, "DATE") || word(i, "TIMESTAMP")) && i + 1 < e && m_t[i + 1].type == Token::Type::String)
            return i + 2;
        if (word(i, "TABLE") && op(i + 1, "(") && m_match[i + 1] < e)
            return m_match[i + 1] + 1;
        if (word(i, "NULL"))
            return i + 1;
        // Any other keyword ends the operand list rather than naming a column.
        if (isKeyword(i))
            return -1;
        // A non-keyword word is read as a name exactly like a quoted identifier.
        [[fallthrough]];
    case Token::Type::QuotedIdent: {
        int j = chainEnd(i, e);
        if (j < e && op(j, "(") && m_match[j] < e) {
            j = m_match[j] + 1;
            if (word(j, "OVER") && op(j + 1, "(") && m_match[j + 1] < e)
                j = m_match[j + 1] + 1;
            else if (word(j, "KEEP") && op(j + 1, "(") && m_match[j + 1] < e)
                j = m_match[j + 1] + 1;
            if (word(j, "WITHIN") && word(j + 1, "GROUP") && op(j + 2, "(") && m_match[j + 2] < e)
                j = m_match[j + 2] + 1;
        }
        // The outer-join mark belongs to the column it follows, so the operand includes it.
        if (j < e && m_t[j].type == Token::Type::OuterJoin)
            ++j;
        return j;
    }
    default:
        return -1;
    }
}

// Reads unary signs, then primaries joined by * and /, each right operand with its own signs. When
// the operand after a * or / cannot be read, the term ends before that operator rather than
// failing, so "a * )" gives the index of the "*".
int StatementWriter::parseTerm(int i, int e) const
{
    int k = i;
    while (k < e && (op(k, "+") || op(k, "-")))
        ++k;
    int p = parsePrimary(k, e);
    if (p < 0)
        return -1;
    while (p < e && (op(p, "*") || op(p, "/"))) {
        k = p + 1;
        while (k < e && (op(k, "+") || op(k, "-")))
            ++k;
        const int q = parsePrimary(k, e);
        if (q < 0)
            break;
        p = q;
    }
    return p;
}

// Oracle gives +, - and || one precedence, left to right; SQLite binds || tighter, so the
// operands of || are found at this level and the chain is rebuilt as function calls.
int StatementWriter::parseAdditive(int i, int e, QVector<int> *ops) const
{
    int p = parseTerm(i, e);
    if (p < 0)
        return -1;
    while (p < e && (op(p, "+") || op(p, "-") || op(p, "||"))) {
        const int q = parseTerm(p + 1, e);
        if (q < 0)
            break;
        if (ops)
            ops->append(p);
        p = q;
    }
    return p;
}

// Whether the tokens b..e yield text. That holds when a top-level || joins them, when they are one
// string literal, or when they are exactly one call whose last name is in textFunctions, e.g.
// "pkg.upper(x)". Any other shape counts as not text.
bool StatementWriter::textValued(int b, int e) const
{
    QVector<int> ops;
    parseAdditive(b, e, &ops);
    for (int o : ops) {
        if (op(o, "||"))
            return true;
    }
    if (e == b + 1 && m_t[b].type == Token::Type::String)
        return true;
    if (m_t[b].type == Token::Type::Word && !isKeyword(b)) {
        const int ce = chainEnd(b, e);
        if (ce < e && op(ce, "(") && m_match[ce] + 1 == e)
            return textFunctions().contains(m_t[ce - 1].text.toUpper());
    }
    return false;
}

bool StatementWriter::plainColumn(int b, int e) const
{
    const Token &t = m_t[b];
    // Pseudo-columns and literal-starting words such as SYSDATE, USER, ROWNUM, LEVEL, NULL, CASE
    // and DATE are not columns here.
    if (t.type != Token::Type::QuotedIdent &&
        (t.type != Token::Type::Word || isKeyword(b) || word(b, "SYSDATE") || word(b, "USER") ||
         word(b, "NULL") || word(b, "CASE") || word(b, "DATE") || word(b, "ROWNUM") || word(b, "LEVEL")))
        return false;
    // A ".*" rules out a column. A call leaves chainEnd stopped at "(", so ce falls short of e and
    // the result is false.
    int ce = chainEnd(b, e);
    for (int k = b; k < ce; ++k) {
        if (op(k, "*"))
            return false;
    }
    if (ce < e && m_t[ce].type == Token::Type::OuterJoin)
        ++ce;
    // True only when the dotted name, with an optional (+) mark, spans exactly b..e.
    return ce == e;
}

// ---- emission ---------------------------------------------------------------------------------

void StatementWriter::region(int b, int e, Out &o, bool inList)
{
    // Nesting is recursion here: refuse what would exhaust the stack of the host's thread.
    constexpr int maxDepth = 200;
    // Once an error is set, nothing more is written; callers check m_error rather than the output.
    if (m_error)
        return;
    if (m_depth >= maxDepth) {
        fail(3001, QStringLiteral("unimplemented feature"));
        return;
    }
    ++m_depth;
    // The guard restores the depth on every return below, including the early ones.
    const auto leave = qScopeGuard([this] { --m_depth; });
    // One piece of the region: tokens b to e, with expr true for an operand parseAdditive read and
    // false for a single token standing between operands (operator, keyword, comma).
    struct Item
    {
        int b, e;
        bool expr;
    };
    QList<Item> items;
    int orderBy = -1;
    // A top-level ORDER BY ends the split; its items go to orderItems, which adds the NULLS
    // ordering.
    for (int i = b; i < e;) {
        if (word(i, "ORDER") && word(i + 1, "BY")) {
            orderBy = i;
            break;
        }
        const int j = parseAdditive(i, e);
        if (j > i) {
            items.append({i, j, true});
            i = j;
        } else {
            items.append({i, i + 1, false});
            ++i;
        }
    }
    // Whether item k exists and is a single token meeting pred; out-of-range k, such as k - 1 at
    // the start, gives false.
    auto isTok = [&](int k, auto pred) {
        return k >= 0 && k < items.size() && !items[k].expr && pred(items[k].b);
    };
    auto isCmp = [&](int k) { return isTok(k, [&](int t) { return isComparison(t); }); };
    auto isWord = [&](int k, const char *w) { return isTok(k, [&](int t) { return word(t, w); }); };
    // An operand that can hold a date is any operand that is not text-valued.
    auto dateCapable = [&](int k) {
        return k >= 0 && k < items.size() && items[k].expr && !textValued(items[k].b, items[k].e);
    };
    // The operand left of BETWEEN or IN at item k (skipping NOT).
    auto leftOf = [&](int k) { return isWord(k - 1, "NOT") ? k - 2 : k - 1; };
    // A lone string literal as an operand.
    auto literalItem = [&](int k) {
        return k >= 0 && k < items.size() && items[k].expr && items[k].e == items[k].b + 1 &&
               m_t[items[k].b].type == Token::Type::String;
    };
    // Whether operand k compared with the text literals at the given items compares through ora_cmp,
    // which converts each literal to the type of the operand's value as Oracle does. Text stays text.
    // A column against a whole number keeps SQLite's comparison (and an index): the column's type
    // converts the literal there, as Oracle would.
    auto convertsLiterals = [&](int k, std::initializer_list<int> literals) {
        // A literal compared with a literal keeps SQLite's own comparison.
        if (k < 0 || k >= items.size() || !items[k].expr || literalItem(k))
            return false;
        bool whole = true;
        for (int l : literals) {
            // An empty literal is NULL in Oracle, so it is left to the plain comparison, as is any
            // bound that is not a literal.
            if (!literalItem(l) || m_t[items[l].b].value.isEmpty())
                return false;
            static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
            whole = whole && integer.match(m_t[items[l].b].value).hasMatch();
        }
        if (textValued(items[k].b, items[k].e))
            return false;
        // For example "col = '42'" keeps "col = '42'", while "col = '1.5'" and "f(x) = '42'" both
        // go through ora_cmp.
        return !(whole && plainColumn(items[k].b, items[k].e));
    };
    // Writes "ora_cmp(operand, 'literal')"; the caller compares the result with 0.
    auto compared = [&](int k, int literal) {
        Out x;
        x.add(QStringLiteral("ora_cmp("));
        expression(items[k].b, items[k].e, x, Out::Sep::None, false);
        x.add(QStringLiteral(", "));
        x.add(quoteLiteral(m_t[items[literal].b].value));
        x.add(QStringLiteral(")"));
        return x;
    };
    auto comparisonOp = [&](int k) {
        const Token &t = m_t[items[k].b];
        return t.isOp(QLatin1StringView("^=")) || t.isOp(QLatin1StringView("~=")) ? QStringLiteral("<>") : t.text;
    };
    // Set by SET and cleared by WHERE; while set, "col = 'x'" is an assignment and is written
    // untouched.
    bool assigning = false; // in UPDATE's SET list "=" assigns

    for (int k = 0; k < items.size(); ++k) {
        const Item &it = items[k];
        const Out::Sep sep = Out::sepOf(m_t[it.b]);
        if (!it.expr && word(it.b, "SET"))
            assigning = true;
        else if (!it.expr && word(it.b, "WHERE"))
            assigning = false;
        // An operand right of a comparison has already been written with its left side, so only a
        // left operand starts these rewrites.
        if (it.expr && !assigning && !isCmp(k - 1)) {
            // "x = 'lit'" becomes "ora_cmp(x, 'lit') = 0", consuming the operator and the literal.
            if (isCmp(k + 1) && convertsLiterals(k, {k + 2})) {
                o.add(compared(k, k + 2), sep);
                o.add(comparisonOp(k + 1), Out::Sep::Space);
                o.add(QStringLiteral("0"), Out::Sep::Space);
                k += 2;
                continue;
            }
            // "'lit' < x" becomes "0 < ora_cmp(x, 'lit')": the operator keeps its place, so the
            // meaning is unchanged.
            if (literalItem(k) && isCmp(k + 1) && convertsLiterals(k + 2, {k})) {
                o.add(QStringLiteral("0"), sep);
                o.add(comparisonOp(k + 1), Out::Sep::Space);
                o.add(compared(k + 2, k), Out::Sep::Space);
                k += 2;
                continue;
            }
            const bool negated = isWord(k + 1, "NOT");
            const int between = negated ? k + 2 : k + 1;
            // "x NOT BETWEEN 'a' AND 'b'" becomes "NOT (ora_cmp(x, 'a') >= 0 AND ora_cmp(x, 'b')
            // <= 0)"; both bounds must be literals.
            if (isWord(between, "BETWEEN") && isWord(between + 2, "AND") &&
                convertsLiterals(k, {between + 1, between + 3})) {
                if (negated)
                    o.add(QStringLiteral("NOT"), sep);
                o.add(QStringLiteral("("), negated ? Out::Sep::Space : sep);
                o.add(compared(k, between + 1));
                o.add(QStringLiteral(">= 0 AND"), Out::Sep::Space);
                o.add(compared(k, between + 3), Out::Sep::Space);
                o.add(QStringLiteral("<= 0)"), Out::Sep::Space);
                k = between + 3;
                continue;
            }
        }
        if (it.expr) {
            bool date = false;
            const bool literal = it.e == it.b + 1 && m_t[it.b].type == Token::Type::String;
            const std::optional<OraError> notADate = literal ? dateLiteralError(m_t[it.b].value) : std::nullopt;
            // Only date-shaped literals are considered, valid or not. The other operand is found
            // by position: across a comparison, left of BETWEEN for either bound, or the IN list's
            // own operand when the literal stands alone between commas.
            if (literal && (notADate || canonicalDate(m_t[it.b].value))) {
                if (isCmp(k - 1))
                    date = dateCapable(k - 2);
                else if (isCmp(k + 1))
                    date = dateCapable(k + 2);
                else if (isWord(k - 1, "BETWEEN"))
                    date = dateCapable(leftOf(k - 1));
                else if (isWord(k - 1, "AND") && isWord(k - 3, "BETWEEN"))
                    date = dateCapable(leftOf(k - 3));
                else if (inList)
                    date = (k == 0 || isTok(k - 1, [&](int t) { return op(t, ","); })) &&
                           (k + 1 == items.size() || isTok(k + 1, [&](int t) { return op(t, ","); }));
                // Compared with a date, text that cannot be one fails as Oracle's implicit TO_DATE does.
                if (date && notADate) {
                    // The first error stays; writing stops here, and the error decides the
                    // statement's outcome.
                    if (!m_error)
                        m_error = notADate;
                    return;
                }
            }
            // IN ('01/02/2024', ...) compares every entry with the left operand
            if (isWord(k - 1, "IN") && op(it.b, "(") && !isSubquery(it.b) && m_match[it.b] + 1 == it.e) {
                o.add(QStringLiteral("("), sep);
                region(it.b + 1, it.e - 1, o, dateCapable(leftOf(k - 1)));
                o.add(QStringLiteral(")"), Out::sepOf(m_t[it.e - 1]));
                continue;
            }
            // With date set, expression writes the literal in canonical form instead of as text.
            expression(it.b, it.e, o, sep, date);
            continue;
        }
        // Single tokens: MINUS becomes EXCEPT and words go through identText. Outer-join marks are
        // dropped while m_dropMarks is set, ^= and ~= become <>, and a stray "/" still divides as
        // REAL.
        const Token &t = m_t[it.b];
        if (t.type == Token::Type::Word) {
            o.add(word(it.b, "MINUS") ? QStringLiteral("EXCEPT") : identText(it.b), sep);
        } else if (t.type == Token::Type::OuterJoin) {
            if (!m_dropMarks)
                o.add(t.text, sep);
        } else if (t.isOp(QLatin1StringView("^=")) || t.isOp(QLatin1StringView("~="))) {
            o.add(QStringLiteral("<>"), sep);
        } else if (t.isOp(QLatin1StringView("/"))) {
            division(it.b, o);
        } else {
            o.add(t.text, sep);
        }
    }
    if (orderBy >= 0) {
        o.add(QStringLiteral("ORDER BY"), Out::sepOf(m_t[orderBy]));
        orderItems(orderBy + 2, e, o);
    }
}

// Oracle sorts NULLs last ascending and first descending, SQLite the other way round.
void StatementWriter::orderItems(int b, int e, Out &o)
{
    int start = b;
    for (int k = b; k <= e; k = (k < e ? skip(k) : k + 1)) {
        if (k < e && !op(k, ","))
            continue;
        int ie = k;
        bool frame = false;
        // An item with ROWS, RANGE or FOR is a window frame or a locking clause, not a sort key,
        // and is written as it is, as is an empty item.
        for (int j = start; j < ie; j = skip(j))
            frame = frame || word(j, "ROWS") || word(j, "RANGE") || word(j, "FOR");
        if (frame || ie == start) {
            region(start, ie, o);
        } else {
            QString nulls;
            // At least three tokens, so an expression is left before an explicit NULLS FIRST/LAST.
            if (ie - start >= 3 && word(ie - 2, "NULLS") && (word(ie - 1, "FIRST") || word(ie - 1, "LAST"))) {
                nulls = QStringLiteral("NULLS ") + m_t[ie - 1].text.toUpper();
                ie -= 2;
            }
            QString dir;
            if (ie - start >= 2 && (word(ie - 1, "ASC") || word(ie - 1, "DESC"))) {
                dir = m_t[ie - 1].text.toUpper();
                --ie;
            }
            // Oracle's default per direction made explicit: "sal DESC" gives "sal DESC NULLS
            // FIRST", and "name" gives "name NULLS LAST" (an empty dir adds nothing).
            if (nulls.isEmpty())
                nulls = dir == QLatin1String("DESC") ? QStringLiteral("NULLS FIRST")
                                                     : QStringLiteral("NULLS LAST");
            region(start, ie, o);
            o.add(dir, Out::Sep::Space);
            o.add(nulls, Out::Sep::Space);
        }
        if (k < e)
            o.add(QStringLiteral(","), Out::sepOf(m_t[k]));
        start = k + 1;
    }
}

// Writes one operand. A date operand's literal is written in canonical form. Otherwise additive
// arithmetic becomes ora_add/ora_sub/ora_mul/ora_div calls and runs of || become ora_concat.
// Anything else goes through simpleExpression, token by token.
void StatementWriter::expression(int b, int e, Out &o, Out::Sep sep, bool dateOperand)
{
    if (dateOperand) {
        // region passes true only after canonicalDate accepted this literal, which makes the
        // dereference valid.
        o.add(quoteLiteral(*canonicalDate(m_t[b].value)), sep);
        return;
    }
    QVector<int> ops;
    const int end = parseAdditive(b, e, &ops);
    // Too many operators is refused with ORA-03001 before any call nesting is built.
    if (ops.size() > maxOperators) {
        fail(3001, QStringLiteral("unimplemented feature (an expression of more than %1 operators)").arg(maxOperators));
        return;
    }
    // Arithmetic becomes calls: SQLite knows no DATE, and it would read '0,5' as 0 where Oracle
    // converts under the session's NLS settings or refuses.
    QStringList terms;
    // Calls are used only when the whole range parses as an additive expression and every term
    // converts; one failing term sends all of it back to the token-by-token form.
    bool arithmetic = end == e;
    for (int n = 0, start = b; arithmetic && n <= ops.size(); ++n) {
        const int stop = n < ops.size() ? ops[n] : e;
        QString term;
        arithmetic = arithmeticTerm(start, stop, term);
        terms.append(term);
        start = stop + 1;
    }
    bool concat = false;
    for (int p : ops)
        concat = concat || op(p, "||");
    // No arithmetic calls and no ||: the tokens are written as they are, divisions apart.
    if (!arithmetic && !concat) {
        Out x;
        simpleExpression(b, e, x);
        o.add(x, sep);
        return;
    }
    // Folds the terms left to right, as Oracle gives +, - and || one precedence. For example "a +
    // b || c - d" gives ora_sub(ora_concat(ora_add(a, b), c), d): a run of || gathers into one
    // ora_concat, closed when a + or - follows.
    QString acc;
    QStringList args;
    bool inConcat = false;
    int start = b;
    // The end index closes the last term, so the loop sees one more stop than there are operators.
    ops.append(e);
    for (int n = 0; n < ops.size(); ++n) {
        QString term;
        if (arithmetic) {
            term = terms[n];
        } else {
            Out x;
            simpleExpression(start, ops[n], x);
            term = x.text();
        }
        if (n == 0) {
            acc = term;
        } else if (op(ops[n - 1], "||")) {
            if (!inConcat)
                args = {acc};
            inConcat = true;
            args.append(term);
        } else {
            if (inConcat)
                acc = QStringLiteral("ora_concat(") + args.join(QStringLiteral(", ")) + QLatin1Char(')');
            inConcat = false;
            if (arithmetic) {
                acc = (op(ops[n - 1], "+") ? QStringLiteral("ora_add(") : QStringLiteral("ora_sub(")) + acc +
                      QStringLiteral(", ") + term + QLatin1Char(')');
            } else {
                // Concatenation among terms that are not arithmetic calls keeps + and - as infix
                // operators between them.
                Out x;
                x.add(acc);
                x.add(m_t[ops[n - 1]].text, Out::Sep::Space);
                x.add(term, Out::Sep::Space);
                acc = x.text();
            }
        }
        start = ops[n] + 1;
    }
    if (inConcat)
        acc = QStringLiteral("ora_concat(") + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    o.add(acc, sep);
}

// A term of an additive expression: signed primaries joined by * and /, as calls. False when the
// tokens are not such a term (the caller then writes them as they are).
bool StatementWriter::arithmeticTerm(int b, int e, QString &text)
{
    // Builds nested calls left to right: "2 * -x / y" gives ora_div(ora_mul(2, ora_neg(x)), y).
    int k = b;
    if (!signedOperand(k, e, text))
        return false;
    for (int operators = 0; k < e && (op(k, "*") || op(k, "/")); ++operators) {
        if (operators >= maxOperators) {
            fail(3001, QStringLiteral("unimplemented feature (an expression of more than %1 operators)").arg(maxOperators));
            return false;
        }
        const bool divide = op(k, "/");
        ++k;
        QString right;
        if (!signedOperand(k, e, right))
            return false;
        text = (divide ? QStringLiteral("ora_div(") : QStringLiteral("ora_mul(")) + text + QStringLiteral(", ") +
               right + QLatin1Char(')');
    }
    // Leftover tokens after the last operand mean these are not such a term.
    return k == e;
}

// Reads the signs before one primary and writes it, advancing k past it; false when no primary
// follows. An odd number of "-" negates. A number literal takes the sign directly ("-3"). Any
// other operand is wrapped: "-x" gives ora_neg(x) and "+x" gives ora_add(0, x).
bool StatementWriter::signedOperand(int &k, int e, QString &text)
{
    bool negative = false;
    bool signs = false;
    while (k < e && (op(k, "+") || op(k, "-"))) {
        negative = negative != op(k, "-");
        signs = true;
        ++k;
    }
    const int p = k < e ? parsePrimary(k, e) : -1;
    if (p <= k)
        return false;
    Out x;
    primary(k, p, x, false);
    text = x.text();
    if (signs && p == k + 1 && m_t[k].type == Token::Type::Number)
        text = (negative ? QStringLiteral("-") : QString()) + text;
    else if (signs && negative)
        text = QStringLiteral("ora_neg(") + text + QLatin1Char(')');
    else if (signs)
        text = QStringLiteral("ora_add(0, ") + text + QLatin1Char(')'); // unary plus still converts
    k = p;
    return true;
}

void StatementWriter::simpleExpression(int b, int e, Out &o)
{
    // Writes the tokens as they are except for divisions: "a / b" gives "a * 1.0 /
    // ora_divisor(b)". Any signs of the divisor stay outside the ora_divisor call.
    for (int k = b; k < e;) {
        if (op(k, "/")) {
            division(k, o);
            ++k;
            // Oracle refuses a zero divisor (ORA-01476) where SQLite would give NULL.
            while (k < e && (op(k, "+") || op(k, "-"))) {
                o.add(m_t[k].text, Out::sepOf(m_t[k]));
                ++k;
            }
            // With no primary after the signs, nothing is wrapped and the loop writes the
            // remaining tokens as they are.
            const int p = k < e ? parsePrimary(k, e) : k;
            if (p > k) {
                o.add(QStringLiteral("ora_divisor("), Out::sepOf(m_t[k]));
                primary(k, p, o, false);
                o.add(QStringLiteral(")"));
                k = p;
            }
            continue;
        }
        if (op(k, "+") || op(k, "-") || op(k, "*")) {
            o.add(m_t[k].text, Out::sepOf(m_t[k]));
            ++k;
            continue;
        }
        const int p = parsePrimary(k, e);
        if (p <= k) {
            o.add(m_t[k].text, Out::sepOf(m_t[k]));
            ++k;
            continue;
        }
        primary(k, p, o, false);
        k = p;
    }
}

// SQLite divides two INTEGERs as integers (whole NUMBERs are stored so); Oracle never truncates.
// "a * 1.0 / b" has the precedence and left associativity of "a / b" and divides as REAL.
void StatementWriter::division(int k, Out &o)
{
    // Only the operator is replaced; the caller writes both operands.
    o.add(QStringLiteral("* 1.0 /"), Out::sepOf(m_t[k]));
}

void StatementWriter::primary(int b, int e, Out &o, bool dateOperand)
{
    const Token &t = m_t[b];
    const Out::Sep sep = Out::sepOf(t);
    switch (t.type) {
    case Token::Type::String:
        // An empty literal becomes NULL, so comparisons with it match nothing, as in Oracle.
        if (t.value.isEmpty())
            o.add(QStringLiteral("NULL"), sep); // Oracle's empty string is NULL
        else if (dateOperand && canonicalDate(t.value))
            o.add(quoteLiteral(*canonicalDate(t.value)), sep);
        else
            o.add(quoteLiteral(t.value), sep);
        return;
    case Token::Type::Number:
    case Token::Type::Bind:
        o.add(t.text, sep);
        return;
    // Only "(" reaches here as an operator, since parsePrimary accepts no other operator as an
    // operand.
    case Token::Type::Op: {
        const int close = m_match[b];
        o.add(QStringLiteral("("), sep);
        if (isSubquery(b)) {
            // a subquery's own (+) marks are its own business
            const bool drop = m_dropMarks;
            m_dropMarks = false;
            query(b + 1, close, o);
            m_dropMarks = drop;
        } else {
            region(b + 1, close, o);
        }
        o.add(QStringLiteral(")"), Out::sepOf(m_t[close]));
        return;
    }
    default:
        break;
    }
    if (word(b, "CASE")) {
        o.add(QStringLiteral("CASE"), sep);
        // parsePrimary ends a CASE just past END, so e - 1 is the END token.
        region(b + 1, e - 1, o);
        o.add(QStringLiteral("END"), Out::sepOf(m_t[e - 1]));
        return;
    }
    // DATE 'yyyy-MM-dd' and TIMESTAMP 'yyyy-MM-dd HH:mm:ss' become one ISO text literal with a
    // time part. DATE '2024-02-01' gives '2024-02-01 00:00:00', and a time part is accepted only
    // with TIMESTAMP. Only the eight characters after the date are read as the time. Any other
    // form is written as the keyword followed by the literal.
    if ((word(b, "DATE") || word(b, "TIMESTAMP")) && e == b + 2) {
        const QString v = m_t[b + 1].value.trimmed();
        const QDate d = QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd"));
        QTime tm(0, 0);
        if (v.size() > 10)
            tm = QTime::fromString(v.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (d.isValid() && tm.isValid() && (v.size() == 10 || word(b, "TIMESTAMP"))) {
            o.add(quoteLiteral(d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                               tm.toString(QStringLiteral("HH:mm:ss"))),
                  sep);
            return;
        }
        o.add(identText(b), sep);
        primary(b + 1, e, o, false);
        return;
    }
    if (word(b, "TABLE") && op(b + 1, "(")) {
        // A TABLE(...) that is not a catalog table function keeps its keyword and parenthesized
        // operand.
        if (!tableCollection(b, e, o)) {
            o.add(QStringLiteral("TABLE"), sep);
            primary(b + 1, e, o, false);
        }
        return;
    }
    if (word(b, "NULL")) {
        o.add(QStringLiteral("NULL"), sep);
        return;
    }
    chain(b, e, o);
}

void StatementWriter::chain(int b, int e, Out &o)
{
    const Out::Sep sep = Out::sepOf(m_t[b]);
    const int ce = chainEnd(b, e);
    QList<int> parts;
    bool star = false;
    // Name parts sit at every other token, with the dots between them; parts keeps their indexes.
    for (int k = b; k < ce; k += 2) {
        if (op(k, "*"))
            star = true;
        else
            parts.append(k);
    }
    const bool call = ce < e && op(ce, "(");
    int k = call ? m_match[ce] + 1 : ce;

    auto args = [&](Out &x) {
        x.add(QStringLiteral("("));
        region(ce + 1, m_match[ce], x);
        x.add(QStringLiteral(")"), Out::sepOf(m_t[m_match[ce]]));
    };

    Out x;
    bool done = false;
    // Bare pseudo-columns become SQLite forms: USER gives ora_user(), ROWNUM gives row_number()
    // OVER () and SYSDATE gives ora_sysdate().
    if (parts.size() == 1 && !star && !call && m_t[b].type == Token::Type::Word) {
        if (word(b, "USER")) {
            x.add(QStringLiteral("ora_user()"));
            done = true;
        } else if (word(b, "ROWNUM")) {
            // numbered as the rows come, before any ORDER BY sorts them, as Oracle numbers them
            x.add(QStringLiteral("row_number() OVER ()"));
            done = true;
        } else if (word(b, "SYSDATE")) {
            // a column default needs parentheses around anything but a literal
            x.add(word(b - 1, "DEFAULT") ? QStringLiteral("(ora_sysdate())")
                                         : QStringLiteral("ora_sysdate()"));
            done = true;
        }
    }
    QStringList names;
    for (int p : parts)
        names.append(ident(p));
    // EXTRACT(YEAR FROM d): SQLite takes no FROM in a call's arguments
    if (!done && call && parts.size() == 1 && word(b, "EXTRACT") && m_t[ce + 1].type == Token::Type::Word &&
        word(ce + 2, "FROM") && ce + 3 < m_match[ce]) {
        x.add(QStringLiteral("ora_extract(") + quoteLiteral(m_t[ce + 1].upper) + QStringLiteral(", "));
        region(ce + 3, m_match[ce], x);
        x.add(QStringLiteral(")"));
        done = true;
    }
    // A dotted name the catalog knows as a function or procedure is written under its flat name. A
    // bare name with no parentheses becomes a call with no arguments.
    if (!done && parts.size() >= 2 && !star) {
        const QString qualified = names.join(QLatin1Char('.'));
        const RoutineCatalog::Kind kind = m_catalog.kind(qualified);
        if (kind == RoutineCatalog::Kind::Function || kind == RoutineCatalog::Kind::Procedure) {
            x.add(flatText(qualified));
            if (call)
                args(x);
            else
                x.add(QStringLiteral("()"));
            done = true;
        }
    }
    // Only in expression position, so a table's column list after a dotted table name is not taken
    // for a call. Nothing is written for the name.
    if (!done && call && parts.size() >= 2 && !star && callPosition(b) &&
        m_catalog.kind(names.join(QLatin1Char('.'))) == RoutineCatalog::Kind::None) {
        // SQLite would read the dotted name as a syntax error; Oracle names what it cannot find.
        unknownRoutine(b, names);
        return;
    }
    if (!done) {
        int first = 0;
        QString text;
        if (parts.size() >= 2) {
            // A session table named by its first two parts replaces them, and any further parts
            // follow it.
            const QString session = m_catalog.sessionTable(names[0] + QLatin1Char('.') + names[1]);
            if (!session.isEmpty()) {
                text = session;
                first = 2;
            } else if (m_t[parts[0]].type == Token::Type::Word && isSchema(names[0])) {
                if (parts.size() == 2 && !star) {
                    // One database file holds every schema: a table's name there is "SCHEMA.TABLE".
                    text = quoteIdentifier(names[0] + QLatin1Char('.') + names[1]);
                    // Oracle lets "TABLE.column" name a schema's table written without an alias.
                    if (!call && !star && tableReference(b) && !isAlias(ce))
                        text += QStringLiteral(" AS ") + identText(parts[1]);
                    first = 2;
                } else {
                    // The schema part is dropped and the rest written from the table's name on:
                    // HR.EMP.NAME gives EMP.NAME.
                    first = 1; // SCHEMA.TABLE.COLUMN, SCHEMA.TABLE.*: the table's name stands for it
                }
            }
        }
        for (int n = first; n < parts.size(); ++n) {
            if (!text.isEmpty())
                text += QLatin1Char('.');
            text += identText(parts[n]);
        }
        if (star)
            text += QStringLiteral(".*");
        x.add(text);
        if (call)
            args(x);
    }
    // analytic and aggregate tails
    while (k < e) {
        if (m_t[k].type == Token::Type::OuterJoin) {
            if (!m_dropMarks)
                x.add(m_t[k].text, Out::sepOf(m_t[k]));
            ++k;
        } else if (op(k, "(")) {
            x.add(QStringLiteral("("), Out::sepOf(m_t[k]));
            region(k + 1, m_match[k], x);
            x.add(QStringLiteral(")"), Out::sepOf(m_t[m_match[k]]));
            k = m_match[k] + 1;
        } else {
            x.add(identText(k), Out::sepOf(m_t[k]));
            ++k;
        }
    }
    o.add(x, sep);
}

// TABLE(schema.package.function(args)): a table-valued function of SQLite under its flat name.
bool StatementWriter::tableCollection(int b, int e, Out &o)
{
    // Accepts only TABLE(name(args)) where the inner call fills the parentheses and the outer ")"
    // is the operand's last token. It returns false, writing nothing, for any other shape or for a
    // name the catalog does not list as a table function. Otherwise the TABLE keyword is dropped
    // and the flat name is called with the arguments.
    const int open = b + 1;
    const int close = m_match[open];
    if (close + 1 != e)
        return false;
    const int nb = open + 1;
    if (nb >= close || (m_t[nb].type != Token::Type::Word && m_t[nb].type != Token::Type::QuotedIdent))
        return false;
    const int ce = chainEnd(nb, close);
    if (!op(ce, "(") || m_match[ce] + 1 != close)
        return false;
    QStringList names;
    for (int k = nb; k < ce; k += 2) {
        if (op(k, "*"))
            return false;
        names.append(ident(k));
    }
    const QString qualified = names.join(QLatin1Char('.'));
    if (m_catalog.kind(qualified) != RoutineCatalog::Kind::Table)
        return false;
    Out x;
    x.add(flatText(qualified));
    x.add(QStringLiteral("("));
    region(ce + 1, m_match[ce], x);
    x.add(QStringLiteral(")"));
    o.add(x, Out::sepOf(m_t[b]));
    return true;
}

// ---- queries ------------------------------------------------------------------------------------

QList<bool> StatementWriter::textColumns(int b, int e) const
{
    // For the SELECT starting at b, one flag per select-list column telling whether it yields
    // text. A leading DISTINCT, UNIQUE or ALL is skipped. A top-level "*" gives an empty list,
    // since the columns are then unknown.
    int k = b + 1;
    if (word(k, "DISTINCT") || word(k, "UNIQUE") || word(k, "ALL"))
        ++k;
    QList<bool> text;
    int start = k;
    for (; k <= e; k = k < e ? skip(k) : k + 1) {
        if (k < e && op(k, "*"))
            return {};
        // The list ends at FROM, INTO, a set operator or e; skip keeps commas inside parentheses
        // from splitting columns.
        const bool end = k == e || word(k, "FROM") || word(k, "UNION") || word(k, "INTERSECT") ||
                         word(k, "MINUS") || word(k, "EXCEPT") || word(k, "INTO");
        if (!end && !op(k, ","))
            continue;
        // the expression, before an alias ("AS" or not)
        const int j = parseAdditive(start, k);
        const bool alias = m_t[k - 1].type == Token::Type::Word || m_t[k - 1].type == Token::Type::QuotedIdent;
        // The expression must cover the column, or be followed by one alias word with an optional
        // AS. In "SELECT 'a' x, n FROM t" the flags are {true, false}. A column of any other shape
        // counts as not text.
        const bool whole = j == k || (alias && (j == k - 1 || (j == k - 2 && word(k - 2, "AS"))));
        text.append(whole && j > start && textValued(start, j));
        if (end)
            break;
        start = k + 1;
    }
    return text;
}

void StatementWriter::query(int b, int e, Out &o)
{
    // [OFFSET m ROWS] FETCH FIRST|NEXT n ROWS ONLY: SQLite's LIMIT n [OFFSET m]
    auto rowsWord = [&](int k) { return word(k, "ROWS") || word(k, "ROW"); };
    auto count = [&](int k) {
        return k >= b && (m_t[k].type == Token::Type::Number || m_t[k].type == Token::Type::Bind);
    };
    // "... OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY" gives "... LIMIT 5 OFFSET 10". Counts may be
    // number literals or binds, and the query before the clause is rewritten by recursion.
    if (e - b > 5 && word(e - 1, "ONLY") && rowsWord(e - 2) && count(e - 3) && (word(e - 4, "FIRST") || word(e - 4, "NEXT")) &&
        word(e - 5, "FETCH")) {
        int end = e - 5;
        int offset = -1;
        if (end - b > 3 && rowsWord(end - 1) && count(end - 2) && word(end - 3, "OFFSET")) {
            offset = end - 2;
            end -= 3;
        }
        query(b, end, o);
        o.add(QStringLiteral("LIMIT"), Out::Sep::Space);
        o.add(m_t[e - 3].text, Out::Sep::Space);
        if (offset >= 0) {
            o.add(QStringLiteral("OFFSET"), Out::Sep::Space);
            o.add(m_t[offset].text, Out::Sep::Space);
        }
        return;
    }
    // skip passes over each parenthesized CTE body, so the first SELECT found is the main one.
    // Without one the whole range is written by region.
    if (word(b, "WITH")) {
        int s = b + 1;
        while (s < e && !word(s, "SELECT"))
            s = skip(s);
        if (s >= e) {
            region(b, e, o);
            return;
        }
        region(b, s, o);
        b = s;
    }
    // every branch of a set operation keeps the DISTINCT reading it
    const bool underDistinct = m_distinctQueries.contains(b);
    int start = b;
    for (int k = b; k < e; k = skip(k)) {
        if (!(word(k, "UNION") || word(k, "INTERSECT") || word(k, "MINUS") || word(k, "EXCEPT")))
            continue;
        // UNION, INTERSECT, MINUS and EXCEPT split branches only at the top level; MINUS is
        // written as EXCEPT and UNION ALL keeps its ALL.
        selectBlock(start, k, o, underDistinct, false);
        o.add(word(k, "MINUS") ? QStringLiteral("EXCEPT") : m_t[k].text.toUpper(), Out::sepOf(m_t[k]));
        start = k + 1;
        if (word(k, "UNION") && word(k + 1, "ALL")) {
            o.add(QStringLiteral("ALL"), Out::sepOf(m_t[k + 1]));
            start = k + 2;
        }
    }
    // alone is true only when no set operator split the query, which is the one case rownumLimit
    // may turn into LIMIT.
    selectBlock(start, e, o, underDistinct, start == b);
}

// "WHERE ... AND ROWNUM <= n": Oracle numbers the rows the other conditions pass and stops at n; in a
// query of one block that neither groups, sorts, aggregates nor drops duplicates, that is LIMIT n.
bool StatementWriter::rownumLimit(int b, int from, int where, int e, Out &o)
{
    static const QSet<QString> aggregates =
        wordSet({"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "STDDEV", "VARIANCE", "MEDIAN"});
    for (int k = b + 1; k < from; k = skip(k)) {
        if (m_t[k].type == Token::Type::Word && aggregates.contains(m_t[k].upper) && op(k + 1, "("))
            return false;
    }
    QList<std::pair<int, int>> conjuncts;
    int start = where + 1;
    bool between = false;
    // The AND inside BETWEEN ... AND does not split conjuncts.
    for (int k = where + 1; k <= e; k = k < e ? skip(k) : k + 1) {
        if (k < e && word(k, "OR"))
            return false;
        if (k < e && word(k, "BETWEEN"))
            between = true;
        if (k < e && word(k, "AND") && between) {
            between = false;
            continue;
        }
        if (k == e || word(k, "AND")) {
            conjuncts.append({start, k});
            start = k + 1;
        }
    }
    int found = -1;
    QString comparison;
    double n = 0;
    for (int i = 0; i < conjuncts.size() && found < 0; ++i) {
        const auto [cb, ce] = conjuncts[i];
        if (ce - cb != 3 || !isComparison(cb + 1))
            continue;
        static const QHash<QString, QString> flipped = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
        if (word(cb, "ROWNUM") && m_t[cb + 2].type == Token::Type::Number) {
            comparison = m_t[cb + 1].text;
            n = m_t[cb + 2].text.toDouble();
        } else if (word(cb + 2, "ROWNUM") && m_t[cb].type == Token::Type::Number) {
            // "5 > ROWNUM" is read as "ROWNUM < 5".
            comparison = flipped.value(m_t[cb + 1].text, m_t[cb + 1].text);
            n = m_t[cb].text.toDouble();
        } else {
            continue;
        }
        found = i;
    }
    if (found < 0)
        return false;
    // the rows numbered 1, 2 ... while the comparison holds; the first row that fails it stops them
    qint64 limit = -1; // all
    const bool whole = n == std::floor(n);
    if (comparison == QLatin1String("<="))
        limit = n < 1 ? 0 : qint64(std::min(std::floor(n), 1e15));
    else if (comparison == QLatin1String("<"))
        limit = n <= 1 ? 0 : qint64(std::min(std::ceil(n) - 1, 1e15));
    else if (comparison == QLatin1String("="))
        limit = n == 1 ? 1 : 0;
    else if (comparison == QLatin1String(">="))
        limit = n <= 1 ? -1 : 0;
    else if (comparison == QLatin1String(">"))
        limit = n < 1 ? -1 : 0;
    else // <>, !=, ^=, ~=
        limit = whole && n >= 1 ? qint64(std::min(n - 1, 1e15)) : -1;
    // With one conjunct the whole WHERE goes. The first conjunct is removed together with the AND
    // after it, and a later one together with the AND before it. "WHERE a = 1 AND ROWNUM <= 5"
    // gives "WHERE a = 1 LIMIT 5".
    int removeBegin = where, removeEnd = e;
    if (conjuncts.size() > 1) {
        removeBegin = found == 0 ? conjuncts[0].first : conjuncts[found - 1].second;
        removeEnd = found == 0 ? conjuncts[1].first : conjuncts[found].second;
    }
    region(b, removeBegin, o);
    region(removeEnd, e, o);
    if (limit >= 0) {
        o.add(QStringLiteral("LIMIT"), Out::Sep::Space);
        o.add(QString::number(limit), Out::Sep::Space);
    }
    return true;
}

void StatementWriter::selectBlock(int b, int e, Out &o, bool underDistinct, bool alone)
{
    if (!word(b, "SELECT")) {
        region(b, e, o);
        return;
    }
    // FROM, WHERE and the end of the WHERE condition are found at the top level. whereEnd moves
    // only for a clause after WHERE and otherwise stays at e.
    int from = -1, where = -1, whereEnd = e;
    for (int k = b + 1; k < e; k = skip(k)) {
        if (from < 0 && word(k, "FROM")) {
            from = k;
        } else if (from >= 0 && where < 0 && word(k, "WHERE")) {
            where = k;
        } else if (where >= 0 &&
                   ((word(k, "GROUP") && word(k + 1, "BY")) || word(k, "HAVING") ||
                    (word(k, "ORDER") && word(k + 1, "BY")) || (word(k, "CONNECT") && word(k + 1, "BY")) ||
                    (word(k, "START") && word(k + 1, "WITH")) || (word(k, "FOR") && word(k + 1, "UPDATE")))) {
            whereEnd = k;
            break;
        }
    }
    const bool distinct = word(b + 1, "DISTINCT") || word(b + 1, "UNIQUE");
    if (distinct && from >= 0)
        markDistinctDerivedTable(b, from, where, whereEnd, e);
    bool marks = false;
    if (where >= 0) {
        // Parentheses that are not subqueries are entered, so a (+) inside grouping parentheses
        // counts; a subquery's own marks do not.
        for (int k = where + 1; k < whereEnd && !marks; k = isSubquery(k) ? skip(k) : k + 1)
            marks = m_t[k].type == Token::Type::OuterJoin;
    }
    // The ROWNUM rewrite needs a block alone in its query whose WHERE runs to the end, with no
    // grouping, ordering, hierarchy or locking clause after it, no (+) marks and no DISTINCT
    // reading.
    if (alone && where >= 0 && whereEnd == e && !marks && !distinct && !underDistinct &&
        rownumLimit(b, from, where, e, o))
        return;
    if (marks || (where >= 0 && (underDistinct || distinct))) {
        Out x;
        if (outerJoinBlock(b, from, where, whereEnd, e, x, marks, underDistinct || distinct)) {
            o.add(x, Out::sepOf(m_t[b]));
            return;
        }
        // When outerJoinBlock declines without an error the block is written plainly; with an
        // error nothing more is written.
        if (m_error)
            return;
    }
    region(b, e, o);
}

} // namespace oralite::translation
