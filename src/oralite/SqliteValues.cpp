/*
 * Converts values between SQLite and Qt in both directions and turns SQLite's error messages into
 * Oracle's. routineArgument reads what SQLite passes into a routine. The anonymous stored() makes
 * one decision about how a QVariant is stored, which setResult and bindValue then hand to the
 * matching sqlite3_result_* or sqlite3_bind_* call, so a routine's result and a bound parameter of
 * the same value end up identical. implicitText renders a value as the text Oracle would make of
 * it. oracleMessage maps SQLite's message by prefix, in a fixed order, onto an ORA- text, and
 * oracleCode reads the number back from such a text.
 */
#include "SqliteValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

namespace oralite {

// Both SQLite number kinds become a double, so an integer value 3 reaches a routine as 3.0.
QVariant routineArgument(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int length = sqlite3_value_bytes(value);
        // An empty text is NULL to Oracle, so the routine sees an invalid QVariant, just as it
        // would for SQL NULL.
        if (length == 0)
            return {};
        // Only text in the form isCanonicalDate accepts becomes a QDateTime; any other text stays
        // a string.
        if (isCanonicalDate(text, length))
            return parseStoredDate(text, length);
        return QString::fromUtf8(text, length);
    }
    case SQLITE_BLOB:
        // The QByteArray constructor copies the bytes, so the argument stays usable after SQLite
        // releases the value.
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    // SQLITE_NULL, and any other type code, gives an invalid QVariant.
    default:
        return {};
    }
}

namespace {

// A value as SQLite stores it: one decision for routine results and bound parameters.
struct Stored
{
    // Real and Integer are kept apart so that integral Qt types reach SQLite as integers rather
    // than doubles.
    enum class Kind { Null, Real, Integer, Text, Blob };
    Kind kind = Kind::Null;
    double real = 0;
    qint64 integer = 0;
    QByteArray bytes; // Text (UTF-8) or Blob
};

Stored stored(const QVariant &value)
{
    Stored s;
    // Both an invalid QVariant and a typed null QVariant are stored as NULL.
    if (!value.isValid() || value.isNull())
        return s;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        s.kind = Stored::Kind::Real;
        s.real = value.toDouble();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    // Bool falls in with the integers: true is stored as 1, false as 0.
    case QMetaType::Bool:
        s.kind = Stored::Kind::Integer;
        s.integer = value.toLongLong();
        break;
    case QMetaType::QDateTime:
        s.kind = Stored::Kind::Text;
        // A date travels as its canonical text, the same form routineArgument turns back into a
        // QDateTime.
        s.bytes = canonicalDate(value.toDateTime()).toLatin1();
        break;
    case QMetaType::QDate:
        s.kind = Stored::Kind::Text;
        // A QDate is taken as midnight of that day, then stored like a date-time.
        s.bytes = canonicalDate(naiveDateTime(value.toDate(), QTime(0, 0))).toLatin1();
        break;
    case QMetaType::QByteArray:
        s.kind = Stored::Kind::Blob;
        s.bytes = value.toByteArray();
        break;
    // Every other type, QString included, is stored as its toString() text.
    default:
        // Oracle stores an empty string as NULL.
        s.bytes = value.toString().toUtf8();
        s.kind = s.bytes.isEmpty() ? Stored::Kind::Null : Stored::Kind::Text;
        break;
    }
    return s;
}

} // namespace

void setResult(sqlite3_context *context, const QVariant &value)
{
    // Sharing stored() with bindValue means a value returned by a routine and the same value bound
    // as a parameter compare equal inside SQLite.
    const Stored s = stored(value);
    switch (s.kind) {
    case Stored::Kind::Null:
        sqlite3_result_null(context);
        return;
    case Stored::Kind::Real:
        sqlite3_result_double(context, s.real);
        return;
    case Stored::Kind::Integer:
        sqlite3_result_int64(context, s.integer);
        return;
    case Stored::Kind::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because s and its
        // QByteArray are destroyed when this function returns.
        sqlite3_result_text(context, s.bytes.constData(), int(s.bytes.size()), SQLITE_TRANSIENT);
        return;
    case Stored::Kind::Blob:
        sqlite3_result_blob(context, s.bytes.constData(), int(s.bytes.size()), SQLITE_TRANSIENT);
        return;
    }
}

