// Oracle's (+) outer joins rewritten as LEFT JOINs.
#include "TranslatorImpl.h"

namespace oralite::translation {

// Oracle's (+) joins as LEFT JOINs: the conditions that mark one table become its ON clause, and
// the optional tables follow the others in an order where every ON names only tables on its left.
// Under a DISTINCT, tables read only for their join and filter columns are read deduplicated (see
// dedupedTables); a block with neither marks nor such tables is left to region().
bool StatementWriter::outerJoinBlock(int b, int from, int where, int whereEnd, int e, Out &o, bool marks,
                                     bool underDistinct)
{
    // Splits the FROM list at its top-level commas: skip() jumps over parenthesised groups, so
    // commas inside a subquery or TABLE(...) do not split, and k runs up to where itself so that
    // the last item is closed there.
    QList<FromItem> items;
    for (int k = from + 1, start = from + 1; k <= where; k = (k < where ? skip(k) : k + 1)) {
        if (k < where && word(k, "JOIN"))
            return false; // ANSI joins mixed with (+): left to the database to refuse
        if (k < where && !op(k, ","))
            continue;
        FromItem it{start, k, {}, {}};
        if (start >= k)
            return false;
        int be;
        // A TABLE(...) collection or a subquery ends at its matching parenthesis; it keeps table
        // false and no name, so only an alias after it can make it referable.
        if (word(start, "TABLE") && op(start + 1, "(")) {
            be = m_match[start + 1] + 1;
        } else if (op(start, "(")) {
            be = m_match[start] + 1;
        } else if ((m_t[start].type == Token::Type::Word && !isKeyword(start)) ||
                   m_t[start].type == Token::Type::QuotedIdent) {
            // A named table is a chain of names and dots; "s.t" gives ref "T" (folded) and full
            // "S.T", so both "t.x" and "s.t.x" can find it.
            be = chainEnd(start, k);
            QStringList names;
            for (int p = start; p < be; p += 2) {
                if (op(p, "*"))
                    return false;
                names.append(ident(p));
            }
            it.ref = names.last();
            it.full = names.join(QLatin1Char('.'));
            it.table = true;
        } else {
            return false;
        }
        // One name after the item is its alias: it replaces ref and clears full, so a
        // schema-qualified column no longer matches it. A second token after the alias gives up
        // the rewrite.
        if (be < k) {
            if ((m_t[be].type != Token::Type::Word || isKeyword(be)) &&
                m_t[be].type != Token::Type::QuotedIdent)
                return false;
            it.ref = ident(be);
            it.full.clear();
            if (++be != k)
                return false;
        }
        items.append(it);
        start = k + 1;
    }

    // the conditions joined by AND at the top of WHERE
    QList<Conjunct> conjuncts;
    // Any OR at the top of the WHERE, outside a CASE, keeps the whole WHERE as a single conjunct,
    // since splitting at AND would change its meaning.
    bool topOr = false;
    {
        int caseDepth = 0;
        for (int k = where + 1; k < whereEnd; k = skip(k)) {
            if (word(k, "CASE"))
                ++caseDepth;
            else if (word(k, "END") && caseDepth > 0)
                --caseDepth;
            else if (caseDepth == 0 && word(k, "OR"))
                topOr = true;
        }
        // Each top-level BETWEEN takes the next AND as its own: in "a BETWEEN 1 AND 2 AND b = 3"
        // the first AND is passed over and the second one splits.
        int start = where + 1, between = 0;
        caseDepth = 0;
        for (int k = where + 1; k <= whereEnd; k = (k < whereEnd ? skip(k) : k + 1)) {
            if (k < whereEnd) {
                if (word(k, "CASE"))
                    ++caseDepth;
                else if (word(k, "END") && caseDepth > 0)
                    --caseDepth;
                else if (caseDepth == 0 && word(k, "BETWEEN"))
                    ++between;
                if (topOr || caseDepth > 0 || !word(k, "AND"))
                    continue;
                if (between > 0) {
                    --between;
                    continue;
                }
            }
            // An empty conjunct, as in "x = 1 AND AND y = 2", is left to the database.
            if (start >= k)
                return false;
            conjuncts.append({start, k, {}, -1});
            start = k + 1;
        }
    }

    // Unlike the lookup in dedupedTables, this one takes the first item with the name and does not
    // refuse a name given twice.
    auto findItem = [&](const QString &qualifier, bool schemaQualified) {
        for (int n = 0; n < items.size(); ++n) {
            if (schemaQualified ? items[n].full == qualifier : items[n].ref == qualifier)
                return n;
        }
        return -1;
    };
    // Gathers, for each conjunct, the items it names and the items it marks; the columns and marks
    // inside a subquery belong to the subquery and are skipped.
    for (Conjunct &c : conjuncts) {
        QSet<int> marks;
        bool hasOr = false;
        for (int k = c.b; k < c.e;) {
            if (isSubquery(k)) {
                k = skip(k);
                continue;
            }
            const Token &t = m_t[k];
            if (t.type == Token::Type::OuterJoin)
                return false; // a mark after something that is no column
            if (word(k, "OR"))
                hasOr = true;
            const bool name =
                (t.type == Token::Type::Word && !isKeyword(k)) || t.type == Token::Type::QuotedIdent;
            if (!name || op(k - 1, ".")) {
                ++k;
                continue;
            }
            const int ce = chainEnd(k, c.e);
            // A chain followed by "(" is a call; moving to the parenthesis lets the loop scan its
            // arguments.
            if (ce < c.e && op(ce, "(")) {
                k = ce;
                continue;
            }
            QStringList names;
            for (int p = k; p < ce; p += 2) {
                if (!op(p, "*"))
                    names.append(ident(p));
            }
            const bool marked = ce < c.e && m_t[ce].type == Token::Type::OuterJoin;
            int item = -1;
            // Only qualified columns name an item: "t.x" is looked up by ref, "s.t.x" by full.
            if (names.size() >= 2)
                item = findItem(QStringList(names.mid(0, names.size() - 1)).join(QLatin1Char('.')),
                                names.size() > 2);
            if (item >= 0)
                c.refs.insert(item);
            if (marked) {
                if (item < 0)
                    return false; // unqualified or unknown: the database decides
                marks.insert(item);
            }
            // The mark token is stepped over, so reaching one at the top of the loop means it
            // followed no column.
            k = marked ? ce + 1 : ce;
        }
        if (marks.size() > 1) {
            fail(1468, QStringLiteral("a predicate may reference only one outer-joined table"));
            return false;
        }
        if (!marks.isEmpty() && hasOr) {
            fail(1719, QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"));
            return false;
        }
        if (!marks.isEmpty())
            c.mark = *marks.begin();
    }

    QList<bool> optional(items.size(), false);
    for (const Conjunct &c : conjuncts) {
        if (c.mark >= 0)
            optional[c.mark] = true;
    }
    // Every item optional can only be a lone table marked against constants; its marks are cleared
    // so that its conditions end up in the WHERE.
    if (!optional.contains(false)) {
        // one table marked against constants only: nothing to join to, its conditions filter it
        if (items.size() > 1) {
            fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"));
            return false;
        }
        for (Conjunct &c : conjuncts)
            c.mark = -1;
        optional[0] = false;
    }
    // Deduplicated reads are tried only under a DISTINCT, with a plain conjunction of AND, and
    // with nothing written after the WHERE.
    const QHash<int, QString> deduped = underDistinct && !topOr && whereEnd == e
                                            ? dedupedTables(b, from, where, e, items, conjuncts, optional)
                                            : QHash<int, QString>();
    if (!marks && deduped.isEmpty())
        return false;
    // Orders the optional tables so that each ON names only tables already placed: each round
    // takes the first table whose marked conjuncts refer only to placed tables or to itself. For
    // "a.x = b.x(+) AND b.y = c.y(+)", b goes before c. A cycle such as "a.x(+) = b.x AND b.y(+) =
    // a.y" leaves no table ready.
    QSet<int> placed;
    for (int n = 0; n < items.size(); ++n) {
        if (!optional[n])
            placed.insert(n);
    }
    QList<int> order;
    while (placed.size() < items.size()) {
        int next = -1;
        for (int n = 0; n < items.size() && next < 0; ++n) {
            if (placed.contains(n))
                continue;
            bool ready = true;
            for (const Conjunct &c : conjuncts) {
                if (c.mark != n)
                    continue;
                for (int r : c.refs)
                    ready = ready && (r == n || placed.contains(r));
            }
            if (ready)
                next = n;
        }
        if (next < 0) {
            fail(1416, QStringLiteral("two tables cannot be outer-joined to each other"));
            return false;
        }
        placed.insert(next);
        order.append(next);
    }

    // The select list goes through region; the FROM then lists the required tables in their own
    // order, each deduplicated one replaced by its subquery.
    region(b, from, o);
    o.add(QStringLiteral("FROM"), Out::sepOf(m_t[from]));
    bool first = true;
    for (int n = 0; n < items.size(); ++n) {
        if (optional[n])
            continue;
        if (!first)
            o.add(QStringLiteral(","));
        first = false;
        if (deduped.contains(n)) {
            o.add(deduped.value(n), Out::Sep::Space);
            continue;
        }
        Out x;
        region(items[n].b, items[n].e, x);
        o.add(x, Out::Sep::Space);
    }
    // Writes the conjuncts carrying a given mark, joined by AND, with m_dropMarks on so that
    // region leaves out the (+). Mark -1 gives the unmarked ones, which make the new WHERE.
    // Returns whether any was written.
    auto conditions = [&](int mark, Out &x) {
        bool firstCond = true;
        for (const Conjunct &c : conjuncts) {
            if (c.mark != mark)
                continue;
            if (!firstCond)
                x.add(QStringLiteral("AND"), Out::Sep::Space);
            firstCond = false;
            Out y;
            m_dropMarks = true;
            region(c.b, c.e, y);
            m_dropMarks = false;
            x.add(y, Out::Sep::Space);
        }
        return !firstCond;
    };
    for (int n : order) {
        Out x;
        region(items[n].b, items[n].e, x);
        o.add(QStringLiteral("LEFT JOIN"), Out::Sep::Newline);
        o.add(x, Out::Sep::Space);
        o.add(QStringLiteral("ON"), Out::Sep::Space);
        // Every table in order was made optional by some conjunct marked with it, so its ON clause
        // is never empty.
        conditions(n, o);
    }
    Out rest;
    if (conditions(-1, rest)) {
        o.add(QStringLiteral("WHERE"), Out::sepOf(m_t[where]));
        o.add(rest, Out::Sep::Space);
    }
    // Copies whatever follows the WHERE's conditions, such as ORDER BY, unchanged.
    region(whereEnd, e, o);
    return true;
}

} // namespace oralite::translation
