/*
 * Implements the Oracle dialect's SQL functions as SQLite user functions: text, date and number
 * conversions, arithmetic with Oracle's error codes, SUM and AVG as window functions, and calls
 * into registered routines. Most functions read the session's Connection from their SQLite user
 * data to get its NLS settings, statement time and user. Their bodies run inside guarded(), which
 * turns OraError and other exceptions into the statement's error text. Dates travel as canonical
 * text (isCanonicalDate, parseStoredDate, canonicalDate), and '' counts as NULL throughout.
 * registerBuiltinFunctions installs the fixed table on a connection, while registerScalarFunction
 * and registerProcedure install one SQLite function per routine, resolved in RoutineCatalog at
 * call time.
 */
#include "Functions.h"

#include "Connection.h"
#include "OraError.h"
#include "OracleFormat.h"
#include "SqliteValues.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <QScopeGuard>
#include <QSet>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

namespace oralite {

namespace {

// Every builtin is registered with its Connection as user data, and only builtins call this. The
// routine calls carry RoutineData instead and read it themselves.
Connection *connectionOf(sqlite3_context *context)
{
    return static_cast<Connection *>(sqlite3_user_data(context));
}

// Oracle has no empty string: '' is NULL everywhere.
bool isNullish(sqlite3_value *value)
{
    // A zero-byte TEXT counts as NULL; a zero-length BLOB does not.
    const int type = sqlite3_value_type(value);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

bool isNumeric(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString plainText(sqlite3_value *value)
{
    // sqlite3_value_text gives numbers as SQLite's own decimal text, so this works for any value
    // type.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value));
}

void resultText(sqlite3_context *context, const QString &text)
{
    // An empty result becomes NULL, keeping '' out of the database. SQLITE_TRANSIENT makes SQLite
    // copy the bytes before utf8 goes out of scope.
    if (text.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultValue(sqlite3_context *context, sqlite3_value *value)
{
    // Passes a value through unless it is nullish, so an empty text argument comes back as NULL
    // rather than ''.
    if (isNullish(value))
        sqlite3_result_null(context);
    else
        sqlite3_result_value(context, value);
}

// Runs a function body, turning exceptions into the statement's error with Oracle's text unchanged.
template <typename Body> void guarded(sqlite3_context *context, Body body)
{
    // An OraError keeps its own text, for example 'ORA-01476: divisor is equal to zero'. Any other
    // standard exception becomes ORA-00600 with its what() as the argument. Length -1 makes SQLite
    // read up to the terminating zero.
    try {
        body();
    } catch (const OraError &e) {
        sqlite3_result_error(context, e.message().toUtf8().constData(), -1);
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("ORA-00600: internal error code, arguments: [%1]")
                                 .arg(QString::fromUtf8(e.what()));
        sqlite3_result_error(context, text.toUtf8().constData(), -1);
    }
}

void upperFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]))
            return sqlite3_result_null(context);
        // A non-text argument is first turned into text by implicitText under the session's NLS
        // settings, and only then is the case changed.
        resultText(context, implicitText(argv[0], connectionOf(context)->nls(), true).toUpper());
    });
}

void lowerFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]))
            return sqlite3_result_null(context);
        resultText(context, implicitText(argv[0], connectionOf(context)->nls(), true).toLower());
    });
}

// Case-sensitive LIKE over characters (not bytes); % any run, _ one character.
bool likeMatch(const QList<uint> &pattern, const QList<uint> &text, uint escape, bool hasEscape)
{
    // Greedy matching with one backtrack point: starP and starT remember the last '%' and the text
    // position it was tried at. On a mismatch that '%' takes one more character. For example,
    // 'a%c' on 'abbc': '%' first takes nothing, 'c' fails on 'b', then '%' takes 'b', then 'bb',
    // and 'c' matches.
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = -1;
    while (t < text.size()) {
        if (p < pattern.size()) {
            uint pc = pattern.at(p);
            // The escape makes the next pattern character literal, even '%' or '_'. An escape that
            // is the pattern's last character is handled by the ordinary branches below.
            if (hasEscape && pc == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == '%') {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == '_' || pc == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        // No '%' has been seen yet, so nothing can absorb the mismatch.
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    // Trailing '%'s match the empty rest of the text, but not when '%' itself is the escape
    // character.
    while (p < pattern.size() && pattern.at(p) == '%' && !(hasEscape && escape == '%'))
        ++p;
    return p == pattern.size();
}

// SQLite calls like(pattern, value [, escape]) for "value LIKE pattern [ESCAPE e]".
void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        // Any NULL or '' operand, the escape included, makes the result NULL rather than false.
        if (isNullish(argv[0]) || isNullish(argv[1]) || (argc > 2 && isNullish(argv[2])))
            return sqlite3_result_null(context);
        const NlsSettings nls = connectionOf(context)->nls();
        const QList<uint> pattern = implicitText(argv[0], nls, false).toUcs4();
        const QList<uint> text = implicitText(argv[1], nls, true).toUcs4();
        uint escape = 0;
        if (argc > 2) {
            // The escape must be exactly one code point after UCS-4 conversion, so a character of
            // several UTF-8 bytes is accepted.
            const QList<uint> e = plainText(argv[2]).toUcs4();
            if (e.size() != 1)
                throw OraError(1425, QStringLiteral("escape character must be character string of length 1"));
            escape = e.first();
        }
        // Matching is on UCS-4 code points, so '_' consumes one character even where UTF-8 uses
        // several bytes for it.
        sqlite3_result_int(context, likeMatch(pattern, text, escape, argc > 2) ? 1 : 0);
    });
}

void substrFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]) || isNullish(argv[1]) || (argc > 2 && isNullish(argv[2])))
            return sqlite3_result_null(context);
        // Positions count characters, not bytes, because the text is turned into UCS-4 code points
        // first.
        const QList<uint> text = implicitText(argv[0], connectionOf(context)->nls(), true).toUcs4();
        const qsizetype n = text.size();
        // Past either end the result is NULL, as in Oracle; only then is the position an integer.
        const double start = std::trunc(sqlite3_value_double(argv[1]));
        // The position is truncated toward zero. Any magnitude beyond the length gives NULL before
        // the value is narrowed to an integer, and NaN fails the negated test as well.
        if (!(std::fabs(start) <= double(n)))
            return sqlite3_result_null(context);
        qint64 position = qint64(start);
        // Position 0 acts as 1, and a negative position counts from the end: with n = 5, -2
        // becomes 5 - 2 + 1 = 4, the second-to-last character.
        if (position == 0)
            position = 1;
        if (position < 0)
            position = n + position + 1;
        if (position < 1 || position > n)
            return sqlite3_result_null(context);
        qint64 count = n - position + 1;
        if (argc > 2) {
            const double length = std::trunc(sqlite3_value_double(argv[2]));
            // A length below 1 gives NULL. A huge length is capped at 1e15 before the conversion
            // to qint64, and then at the characters left.
            if (!(length >= 1)) // NaN too
                return sqlite3_result_null(context);
            count = qMin<qint64>(count, qint64(qMin(length, 1e15)));
        }
        const QList<uint> part = text.mid(position - 1, count);
        resultText(context,
                   QString::fromUcs4(reinterpret_cast<const char32_t *>(part.constData()), part.size()));
    });
}

void nvlFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Runs outside guarded because nothing here throws. A '' fallback still comes back as NULL
    // through resultValue.
    if (isNullish(argv[0]))
        resultValue(context, argv[1]);
    else
        sqlite3_result_value(context, argv[0]);
}

bool decodeMatches(sqlite3_value *a, sqlite3_value *b)
{
    // Two NULLs (or '' values) match each other; a single NULL matches nothing.
    const bool aNull = isNullish(a), bNull = isNullish(b);
    if (aNull || bNull)
        return aNull && bNull;
    // When either side is a number, both are compared as doubles, with the text side parsed after
    // trimming. A text that does not parse never matches: 1 matches ' 1.0 ' but not 'one'.
    if (isNumeric(a) || isNumeric(b)) {
        bool okA = true, okB = true;
        const double x = isNumeric(a) ? sqlite3_value_double(a) : plainText(a).trimmed().toDouble(&okA);
        const double y = isNumeric(b) ? sqlite3_value_double(b) : plainText(b).trimmed().toDouble(&okB);
        return okA && okB && x == y;
    }
    // Otherwise the bytes must be equal, so texts compare with case and spaces significant.
    return sqlite3_value_bytes(a) == sqlite3_value_bytes(b) &&
           std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), size_t(sqlite3_value_bytes(a))) == 0;
}

// DECODE(expr, search1, result1, ..., [default]); unlike "=", NULL matches NULL.
void decodeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        // The minimum is the expression, one search value and one result.
        if (argc < 3)
            throw OraError(938, QStringLiteral("not enough arguments for function"));
        int i = 1;
        // Pairs are tried left to right, and the first match wins. After the loop, i < argc only
        // when one argument is left over as the default. With argc 4 (expr, s1, r1, default) the
        // loop tests s1 and stops at i = 3, so argv[3] is the default; with argc 3 nothing is
        // left, and the result is NULL.
        for (; i + 1 < argc; i += 2) {
            if (decodeMatches(argv[0], argv[i]))
                return resultValue(context, argv[i + 1]);
        }
        if (i < argc)
            return resultValue(context, argv[i]);
        sqlite3_result_null(context);
    });
}

