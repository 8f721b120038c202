#pragma once

#include "Routines.h"
#include "Tokenizer.h"
#include "Translator.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <initializer_list>
#include <optional>

namespace oralite::translation {

/// A set of words (upper case, as tokens carry them) from a list of literals.
inline QSet<QString> wordSet(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    for (const char *w : words)
        set.insert(QString::fromLatin1(w));
    return set;
}

/// Builds SQLite text from fragments, putting a blank wherever two pieces would otherwise run
/// together into one token ("'a''b'", "--", ":X" ...).
class Out
{
public:
    enum class Sep { None, Space, Newline };
    void add(const QString &text, Sep sep = Sep::None);
    void add(const Out &other, Sep sep = Sep::None) { add(other.m_text, sep); }
    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    static Sep sepOf(const Token &t);

private:
    QString m_text;
};

/// A 'DD/MM/YYYY[ HH24:MI:SS]' text as the canonical 'YYYY-MM-DD HH:MM:SS' the database stores,
/// or nothing when the text is not such a date.
std::optional<QString> canonicalDate(const QString &text);
/// For text shaped as such a date that is no valid date ('32/12/2026'), Oracle's error for it.
std::optional<OraError> dateLiteralError(const QString &text);

/// The SQLite name of a routine: its flat name, quoted when it holds more than letters, digits and '_'
/// (SQLite would read "a#b" as a name and a parameter).
QString flatText(const QString &qualifiedName);

/// The rewriting of one statement (or block) held as tokens. Not shared between threads.
class StatementWriter
{
public:
    StatementWriter(const QList<Token> &tokens, const QString &source, const RoutineCatalog &catalog);

    /// Fills the translation of the whole token list.
    void translateAll(Translation &result);

    /// The most operators one expression chains: each becomes a call nested in the next, and SQLite
    /// nests expressions 1,000 deep at most; refused at once, before writing the chain.
    static constexpr int maxOperators = 1000;

private:
    // statements
    void statement(int b, int e, QList<TranslatedStatement> &into);
    void block(int b, int e, QList<TranslatedStatement> &into);
    void blockStatement(int b, int e, QList<TranslatedStatement> &into);
    void setRole(int b, int e, QList<TranslatedStatement> &into);
    void dmlStatement(const QString &command, int b, int k, int e, Out &o);
    void insertStatement(int b, int e, Out &o);

    // queries
    struct FromItem
    {
        int b, e;
        QString ref;        // alias, or the table's own name
        QString full;       // schema.table when there is no alias
        bool table = false; // a named table (no TABLE(...), no subquery)
    };
    struct Conjunct
    {
        int b, e;
        QSet<int> refs; // the FROM items it names
        int mark = -1;  // the item its (+) marks make optional
    };
    void query(int b, int e, Out &o);
    void selectBlock(int b, int e, Out &o, bool underDistinct = false, bool alone = false);
    bool rownumLimit(int b, int from, int where, int e, Out &o);
    QList<bool> textColumns(int b, int e) const;
    void markDistinctDerivedTable(int b, int from, int where, int whereEnd, int e);
    bool outerJoinBlock(int b, int from, int where, int whereEnd, int e, Out &o, bool marks, bool underDistinct);
    QHash<int, QString> dedupedTables(int b, int from, int where, int e, const QList<FromItem> &items,
                                      const QList<Conjunct> &conjuncts, const QList<bool> &optional);
    bool keepsDuplicates(int b, int e) const;

    // expressions
    void region(int b, int e, Out &o, bool inList = false);
    void orderItems(int b, int e, Out &o);
    int parseAdditive(int i, int e, QVector<int> *ops = nullptr) const;
    int parseTerm(int i, int e) const;
    int parsePrimary(int i, int e) const;
    int chainEnd(int i, int e) const;
    void expression(int b, int e, Out &o, Out::Sep sep, bool dateOperand);
    void simpleExpression(int b, int e, Out &o);
    bool arithmeticTerm(int b, int e, QString &text);
    bool signedOperand(int &k, int e, QString &text);
    void division(int k, Out &o);
    void primary(int b, int e, Out &o, bool dateOperand);
    void chain(int b, int e, Out &o);
    bool tableCollection(int b, int e, Out &o);
    bool textValued(int b, int e) const;
    bool plainColumn(int b, int e) const; // a column reference, nothing more

    // helpers
    bool isKeyword(int i) const;
    bool isSubquery(int open) const;
    bool isComparison(int i) const;
    bool callPosition(int i) const;
    static bool isSchema(const QString &name);
    bool tableReference(int i) const;
    bool isAlias(int i) const;
    template <qsizetype N> bool word(int i, const char (&kw)[N]) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].isWord(QLatin1StringView(kw, N - 1));
    }
    template <qsizetype N> bool op(int i, const char (&o)[N]) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].isOp(QLatin1StringView(o, N - 1));
    }
    bool word(int i, const char *kw) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].isWord(QLatin1StringView(kw));
    }
    int skip(int i) const;          // index after token i, jumping over a parenthesised group
    QString ident(int i) const;     // folded name of a Word/QuotedIdent token
    QString identText(int i) const; // its SQLite text
    QString lineColumn(int i) const;
    void fail(int code, const QString &text);
    void plsError(int i, const QString &pls);
    void unknownRoutine(int i, const QStringList &names);

    const QList<Token> &m_t;
    const QString &m_source;
    const RoutineCatalog &m_catalog;
    QVector<int> m_match;     // index of the matching parenthesis, or -1
    QVector<int> m_caseEnd;   // of a CASE, index of its END, or -1
    QVector<bool> m_subquery; // of a '(', whether a subquery opens there (also through "((")
    QSet<int> m_distinctQueries; // first tokens of subqueries whose rows only a DISTINCT reads
    std::optional<OraError> m_error;
    bool m_dropMarks = false;
    int m_depth = 0;
    int m_blockStatement = -1; // first token of the block statement being written, or -1
};

} // namespace oralite::translation
