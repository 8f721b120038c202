// Statements, blocks and SET ROLE; the cache. Expressions and queries are in TranslatorQuery.cpp.
#include "Translator.h"

#include "TranslatorImpl.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

// Only warnings and above are on by default; the debug trace in translate needs the category
// enabled.
Q_LOGGING_CATEGORY(lcTranslator, "est11.oralite.translator", QtWarningMsg)

namespace oralite {

// Held through a shared_ptr; the mutex guards all three fields. generation starts at -1 so the
// first translate takes the reset path unless the catalog itself reports -1.
struct TranslationCache
{
    QMutex mutex;
    QHash<QString, Translation> entries;
    // Sum over entries of the source length plus the length of each translated statement.
    qsizetype characters = 0; // of the texts and translations held
    int generation = -1;
};

namespace {
constexpr int maxCachedStatements = 4096;
// The cache's memory is bounded by its texts too: a few thousand long statements would hold gigabytes.
constexpr qsizetype maxCachedCharacters = 8 << 20;
constexpr qsizetype maxStatementLength = Translator::maxStatementLength;

// Texts that may carry a password are neither cached nor logged.
bool carriesSecret(const QString &sql)
{
    // Matched anywhere and in any case, so a name or literal holding the word also skips the
    // cache; that only costs a retranslation.
    return sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive);
}
} // namespace

Translator::Translator(const RoutineCatalog &catalog)
    : m_catalog(catalog), m_cache(std::make_shared<TranslationCache>())
{
}

Translation Translator::translate(const QString &oracleSql) const
{
    // Read before translating so the insert below can tell whether the catalog changed meanwhile.
    const int generation = m_catalog.generation();
    {
        // The lock covers only the lookup; tokenizing and translating run unlocked and a second
        // lock guards the insert.
        QMutexLocker lock(&m_cache->mutex);
        // Translations depend on the catalog's routines, so a new generation makes every cached
        // entry stale.
        if (m_cache->generation != generation) {
            m_cache->entries.clear();
            m_cache->characters = 0;
            m_cache->generation = generation;
        }
        // Keyed by the exact text, so texts differing only in case or blanks are separate entries.
        // Results carrying an error are cached and returned like any other.
        const auto it = m_cache->entries.constFind(oracleSql);
        if (it != m_cache->entries.constEnd())
            return *it;
    }
    const bool secret = carriesSecret(oracleSql);

    Translation result;
    // A statement past the documented size is refused before any work.
    if (oracleSql.size() > maxStatementLength) {
        result.error = OraError(3001, QStringLiteral("unimplemented feature (a statement longer than %1 "
                                                     "characters)")
                                          .arg(maxStatementLength));
        return result;
    }
    const Tokens tokens = tokenize(oracleSql);
    if (tokens.error) {
        result.error = tokens.error;
    } else {
        translation::StatementWriter writer(tokens.tokens, oracleSql, m_catalog);
        writer.translateAll(result);
    }

    // A secret text skips both the debug trace and the cache.
    if (!secret) {
        if (lcTranslator().isDebugEnabled()) {
            QStringList out;
            for (const TranslatedStatement &s : result.statements)
                out.append(s.sql);
            qCDebug(lcTranslator).noquote() << oracleSql << "->" << out.join(QStringLiteral(" ; "))
                                            << (result.error ? result.error->message() : QString());
        }
        QMutexLocker lock(&m_cache->mutex);
        // A 100-character source giving statements of 60 and 80 characters counts 240.
        qsizetype characters = oracleSql.size();
        for (const TranslatedStatement &s : result.statements)
            characters += s.sql.size();
        // Another thread may have adopted a newer generation while this one worked unlocked, so
        // the result is dropped then; the contains test keeps a text another thread just inserted
        // from being counted twice.
        if (m_cache->generation == generation && characters <= maxCachedCharacters / 4 &&
            !m_cache->entries.contains(oracleSql)) {
            // Eviction is all at once: when either bound would be passed the whole cache is
            // emptied before the insert.
            if (m_cache->entries.size() >= maxCachedStatements ||
                m_cache->characters + characters > maxCachedCharacters) {
                m_cache->entries.clear();
                m_cache->characters = 0;
            }
            m_cache->entries.insert(oracleSql, result);
            m_cache->characters += characters;
        }
    }
    return result;
}