// The settings an NLS parameter text of TO_CHAR, TO_DATE or TO_NUMBER names: "NLS_NUMERIC_CHARACTERS =
// ',.'" or "NLS_DATE_LANGUAGE = PORTUGUESE" (the languages of this database: American, English,
// Portuguese and Brazilian Portuguese).
NlsSettings withNlsParameters(NlsSettings nls, const QString &parameters)
{
    // Only these two forms are understood, and each text names one setting; anything else is
    // ORA-12702. The numeric form takes exactly two characters, optionally quoted: ',.' sets the
    // decimal to ',' and the group separator to '.'.
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*NLS_NUMERIC_CHARACTERS\\s*=\\s*'?(.)(.)'?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression language(
        QStringLiteral("^\\s*NLS_DATE_LANGUAGE\\s*=\\s*'?\\s*(AMERICAN|ENGLISH|PORTUGUESE|BRAZILIAN PORTUGUESE)\\s*'?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = numeric.match(parameters);
    if (m.hasMatch()) {
        nls.decimal = m.captured(1).at(0);
        nls.group = m.captured(2).at(0);
        return nls;
    }
    m = language.match(parameters);
    if (!m.hasMatch())
        throw OraError(12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
    // The language form only switches nls.portuguese: AMERICAN and ENGLISH turn it off, and both
    // Portuguese names turn it on.
    nls.portuguese = m.captured(1).contains(QLatin1String("PORTUGUESE"), Qt::CaseInsensitive);
    return nls;
}

void toCharFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        // A NULL value or a NULL format gives NULL. A NULL NLS parameter text keeps the session's
        // settings.
        if (isNullish(argv[0]) || (argc > 1 && isNullish(argv[1])))
            return sqlite3_result_null(context);
        NlsSettings nls = connectionOf(context)->nls();
        if (argc > 2 && !isNullish(argv[2]))
            nls = withNlsParameters(nls, plainText(argv[2]));
        const bool hasFormat = argc > 1;
        const QString format = hasFormat ? plainText(argv[1]) : QString();
        // With a format, a number goes through formatNumber; without one, it is plain
        // oracleNumberText.
        if (isNumeric(argv[0])) {
            const double value = sqlite3_value_double(argv[0]);
            return resultText(context,
                              hasFormat ? formatNumber(value, format, nls) : oracleNumberText(value));
        }
        // Text holding a stored date is formatted as a date, under the given format or else the
        // session's date format. Other text with a format is read as a number first. Text without
        // a format comes back unchanged.
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
            const QString text = plainText(argv[0]);
            const QDateTime date = parseStoredDate(text);
            if (date.isValid())
                return resultText(context, formatDate(date, hasFormat ? format : nls.dateFormat, nls));
            if (hasFormat)
                return resultText(context, formatNumber(parseNumber(text), format, nls));
            return resultText(context, text);
        }
        // Only a BLOB reaches this point, and it is converted by implicitText.
        resultText(context, implicitText(argv[0], nls, false));
    });
}

void toDateFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]) || (argc > 1 && isNullish(argv[1])))
            return sqlite3_result_null(context);
        Connection *connection = connectionOf(context);
        NlsSettings nls = connection->nls();
        if (argc > 2 && !isNullish(argv[2]))
            nls = withNlsParameters(nls, plainText(argv[2]));
        // Non-text input is first turned into text under the effective NLS settings, which may
        // come from the third argument.
        QString text = implicitText(argv[0], nls, true);
        const QString format = argc > 1 ? plainText(argv[1]) : nls.dateFormat;
        // The trimmed text is parsed with the given format or else the session's, and parseDate
        // also receives the statement's SYSDATE. The result is canonical date text, the form the
        // date functions here read back.
        resultText(context, canonicalDate(parseDate(text.trimmed(), format, nls, connection->statementTime())));
    });
}


// ---- arithmetic, as Oracle does it: dates, implicit conversions and their errors ----------------

// NUMBER's text under the session's decimal character, as Oracle converts text implicitly: sign,
// digits, one decimal character, an exponent; no group separators. ORA-01722 otherwise.
double implicitNumber(const QString &text, const NlsSettings &nls)
{
    // Only the session's decimal character is accepted, and only once. Any '.' or ',' that is not
    // that character is ORA-01722: with decimal ',', '1234,5' gives 1234.5, while '1.234,5' is
    // refused.
    QString t = text.trimmed();
    QString plain;
    plain.reserve(t.size());
    bool decimalSeen = false;
    for (QChar c : std::as_const(t)) {
        if (c == nls.decimal && !decimalSeen) {
            plain += QLatin1Char('.');
            decimalSeen = true;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            throw OraError(1722, QStringLiteral("invalid number"));
        } else {
            plain += c;
        }
    }
    // After the decimal is mapped to '.', the text must be a sign, digits with an optional
    // fraction or a bare fraction, and an optional exponent. A matching text that overflows a
    // double, such as '1e999', is ORA-01426.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(plain).hasMatch())
        throw OraError(1722, QStringLiteral("invalid number"));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw OraError(1426, QStringLiteral("numeric overflow"));
    return v;
}

// NUMBER is decimal, a double is not: a sum, difference or product of decimals is taken as the decimal
// nearest it to 15 significant digits (what a double holds for certain), so 0.1 + 0.2 is the 0.3 the
// literal gives and a sum of three-decimal weights is that decimal.
double decimal15(double v)
{
    // Zero, NaN, infinities and magnitudes of 1e15 or more are returned as they are.
    const double a = std::fabs(v);
    if (!(a > 0) || a >= 1e15 || !std::isfinite(v))
        return v;
    // The powers of ten are built once. Above 1e22 each one is the previous times ten, and those
    // serve only values below 1e-8 (scales above 22).
    static const auto powers = [] {
        std::array<double, 330> p{};
        for (int i = 0; i < int(p.size()); ++i)
            p[i] = i <= 22 ? std::pow(10.0, i) : p[i - 1] * 10; // exact up to 1E22
        return p;
    }();
    // scale places 15 significant digits before the point. For 0.30000000000000004, log10 gives
    // about -0.52, floored to -1, so scale is 15: v * 1e15 rounds to 300000000000000, and dividing
    // gives 0.3.
    const int scale = 14 - int(std::floor(std::log10(a)));
    // Values from 1e14 up already show 15 digits as a whole number (scale 0), and values below
    // about 1e-315 fall outside the table; both are returned unchanged.
    if (scale <= 0 || scale >= int(powers.size()))
        return v;
    const double p = powers[scale];
    return std::nearbyint(v * p) / p;
}

struct Operand
{
    // kind decides which field holds the value: integer for Integer, real for Real, date for Date.
    // A Null operand keeps the defaults, and number() then gives 0.
    enum Kind { Null, Integer, Real, Date } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QDateTime date;
    double number() const { return kind == Integer ? double(integer) : real; }
};

// Classifies a value as Oracle's arithmetic sees it: integers and reals as themselves, '' as NULL,
// canonical date text as a DATE, and any other text as a number under the session's decimal
// character (ORA-01722 when it is not one). A BLOB is ORA-00932.
Operand operandOf(sqlite3_context *context, sqlite3_value *value)
{
    Operand o;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        o.kind = Operand::Integer;
        o.integer = sqlite3_value_int64(value);
        return o;
    case SQLITE_FLOAT:
        o.kind = Operand::Real;
        o.real = sqlite3_value_double(value);
        return o;
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int length = sqlite3_value_bytes(value);
        if (length == 0)
            return o;
        // Text in the canonical date shape that still does not parse to a valid date falls through
        // and is read as a number.
        if (isCanonicalDate(text, length)) {
            o.date = parseStoredDate(text, length);
            if (o.date.isValid()) {
                o.kind = Operand::Date;
                return o;
            }
        }
        o.kind = Operand::Real;
        o.real = implicitNumber(QString::fromUtf8(text, length), connectionOf(context)->nls());
        return o;
    }
    case SQLITE_BLOB:
        throw OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got BLOB"));
    default:
        return o;
    }
}

OraError dateNotNumber()
{
    return OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
}

void resultNumber(sqlite3_context *context, double v)
{
    // An infinity or NaN is never stored: either one is ORA-01426.
    if (!std::isfinite(v))
        throw OraError(1426, QStringLiteral("numeric overflow"));
    sqlite3_result_double(context, v);
}

// DATE holds whole seconds from year 1 to 9999 here: a fraction of a day becomes hours, minutes and
// seconds, rounded to the second.
void resultDate(sqlite3_context *context, const QDateTime &base, double days)
{
    // No move beyond this many days can land within years 1 to 9999 from any stored date, so such
    // a move is refused before it is converted to seconds.
    constexpr double maxDays = 3700000; // more than the whole range
    if (!std::isfinite(days) || std::abs(days) > maxDays)
        throw OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    // The days are converted to seconds and rounded: 1.5 days moves the date by 129600 seconds.
    const QDateTime moved = base.addSecs(qRound64(days * 86400.0));
    if (moved.date().year() < 1 || moved.date().year() > 9999)
        throw OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    resultText(context, canonicalDate(moved));
}

void addFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        // Both operands are classified before the NULL test, so a non-numeric text fails with
        // ORA-01722 even when the other side is NULL.
        const Operand a = operandOf(context, argv[0]);
        const Operand b = operandOf(context, argv[1]);
        if (a.kind == Operand::Null || b.kind == Operand::Null)
            return sqlite3_result_null(context);
        // DATE + DATE is refused, while DATE + n and n + DATE both move the date by n days.
        if (a.kind == Operand::Date && b.kind == Operand::Date)
            throw OraError(975, QStringLiteral("date + date not allowed"));
        if (a.kind == Operand::Date)
            return resultDate(context, a.date, b.number());
        if (b.kind == Operand::Date)
            return resultDate(context, b.date, a.number());
        qint64 sum = 0;
        // Two integers add exactly unless the sum overflows qint64. Then they add as doubles:
        // 9223372036854775807 + 1 gives about 9.22e18 as a REAL, which decimal15 leaves alone.
        if (a.kind == Operand::Integer && b.kind == Operand::Integer && !__builtin_add_overflow(a.integer, b.integer, &sum))
            return sqlite3_result_int64(context, sum);
        resultNumber(context, decimal15(a.number() + b.number()));
    });
}

void subtractFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        const Operand a = operandOf(context, argv[0]);
        const Operand b = operandOf(context, argv[1]);
        if (a.kind == Operand::Null || b.kind == Operand::Null)
            return sqlite3_result_null(context);
        // DATE - DATE is the difference in days, fractional: noon on one day minus midnight of the
        // same day gives 43200 / 86400 = 0.5.
        if (a.kind == Operand::Date && b.kind == Operand::Date)
            return sqlite3_result_double(context, double(b.date.secsTo(a.date)) / 86400.0);
        if (a.kind == Operand::Date)
            return resultDate(context, a.date, -b.number());
        // DATE - n moves the date back by n days, but n - DATE is refused.
        if (b.kind == Operand::Date)
            throw dateNotNumber();
        qint64 difference = 0;
        if (a.kind == Operand::Integer && b.kind == Operand::Integer &&
            !__builtin_sub_overflow(a.integer, b.integer, &difference))
            return sqlite3_result_int64(context, difference);
        resultNumber(context, decimal15(a.number() - b.number()));
    });
}

void multiplyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        const Operand a = operandOf(context, argv[0]);
        const Operand b = operandOf(context, argv[1]);
        // Dates are refused before the NULL test here, so DATE * NULL is an error rather than
        // NULL.
        if (a.kind == Operand::Date || b.kind == Operand::Date)
            throw dateNotNumber();
        if (a.kind == Operand::Null || b.kind == Operand::Null)
            return sqlite3_result_null(context);
        qint64 product = 0;
        if (a.kind == Operand::Integer && b.kind == Operand::Integer &&
            !__builtin_mul_overflow(a.integer, b.integer, &product))
            return sqlite3_result_int64(context, product);
        resultNumber(context, decimal15(a.number() * b.number()));
    });
}

// Oracle never divides as integers, and refuses a zero divisor.
void divideFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // There is no integer shortcut: 7 / 2 gives 3.5. The quotient is not passed through decimal15.
    guarded(context, [&] {
        const Operand a = operandOf(context, argv[0]);
        const Operand b = operandOf(context, argv[1]);
        if (a.kind == Operand::Date || b.kind == Operand::Date)
            throw dateNotNumber();
        if (a.kind == Operand::Null || b.kind == Operand::Null)
            return sqlite3_result_null(context);
        // Zero in any form, -0.0 included, is ORA-01476.
        if (b.number() == 0.0)
            throw OraError(1476, QStringLiteral("divisor is equal to zero"));
        resultNumber(context, a.number() / b.number());
    });
}

void negateFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        const Operand a = operandOf(context, argv[0]);
        if (a.kind == Operand::Date)
            throw dateNotNumber();
        if (a.kind == Operand::Null)
            return sqlite3_result_null(context);
        // The most negative qint64 has no positive counterpart, so it is negated as a double.
        if (a.kind == Operand::Integer && a.integer != std::numeric_limits<qint64>::min())
            return sqlite3_result_int64(context, -a.integer);
        resultNumber(context, -a.number());
    });
}

// TRUNC and ROUND of a DATE to the unit of a format element (DD when none is given).
QDateTime truncDate(const QDateTime &value, const QString &format, bool round)
{
    // TRUNC takes the start of the unit that holds the date. ROUND takes the next start once the
    // date is past the unit's midpoint: ROUND to 'MM' gives 1 April for 16 March and 1 March for
    // 15 March.
    const QString unit = format.trimmed().toUpper();
    const QDate d = value.date();
    const QTime t = value.time();
    // Seconds into the day as a fraction of a day, with milliseconds dropped, for the half-week
    // test of the week units.
    const double dayFraction = (t.msecsSinceStartOfDay() / 1000) / 86400.0;
    auto midnight = [](const QDate &day) { return naiveDateTime(day, QTime(0, 0)); };
    // A week-like unit: starts on start, rounds up from half a week on.
    auto week = [&](const QDate &start) {
        // elapsed counts days from the week's start, including the time of day, so 3.5 is midday
        // of the fourth day.
        const double elapsed = start.daysTo(d) + dayFraction;
        return midnight(round && elapsed >= 3.5 ? start.addDays(7) : start);
    };
    static const QStringList years = {QStringLiteral("SYYYY"), QStringLiteral("YYYY"), QStringLiteral("YEAR"),
                                      QStringLiteral("SYEAR"), QStringLiteral("YYY"),  QStringLiteral("YY"),
                                      QStringLiteral("Y")};
    if (years.contains(unit)) {
        const QDate start(d.year(), 1, 1);
        // Years round up from 1 July.
        return midnight(round && d.month() >= 7 ? start.addYears(1) : start);
    }
    if (unit == QLatin1String("CC") || unit == QLatin1String("SCC")) {
        // A century starts in a year ending in 01. 2024 truncates to 2001, and since (2024 - 1) %
        // 100 = 23 it also rounds to 2001; 2051 gives 50 and rounds to 2101.
        const QDate start((d.year() - 1) / 100 * 100 + 1, 1, 1);
        return midnight(round && (d.year() - 1) % 100 >= 50 ? start.addYears(100) : start);
    }
    if (unit == QLatin1String("Q")) {
        // Quarters start in months 1, 4, 7 and 10. ROUND goes up from the 16th of the quarter's
        // second month.
        const int first = (d.month() - 1) / 3 * 3 + 1;
        const QDate start(d.year(), first, 1);
        const bool up = d.month() - first == 2 || (d.month() - first == 1 && d.day() >= 16);
        return midnight(round && up ? start.addMonths(3) : start);
    }
    if (unit == QLatin1String("MONTH") || unit == QLatin1String("MON") || unit == QLatin1String("MM") ||
        unit == QLatin1String("RM")) {
        const QDate start(d.year(), d.month(), 1);
        return midnight(round && d.day() >= 16 ? start.addMonths(1) : start);
    }
    // WW weeks start on the weekday of 1 January, IW weeks on Monday (Qt's dayOfWeek 1), and W
    // weeks on the weekday of the month's first day.
    if (unit == QLatin1String("WW"))
        return week(d.addDays(-((d.dayOfYear() - 1) % 7)));
    if (unit == QLatin1String("IW"))
        return week(d.addDays(-(d.dayOfWeek() - 1)));
    if (unit == QLatin1String("W"))
        return week(d.addDays(-((d.day() - 1) % 7)));
    if (unit == QLatin1String("DAY") || unit == QLatin1String("DY") || unit == QLatin1String("D"))
        return week(d.addDays(-(d.dayOfWeek() % 7))); // weeks begin on Sunday
    if (unit == QLatin1String("DDD") || unit == QLatin1String("DD") || unit == QLatin1String("J"))
        return midnight(round && t.hour() >= 12 ? d.addDays(1) : d);
    if (unit == QLatin1String("HH") || unit == QLatin1String("HH12") || unit == QLatin1String("HH24")) {
        const QDateTime start = naiveDateTime(d, QTime(t.hour(), 0));
        return round && t.minute() >= 30 ? start.addSecs(3600) : start;
    }
    if (unit == QLatin1String("MI")) {
        const QDateTime start = naiveDateTime(d, QTime(t.hour(), t.minute()));
        return round && t.second() >= 30 ? start.addSecs(60) : start;
    }
    // Any other unit, seconds included, is ORA-01821.
    throw OraError(1821, QStringLiteral("date format not recognized"));
}

// Oracle rounds half away from zero on decimal digits; the nudge keeps 1.005 from rounding as the
// binary 1.00499... it is held as.
double roundNumber(double value, int digits, bool round)
{
    // digits is clamped so that the factor, from 1e-308 to 1e308, stays finite.
    digits = std::clamp(digits, -308, 308);
    const double factor = std::pow(10.0, digits);
    const double scaled = value * factor;
    // A scaled value that overflows has no digits left to cut at that precision, so the value is
    // returned unchanged.
    if (!std::isfinite(scaled))
        return value;
    // The nudge moves the value a few units of its last place away from zero. 1.005 * 100 is held
    // as 100.49999999999999; nudged just past 100.5, it rounds half away from zero to 101, giving
    // 1.01.
    const double nudged = scaled + std::copysign(std::abs(scaled) * 8 * std::numeric_limits<double>::epsilon(), scaled);
    const double whole = round ? std::round(nudged) : std::trunc(nudged);
    return whole / factor;
}