// Returns SQLite's result code from the bind call, SQLITE_OK on success.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    const Stored s = stored(value);
    switch (s.kind) {
    case Stored::Kind::Real:
        return sqlite3_bind_double(statement, index, s.real);
    case Stored::Kind::Integer:
        return sqlite3_bind_int64(statement, index, s.integer);
    case Stored::Kind::Text:
        return sqlite3_bind_text(statement, index, s.bytes.constData(), int(s.bytes.size()),
                                 SQLITE_TRANSIENT);
    case Stored::Kind::Blob:
        return sqlite3_bind_blob(statement, index, s.bytes.constData(), int(s.bytes.size()),
                                 SQLITE_TRANSIENT);
    // Null leaves the switch so that the single bind_null call below handles it.
    case Stored::Kind::Null:
        break;
    }
    return sqlite3_bind_null(statement, index);
}

QString implicitText(sqlite3_value *value, const NlsSettings &nls, bool convertDates)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Integers and reals both go through the double form, so 5 and 5.0 give the same text.
        return oracleNumberText(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int length = sqlite3_value_bytes(value);
        // Without convertDates, a canonical date comes back as its stored text, unchanged.
        if (convertDates && isCanonicalDate(text, length))
            return formatDate(parseStoredDate(text, length), nls.dateFormat, nls);
        return QString::fromUtf8(text, length);
    }
    case SQLITE_BLOB:
        // A blob shows as lowercase hex, two characters per byte: bytes 0x0A 0xFF give "0aff".
        return QString::fromLatin1(
            QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value))
                .toHex());
    // NULL gives an empty QString.
    default:
        return {};
    }
}

