#pragma once

#include <QString>
#include <QStringList>

/// Statement edits shared by the lookup dialogs. They work on the SQL text as a list of lines and find
/// their place by two comment lines, so the statement stays valid in every state.
namespace lookup {

/// The comment line after which a search condition goes.
inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
/// The comment line after which the ORDER BY line goes.
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

/// How the typed text and the searched column are compared (the case radios).
enum class CaseMode { Upper, Lower, Identical };

/// A name as a double-quoted identifier, double quotes inside doubled.
QString quoteIdentifier(const QString &name);
/// A text as a string literal, single quotes inside doubled.
QString quoteLiteral(const QString &text);
/// Without leading and trailing blanks and control characters.
QString trimBlanks(const QString &text);

/// The comparison part of a search condition, always ending with one blank: LIKE patterns for
/// "Contendo", "Iniciado" and "Finalizado", else the operator itself; the value is always a literal.
/// '%' and '_' typed by the user act as wildcards.
QString predicado(const QString &operador, const QString &valor);

/// "WHERE <column expression> <predicado>": the case mode wraps the column in Upper( )/Lower( ) and
/// changes the value's case with full Unicode rules, as the database's UPPER and LOWER do.
QString searchCondition(const QString &column, const QString &operador, const QString &typed, CaseMode mode);

/// The word-search layout: "SELECT * FROM (", the caller's statement, ")", the two markers, and an
/// ORDER BY line when orderField is not blank.
QStringList wrappedStatement(const QString &sql, const QString &orderField = {});

/// Replaces whatever lies between the markers by the WHERE marker and the condition line.
void replaceSearchCondition(QStringList &lines, const QString &condition);

/// Replaces everything from the ORDER BY marker on by the marker and an ascending ORDER BY line.
void replaceOrder(QStringList &lines, const QString &fieldName);

/// Index of the last line containing a text; -1 when none does.
int lastLineContaining(const QStringList &lines, const QString &text);

/// The operators of the word-search dialog, in its order ("Iniciado" first).
QStringList operatorsIniciadoFirst();
/// The operators of the classic two-list dialog ("Contendo" first).
QStringList operatorsContendoFirst();

/// The classic dialog's sort: the whole statement rewritten as head, condition and a new ORDER BY by
/// the field, which toggles to descending when the statement is already ascending by it. One line.
QString classicSortedStatement(const QString &sqlText, const QString &fieldName);

/// Search modes of the classic dialog's bound pattern.
enum class PatternMode { Contains, StartsWith, EndsWith };
/// The classic dialog's bound WordSearch value: upper case, trimmed, with '%' as the mode wants.
QString classicPattern(const QString &typed, PatternMode mode);

} // namespace lookup