template <bool Round> void truncRoundFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        const Operand a = operandOf(context, argv[0]);
        // A NULL digits argument makes the result NULL, after the first value has been classified.
        if (a.kind == Operand::Null || (argc > 1 && isNullish(argv[1])))
            return sqlite3_result_null(context);
        if (a.kind == Operand::Date) {
            // A date without a format is truncated or rounded to the day ('DD').
            const QString format = argc > 1 ? plainText(argv[1]) : QStringLiteral("DD");
            return resultText(context, canonicalDate(truncDate(a.date, format, Round)));
        }
        int digits = 0;
        if (argc > 1) {
            const Operand n = operandOf(context, argv[1]);
            if (n.kind == Operand::Date)
                throw dateNotNumber();
            // digits is truncated and clamped to ±1000 before the int conversion, and roundNumber
            // narrows it further to ±308.
            digits = int(std::clamp(std::trunc(n.number()), -1000.0, 1000.0));
        }
        // An integer with zero or more digits is already exact. Negative digits go through
        // roundNumber and come back as a REAL: ROUND(1234, -2) scales to 12.34, rounds to 12 and
        // gives 1200.
        if (a.kind == Operand::Integer && digits >= 0)
            return sqlite3_result_int64(context, a.integer);
        resultNumber(context, roundNumber(a.number(), digits, Round));
    });
}

void toNumberFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]) || (argc > 1 && isNullish(argv[1])))
            return sqlite3_result_null(context);
        // A number with no format is returned as it is. With a format, it is turned into text
        // first and read back by parseNumber.
        if (isNumeric(argv[0]) && argc == 1)
            return sqlite3_result_value(context, argv[0]);
        NlsSettings nls = connectionOf(context)->nls();
        if (argc > 2 && !isNullish(argv[2]))
            nls = withNlsParameters(nls, plainText(argv[2]));
        const QString text = implicitText(argv[0], nls, true);
        // Without a format the text must be a plain number under the session's decimal character,
        // with implicitNumber's errors.
        if (argc == 1)
            return resultNumber(context, implicitNumber(text, nls));
        resultNumber(context, parseNumber(text, plainText(argv[1]), nls));
    });
}

// Bit flags: Both is Leading | Trailing, and trimFunction tests each bit on its own.
enum TrimSide { Both = 3, Leading = 1, Trailing = 2 };

template <int Side> void trimFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]) || (argc > 1 && isNullish(argv[1])))
            return sqlite3_result_null(context);
        const NlsSettings nls = connectionOf(context)->nls();
        const QList<uint> text = implicitText(argv[0], nls, true).toUcs4();
        // The second argument is a set of characters, not a string: TRIM(x, 'ab') strips any mix
        // of 'a' and 'b' from the chosen ends. The default set is a single space.
        const QList<uint> set = argc > 1 ? implicitText(argv[1], nls, false).toUcs4() : QList<uint>{' '};
        qsizetype begin = 0, end = text.size();
        if (Side & Leading)
            while (begin < end && set.contains(text.at(begin)))
                ++begin;
        if (Side & Trailing)
            while (end > begin && set.contains(text.at(end - 1)))
                --end;
        // A text made only of set characters trims to nothing, and so to NULL.
        const QList<uint> part = text.mid(begin, end - begin);
        resultText(context,
                   QString::fromUcs4(reinterpret_cast<const char32_t *>(part.constData()), part.size()));
    });
}

// "||": NULL counts as empty, numbers and dates convert as Oracle converts them. Plain texts and whole
// numbers, most of what a statement joins (several per row of a report's header), are joined as SQLite
// holds them, in a buffer on the stack, without a round trip through QString.
void concatFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        // The NLS settings are fetched only when a date, a BLOB or another value needs
        // implicitText.
        std::optional<NlsSettings> nls;
        QVarLengthArray<char, 512> result;
        // append returns false once the buffer holds more than maxValueBytes, and the loop stops
        // joining.
        const auto append = [&result](const char *bytes, qsizetype length) {
            result.append(bytes, length);
            return result.size() <= maxValueBytes;
        };
        for (int i = 0; i < argc; ++i) {
            sqlite3_value *value = argv[i];
            const int type = sqlite3_value_type(value);
            if (type == SQLITE_NULL)
                continue;
            if (type == SQLITE_TEXT) {
                const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                const int length = sqlite3_value_bytes(value);
                if (length == 0)
                    continue;
                // Canonical date text is not copied as it is: it falls through to implicitText
                // with the session's settings.
                if (!isCanonicalDate(text, length)) {
                    if (!append(text, length))
                        break; // refused below, before joining more
                    continue;
                }
            } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                // A whole number reads as its digits (oracleNumberText), whatever the session.
                const double number = sqlite3_value_double(value);
                // A whole number below 1e15 in magnitude is written by to_chars as its integer
                // digits, so 3.0 joins as '3'. Twenty-four bytes hold any qint64 with its sign.
                if (number == std::floor(number) && std::fabs(number) < 1e15) {
                    char digits[24];
                    const auto end = std::to_chars(digits, digits + sizeof digits, qint64(number)).ptr;
                    if (!append(digits, end - digits))
                        break;
                    continue;
                }
                // Fractions and whole numbers of 1e15 or more use oracleNumberText.
                const QByteArray text = oracleNumberText(number).toUtf8();
                if (!append(text.constData(), text.size()))
                    break;
                continue;
            }
            if (!nls)
                nls = connectionOf(context)->nls();
            const QByteArray text = implicitText(value, *nls, true).toUtf8();
            if (!append(text.constData(), text.size()))
                break; // refused below, before joining more
        }
        // When every part is NULL or '', the result is NULL.
        if (result.isEmpty())
            sqlite3_result_null(context);
        else
            sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
    });
}

// Arithmetic on two numbers, most of what a statement computes (a weight less its adjustment, several
// times per row): answered without making operands. Anything else, an overflow included, goes to the
// full function with Oracle's conversions and errors.
template <bool (*integerOp)(qint64, qint64, qint64 *), double (*realOp)(double, double),
          void (*full)(sqlite3_context *, int, sqlite3_value **)>
void numbersFirst(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Two integers whose operation does not overflow, and two numbers whose result is finite, are
    // answered here. Text, dates, NULLs and overflows all go on to the full function.
    const int a = sqlite3_value_type(argv[0]);
    const int b = sqlite3_value_type(argv[1]);
    if (a == SQLITE_INTEGER && b == SQLITE_INTEGER) {
        qint64 result = 0;
        if (integerOp(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &result))
            return sqlite3_result_int64(context, result);
    } else if ((a == SQLITE_INTEGER || a == SQLITE_FLOAT) && (b == SQLITE_INTEGER || b == SQLITE_FLOAT)) {
        // A mix of integer and real is read as two doubles, and the result is rounded by decimal15
        // just as in the full functions.
        const double result = realOp(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
        if (std::isfinite(result))
            return sqlite3_result_double(context, decimal15(result));
    }
    full(context, argc, argv);
}

// The integer operations return false on overflow, which sends the call on to the full function.
bool addIntegers(qint64 a, qint64 b, qint64 *sum) { return !__builtin_add_overflow(a, b, sum); }
bool subtractIntegers(qint64 a, qint64 b, qint64 *difference) { return !__builtin_sub_overflow(a, b, difference); }
bool multiplyIntegers(qint64 a, qint64 b, qint64 *product) { return !__builtin_mul_overflow(a, b, product); }
double addReals(double a, double b) { return a + b; }
double subtractReals(double a, double b) { return a - b; }
double multiplyReals(double a, double b) { return a * b; }

// The divisor of a division, refused when it is zero as Oracle refuses it.
void divisorFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    // sqlite3_value_numeric_type applies numeric affinity, so numeric text such as '0' counts as
    // its number and is refused too.
    const int type = sqlite3_value_numeric_type(v);
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_value_double(v) == 0.0) {
        const QByteArray text("ORA-01476: divisor is equal to zero");
        sqlite3_result_error(context, text.constData(), int(text.size()));
        return;
    }
    // Any other value, NULL or non-numeric text included, is passed on for the division to handle.
    sqlite3_result_value(context, v);
}

// ---- Oracle's math: its errors where SQLite's functions give NULL or infinity ----------------------

// NUMBER holds less than 1E126.
void resultMath(sqlite3_context *context, double v)
{
    // Results of magnitude 1e126 or more, infinities and NaN are ORA-01426. A zero result, -0.0
    // included, is stored as 0.0.
    if (!std::isfinite(v) || std::fabs(v) >= 1e126)
        throw OraError(1426, QStringLiteral("numeric overflow"));
    sqlite3_result_double(context, v == 0 ? 0.0 : v);
}

OraError outOfRange(double argument)
{
    // The message quotes the argument as oracleNumberText writes it.
    return OraError(1428, QStringLiteral("argument '%1' is out of range").arg(oracleNumberText(argument)));
}

// The operands of a math function as numbers; false when one is NULL (the result is then NULL).
bool mathOperands(sqlite3_context *context, int argc, sqlite3_value **argv, double *out)
{
    // Every operand is classified before NULL decides, so a date anywhere is an error even next to
    // a NULL. out needs room for argc values.
    bool null = false;
    for (int i = 0; i < argc; ++i) {
        const Operand o = operandOf(context, argv[i]);
        if (o.kind == Operand::Date)
            throw dateNotNumber();
        null = null || o.kind == Operand::Null;
        out[i] = o.number();
    }
    return !null;
}

// MOD(a, b) keeps a's sign and gives a when b is 0.
void modFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        // Two integers stay exact: b = 0 gives a, and b = -1 gives 0 without evaluating a % -1,
        // which overflows for the most negative qint64. C++'s % keeps a's sign: -7 % 3 is -1.
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const qint64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
            return sqlite3_result_int64(context, b == 0 ? a : b == -1 ? 0 : a % b);
        }
        double v[2];
        if (!mathOperands(context, argc, argv, v))
            return sqlite3_result_null(context);
        // fmod also keeps the dividend's sign: MOD(-7.5, 2) is -1.5.
        resultMath(context, v[1] == 0 ? v[0] : std::fmod(v[0], v[1]));
    });
}

void sqrtFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        double v[1];
        if (!mathOperands(context, argc, argv, v))
            return sqlite3_result_null(context);
        // The error names the argument that is outside the function's domain: a negative number
        // for SQRT, zero or below for LN.
        if (v[0] < 0)
            throw outOfRange(v[0]);
        resultMath(context, std::sqrt(v[0]));
    });
}

void lnFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        double v[1];
        if (!mathOperands(context, argc, argv, v))
            return sqlite3_result_null(context);
        if (v[0] <= 0)
            throw outOfRange(v[0]);
        resultMath(context, std::log(v[0]));
    });
}

// LOG(base, x)
void logFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        double v[2];
        if (!mathOperands(context, argc, argv, v))
            return sqlite3_result_null(context);
        // LOG's base must be positive and not 1, and its argument must be positive.
        if (v[0] <= 0 || v[0] == 1)
            throw outOfRange(v[0]);
        if (v[1] <= 0)
            throw outOfRange(v[1]);
        resultMath(context, std::log(v[1]) / std::log(v[0]));
    });
}

void powerFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        double v[2];
        if (!mathOperands(context, argc, argv, v))
            return sqlite3_result_null(context);
        // a negative base takes whole exponents only; 0 to a negative power has no value
        if ((v[0] < 0 && v[1] != std::trunc(v[1])) || (v[0] == 0 && v[1] < 0))
            throw outOfRange(v[0]);
        resultMath(context, std::pow(v[0], v[1]));
    });
}

void expFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        double v[1];
        if (!mathOperands(context, argc, argv, v))
            return sqlite3_result_null(context);
        // An exp that reaches 1e126, or overflows to infinity, ends in resultMath's ORA-01426.
        resultMath(context, std::exp(v[0]));
    });
}

// ---- SUM and AVG over NUMBER as decimals ---------------------------------------------------------

// Whole numbers add exactly while they fit; others add with compensation (Neumaier), and the result
// is the decimal nearest it to 15 digits: the sum of 40,000 weights of three decimals is that decimal.
struct SumState
{
    // count is the number of non-NULL values in the frame. integer is the exact sum of the INTEGER
    // values. reals counts values after which integer alone is not the total: a non-INTEGER value,
    // or an INTEGER whose addition overflowed.
    qint64 count = 0;
    qint64 integer = 0;
    qint64 reals = 0; // values that are not whole INTEGERs, or whole sums that overflowed
    double sum = 0, compensation = 0;

    // Neumaier's step: compensation collects the low-order part lost when t = sum + x is rounded,
    // taking it from whichever of sum and x is smaller in magnitude.
    void add(double x)
    {
        const double t = sum + x;
        compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
};

// Sign is +1 for SQLite's step and -1 for its inverse step, which removes a row leaving the window
// frame. Both adjust every field by Sign, so a row that enters and later leaves cancels out.
template <int Sign> void sumStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        const Operand o = operandOf(context, argv[0]);
        // NULL and '' rows are skipped and not counted.
        if (o.kind == Operand::Null)
            return;
        if (o.kind == Operand::Date)
            throw dateNotNumber();
        // SQLite allocates the state zero-filled on the first call that asks for a size.
        auto *state = static_cast<SumState *>(sqlite3_aggregate_context(context, sizeof(SumState)));
        if (!state)
            return sqlite3_result_error_nomem(context);
        state->count += Sign;
        state->add(Sign * o.number());
        if (o.kind != Operand::Integer || (Sign > 0 ? __builtin_add_overflow(state->integer, o.integer, &state->integer)
                                                     : __builtin_sub_overflow(state->integer, o.integer, &state->integer)))
            state->reals += Sign;
    });
}

// Serves as both the window's current value and the final value.
template <bool Average> void sumValue(sqlite3_context *context)
{
    guarded(context, [&] {
        auto *state = static_cast<SumState *>(sqlite3_aggregate_context(context, 0));
        // With size 0 SQLite returns null when no step has allocated the state. No rows, or only
        // NULLs, give NULL for both SUM and AVG.
        if (!state || state->count == 0)
            return sqlite3_result_null(context);
        // A SUM of INTEGERs only stays an exact INTEGER, while AVG is always a REAL.
        if (!Average && state->reals == 0)
            return sqlite3_result_int64(context, state->integer);
        // Without reals the exact integer total is used. Otherwise the compensated sum is used and
        // rounded by decimal15, so three rows of 0.1 sum to 0.3.
        const double total = state->reals == 0 ? double(state->integer) : state->sum + state->compensation;
        if (!std::isfinite(total))
            throw OraError(1426, QStringLiteral("numeric overflow"));
        sqlite3_result_double(context, Average ? decimal15(total / double(state->count)) : decimal15(total));
    });
}

// ---- the functions ERP statements commonly use ----------------------------------------------------

QDateTime dateArgument(sqlite3_context *context, sqlite3_value *value, bool *null)
{
    // NULL or '' sets *null and gives an invalid date. A number is ORA-00932, and non-date text
    // that is not a number fails first with ORA-01722 inside operandOf.
    const Operand o = operandOf(context, value);
    *null = o.kind == Operand::Null;
    if (o.kind == Operand::Null)
        return {};
    if (o.kind != Operand::Date)
        throw OraError(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
    return o.date;
}

double numberArgument(sqlite3_context *context, sqlite3_value *value, bool *null)
{
    // *null is only ever set, never cleared, so several arguments can share one flag.
    const Operand o = operandOf(context, value);
    if (o.kind == Operand::Date)
        throw dateNotNumber();
    *null = *null || o.kind == Operand::Null;
    return o.number();
}

QDate lastDayOf(const QDate &d)
{
    // QDate::daysInMonth counts leap years, so February gives the 29th in a leap year.
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// ADD_MONTHS: the last day of a month gives the last day of the other; a day the other month lacks, its last.
void addMonthsFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        // Both arguments are classified before NULL decides, so a wrong type is an error even next
        // to a NULL.
        bool null = false;
        const QDateTime date = dateArgument(context, argv[0], &null);
        const double months = numberArgument(context, argv[1], &null);
        if (null)
            return sqlite3_result_null(context);
        // Magnitudes of 120000 months or more, and NaN, are refused before the int conversion.
        if (!(std::fabs(months) < 120000))
            throw OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
        const QDate d = date.date();
        // Months are added to the first of the month, so QDate's own end-of-month clamping never
        // applies.
        const QDate first = QDate(d.year(), d.month(), 1).addMonths(int(std::trunc(months)));
        if (!first.isValid() || first.year() < 1 || first.year() > 9999)
            throw OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
        // The day is chosen afterwards. 31 January plus one month gives 29 February in a leap
        // year, the day clamped; 30 April plus one gives 31 May, because a last day stays last.
        // The time of day is kept.
        const int day = d == lastDayOf(d) ? first.daysInMonth() : std::min(d.day(), first.daysInMonth());
        resultText(context, canonicalDate(naiveDateTime(QDate(first.year(), first.month(), day), date.time())));
    });
}

void lastDayFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        bool null = false;
        const QDateTime date = dateArgument(context, argv[0], &null);
        if (null)
            return sqlite3_result_null(context);
        resultText(context, canonicalDate(naiveDateTime(lastDayOf(date.date()), date.time())));
    });
}

// MONTHS_BETWEEN: whole when both days are the same or both are last days; otherwise a 31-day month.
void monthsBetweenFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        bool null = false, otherNull = false;
        const QDateTime a = dateArgument(context, argv[0], &null);
        const QDateTime b = dateArgument(context, argv[1], &otherNull);
        if (null || otherNull)
            return sqlite3_result_null(context);
        const QDate x = a.date(), y = b.date();
        // Whole months come from years and months. When both days match, or both are last days,
        // that count is the result: 31 March against 28 February of a common year gives 1.
        const double months = (x.year() - y.year()) * 12.0 + (x.month() - y.month());
        if (x.day() == y.day() || (x == lastDayOf(x) && y == lastDayOf(y)))
            return sqlite3_result_double(context, months);
        // Otherwise the difference in days and time is divided by a 31-day month: 15 March 00:00
        // against 1 February 00:00 gives 1 + 14/31, about 1.4516.
        const double seconds = (x.day() - y.day()) * 86400.0 + (a.time().msecsSinceStartOfDay() -
                                                                 b.time().msecsSinceStartOfDay()) / 1000.0;
        sqlite3_result_double(context, months + seconds / (31 * 86400.0));
    });
}

// ora_extract('YEAR', date): EXTRACT(YEAR FROM date); a DATE has no time zone fields.
void extractFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        // The field text is compared exactly, so only upper-case YEAR, MONTH and DAY are accepted.
        const QString field = plainText(argv[0]);
        bool null = false;
        const QDateTime date = dateArgument(context, argv[1], &null);
        if (null)
            return sqlite3_result_null(context);
        const QDate d = date.date();
        if (field == QLatin1String("YEAR"))
            return sqlite3_result_int(context, d.year());
        if (field == QLatin1String("MONTH"))
            return sqlite3_result_int(context, d.month());
        if (field == QLatin1String("DAY"))
            return sqlite3_result_int(context, d.day());
        // HOUR, MINUTE and SECOND are fields of a TIMESTAMP, not of a DATE
        throw OraError(30076, QStringLiteral("invalid extract field for extract source"));
    });
}

