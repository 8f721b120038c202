/*
 * Builds and rewrites the SQL text the lookup dialogs run. The quoting and trimming helpers feed
 * predicado and searchCondition, which yield one WHERE line. wrappedStatement lays out the
 * word-search statement around two marker lines, and replaceSearchCondition and replaceOrder edit
 * that list in place, finding the markers with lastLineContaining. classicSortedStatement and
 * classicPattern serve the classic dialog, which works on one statement string instead of a list
 * of lines.
 */
#include "lookup/LookupStatement.h"

namespace lookup {

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Doubling each double quote keeps the whole name one identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString quoteLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit at or below 0x20 counts as blank, so tabs, line breaks and other control
    // characters go as well; an all-blank text gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString predicado(const QString &operador, const QString &valor)
{
    const QString v = trimBlanks(valor);
    const QString percent = QStringLiteral("%");
    QString comparison;
    // Example: operador "Iniciado" with valor " abc " trims to abc and gives LIKE 'abc%' and a
    // blank; an operator outside the three LIKE names, such as "<=", gives <= 'abc' and a blank.
    if (operador == QLatin1String("Contendo"))
        comparison = QStringLiteral("LIKE ") + quoteLiteral(percent + v + percent);
    else if (operador == QLatin1String("Iniciado"))
        comparison = QStringLiteral("LIKE ") + quoteLiteral(v + percent);
    else if (operador == QLatin1String("Finalizado"))
        comparison = QStringLiteral("LIKE ") + quoteLiteral(percent + v);
    else
        comparison = operador + QLatin1Char(' ') + quoteLiteral(v);
    return comparison + QLatin1Char(' ');
}

QString searchCondition(const QString &column, const QString &operador, const QString &typed, CaseMode mode)
{
    const QString name = quoteIdentifier(column);
    QString expression;
    QString value;
    switch (mode) {
    case CaseMode::Upper:
        // Example: column Name, typed "ab" in Upper mode gives WHERE Upper("Name") followed by the
        // predicate built from AB.
        expression = QStringLiteral("Upper(") + name + QLatin1Char(')');
        value = typed.toUpper();
        break;
    case CaseMode::Lower:
        expression = QStringLiteral("Lower(") + name + QLatin1Char(')');
        value = typed.toLower();
        break;
    case CaseMode::Identical:
        expression = name;
        value = typed;
        break;
    }
    return QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + predicado(operador, value);
}

QStringList wrappedStatement(const QString &sql, const QString &orderField)
{
    // The caller's statement becomes a derived table, so its own WHERE or ORDER BY stays inside
    // the parentheses and the outer markers can take new ones.
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), WhereMarker,
                      OrderByMarker};
    if (!orderField.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoteIdentifier(trimBlanks(orderField));
    return lines;
}

int lastLineContaining(const QStringList &lines, const QString &text)
{
    // Searching from the end lets the outer marker lines win over marker text inside the caller's
    // statement, which sits earlier in the list.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(text))
            return int(i);
    }
    return -1;
}

void replaceSearchCondition(QStringList &lines, const QString &condition)
{
    // A missing marker counts as index 0. In the wrapped layout, with no condition yet, where is 3
    // and order 4, so the old WHERE marker is removed and the marker and condition go back at 3
    // and 4; with a condition present, order is 5 and both old lines go.
    const int where = std::max(lastLineContaining(lines, WhereMarker), 0);
    const int order = std::max(lastLineContaining(lines, OrderByMarker), 0);
    if (order > where)
        lines.remove(where, order - where);
    lines.insert(where, WhereMarker);
    lines.insert(where + 1, condition);
}

void replaceOrder(QStringList &lines, const QString &fieldName)
{
    // Everything from the marker on is cut, older ORDER BY lines included; without the marker the
    // new pair is simply appended at the end.
    const int order = lastLineContaining(lines, OrderByMarker);
    if (order >= 0)
        lines.resize(order);
    lines << OrderByMarker << QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName);
}

QStringList operatorsIniciadoFirst()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList operatorsContendoFirst()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

QString classicSortedStatement(const QString &sqlText, const QString &fieldName)
{
    // The text as the statement's lines give it, each ended by a line break.
    const QString text = sqlText.endsWith(QLatin1Char('\n')) ? sqlText : sqlText + QLatin1Char('\n');
    // end is the index of the final line break, so every piece cut below stops before it.
    const qsizetype end = text.size() - 1; // without the last line break
    // Only the first occurrence of each word counts, with case ignored, as the clause start.
    const qsizetype where = text.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype order = text.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);

    QString head = text;
    if (where >= 0)
        head = text.left(where);
    else if (order >= 0)
        head = text.left(order);

    QString condition;
    if (where >= 0) {
        // Adding 6 and 9 skips the keyword and the character after it. Example: "select * from t
        // where a=1 order by x" has where at 16 and order at 26, giving the condition "a=1 " and
        // the order text "x".
        const qsizetype from = std::min(where + 6, end);
        const qsizetype to = order > where ? order : end;
        condition = text.mid(from, std::max<qsizetype>(to - from, 0));
    }
    QString orderText;
    if (order >= 0) {
        const qsizetype from = std::min(order + 9, end);
        orderText = text.mid(from, end - from);
    }

    QString statement = head;
    if (!condition.isEmpty())
        statement += QStringLiteral(" where ") + condition.trimmed();

    const QString quoted = quoteIdentifier(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The ascending suffix found after the same quoted field turns this sort into descending, so
    // clicking the same column twice toggles the direction.
    const QString direction = sqlText.contains(QStringLiteral(" order by ") + quoted + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    if (orderText != quoted)
        statement += QStringLiteral(" order by ") + quoted + direction;
    return statement;
}

QString classicPattern(const QString &typed, PatternMode mode)
{
    // Upper case comes before trimming, and the '%' signs are added after it: "  ab " in
    // StartsWith mode gives AB%.
    const QString v = trimBlanks(typed.toUpper());
    switch (mode) {
    case PatternMode::Contains:
        return QLatin1Char('%') + v + QLatin1Char('%');
    case PatternMode::StartsWith:
        return v + QLatin1Char('%');
    case PatternMode::EndsWith:
        return QLatin1Char('%') + v;
    }
    // Reached only for a value outside the three enumerators, which then gets no wildcard.
    return v;
}

} // namespace lookup