namespace translation {

// Pairs parentheses with a stack so m_match maps each '(' to its ')' and back, -1 elsewhere. An
// unmatched ')' gives ORA-00933 and a leftover '(' ORA-00907; both return before m_subquery and
// m_caseEnd are filled, and translateAll reports m_error before anything reads them.
StatementWriter::StatementWriter(const QList<Token> &tokens, const QString &source,
                                 const RoutineCatalog &catalog)
    : m_t(tokens), m_source(source), m_catalog(catalog), m_match(tokens.size(), -1)
{
    QVector<int> stack;
    for (int i = 0; i < m_t.size(); ++i) {
        if (m_t[i].isOp(QLatin1StringView("("))) {
            stack.append(i);
        } else if (m_t[i].isOp(QLatin1StringView(")"))) {
            if (stack.isEmpty()) {
                fail(933, QStringLiteral("SQL command not properly ended"));
                return;
            }
            const int open = stack.takeLast();
            m_match[open] = i;
            m_match[i] = open;
        }
    }
    if (!stack.isEmpty()) {
        fail(907, QStringLiteral("missing right parenthesis"));
        return;
    }
    // The END of every CASE, found once: scanning for it at each level of nesting costs the square of
    // the statement's length. From the last CASE back, a nested CASE's span is already known and is
    // jumped over, as parentheses are.
    // Whether each '(' opens a subquery, from the innermost out: "((((...SELECT" is one answer each.
    m_subquery.fill(false, m_t.size());
    // Right to left, so m_subquery[i + 1] is known first. In "((SELECT 1))" the inner '(' is
    // followed by SELECT; the outer one holds only that group, since m_match[1] + 1 == m_match[0]
    // (4 + 1 == 5), so both are true. "((SELECT 1) + 1)" fails that test.
    for (int i = int(m_t.size()) - 1; i >= 0; --i) {
        if (op(i, "("))
            m_subquery[i] = word(i + 1, "SELECT") || word(i + 1, "WITH") ||
                            (op(i + 1, "(") && m_match[i + 1] + 1 == m_match[i] && m_subquery[i + 1]);
    }
    m_caseEnd.fill(-1, m_t.size());
    // Right to left, so any CASE further right already has its END recorded when an outer CASE
    // reaches it; a CASE with none keeps -1.
    for (int i = int(m_t.size()) - 1; i >= 0; --i) {
        if (!word(i, "CASE"))
            continue;
        for (int k = skip(i); k < m_t.size();) {
            if (word(k, "END")) {
                m_caseEnd[i] = k;
                break;
            }
            if (word(k, "CASE")) {
                if (m_caseEnd[k] < 0)
                    break; // an inner CASE without END: this one has none either
                k = m_caseEnd[k] + 1;
            } else {
                k = skip(k);
            }
        }
    }
}

void StatementWriter::translateAll(Translation &result)
{
    // end == 0 means the text held only blanks or comments.
    const int end = int(m_t.size()) - 1; // the End token
    if (!m_error && end == 0)
        fail(900, QStringLiteral("invalid SQL statement"));
    if (m_error) {
        result.error = m_error;
        return;
    }
    // A block may hold several ';'-ended statements; anything else is a single statement.
    if (word(0, "BEGIN") || word(0, "DECLARE")) {
        block(0, end, result.statements);
    } else {
        // One statement per call, as Oracle takes it: a ';' would hide a second statement from view.
        for (int k = 0; k < end; ++k) {
            if (op(k, ";")) {
                fail(911, QStringLiteral("invalid character"));
                break;
            }
        }
        if (!m_error)
            statement(0, end, result.statements);
    }
    if (m_error) {
        // On any error the caller gets no statements, never a partial list.
        result.statements.clear();
        result.error = m_error;
    }
}

void StatementWriter::statement(int b, int e, QList<TranslatedStatement> &into)
{
    TranslatedStatement s;
    Out o;
    // A leading '(' counts as a query; text columns are computed only for one that starts with
    // SELECT.
    if (word(b, "SELECT") || word(b, "WITH") || op(b, "(")) {
        query(b, e, o);
        s.returnsRows = true;
        if (word(b, "SELECT"))
            s.textColumns = textColumns(b, e);
    } else if (word(b, "DELETE")) {
        // "DELETE t" and "DELETE FROM t" both start the table name at k and are written with
        // "DELETE FROM".
        dmlStatement(QStringLiteral("DELETE FROM"), b, word(b + 1, "FROM") ? b + 2 : b + 1, e, o);
    } else if (word(b, "UPDATE")) {
        dmlStatement(QStringLiteral("UPDATE"), b, b + 1, e, o);
    } else if (word(b, "INSERT")) {
        insertStatement(b, e, o);
    } else if (word(b, "SET") && word(b + 1, "ROLE")) {
        // SET ROLE appends its own statement, which carries no SQL text, hence the early return.
        setRole(b, e, into);
        return;
    } else {
        // Any other command is written through region unchanged in structure.
        region(b, e, o);
    }
    s.sql = o.text();
    into.append(s);
}

static bool isName(const Token &t)
{
    return t.type == Token::Type::Word || t.type == Token::Type::QuotedIdent;
}

// DELETE [FROM] t [alias] ... and UPDATE t [alias] SET ...: SQLite wants FROM, and AS before an alias.
void StatementWriter::dmlStatement(const QString &command, int b, int k, int e, Out &o)
{
    // No plain name after the command, such as a parenthesised subquery or a keyword, means the
    // statement is written as it stands.
    if (k >= e || !isName(m_t[k]) || isKeyword(k)) {
        region(b, e, o);
        return;
    }
    const int ce = chainEnd(k, e);
    o.add(command);
    chain(k, ce, o);
    k = ce;
    // A non-keyword name right after the table name is its alias and gets AS: "UPDATE t x SET"
    // writes "AS x" before SET.
    if (k < e && isName(m_t[k]) && !isKeyword(k)) {
        o.add(QStringLiteral("AS"), Out::Sep::Space);
        o.add(identText(k), Out::Sep::Space);
        ++k;
    }
    region(k, e, o);
}

// Everything before the first SELECT or WITH goes through region and the rest through query;
// "INSERT ... VALUES (...)" has neither and goes wholly through region.
void StatementWriter::insertStatement(int b, int e, Out &o)
{
    int s = b + 1;
    while (s < e && !word(s, "SELECT") && !word(s, "WITH"))
        s = skip(s);
    region(b, s, o);
    if (s < e)
        query(s, e, o);
}

// ---- PL/SQL blocks -----------------------------------------------------------------------------

QString StatementWriter::lineColumn(int i) const
{
    const int pos = m_t[i].pos;
    const int line = int(QStringView(m_source).left(pos).count(QLatin1Char('\n'))) + 1;
    const int lineStart = int(m_source.lastIndexOf(QLatin1Char('\n'), pos - 1)) + 1;
    return QStringLiteral("line %1, column %2:").arg(line).arg(pos - lineStart + 1);
}

void StatementWriter::plsError(int i, const QString &pls)
{
    // PL/SQL errors reach the caller as ORA-06550 with the position line above the PLS text.
    fail(6550, lineColumn(i) + QLatin1Char('\n') + pls);
}

static QString symbol(const Token &t)
{
    if (t.type == Token::Type::End)
        return QStringLiteral("end-of-file");
    // Words are upper-cased as Oracle's messages show keywords; the End token shows as
    // end-of-file.
    return t.type == Token::Type::Word ? t.text.toUpper() : t.text;
}

// A block of procedure calls and DML runs as its statements in order; anything else that PL/SQL
// can hold (variables, control flow) is refused rather than half run.
void StatementWriter::block(int b, int e, QList<TranslatedStatement> &into)
{
    static const QString expectStatement = QStringLiteral(
        "\n\n   ( begin case declare end exit for goto if loop mod null pragma raise return select update "
        "while with <an identifier> <a double-quoted delimited-identifier> <a bind variable> << continue "
        "close current delete fetch lock insert open rollback savepoint set sql execute commit forall "
        "merge pipe purge");
    if (word(b, "DECLARE")) {
        plsError(b, QStringLiteral("PLS-00999: implementation restriction (may be temporary) "
                                   "declarations in anonymous blocks"));
        return;
    }
    // k starts after BEGIN; each pass takes one ';'-ended statement. count makes "BEGIN END;" an
    // error, since an END before any statement is reported like any misplaced symbol below.
    int k = b + 1;
    int count = 0;
    for (;;) {
        if (k >= e) {
            plsError(e,
                     QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of "
                                    "the following:") +
                         expectStatement);
            return;
        }
        if (word(k, "END") && count > 0) {
            int j = k + 1;
            // A label after END is taken only when ';' follows it: "END main;" passes, "END main"
            // reports "main".
            if (j < e && isName(m_t[j]) && op(j + 1, ";"))
                ++j; // END label;
            if (!op(j, ";")) {
                plsError(j,
                         QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of the "
                                        "following:\n\n   ;")
                             .arg(symbol(m_t[j])));
                return;
            }
            ++j;
            // One "/" after the final ';' is allowed; any token after that is an error.
            if (op(j, "/"))
                ++j;
            if (j < e) {
                plsError(j,
                         QStringLiteral("PLS-00103: Encountered the symbol \"%1\" the symbol \"end-of-file\" "
                                        "was expected")
                             .arg(symbol(m_t[j])));
            }
            return;
        }
        int s = k;
        while (s < e && !op(s, ";"))
            s = skip(s);
        // s == k is an empty statement such as ";;"; s >= e means no ';' before the end, reported
        // at the End token.
        if (s == k || s >= e || word(k, "END")) {
            plsError(s >= e ? e : k,
                     QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one "
                                    "of the following:")
                             .arg(symbol(m_t[s >= e ? e : k])) +
                         expectStatement);
            return;
        }
        // Marks the current block statement for the call and is reset to -1 before the error
        // check.
        m_blockStatement = k;
        blockStatement(k, s, into);
        m_blockStatement = -1;
        if (m_error)
            return;
        // Statements already appended stay in into on a later error; translateAll clears them.
        ++count;
        k = s + 1;
    }
}