void nvl2Function(sqlite3_context *context, int, sqlite3_value **argv)
{
    // NVL2(x, a, b) gives a when x is neither NULL nor '', and b otherwise; a '' result is NULL.
    resultValue(context, isNullish(argv[0]) ? argv[2] : argv[1]);
}

QString textArgument(sqlite3_context *context, sqlite3_value *value)
{
    // The string functions below all convert their non-text arguments this one way, under the
    // session's NLS settings.
    return implicitText(value, connectionOf(context)->nls(), true);
}

QString ucs4Text(const QList<uint> &code)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(code.constData()), code.size());
}

// LPAD and RPAD to a length in characters: a longer text is cut to it.
template <bool Left> void padFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        // Any NULL or '' argument, the padding included, gives NULL.
        for (int i = 0; i < argc; ++i) {
            if (isNullish(argv[i]))
                return sqlite3_result_null(context);
        }
        bool null = false;
        const double length = std::trunc(numberArgument(context, argv[1], &null));
        // A length below 1, or NaN, gives NULL; a length above maxValueBytes is ORA-01489.
        if (!(length >= 1))
            return sqlite3_result_null(context);
        if (length > maxValueBytes)
            throw OraError(1489, QStringLiteral("result is too long"));
        const qsizetype n = qsizetype(length);
        QList<uint> text = textArgument(context, argv[0]).toUcs4();
        const QList<uint> padding = argc > 2 ? textArgument(context, argv[2]).toUcs4() : QList<uint>{' '};
        // A text already long enough is cut to n characters on the right by both LPAD and RPAD:
        // LPAD('abcdef', 3) is 'abc'.
        if (text.size() >= n)
            return resultText(context, ucs4Text(text.mid(0, n)));
        QList<uint> fill;
        fill.reserve(n - text.size());
        // The padding repeats from its start: LPAD('7', 5, 'ab') needs four characters and gives
        // 'abab7'.
        for (qsizetype i = 0; fill.size() < n - text.size(); ++i)
            fill.append(padding.at(i % padding.size()));
        resultText(context, Left ? ucs4Text(fill + text) : ucs4Text(text + fill));
    });
}

// INITCAP: each word's first letter upper case, the rest lower; words are runs of letters and digits.
void initcapFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]))
            return sqlite3_result_null(context);
        // The text is lower-cased first. Then each letter or digit that starts the text or follows
        // a non-alphanumeric is upper-cased: "hello o'NEIL 2nd" gives "Hello O'Neil 2nd".
        QString text = textArgument(context, argv[0]).toLower();
        bool start = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isLetterOrNumber()) {
                if (start)
                    text[i] = c.toUpper();
                start = false;
            } else {
                start = true;
            }
        }
        resultText(context, text);
    });
}

// GREATEST and LEAST compare as their first argument's type, converting the others; NULL if any is.
template <bool Greatest> void extremeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (argc < 1)
            throw OraError(938, QStringLiteral("not enough arguments for function"));
        // Any NULL or '' argument makes the whole result NULL.
        for (int i = 0; i < argc; ++i) {
            if (isNullish(argv[i]))
                return sqlite3_result_null(context);
        }
        // The first argument fixes the comparison: a number compares numerically, canonical date
        // text as dates, and any other text as text.
        const int firstType = sqlite3_value_type(argv[0]);
        const bool firstDate = firstType == SQLITE_TEXT &&
                               isCanonicalDate(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                               sqlite3_value_bytes(argv[0]));
        const Operand first = firstType == SQLITE_INTEGER || firstType == SQLITE_FLOAT || firstDate
                                  ? operandOf(context, argv[0])
                                  : Operand();
        if (first.kind == Operand::Integer || first.kind == Operand::Real) {
            int best = 0;
            double bestValue = first.number();
            // Each later argument is converted to a number, with ORA-01722 for text that is not
            // one. Only a strictly better value replaces the best, so a tie keeps the earliest
            // argument.
            for (int i = 1; i < argc; ++i) {
                const Operand o = operandOf(context, argv[i]);
                if (o.kind == Operand::Date)
                    throw dateNotNumber();
                if (Greatest ? o.number() > bestValue : o.number() < bestValue) {
                    best = i;
                    bestValue = o.number();
                }
            }
            // The winner is classified again so that an INTEGER comes back as an INTEGER; anything
            // else returns as the double compared.
            const Operand chosen = operandOf(context, argv[best]);
            if (chosen.kind == Operand::Integer)
                return sqlite3_result_int64(context, chosen.integer);
            return sqlite3_result_double(context, bestValue);
        }
        if (first.kind == Operand::Date) {
            const NlsSettings nls = connectionOf(context)->nls();
            QString best = canonicalDate(first.date);
            for (int i = 1; i < argc; ++i) {
                // Against a date, non-text arguments are refused. Text not in canonical form is
                // parsed with the session's date format, and the canonical texts are then compared
                // as strings.
                if (sqlite3_value_type(argv[i]) != SQLITE_TEXT)
                    throw OraError(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
                QString other = plainText(argv[i]);
                if (!isCanonicalDate(other))
                    other = canonicalDate(parseDate(other.trimmed(), nls.dateFormat, nls,
                                                    connectionOf(context)->statementTime()));
                if (Greatest ? other > best : other < best)
                    best = other;
            }
            return resultText(context, best);
        }
        // Text compares by UTF-8 bytes, which orders by code point: GREATEST('a', 'B') is 'a'.
        QByteArray best = textArgument(context, argv[0]).toUtf8();
        for (int i = 1; i < argc; ++i) {
            const QByteArray other = textArgument(context, argv[i]).toUtf8();
            if (Greatest ? other > best : other < best)
                best = other;
        }
        sqlite3_result_text(context, best.constData(), int(best.size()), SQLITE_TRANSIENT);
    });
}

// CHR(n): the character whose UTF-8 bytes are n's (the database character set is AL32UTF8).
void chrFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        bool null = false;
        const double n = std::trunc(numberArgument(context, argv[0], &null));
        if (null)
            return sqlite3_result_null(context);
        // Values from 0 to 2^32 - 1, four bytes' worth, are accepted; anything else is ORA-01428.
        if (!(n >= 0 && n <= 4294967295.0))
            throw OraError(1428, QStringLiteral("argument '%1' is out of range").arg(oracleNumberText(n)));
        quint32 code = quint32(n);
        QByteArray bytes;
        // The number's bytes are emitted most significant first, with leading zero bytes dropped:
        // CHR(16706) is 0x4142, the two bytes 41 42, giving 'AB'. CHR(0) gives one zero byte.
        do {
            bytes.prepend(char(code & 0xff));
            code >>= 8;
        } while (code);
        sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    });
}

// REPLACE(text, search [, replacement]): without a replacement, or with NULL, the search is removed.
void replaceFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        if (isNullish(argv[0]))
            return sqlite3_result_null(context);
        QString text = textArgument(context, argv[0]);
        // A NULL or '' search returns the text unchanged.
        if (isNullish(argv[1]))
            return resultText(context, text);
        const QString search = textArgument(context, argv[1]);
        const QString replacement = argc > 2 && !isNullish(argv[2]) ? textArgument(context, argv[2]) : QString();
        // The result is bounded before it is built: at most size/search occurrences, each of up to
        // the replacement's length. 'aaaa' with search 'a' and replacement 'xyz' is estimated at 4
        // * 3 = 12 characters.
        if (text.size() / std::max<qsizetype>(search.size(), 1) * std::max<qsizetype>(replacement.size(), 1) >
            maxValueBytes)
            throw OraError(1489, QStringLiteral("result is too long"));
        // QString::replace is case-sensitive and replaces every occurrence from left to right,
        // with no overlaps.
        resultText(context, text.replace(search, replacement));
    });
}

// INSTR(text, search [, position [, occurrence]]): a negative position searches backwards from that
// many characters before the end.
void instrFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        for (int i = 0; i < argc; ++i) {
            if (isNullish(argv[i]))
                return sqlite3_result_null(context);
        }
        bool null = false;
        // Position and occurrence default to 1.
        const double position = argc > 2 ? std::trunc(numberArgument(context, argv[2], &null)) : 1;
        const double occurrence = argc > 3 ? std::trunc(numberArgument(context, argv[3], &null)) : 1;
        if (!(occurrence >= 1))
            throw OraError(1428, QStringLiteral("argument '%1' is out of range").arg(oracleNumberText(occurrence)));
        const QList<uint> text = textArgument(context, argv[0]).toUcs4();
        const QList<uint> search = textArgument(context, argv[1]).toUcs4();
        const qsizetype n = text.size(), m = search.size();
        // Position 0, or one beyond the text's length in either direction, finds nothing and gives
        // 0.
        if (position == 0 || !(std::fabs(position) <= double(n)))
            return sqlite3_result_int(context, 0);
        auto matchesAt = [&](qsizetype i) {
            return i >= 0 && i + m <= n && std::equal(search.begin(), search.end(), text.begin() + i);
        };
        // The occurrence is capped at 1e15 before it is narrowed to an integer counter.
        qint64 remaining = qint64(std::min(occurrence, 1e15));
        if (position > 0) {
            // Forward search from the 1-based position: INSTR('banana', 'an', 1, 2) finds 'an' at
            // indexes 1 and 3 and returns 4.
            for (qsizetype i = qsizetype(position) - 1; i + m <= n; ++i) {
                if (matchesAt(i) && --remaining == 0)
                    return sqlite3_result_int64(context, i + 1);
            }
        } else {
            // Backward search starts that many characters from the end and moves left. A match may
            // run past its start index: INSTR('banana', 'an', -1) starts at index 5 and gives 4.
            for (qsizetype i = n + qsizetype(position); i >= 0; --i) {
                if (matchesAt(i) && --remaining == 0)
                    return sqlite3_result_int64(context, i + 1);
            }
        }
        sqlite3_result_int(context, 0);
    });
}

