// Tables read deduplicated under a DISTINCT. SQLite computes every row of a join before DISTINCT
// drops the copies, so a receipt's header joined to its 40,000 boxes builds 40,000 rows to keep 200.
// Where a table gives the query nothing but the columns it is joined and filtered on, its rows that
// agree on those columns can only make copies, and DISTINCT keeps one of each: the table is read as
// SELECT DISTINCT of those columns, limited by the constants the WHERE ties them to. The rows and
// their order stay those of the plain join, read with the table's own index.
#include "TranslatorImpl.h"

#include <QMap>

namespace oralite::translation {

namespace {

// Words that stand for a value of their own, not for a column.
const QSet<QString> &valueWords()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char *w : {"USER", "UID", "SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "NULL",
                              "TRUE", "FALSE", "CASE", "DATE", "TIMESTAMP"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return set;
}

// Words that make a row count (aggregates, row numbers, analytic or random values): under them
// duplicates are not interchangeable.
const QSet<QString> &rowSensitiveWords()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char *w : {"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV", "VARIANCE", "MEDIAN", "LISTAGG",
                              "WM_CONCAT", "XMLAGG", "COLLECT", "ROWNUM", "ROWID", "LEVEL", "SYS_GUID",
                              "DBMS_RANDOM", "OVER", "CONNECT_BY_ROOT", "SYS_CONNECT_BY_PATH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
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

    // Constants the WHERE ties columns to, through its equalities of columns (rows that survive a
    // chain of equalities hold the same value all along it).
    struct Side
    {
        int item = -1;
        QString column;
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
        s.column = names.last();
        return s;
    };
    auto key = [](int item, const QString &column) { return QString::number(item) + QLatin1Char('.') + column; };
    QHash<QString, int> constants;
    QList<QPair<QString, QString>> equal;
    for (const Conjunct &c : conjuncts) {
        if (c.mark >= 0)
            continue; // an ON condition holds only for the rows it matches
        int eq = -1;
        for (int k = c.b; k < c.e; k = skip(k)) {
            if (isComparison(k) || m_t[k].type == Token::Type::OuterJoin) {
                eq = op(k, "=") && eq < 0 ? k : -2;
                if (eq == -2)
                    break;
            }
        }
        if (eq < 0)
            continue;
        const Side l = sideOf(c.b, eq), r = sideOf(eq + 1, c.e);
        if (l.item >= 0 && r.item >= 0)
            equal.append({key(l.item, l.column), key(r.item, r.column)});
        else if (l.item >= 0 && r.constant >= 0)
            constants.insert(key(l.item, l.column), r.constant);
        else if (r.item >= 0 && l.constant >= 0)
            constants.insert(key(r.item, r.column), l.constant);
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto &[x, y] : equal) {
            if (constants.contains(x) != constants.contains(y)) {
                constants.contains(x) ? constants.insert(y, constants.value(x)) : constants.insert(x, constants.value(y));
                changed = true;
            }
        }
    }

    QHash<int, QString> deduped;
    for (int n = 0; n < items.size(); ++n) {
        if (!items[n].table || optional[n] || selected[n] || columns[n].isEmpty())
            continue;
        const QString alias = quoteIdentifier(items[n].ref);
        QStringList list, filters;
        for (auto c = columns[n].cbegin(); c != columns[n].cend(); ++c) {
            list.append(alias + QLatin1Char('.') + c.value() + QStringLiteral(" AS ") + c.value());
            const int constant = constants.value(key(n, c.key()), -1);
            if (constant >= 0)
                filters.append(alias + QLatin1Char('.') + c.value() + QStringLiteral(" = ") + m_t[constant].text);
        }
        if (filters.isEmpty())
            continue; // all of a table, deduplicated, costs more than the join's own seeks
        Out table;
        region(items[n].b, items[n].e, table);
        deduped.insert(n, QStringLiteral("(SELECT DISTINCT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                              table.text() + QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND ")) +
                              QStringLiteral(") ") + alias);
    }
    return deduped;
}

} // namespace oralite::translation