void StatementWriter::blockStatement(int b, int e, QList<TranslatedStatement> &into)
{
    for (int k = b; k < e; ++k) {
        if (op(k, ";")) { // inside parentheses: never a statement of its own
            plsError(k, QStringLiteral("PLS-00103: Encountered the symbol \";\" when expecting one of the "
                                       "following:\n\n   )"));
            return;
        }
    }
    // A lone NULL statement appends nothing.
    if (word(b, "NULL") && e == b + 1)
        return;
    if (word(b, "DELETE") || word(b, "UPDATE") || word(b, "INSERT") || word(b, "MERGE") ||
        word(b, "COMMIT") || word(b, "ROLLBACK")) {
        statement(b, e, into);
        return;
    }
    if (word(b, "SELECT") || word(b, "WITH")) {
        bool into_ = false;
        // The INTO search only picks which error text is reported.
        for (int k = b; k < e; k = skip(k))
            into_ = into_ || word(k, "INTO");
        plsError(b, into_ ? QStringLiteral("PLS-00999: implementation restriction (may be temporary) "
                                           "SELECT INTO in anonymous blocks")
                          : QStringLiteral("PLS-00428: an INTO clause is expected in this SELECT statement"));
        return;
    }
    static const char *const control[] = {
        "IF",    "LOOP",  "FOR",  "WHILE", "BEGIN", "DECLARE", "RAISE", "RETURN",    "EXECUTE", "OPEN",
        "FETCH", "CLOSE", "EXIT", "GOTO",  "CASE",  "FORALL",  "PIPE",  "SAVEPOINT", "LOCK"};
    for (const char *w : control) {
        if (word(b, w)) {
            plsError(b,
                     QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1 statements "
                                    "in anonymous blocks")
                         .arg(m_t[b].text.toUpper()));
            return;
        }
    }
    // Past the refused keywords, only a procedure name may start a statement.
    if (!isName(m_t[b]) || isKeyword(b)) {
        plsError(b,
                 QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of the "
                                "following:\n\n   begin case declare exit for goto if loop mod null pragma "
                                "raise return select update while with <an identifier>")
                     .arg(symbol(m_t[b])));
        return;
    }
    const int ce = chainEnd(b, e);
    // Arguments count only when '(' comes right after the name and its ')' is the statement's last
    // token.
    const bool args = ce < e && op(ce, "(") && m_match[ce] == e - 1;
    if (ce != e && !args) {
        // "x := 1" reports the assignment restriction at x; "proc 1" reports "1" as unexpected.
        if (op(ce, ":="))
            plsError(b, QStringLiteral("PLS-00999: implementation restriction (may be temporary) assignments "
                                       "in anonymous blocks"));
        else
            plsError(ce, QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of the "
                                        "following:\n\n   := . ( @ % ;")
                             .arg(symbol(m_t[ce])));
        return;
    }
    QStringList names;
    // Steps by two over the '.' between parts, so a '*' at a name position, as in "pkg.*", is
    // rejected.
    for (int k = b; k < ce; k += 2) {
        if (op(k, "*")) {
            plsError(k, QStringLiteral("PLS-00103: Encountered the symbol \"*\" when expecting one of the "
                                       "following:\n\n   <an identifier>"));
            return;
        }
        names.append(ident(k));
    }
    // Procedures are SQLite functions of the connection; a call is a SELECT of it.
    Out o;
    o.add(QStringLiteral("SELECT"));
    o.add(flatText(names.join(QLatin1Char('.'))), Out::Sep::Space);
    o.add(QStringLiteral("("));
    // Without arguments "proc;" still becomes a call with empty parentheses.
    if (args)
        region(ce + 1, e - 1, o);
    o.add(QStringLiteral(")"));
    TranslatedStatement s;
    s.sql = o.text();
    into.append(s);
}