// ---- printf / format: SQLite's, with widths and precisions bounded ---------------------------------

// SQLite's printf() pads and repeats to any width or precision given, "%.*c" two thousand million times
// included; past the longest value it gives NULL or works for seconds first. Here each conversion is
// SQLite's own (sqlite3_str_appendf), and a width or precision past the longest value is refused at
// once, as a result that long would be.
void printfFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&] {
        // A NULL format gives NULL; any other first argument is read as text.
        if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const QByteArray format(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                sqlite3_value_bytes(argv[0]));
        // One error object, thrown wherever a width, a precision or the result grows past
        // maxValueBytes.
        const OraError tooLong(1489, QStringLiteral("result is too long (a value over %1 bytes)").arg(maxValueBytes));
        int next = 1;
        // Arguments are handed out in order. Past the last one this gives null, and each
        // conversion then uses 0 or an empty text.
        auto argument = [&]() -> sqlite3_value * { return next < argc ? argv[next++] : nullptr; };
        // Reads a width or precision. '*' takes the next argument's absolute value. Digits are
        // accumulated but capped at maxValueBytes + 1, so a long run of digits cannot overflow yet
        // still exceeds the limit.
        auto number = [&](qsizetype &i) -> qint64 {
            if (i < format.size() && format[i] == '*') {
                ++i;
                sqlite3_value *v = argument();
                return v ? std::llabs(sqlite3_value_int64(v)) : 0;
            }
            qint64 n = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                n = std::min<qint64>(n * 10 + (format[i] - '0'), qint64(maxValueBytes) + 1);
                ++i;
            }
            return n;
        };
        // The string is tied to the connection's handle. The scope guard finishes and frees it on
        // every exit, a throw included, and the result is copied out with SQLITE_TRANSIENT before
        // that.
        sqlite3_str *out = sqlite3_str_new(sqlite3_context_db_handle(context));
        const auto release = qScopeGuard([&] { sqlite3_free(sqlite3_str_finish(out)); });
        for (qsizetype i = 0; i < format.size();) {
            // Literal text up to the next '%' is copied in one piece.
            if (format[i] != '%') {
                const qsizetype end = format.indexOf('%', i);
                const qsizetype stop = end < 0 ? format.size() : end;
                sqlite3_str_append(out, format.constData() + i, int(stop - i));
                i = stop;
                continue;
            }
            qsizetype k = i + 1;
            QByteArray flags;
            // The flags are kept in their order and handed back to SQLite. 'l' modifiers are
            // skipped because 'll' is added for the integer conversions.
            while (k < format.size() && QByteArrayView("-+ 0#,!").contains(format[k]))
                flags += format[k++];
            const qint64 width = number(k);
            qint64 precision = -1;
            if (k < format.size() && format[k] == '.') {
                ++k;
                precision = number(k);
            }
            while (k < format.size() && format[k] == 'l')
                ++k;
            // A format that ends inside a conversion stops the output there, and what was written
            // so far is the result.
            if (k >= format.size())
                break;
            const char type = format[k];
            i = k + 1;
            if (width > maxValueBytes || precision > maxValueBytes)
                throw tooLong;
            if (type == '%') {
                sqlite3_str_appendchar(out, 1, '%');
                continue;
            }
            // The conversion is rebuilt from the bounded numbers, so a '*' width becomes its
            // value: printf('%*d', 5, 42) becomes '%5lld' applied to 42.
            QByteArray conversion = "%" + flags + (width ? QByteArray::number(width) : QByteArray()) +
                              (precision >= 0 ? "." + QByteArray::number(precision) : QByteArray());
            sqlite3_value *v = argument();
            switch (type) {
            case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'p':
                // Every integer conversion receives a 64-bit value through 'll', and '%p' is
                // written as hexadecimal.
                sqlite3_str_appendf(out, (conversion + "ll" + (type == 'p' ? 'x' : type)).constData(),
                                    v ? sqlite3_value_int64(v) : 0ll);
                break;
            case 'f': case 'e': case 'E': case 'g': case 'G':
                sqlite3_str_appendf(out, (conversion + type).constData(), v ? sqlite3_value_double(v) : 0.0);
                break;
            case 'c': {
                // the first character of the argument's text, repeated precision times
                const char *t = v ? reinterpret_cast<const char *>(sqlite3_value_text(v)) : nullptr;
                const QString first = t && *t ? QString::fromUtf8(t).left(1) : QString();
                // An empty or missing text repeats a zero byte.
                const QByteArray one = first.isEmpty() ? QByteArray(1, '\0') : first.toUtf8();
                const qint64 count = std::max<qint64>(precision, 1);
                if (count * one.size() > maxValueBytes)
                    throw tooLong;
                // The width pads with spaces on the left, or on the right when the '-' flag is
                // given.
                const qint64 padding = std::max<qint64>(0, width - count);
                if (!flags.contains('-'))
                    sqlite3_str_appendchar(out, int(padding), ' ');
                for (qint64 n = 0; n < count; ++n)
                    sqlite3_str_append(out, one.constData(), int(one.size()));
                if (flags.contains('-'))
                    sqlite3_str_appendchar(out, int(padding), ' ');
                break;
            }
            case 's': case 'z': case 'q': case 'Q': case 'w': {
                const char *t = v ? reinterpret_cast<const char *>(sqlite3_value_text(v)) : nullptr;
                // 'z' is written as '%s'. A missing argument gives '' for every conversion but
                // '%Q', which receives a null pointer.
                sqlite3_str_appendf(out, (conversion + (type == 'z' ? 's' : type)).constData(), t ? t : (type == 'Q' ? nullptr : ""));
                break;
            }
            default:
                break; // SQLite's printf writes nothing for a conversion it does not know
            }
            // Checked after each conversion, so an overlong result stops early; an error inside
            // the sqlite3_str also ends as ORA-01489.
            if (sqlite3_str_length(out) > maxValueBytes || sqlite3_str_errcode(out) != SQLITE_OK)
                throw tooLong;
        }
        sqlite3_result_text(context, sqlite3_str_value(out), sqlite3_str_length(out), SQLITE_TRANSIENT);
    });
}

// A text literal as a comparison reads it: converted once per statement to what the other side needs.
struct ComparedLiteral
{
    // text is the literal's bytes. number and date are its conversions, each made the first time a
    // row needs it and then kept.
    QByteArray text;
    std::optional<double> number;
    std::optional<QByteArray> date; // canonical
};

// ora_cmp(value, 'literal'): -1, 0 or 1 as Oracle compares them. Oracle converts the text to the other
// side's type: a number (ORA-01722 when it is none), a DATE under the session's date format (with that
// format's errors); against text it stays text, whatever its shape.
void compareFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&] {
        sqlite3_value *value = argv[0];
        // A NULL or '' on either side gives NULL, which is neither true nor false in a comparison.
        if (isNullish(value) || isNullish(argv[1]))
            return sqlite3_result_null(context);
        // The conversions live in SQLite's auxiliary data for argument 1, which SQLite may keep
        // between rows while that argument stays constant. A new one is held in made until the row
        // succeeds.
        auto *literal = static_cast<ComparedLiteral *>(sqlite3_get_auxdata(context, 1));
        std::unique_ptr<ComparedLiteral> made;
        if (!literal) {
            made = std::make_unique<ComparedLiteral>();
            made->text = QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                    sqlite3_value_bytes(argv[1]));
            literal = made.get();
        }
        int order = 0;
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            if (!literal->number)
                literal->number = implicitNumber(QString::fromUtf8(literal->text), connectionOf(context)->nls());
            const double a = sqlite3_value_double(value);
            // Any number, INTEGER or REAL, compares as a double with the literal read by
            // implicitNumber.
            order = a < *literal->number ? -1 : a > *literal->number ? 1 : 0;
            break;
        }
        case SQLITE_TEXT: {
            const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            const int length = sqlite3_value_bytes(value);
            QByteArrayView other(literal->text);
            // A stored date compares with the literal parsed under the session's date format and
            // made canonical. Any other text compares with the literal as it stands, byte by byte,
            // so '10' < '9'.
            if (isCanonicalDate(text, length)) {
                if (!literal->date) {
                    Connection *connection = connectionOf(context);
                    const NlsSettings nls = connection->nls();
                    literal->date = canonicalDate(parseDate(QString::fromUtf8(literal->text).trimmed(),
                                                            nls.dateFormat, nls, connection->statementTime()))
                                        .toUtf8();
                }
                other = *literal->date;
            }
            const int c = std::memcmp(text, other.data(), size_t(std::min<qsizetype>(length, other.size())));
            // On a common prefix the shorter value sorts first: 'AB' < 'ABC'.
            order = c != 0 ? (c < 0 ? -1 : 1) : length < other.size() ? -1 : length > other.size() ? 1 : 0;
            break;
        }
        default:
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected - got BLOB"));
        }
        // Stored only after a successful comparison. When a conversion throws, made is destroyed,
        // and the next row tries again.
        if (made)
            sqlite3_set_auxdata(context, 1, made.release(),
                                [](void *p) { delete static_cast<ComparedLiteral *>(p); });
        sqlite3_result_int(context, order);
    });
}

