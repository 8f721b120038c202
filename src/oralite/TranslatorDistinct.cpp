// Tables read deduplicated under a DISTINCT. SQLite computes every row of a join before DISTINCT
// drops the copies, so a receipt's header joined to its 40,000 boxes builds 40,000 rows to keep 200.
// Where a table gives the query nothing but the columns it is joined and filtered on, its rows that
// agree on those columns can only make copies, and DISTINCT keeps one of each: the table is read as
// SELECT DISTINCT of those columns, limited by the WHERE's own conditions that tie it to a constant.
// The rows and their order stay those of the plain join, read with the table's own index.
#include "TranslatorImpl.h"

#include <QMap>

namespace oralite::translation {

namespace {

// Words that stand for a value of their own, not for a column.
const QSet<QString> &valueWords()
{
    static const QSet<QString> set =
        wordSet({"USER", "UID", "SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "NULL", "TRUE",
                 "FALSE", "CASE", "DATE", "TIMESTAMP"});
    return set;
}

// Words that make a row count (aggregates, row numbers, analytic or random values): under them
// duplicates are not interchangeable.
const QSet<QString> &rowSensitiveWords()
{
    static const QSet<QString> set =
        wordSet({"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV", "VARIANCE", "MEDIAN", "LISTAGG", "WM_CONCAT", "XMLAGG",
                 "COLLECT", "ROWNUM", "ROWID", "LEVEL", "SYS_GUID", "DBMS_RANDOM", "OVER", "CONNECT_BY_ROOT",
                 "SYS_CONNECT_BY_PATH"});
    return set;
}

} // namespace

bool StatementWriter::keepsDuplicates(int b, int e) const
{
    for (int k = b; k < e; ++k) {
        if (isSubquery(k))
            return true; // what a subquery reads is not looked into
        if (m_t[k].type == Token::Type::Word && rowSensitiveWords().contains(m_t[k].upper))
            return true;
    }
    return false;
}

// SELECT DISTINCT <list> FROM (subquery) [alias] [WHERE ...] [ORDER BY ...]: the subquery's rows
// reach the result only through the DISTINCT, so its branches may drop copies of their own.
void StatementWriter::markDistinctDerivedTable(int b, int from, int where, int whereEnd, int e)
{
    if (!op(from + 1, "(") || !isSubquery(from + 1) || keepsDuplicates(b + 2, from))
        return;
    int k = m_match[from + 1] + 1;
    if (k < e && ((m_t[k].type == Token::Type::Word && !isKeyword(k)) || m_t[k].type == Token::Type::QuotedIdent))
        ++k;
    if (k < e && k != where)
        return;
    if (whereEnd < e && !(word(whereEnd, "ORDER") && word(whereEnd + 1, "BY")))
        return;
    if (where >= 0 && keepsDuplicates(where + 1, whereEnd))
        return;
    m_distinctQueries.insert(from + 2);
}

QHash<int, QString> StatementWriter::dedupedTables(int b, int from, int where, int e, const QList<FromItem> &items,
                                                  const QList<Conjunct> &conjuncts, const QList<bool> &optional)
{
    QHash<int, QString> none;
    const int selectStart = word(b + 1, "DISTINCT") || word(b + 1, "UNIQUE") || word(b + 1, "ALL") ? b + 2 : b + 1;
    if (keepsDuplicates(selectStart, from) || keepsDuplicates(where + 1, e))
        return none;

    auto findItem = [&](const QString &qualifier, bool schemaQualified) {
        int found = -1;
        for (int n = 0; n < items.size(); ++n) {
            if (schemaQualified ? items[n].full == qualifier : items[n].ref == qualifier) {
                if (found >= 0)
                    return -1; // named twice: which one is meant is the database's business
                found = n;
            }
        }
        return found;
    };
    // A name alone that ends a select item after a complete operand is the item's alias.
    auto aliasAt = [&](int k, int end) {
        if (k + 1 != end && !op(k + 1, ","))
            return false;
        const Token &p = m_t[k - 1];
        return p.isOp(QLatin1StringView(")")) || p.type == Token::Type::String || p.type == Token::Type::Number ||
               p.type == Token::Type::Bind || p.type == Token::Type::QuotedIdent || word(k - 1, "END") ||
               word(k - 1, "AS") || (p.type == Token::Type::Word && !isKeyword(k - 1));
    };

    QList<bool> selected(items.size(), false);
    QList<QMap<QString, QString>> columns(items.size()); // folded name -> SQLite text, of the WHERE
    auto scan = [&](int lo, int hi, bool select) {
        for (int k = lo; k < hi;) {
            const Token &t = m_t[k];
            if (select && t.isOp(QLatin1StringView("*")) && (k == lo || op(k - 1, ",")))
                return false; // every column of every table
            const bool name = (t.type == Token::Type::Word && !isKeyword(k)) || t.type == Token::Type::QuotedIdent;
            if (!name || op(k - 1, ".")) {
                ++k;
                continue;
            }
            const int ce = chainEnd(k, hi);
            if (ce < hi && op(ce, "(")) {
                k = ce; // a call: its arguments are scanned next
                continue;
            }
            QStringList names;
            bool star = false;
            for (int p = k; p < ce; p += 2) {
                if (op(p, "*"))
                    star = true;
                else
                    names.append(ident(p));
            }
            if (names.size() == 1 && !star) {
                if (t.type == Token::Type::Word && valueWords().contains(t.upper)) {
                    k = ce;
                    continue;
                }
                if (select && aliasAt(k, hi)) {
                    k = ce;
                    continue;
                }
                return false; // a column whose table is not named
            }
            const qsizetype qualifiers = star ? names.size() : names.size() - 1;
            const int item = findItem(QStringList(names.mid(0, qualifiers)).join(QLatin1Char('.')), qualifiers > 1);
            if (item < 0)
                return false;
            if (select || star)
                selected[item] = true;
            else
                columns[item].insert(names.last(), identText(ce - 1));
            k = ce;
        }
        return true;
    };
    if (!scan(selectStart, from, true) || !scan(where + 1, e, false))
        return none;

    // The WHERE's own equalities that limit a table to few rows: "t.x = constant", or "t.x = r.y" with
    // "r.z = constant" (r reached by its key). The deduplicated read carries those very conditions, r
    // joined again inside it, so SQLite compares exactly as in the join: no equality is assumed to carry
    // over from one column to another (SQLite's comparisons of mixed types are not transitive).
    struct Side
    {
        int item = -1;
        int constant = -1; // token of a bind variable or number
    };
    auto sideOf = [&](int lo, int hi) {
        Side s;
        if (hi == lo + 1 && (m_t[lo].type == Token::Type::Bind || m_t[lo].type == Token::Type::Number)) {
            s.constant = lo;
            return s;
        }
        const bool name = (m_t[lo].type == Token::Type::Word && !isKeyword(lo)) || m_t[lo].type == Token::Type::QuotedIdent;
        if (!name || chainEnd(lo, hi) != hi || hi - lo < 3 || op(hi - 1, "*"))
            return s;
        QStringList names;
        for (int p = lo; p < hi; p += 2)
            names.append(ident(p));
        s.item = findItem(QStringList(names.mid(0, names.size() - 1)).join(QLatin1Char('.')), names.size() > 2);
        return s;
    };
    struct Equality
    {
        int conjunct;
        Side left, right;
    };
    QList<Equality> equalities;
    for (int c = 0; c < conjuncts.size(); ++c) {
        if (conjuncts[c].mark >= 0)
            continue; // an ON condition holds only for the rows it matches
        int eq = -1;
        for (int k = conjuncts[c].b; k < conjuncts[c].e; k = skip(k)) {
            if (isComparison(k) || m_t[k].type == Token::Type::OuterJoin) {
                eq = op(k, "=") && eq < 0 ? k : -2;
                if (eq == -2)
                    break;
            }
        }
        if (eq >= 0)
            equalities.append({c, sideOf(conjuncts[c].b, eq), sideOf(eq + 1, conjuncts[c].e)});
    }
    auto constantOn = [&](int item) {
        for (const Equality &q : equalities) {
            if ((q.left.item == item && q.right.constant >= 0) || (q.right.item == item && q.left.constant >= 0))
                return q.conjunct;
        }
        return -1;
    };
    auto plainTable = [&](int item) { return item >= 0 && items[item].table && !optional[item]; };

    QHash<int, QString> deduped;
    for (int n = 0; n < items.size(); ++n) {
        if (!plainTable(n) || selected[n] || columns[n].isEmpty())
            continue;
        QList<int> tables{n}, conditions;
        if (const int direct = constantOn(n); direct >= 0) {
            conditions = {direct};
        } else {
            for (const Equality &q : equalities) {
                const int other = q.left.item == n ? q.right.item : q.right.item == n ? q.left.item : -1;
                if (other == n || !plainTable(other))
                    continue;
                if (const int limit = constantOn(other); limit >= 0) {
                    tables.append(other);
                    conditions = {q.conjunct, limit};
                    break;
                }
            }
        }
        if (conditions.isEmpty())
            continue; // all of a table, deduplicated, costs more than the join's own seeks
        const QString alias = quoteIdentifier(items[n].ref);
        QStringList list, from, where;
        for (auto c = columns[n].cbegin(); c != columns[n].cend(); ++c)
            list.append(alias + QLatin1Char('.') + c.value() + QStringLiteral(" AS ") + c.value());
        for (int t : tables) {
            Out x;
            region(items[t].b, items[t].e, x);
            from.append(x.text().trimmed());
        }
        for (int c : conditions) {
            Out x;
            region(conjuncts[c].b, conjuncts[c].e, x);
            where.append(x.text().trimmed());
        }
        deduped.insert(n, QStringLiteral("(SELECT DISTINCT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                              from.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                              where.join(QStringLiteral(" AND ")) + QStringLiteral(") ") + alias);
    }
    return deduped;
}

} // namespace oralite::translation