namespace {

// Upper-cases and double-quotes each dot-separated part, the way Oracle prints names: t.id becomes
// "T"."ID".
QString quotedIdentifier(const QString &name)
{
    QStringList parts;
    for (const QString &part : name.trimmed().split(QLatin1Char('.')))
        parts << QLatin1Char('"') + part.toUpper() + QLatin1Char('"');
    return parts.join(QLatin1Char('.'));
}

// Routines live in SQLite under flat names ("velda__pkg_velda__get_empresa"): show the dotted name.
QString routineName(const QString &flat)
{
    // Each "__" becomes a dot: "a__b__c" gives "a.b.c", which quotedIdentifier then prints as
    // "A"."B"."C".
    return QString(flat).replace(QLatin1String("__"), QLatin1String("."));
}

// Counts opening minus closing parentheses outside single-quoted strings; a doubled quote inside a
// string flips the flag twice and leaves it set. "select (1 from t" gives 1.
int parenthesisBalance(const QString &sql)
{
    int balance = 0;
    bool inString = false;
    for (QChar c : sql) {
        if (c == QLatin1Char('\''))
            inString = !inString;
        else if (!inString && c == QLatin1Char('('))
            ++balance;
        else if (!inString && c == QLatin1Char(')'))
            --balance;
    }
    return balance;
}

bool startsWithKnownCommand(const QString &sql)
{
    // Compiled once. Leading whitespace is allowed, and \b keeps a word such as "selection" from
    // counting as select.
    static const QRegularExpression command(
        QStringLiteral(
            "^\\s*(select|with|insert|update|delete|create|drop|alter|begin|commit|rollback|savepoint|"
            "release|pragma|replace|values|attach|detach|analyze|vacuum|reindex|explain|end)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return command.match(sql).hasMatch();
}

} // namespace

QString oracleMessage(const QString &message, const QString &sql)
{
    // A message already in Oracle's form, such as a routine's OraError text passed back through
    // SQLite, is returned as it is.
    if (message.startsWith(QLatin1String("ORA-")))
        return message;
    // The text after a prefix, trimmed: for "no such column: t.id" it is "t.id", which is then
    // shown as "T"."ID".
    auto after = [&](QLatin1String prefix) { return message.mid(prefix.size()).trimmed(); };

    if (message.startsWith(QLatin1String("no such table:")) ||
        message.startsWith(QLatin1String("no such view:")))
        return QStringLiteral("ORA-00942: table or view does not exist");
    if (message.startsWith(QLatin1String("no such column:")))
        return QStringLiteral("ORA-00904: %1: invalid identifier")
            .arg(quotedIdentifier(after(QLatin1String("no such column:"))));
    if (message.startsWith(QLatin1String("no such function:")))
        return QStringLiteral("ORA-00904: %1: invalid identifier")
            .arg(quotedIdentifier(routineName(after(QLatin1String("no such function:")))));
    // A routine the session's roles do not reach is, to the session, a name that does not exist.
    if (message.startsWith(QLatin1String("not authorized to use function:")))
        return QStringLiteral("ORA-00904: %1: invalid identifier")
            .arg(quotedIdentifier(routineName(after(QLatin1String("not authorized to use function:")))));
    // This check must follow the function check above: both messages start with "not authorized",
    // and only the ones that remain become ORA-01031.
    if (message.startsWith(QLatin1String("not authorized")))
        return QStringLiteral("ORA-01031: insufficient privileges");
    // A table function lives in SQLite as a module under its flat name, so an unknown one is
    // reported like an unknown routine name.
    if (message.startsWith(QLatin1String("no such table module:")))
        return QStringLiteral("ORA-00904: %1: invalid identifier")
            .arg(quotedIdentifier(routineName(after(QLatin1String("no such table module:")))));
    if (message.startsWith(QLatin1String("wrong number of arguments to function")))
        return QStringLiteral("ORA-00909: invalid number of arguments");
    if (message.startsWith(QLatin1String("ambiguous column name:")))
        return QStringLiteral("ORA-00918: column ambiguously defined");
    // The constrained columns are upper-cased but not quoted: "t.a, t.b" gives "T.A, T.B".
    if (message.startsWith(QLatin1String("UNIQUE constraint failed:")))
        return QStringLiteral("ORA-00001: unique constraint (%1) violated")
            .arg(after(QLatin1String("UNIQUE constraint failed:")).toUpper());
    if (message.startsWith(QLatin1String("NOT NULL constraint failed:")))
        return QStringLiteral("ORA-01400: cannot insert NULL into (%1)")
            .arg(quotedIdentifier(after(QLatin1String("NOT NULL constraint failed:"))));
    if (message.startsWith(QLatin1String("CHECK constraint failed:")))
        return QStringLiteral("ORA-02290: check constraint (%1) violated")
            .arg(after(QLatin1String("CHECK constraint failed:")).toUpper());
    if (message.startsWith(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral("ORA-02291: integrity constraint violated - parent key not found");
    if (message.startsWith(QLatin1String("misuse of aggregate")))
        return QStringLiteral("ORA-00934: group function is not allowed here");
    // Matched anywhere in the text, because SQLite names the object before these words ("table t
    // already exists").
    if (message.contains(QLatin1String("already exists")))
        return QStringLiteral("ORA-00955: name is already used by an existing object");
    if (message.startsWith(QLatin1String("database is locked")) ||
        message.startsWith(QLatin1String("database table is locked")))
        return QStringLiteral(
            "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    // Nesting deeper than SQLite's parser takes: the same limit the translator reports.
    if (message.contains(QLatin1String("parser stack overflow")) ||
        message.startsWith(QLatin1String("Expression tree is too large")))
        return QStringLiteral("ORA-03001: unimplemented feature");
    // The bounds every session has (see Connection::open).
    if (message.startsWith(QLatin1String("string or blob too big")))
        return QStringLiteral("ORA-01489: result is too long (a value over %1 bytes)").arg(maxValueBytes);
    // maxHeapBytes >> 20 turns bytes into megabytes: 256ll << 20 shifted back gives 256, while the
    // value limit above is printed in bytes as 16777216.
    if (message == QLatin1String("out of memory"))
        return QStringLiteral("ORA-04030: out of process memory (a statement over the database's %1 MB)")
            .arg(maxHeapBytes >> 20);
    if (message == QLatin1String("interrupted"))
        return QStringLiteral("ORA-01013: user requested cancel of current operation");
    if (message.startsWith(QLatin1String("attempt to write a readonly database")))
        return QStringLiteral("ORA-16000: database or pluggable database open for read-only access");
    // A table function queried without all its arguments is refused by its xBestIndex, which
    // leaves SQLite no plan; Oracle reports that case as a wrong number of arguments.
    if (message.startsWith(QLatin1String("no query solution")))
        return QStringLiteral("ORA-00909: invalid number of arguments");
    if (message.startsWith(QLatin1String("incomplete input")))
        return QStringLiteral("ORA-00921: unexpected end of SQL command");
    // A syntax error is told apart by looking at the statement itself: an unknown leading word
    // makes an invalid statement, an unclosed parenthesis a missing right parenthesis, and
    // anything else an improperly ended command.
    if (message.contains(QLatin1String("syntax error")) ||
        message.contains(QLatin1String("unrecognized token"))) {
        if (!startsWithKnownCommand(sql))
            return QStringLiteral("ORA-00900: invalid SQL statement");
        if (parenthesisBalance(sql) > 0)
            return QStringLiteral("ORA-00907: missing right parenthesis");
        return QStringLiteral("ORA-00933: SQL command not properly ended");
    }
    if (message.startsWith(QLatin1String("SELECTs to the left and right of")))
        return QStringLiteral("ORA-01789: query block has incorrect number of result columns");
    if (message.startsWith(QLatin1String("datatype mismatch")))
        return QStringLiteral("ORA-00932: inconsistent datatypes");
    // Covers two SQLite phrasings whose numbers come in opposite order; whether capture group 1 is
    // empty tells them apart.
    static const QRegularExpression valueCount(QStringLiteral(
        "(\\d+) values for (\\d+) columns|has (\\d+) columns but (\\d+) values were supplied"));
    if (const auto m = valueCount.match(message); m.hasMatch()) {
        // "3 values for 2 columns" fills groups 1 and 2, so 3 values against 2 columns means too
        // many. "has 4 columns but 2 values were supplied" leaves group 1 empty, so 2 values
        // against 4 columns means not enough.
        const int values = m.captured(1).isEmpty() ? m.captured(4).toInt() : m.captured(1).toInt();
        const int columns = m.captured(1).isEmpty() ? m.captured(3).toInt() : m.captured(2).toInt();
        return values > columns ? QStringLiteral("ORA-00913: too many values")
                                : QStringLiteral("ORA-00947: not enough values");
    }
    // a damaged file is the database's fault, not the statement's
    if (message.startsWith(QLatin1String("database disk image is malformed")) ||
        message.startsWith(QLatin1String("file is not a database")))
        return QStringLiteral("ORA-01578: ORACLE data block corrupted (%1)").arg(message);
    if (message.startsWith(QLatin1String("too many arguments on function")))
        return QStringLiteral("ORA-00939: too many arguments for function");
    if (message.startsWith(QLatin1String("too many terms in compound SELECT")))
        return QStringLiteral("ORA-03001: unimplemented feature (a compound query of more than 500 queries)");
    if (message.startsWith(QLatin1String("misuse of window function")))
        return QStringLiteral("ORA-30483: window  functions are not allowed here");
    if (message.startsWith(QLatin1String("JSON cannot hold BLOB values")))
        return QStringLiteral("ORA-00932: inconsistent datatypes: expected - got BLOB");
    if (message.startsWith(QLatin1String("sub-select returns")))
        return QStringLiteral("ORA-00913: too many values");
    if (message.contains(QLatin1String("ORDER BY term out of range")))
        return QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression");
    // When SQLite cannot open the file, the failure is reported as Oracle's failure to resolve
    // where to connect.
    if (message.startsWith(QLatin1String("unable to open database")))
        return QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified");
    // Anything else keeps SQLite's words inside Oracle's internal-error form, so nothing is lost.
    return QStringLiteral("ORA-00600: internal error code, arguments: [%1]").arg(message);
}

int oracleCode(const QString &message)
{
    if (!message.startsWith(QLatin1String("ORA-")))
        return 0;
    // "ORA-00942: ..." gives mid(4, 5) = "00942", which is 942; a non-numeric run after the prefix
    // gives 0.
    return message.mid(4, 5).toInt();
}

} // namespace oralite