void userFunction(sqlite3_context *context, int, sqlite3_value **)
{
    // An empty user name comes back as NULL through resultText.
    resultText(context, connectionOf(context)->session().user);
}

void sysdateFunction(sqlite3_context *context, int, sqlite3_value **)
{
    // statementTime reads the clock at most once per statement, so all rows of one statement see
    // the same SYSDATE.
    resultText(context, canonicalDate(connectionOf(context)->statementTime()));
}

// Routines are looked up at call time, so a routine registered again under the same name takes effect
// on connections that are already open.
struct RoutineData
{
    // connection is the session the routine runs in. name is the routine's full name, used for the
    // catalog lookup and in error texts.
    Connection *connection;
    QString name;
    // The routine last found under the name, and the catalog's generation then: a lookup per row
    // (a name's map search) costs more than most routines.
    const ScalarFunction *function = nullptr;
    int generation = -1;
};

// Each SQLite value becomes a QVariant through routineArgument, in argument order.
QVariantList arguments(int argc, sqlite3_value **argv)
{
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(routineArgument(argv[i]));
    return args;
}

OraError wrongArguments(const QString &name)
{
    // The routine is named without its qualifier, in upper case: 'pkg.calc' is reported as 'CALC'.
    return OraError(6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'")
                              .arg(name.section(QLatin1Char('.'), -1).toUpper()));
}

void scalarCall(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *data = static_cast<RoutineData *>(sqlite3_user_data(context));
    guarded(context, [&] {
        const RoutineCatalog &catalog = RoutineCatalog::instance();
        const int generation = catalog.generation();
        // The cached pointer is reused while the catalog's generation is unchanged. Otherwise the
        // name is looked up again, and a name no longer found gives ORA-00904.
        if (generation != data->generation) {
            data->function = catalog.function(data->name);
            data->generation = generation;
        }
        const ScalarFunction *function = data->function;
        if (!function)
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(data->name.toUpper()));
        // SQLite accepts any argument count for a routine, so the count is checked here against
        // the routine's own range.
        if (argc < function->minArgs || argc > function->maxArgs)
            throw wrongArguments(function->name);
        CallContext call = data->connection->context();
        // Trusted lives until setResult returns, so privilege checks are off only while the
        // routine runs and its result is set.
        Connection::Trusted trusted(data->connection);
        setResult(context, function->call(call, arguments(argc, argv)));
    });
}

void procedureCall(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *data = static_cast<RoutineData *>(sqlite3_user_data(context));
    guarded(context, [&] {
        // Procedures are looked up on every call, without the cache scalarCall keeps.
        const Procedure *procedure = RoutineCatalog::instance().procedure(data->name);
        if (!procedure)
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(data->name.toUpper()));
        if (argc < procedure->minArgs || argc > procedure->maxArgs)
            throw wrongArguments(procedure->name);
        CallContext call = data->connection->context();
        Connection::Trusted trusted(data->connection);
        procedure->call(call, arguments(argc, argv));
        // A procedure call always gives NULL to the statement.
        sqlite3_result_null(context);
    });
}

using SqlFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

} // namespace

namespace {

struct Builtin
{
    // argCount -1 lets SQLite pass any number of arguments. A name listed more than once becomes
    // one SQLite function per argument count.
    const char *name;
    int argCount;
    SqlFunction function;
    bool deterministic;
};
// ora_sysdate and ora_user are deterministic within a statement: SQLite then evaluates them once
// when the statement starts, which is what SYSDATE must be.
constexpr Builtin builtins[] = {
    {"upper", 1, upperFunction, true},
    {"lower", 1, lowerFunction, true},
    {"like", 2, likeFunction, true},
    {"like", 3, likeFunction, true},
    {"substr", 2, substrFunction, true},
    {"substr", 3, substrFunction, true},
    {"substring", 2, substrFunction, true},
    {"substring", 3, substrFunction, true},
    {"nvl", 2, nvlFunction, true},
    {"decode", -1, decodeFunction, true},
    {"to_char", 1, toCharFunction, true},
    {"to_char", 2, toCharFunction, true},
    {"to_date", 1, toDateFunction, true},
    {"to_date", 2, toDateFunction, true},
    {"to_number", 1, toNumberFunction, true},
    {"to_number", 2, toNumberFunction, true},
    {"to_number", 3, toNumberFunction, true},
    {"ora_add", 2, numbersFirst<addIntegers, addReals, addFunction>, true},
    {"ora_sub", 2, numbersFirst<subtractIntegers, subtractReals, subtractFunction>, true},
    {"ora_mul", 2, numbersFirst<multiplyIntegers, multiplyReals, multiplyFunction>, true},
    {"ora_div", 2, divideFunction, true},
    {"ora_neg", 1, negateFunction, true},
    {"trunc", 1, truncRoundFunction<false>, true},
    {"trunc", 2, truncRoundFunction<false>, true},
    {"round", 1, truncRoundFunction<true>, true},
    {"round", 2, truncRoundFunction<true>, true},
    {"trim", 1, trimFunction<Both>, true},
    {"trim", 2, trimFunction<Both>, true},
    {"ltrim", 1, trimFunction<Leading>, true},
    {"ltrim", 2, trimFunction<Leading>, true},
    {"rtrim", 1, trimFunction<Trailing>, true},
    {"rtrim", 2, trimFunction<Trailing>, true},
    {"ora_concat", -1, concatFunction, true},
    {"ora_user", 0, userFunction, true},
    {"ora_divisor", 1, divisorFunction, true},
    {"ora_sysdate", 0, sysdateFunction, true},
    {"ora_cmp", 2, compareFunction, true},
    {"mod", 2, modFunction, true},
    {"sqrt", 1, sqrtFunction, true},
    {"ln", 1, lnFunction, true},
    {"log", 2, logFunction, true},
    {"power", 2, powerFunction, true},
    {"pow", 2, powerFunction, true},
    {"exp", 1, expFunction, true},
    {"add_months", 2, addMonthsFunction, true},
    {"last_day", 1, lastDayFunction, true},
    {"months_between", 2, monthsBetweenFunction, true},
    {"ora_extract", 2, extractFunction, true},
    {"nvl2", 3, nvl2Function, true},
    {"printf", -1, printfFunction, true},
    {"format", -1, printfFunction, true},
    {"lpad", 2, padFunction<true>, true},
    {"lpad", 3, padFunction<true>, true},
    {"rpad", 2, padFunction<false>, true},
    {"rpad", 3, padFunction<false>, true},
    {"initcap", 1, initcapFunction, true},
    {"greatest", -1, extremeFunction<true>, true},
    {"least", -1, extremeFunction<false>, true},
    {"chr", 1, chrFunction, true},
    {"replace", 2, replaceFunction, true},
    {"replace", 3, replaceFunction, true},
    {"instr", 2, instrFunction, true},
    {"instr", 3, instrFunction, true},
    {"instr", 4, instrFunction, true},
    {"to_char", 3, toCharFunction, true},
    {"to_date", 3, toDateFunction, true},
};

} // namespace

bool isBuiltinFunction(const QString &name)
{
    // Built once from the table's names, which are lower case, without sum and avg. Lookups
    // lower-case the name, so 'NVL' and 'nvl' both match.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const Builtin &b : builtins)
            set.insert(QString::fromLatin1(b.name));
        return set;
    }();
    return names.contains(name.toLower());
}

int registerBuiltinFunctions(sqlite3 *db, Connection *connection)
{
    using Value = void (*)(sqlite3_context *);
    // SUM and AVG take the place of SQLite's own as window functions. sumStep<1> adds a row,
    // sumStep<-1> removes one as the frame slides, and sumValue gives both the current and the
    // final value.
    const std::pair<const char *, Value> sums[] = {{"sum", sumValue<false>}, {"avg", sumValue<true>}};
    for (const auto &[name, value] : sums) {
        const int rc = sqlite3_create_window_function(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, connection,
                                                      sumStep<1>, value, value, sumStep<-1>, nullptr);
        // The first failing registration's SQLite code is returned; functions registered before it
        // stay registered.
        if (rc != SQLITE_OK)
            return rc;
    }
    for (const Builtin &b : builtins) {
        const int flags = SQLITE_UTF8 | (b.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The connection is the user data that every builtin reads through connectionOf.
        const int rc = sqlite3_create_function_v2(db, b.name, b.argCount, flags, connection, b.function,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int registerScalarFunction(sqlite3 *db, Connection *connection, const ScalarFunction &function)
{
    // Each registration gets its own RoutineData, which SQLite frees through the destructor when
    // the function is replaced or the connection closes. The SQLite name is the routine's flat
    // name, and any argument count is accepted here and checked at call time.
    auto *data = new RoutineData{connection, function.name};
    return sqlite3_create_function_v2(db, RoutineCatalog::flatName(function.name).toUtf8().constData(), -1,
                                      SQLITE_UTF8, data, scalarCall, nullptr, nullptr,
                                      [](void *p) { delete static_cast<RoutineData *>(p); });
}

int registerProcedure(sqlite3 *db, Connection *connection, const Procedure &procedure)
{
    // Registered like a scalar routine, but the name is resolved to a Procedure at each call, and
    // the call's result is NULL.
    auto *data = new RoutineData{connection, procedure.name};
    return sqlite3_create_function_v2(db, RoutineCatalog::flatName(procedure.name).toUtf8().constData(), -1,
                                      SQLITE_UTF8, data, procedureCall, nullptr, nullptr,
                                      [](void *p) { delete static_cast<RoutineData *>(p); });
}

} // namespace oralite