// ---- SET ROLE ------------------------------------------------------------------------------------

// SET ROLE name [IDENTIFIED BY password]. No error text here ever quotes the password.
void StatementWriter::setRole(int b, int e, QList<TranslatedStatement> &into)
{
    // No name after SET ROLE gives ORA-01937.
    int k = b + 2;
    if (k >= e || !isName(m_t[k])) {
        fail(1937, QStringLiteral("missing or invalid role name"));
        return;
    }
    TranslatedStatement s;
    // This kind carries role and password instead of sql text.
    s.kind = TranslatedStatement::Kind::SetRole;
    s.role = ident(k);
    ++k;
    if (k < e) {
        // Anything after the role other than IDENTIFIED BY gives ORA-00933.
        if (!word(k, "IDENTIFIED") || !word(k + 1, "BY")) {
            fail(933, QStringLiteral("SQL command not properly ended"));
            return;
        }
        const int p = k + 2;
        // A quoted password must be the last token; its value is used with doubled quotes undone.
        if (p < e && m_t[p].type == Token::Type::QuotedIdent && p + 1 == e) {
            s.password = m_t[p].value;
        } else {
            // an unquoted password may begin with a digit: take the adjacent tokens as one word
            bool ok = p < e;
            for (int n = p; n < e && ok; ++n) {
                const Token &t = m_t[n];
                // Adjacent Word and Number tokens with no blank between form one password: "1abc"
                // scans as Number "1" and Word "abc" and is taken whole. Nothing after BY fails
                // here since ok starts false.
                ok = (t.type == Token::Type::Word || t.type == Token::Type::Number) &&
                     (n == p || !t.spaceBefore);
                // A token holding any other character fails, so "1.5" is refused for its '.'.
                for (QChar c : t.text)
                    ok = ok && (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#');
            }
            if (!ok) {
                fail(988, QStringLiteral("missing or invalid password(s)"));
                return;
            }
            // The password is the source slice from the first token's start to the last token's
            // end, not rebuilt from the tokens.
            s.password = m_source.mid(m_t[p].pos, m_t[e - 1].pos + m_t[e - 1].text.size() - m_t[p].pos);
        }
    }
    into.append(s);
}

} // namespace translation
} // namespace oralite
