/*
 * Runs Oracle-dialect statements for a Qt SQL driver on an SQLite connection. prepare translates
 * the text through the shared Translator into a list of statements, refuses what a guarded session
 * may not run, records COMMIT, ROLLBACK and SAVEPOINT as control steps, compiles the rest with
 * sqlite3_prepare_v2, and numbers their parameters by first appearance. exec binds the values
 * given since prepare and runs each statement in order, inside a savepoint for a PL/SQL block;
 * when the last statement returns rows it is kept open as the cursor with its first row already
 * read. Forward-only results then read values straight from SQLite as rows are asked for, while
 * scrollable ones copy each row into a byte arena so they can go back. Values are typed per column
 * from the declared type or the translator's hints, and the same rows are also offered through
 * nextRow, rowValue and rowCells.
 */
#include "Result.h"

#include "Connection.h"
#include "Logging.h"
#include "OraError.h"
#include "SqliteValues.h"

#include <QDateTime>
#include <QtEndian>
#include <QSqlError>
#include <QRegularExpression>
#include <QSet>
#include <QSqlField>

#include <sqlite3.h>

#include <cstring>

namespace oralite {

// The Cell tags are SQLite's own type codes, so liveCell can store a value's type unchanged and a
// cached tag byte reads back as the same code. SQLITE_INTEGER has no tag of its own and is folded
// into Number.
static_assert(RowSource::Cell::Number == SQLITE_FLOAT && RowSource::Cell::Text == SQLITE_TEXT &&
              RowSource::Cell::Blob == SQLITE_BLOB && RowSource::Cell::Null == SQLITE_NULL);

namespace {

// One translator serves every result. It is built on first use from the routine catalog, and as a
// function-local static it is initialised only once even when threads reach it together.
const Translator &translator()
{
    static const Translator instance(RoutineCatalog::instance());
    return instance;
}

// Strips one leading ':', '@', '$' or '?' and upper-cases the rest, so ":id", "@Id" and "ID" all
// bind the same value. An anonymous '?' has no name from SQLite and gives an empty key.
QString parameterKey(QString name)
{
    if (!name.isEmpty() && (name.at(0) == QLatin1Char(':') || name.at(0) == QLatin1Char('@') ||
                            name.at(0) == QLatin1Char('$') || name.at(0) == QLatin1Char('?')))
        name.remove(0, 1);
    return name.toUpper();
}

bool isBlock(const QString &query)
{
    static const QRegularExpression start(QStringLiteral("^\\s*(BEGIN|DECLARE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only the first word counts, after leading whitespace and in any case.
    return start.match(query).hasMatch();
}

QString lineColumn(const QString &text, qsizetype position)
{
    if (position < 0)
        return QStringLiteral("line 1, column 7:");
    const qsizetype line = QStringView(text).left(position).count(QLatin1Char('\n')) + 1;
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1;
    return QStringLiteral("line %1, column %2:").arg(line).arg(position - lineStart + 1);
}

// A statement of a block that cannot be compiled fails the block as PL/SQL reports it.
QString blockCompileError(const QString &block, const QString &sqliteMessage, const QString &oracleText,
                          const QString &statement)
{
    // A routine the session's roles do not reach is not authorized: to the block, an unknown name.
    if (sqliteMessage.startsWith(QLatin1String("no such function:")) ||
        sqliteMessage.startsWith(QLatin1String("not authorized to use function:"))) {
        // SQLite names the missing function after the colon. Any "__" in that name is shown as
        // '.', and the upper-cased name is then located in the block by a case-insensitive search.
        const QString name = sqliteMessage.section(QLatin1Char(':'), 1)
                                 .trimmed()
                                 .replace(QLatin1String("__"), QLatin1String("."))
                                 .toUpper();
        const QString at = lineColumn(block, block.indexOf(name, 0, Qt::CaseInsensitive));
        return QStringLiteral("ORA-06550: %1\nPLS-00201: identifier '%2' must be declared\nORA-06550: %1\n"
                              "PL/SQL: Statement ignored")
            .arg(at, name);
    }
    // Other failures point at the first word of the failing statement, searched from just after
    // the block's BEGIN so that a word in a DECLARE section is not found first.
    const QString firstWord = statement.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const qsizetype begin = block.indexOf(QLatin1String("BEGIN"), 0, Qt::CaseInsensitive);
    const QString at = lineColumn(block, block.indexOf(firstWord, begin + 5, Qt::CaseInsensitive));
    return QStringLiteral("ORA-06550: %1\nPL/SQL: %2\nORA-06550: %1\nPL/SQL: SQL Statement ignored")
        .arg(at, oracleText);
}

// What a session may run: queries, DML and transaction control. Anything else (CREATE, DROP,
// ALTER, ATTACH, VACUUM, PRAGMA ...) changes objects or touches files, which is the administrator's.
bool sessionCommand(const QString &sqliteSql)
{
    // Takes the first word after any whitespace or opening parentheses, so "(SELECT ...)" counts
    // as SELECT.
    static const QRegularExpression first(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    const QRegularExpressionMatch m = first.match(sqliteSql);
    if (!m.hasMatch())
        return true; // nothing but a comment, or an error SQLite will report
    static const QSet<QString> allowed = {
        QStringLiteral("SELECT"), QStringLiteral("WITH"),     QStringLiteral("VALUES"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
        QStringLiteral("BEGIN"),  QStringLiteral("COMMIT"),   QStringLiteral("END"),
        QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
    // The word is upper-cased before the lookup, so "select" is allowed and "create" is not.
    return allowed.contains(m.captured(1).toUpper());
}

// COMMIT [WORK], ROLLBACK [WORK] [TO [SAVEPOINT] name], SAVEPOINT name; and SQLite's own transaction
// commands, which are no Oracle statements (BEGIN alone is a block to Oracle).
struct ControlStatement
{
    // isControl means the text starts with a transaction word; valid means it is also one of the
    // accepted Oracle forms.
    bool isControl = false;
    bool valid = false;
    // At most one of these flags is set, and name holds the savepoint name upper-cased.
    bool commit = false, rollback = false, rollbackTo = false, savepoint = false;
    QString name;
};

ControlStatement controlStatement(const QString &sqliteSql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*(COMMIT|ROLLBACK|SAVEPOINT|END|RELEASE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    ControlStatement c;
    const QRegularExpressionMatch m = first.match(sqliteSql);
    if (!m.hasMatch())
        return c;
    c.isControl = true;
    // These patterns must match the whole text, so "COMMIT WORK" is valid and "COMMIT COMMENT 'x'"
    // is not. END and RELEASE match the first pattern but none of these, so they stay invalid and
    // prepare answers ORA-00900.
    static const QRegularExpression commit(QStringLiteral("^\\s*COMMIT(\\s+WORK)?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK(\\s+WORK)?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A name starts with a letter and may hold letters, digits, '_', '$' and '#', so the quoted
    // savepoint text built later never contains a quote.
    static const QRegularExpression rollbackTo(
        QStringLiteral("^\\s*ROLLBACK(?:\\s+WORK)?\\s+TO\\s+(?:SAVEPOINT\\s+)?([A-Za-z][A-Za-z0-9_$#]*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression savepoint(QStringLiteral("^\\s*SAVEPOINT\\s+([A-Za-z][A-Za-z0-9_$#]*)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch n;
    if (commit.match(sqliteSql).hasMatch()) {
        c.commit = c.valid = true;
    } else if (rollback.match(sqliteSql).hasMatch()) {
        c.rollback = c.valid = true;
    } else if ((n = rollbackTo.match(sqliteSql)).hasMatch()) {
        c.rollbackTo = c.valid = true;
        c.name = n.captured(1).toUpper();
    } else if ((n = savepoint.match(sqliteSql)).hasMatch()) {
        c.savepoint = c.valid = true;
        c.name = n.captured(1).toUpper();
    }
    return c;
}

// Whether the eight characters at t are digits where mask has 0xff, and exactly the bytes of
// separators elsewhere; eight characters in a handful of instructions.
bool digitsAndSeparators(const char *t, quint64 mask, quint64 separators)
{
    // The eight bytes are read as a little-endian integer, so byte i of the text sits in bits
    // 8i..8i+7 on any host. The caller must have eight readable bytes at t.
    const quint64 v = qFromLittleEndian<quint64>(t);
    constexpr quint64 high = 0xf0f0f0f0f0f0f0f0ull, low = 0x0f0f0f0f0f0f0f0full;
    // A digit is 0x30..0x39: high nibble 3, and a low nibble that plus 6 stays below 0x10.
    const bool digits = (v & high & mask) == (0x3030303030303030ull & mask) &&
                        (((v & low) + 0x0606060606060606ull) & high & mask) == 0;
    // Outside the mask, the bytes must equal separators exactly, e.g. '-' in bytes 4 and 7 of
    // "2024-05-".
    return digits && (v & ~mask) == separators;
}

// A stored DATE ("yyyy-mm-dd hh:mm:ss" or "yyyy-mm-dd") as the naive date-time parseStoredDate makes,
// built from its milliseconds: the same value at a fraction of the cost of going through QDate and
// QTime. Invalid when the text is no such date (year 0, 31 February, 24:00:00 ...).
QDateTime storedDate(const char *t, int length)
{
    if (length != 19 && length != 10)
        return {};
    // A date in every row of a report: its shape is checked eight characters at a time.
    // "yyyy-mm-": digits but at 4 and 7.
    if (!digitsAndSeparators(t, 0x00ffff00ffffffffull, (quint64('-') << 32) | (quint64('-') << 56)))
        return {};
    // Subtracting '0' in unsigned arithmetic turns any byte below '0' into a huge value, so a
    // single > 9 test rejects characters on both sides of the digit range.
    const auto digit = [t](int i) { return unsigned(static_cast<unsigned char>(t[i])) - unsigned('0'); };
    // Bytes 8 and 9 hold the day and lie outside the first eight-byte check, which matters for
    // date-only text.
    if ((digit(8) > 9) | (digit(9) > 9))
        return {};
    unsigned hour = 0, minute = 0, second = 0;
    // The second check covers bytes 8..15, "dd hh:mm" with ' ' at 10 and ':' at 13, and re-tests
    // the day digits. Bytes 16..18 are then tested one by one.
    if (length == 19) {
        // "dd hh:mm", then ":ss".
        if (!digitsAndSeparators(t + 8, 0xffff00ffff00ffffull, (quint64(' ') << 16) | (quint64(':') << 40)) ||
            (t[16] != ':') | (digit(17) > 9) | (digit(18) > 9))
            return {};
        hour = digit(11) * 10 + digit(12);
        minute = digit(14) * 10 + digit(15);
        second = digit(17) * 10 + digit(18);
        // These ranges are what the shape cannot check, e.g. 24:00:00 or 12:60:00.
        if ((hour > 23) | (minute > 59) | (second > 59))
            return {};
    }
    int year = int(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3));
    const int month = int(digit(5) * 10 + digit(6));
    const int day = int(digit(8) * 10 + digit(9));
    // February allows 29 here, and the next test removes it in common years: 2023-02-29 and
    // 1900-02-29 fail, while 2024-02-29 and 2000-02-29 pass.
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1])
        return {};
    if (month == 2 && day == 29 && !((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return {};
    // Days since 1970-01-01 in the proleptic Gregorian calendar, March-based years (never negative here).
    year -= month <= 2 ? 1 : 0;
    // Worked through for 1970-01-01: January moves the year to 1969, giving era 4 and yearOfEra
    // 369. dayOfYear is (153*10+2)/5 = 306, dayOfEra is 369*365 + 92 - 3 + 306 = 135080, and
    // 4*146097 + 135080 - 719468 = 0 days.
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const qint64 days = qint64(era) * 146097 + dayOfEra - 719468;
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    // The value is built as UTC from the seconds count, with no time-zone lookup.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

} // namespace

Result::Result(const QSqlDriver *driver, std::shared_ptr<Connection> connection)
    : QSqlResult(driver), m_connection(std::move(connection))
{
    // m_at and m_forwardOnly mirror the base class's row and mode, and the setAt and
    // setForwardOnly overrides keep them in step.
    m_at = at();
    m_forwardOnly = isForwardOnly();
}

Result::~Result()
{
    finalizeAll();
}

void Result::closeCursor()
{
    // The cursor is one of the handles in m_statements. It is only reset here, which ends its
    // read, and is finalized later by finalizeAll.
    if (m_cursor)
        sqlite3_reset(m_cursor);
    m_cursor = nullptr;
    m_cursorDone = true;
    m_statementRow = -1;
    // shrink_to_fit hands back the row cache's memory, which in a scrolled result can hold every
    // row read so far.
    m_arena.clear();
    m_arena.shrink_to_fit();
    m_rowStarts.clear();
    m_rowStarts.shrink_to_fit();
    m_holdsLastRow = false;
    m_kinds.clear();
    m_columnCount = 0;
    m_record.clear();
}

void Result::finalizeAll()
{
    // closeCursor must run first, because it resets a handle that the loop then finalizes.
    closeCursor();
    for (Statement &s : m_statements)
        sqlite3_finalize(s.handle);
    m_statements.clear();
    m_parameterOrder.clear();
    m_parameterIndex.clear();
}

bool Result::fail(const QString &oracleText)
{
    // The Oracle text becomes the error's database text, and the number oracleCode takes from it
    // becomes the native code. Returning false lets callers write "return fail(...)".
    setLastError(
        QSqlError(QString(), oracleText, QSqlError::StatementError, QString::number(oracleCode(oracleText))));
    return false;
}

bool Result::failSqlite(const QString &sql)
{
    sqlite3 *db = m_connection ? m_connection->db() : nullptr;
    // This reads SQLite's latest message on this connection, so it must run before another call on
    // the connection replaces that message.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("not connected");
    return fail(oracleMessage(message, sql));
}

bool Result::savePrepare(const QString &query)
{
    // Qt's own placeholder scan knows neither comments nor Oracle's names: SQLite finds them.
    clear();
    m_named.clear();
    m_positional.clear();
    setQuery(query);
    return prepare(query);
}

bool Result::prepare(const QString &query)
{
    // Every statement from a previous prepare is discarded first, so a failure below leaves
    // nothing runnable.
    finalizeAll();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (!m_connection || !m_connection->isOpen())
        return fail(QStringLiteral("ORA-03114: not connected to ORACLE"));
    try {
        // syncCatalog runs before translation, and a failure there is reported as its ORA text.
        m_connection->syncCatalog();
    } catch (const OraError &e) {
        return fail(e.message());
    }
    // Remembered for exec: a block runs inside a savepoint, and an empty block is still accepted.
    m_isBlock = isBlock(query);
    const Translation translation = translator().translate(query);
    if (translation.error)
        return fail(translation.error->message());
    for (const TranslatedStatement &translated : translation.statements) {
        // Each translated statement becomes one Statement, and exec runs them in list order.
        Statement s;
        s.translated = translated;
        if (translated.kind == TranslatedStatement::Kind::Sql) {
            // A text naming a password ("IDENTIFIED BY") is never logged.
            if (!translated.sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive))
                qCDebug(lcOralite).noquote() << "prepare:" << translated.sql;
            // The check is on the translated SQLite text, so in a guarded session any statement
            // that translates into something other than a query, DML or a transaction command is
            // refused before it is compiled.
            if (m_connection->guarded() && !sessionCommand(translated.sql)) {
                finalizeAll();
                return fail(QStringLiteral("ORA-01031: insufficient privileges"));
            }
            const ControlStatement control = controlStatement(translated.sql);
            // Transaction commands get no SQLite handle. runControl carries them out through the
            // connection.
            if (control.isControl) {
                if (!control.valid) {
                    finalizeAll();
                    return fail(QStringLiteral("ORA-00900: invalid SQL statement"));
                }
                s.control = control.commit       ? Control::Commit
                            : control.rollback   ? Control::Rollback
                            : control.rollbackTo ? Control::RollbackTo
                                                 : Control::Savepoint;
                s.savepoint = control.name;
                m_statements.push_back(std::move(s));
                continue;
            }
            const QByteArray sql = translated.sql.toUtf8();
            // Any denial left by an earlier call is taken and dropped before compiling, so the one
            // read after a failure belongs to this statement.
            m_connection->takeDenial();
            if (sqlite3_prepare_v2(m_connection->db(), sql.constData(), int(sql.size()), &s.handle,
                                   nullptr) != SQLITE_OK) {
                // sqlite3_finalize on the null handle left by a failed prepare does nothing.
                sqlite3_finalize(s.handle);
                const QString message = QString::fromUtf8(sqlite3_errmsg(m_connection->db()));
                QString denial = m_connection->takeDenial();
                // A private table is one that does not exist, whatever else is wrong with the statement
                // (a column it lacks would otherwise tell that it is there).
                if (denial.isEmpty() && m_connection->guarded() && m_connection->namesPrivateTable(translated.sql))
                    denial = QStringLiteral("ORA-00942: table or view does not exist");
                const QString text = denial.isEmpty() ? oracleMessage(message, translated.sql) : denial;
                finalizeAll();
                // Inside a block, the error is wrapped as a PL/SQL compile error with line and
                // column. A single statement reports the text itself.
                return fail(isBlock(query) ? blockCompileError(query, message, text, translated.sql) : text);
            }
            if (!s.handle)
                continue; // only a comment
            // Parameters are numbered by first appearance across all statements, and a repeated
            // name keeps its first index. For ":a", ":b", ":a", A is 0 and B is 1, which is the
            // position a positional bindValue must use.
            for (int i = 1, n = sqlite3_bind_parameter_count(s.handle); i <= n; ++i) {
                const QString key = parameterKey(QString::fromUtf8(sqlite3_bind_parameter_name(s.handle, i)));
                if (!m_parameterIndex.contains(key)) {
                    m_parameterIndex.insert(key, int(m_parameterOrder.size()));
                    m_parameterOrder << key;
                }
            }
        }
        m_statements.push_back(std::move(s));
    }
    // "BEGIN NULL; END;" does nothing, and does it well.
    if (m_statements.empty() && !m_isBlock)
        return fail(QStringLiteral("ORA-00900: invalid SQL statement"));
    return true;
}

void Result::bindValue(int pos, const QVariant &value, QSql::ParamType type)
{
    // The value is also kept in the own maps, because bindParameters reads values from them rather
    // than from the base class.
    m_positional.insert(pos, value);
    QSqlResult::bindValue(pos, value, type);
}

void Result::bindValue(const QString &placeholder, const QVariant &value, QSql::ParamType type)
{
    // Named values are stored under the same normalised key that bindParameters computes from
    // SQLite's parameter name.
    m_named.insert(parameterKey(placeholder), value);
    QSqlResult::bindValue(placeholder, value, type);
}

bool Result::bindParameters(sqlite3_stmt *statement)
{
    for (int i = 1, n = sqlite3_bind_parameter_count(statement); i <= n; ++i) {
        const QString key = parameterKey(QString::fromUtf8(sqlite3_bind_parameter_name(statement, i)));
        QVariant value;
        // A value bound by name wins; otherwise the positional value at the name's index is used.
        // A name bound neither way gets an invalid QVariant, which is passed on to
        // oralite::bindValue.
        auto named = m_named.constFind(key);
        if (named != m_named.constEnd())
            value = named.value();
        else
            value = m_positional.value(m_parameterIndex.value(key, -1));
        if (oralite::bindValue(statement, i, value) != SQLITE_OK)
            return failSqlite(QString::fromUtf8(sqlite3_sql(statement)));
    }
    return true;
}

bool Result::reset(const QString &query)
{
    // Bindings from an earlier exec are dropped, and the text is prepared and run afresh.
    m_named.clear();
    m_positional.clear();
    return prepare(query) && exec();
}

bool Result::exec()
{
    // Any open cursor is ended before the statements run again. m_rowsAffected starts at -1 so
    // runStatements can tell "nothing wrote" apart from "a write changed zero rows".
    closeCursor();
    setActive(false);
    setSelect(false);
    setAt(QSql::BeforeFirstRow);
    m_rowsAffected = -1;
    if (!m_connection || !m_connection->isOpen())
        return fail(QStringLiteral("ORA-03114: not connected to ORACLE"));
    if (m_statements.empty() && !m_isBlock)
        return fail(QStringLiteral("ORA-00900: invalid SQL statement"));
    // A block is one statement to Oracle: when it fails, what it did so far is undone.
    const bool atomic = isAtomicBlock();
    try {
        m_connection->beginStatement();
        if (atomic)
            m_connection->beforeWrite();
    } catch (const OraError &e) {
        return fail(e.message());
    }
    sqlite3 *db = m_connection->db();
    // The savepoint is taken directly on the SQLite connection. On failure the code rolls back to
    // it, and in every case it is released, so the block's work either stays in the surrounding
    // transaction or is gone.
    if (atomic && sqlite3_exec(db, "SAVEPOINT oralite_block", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failSqlite(QStringLiteral("SAVEPOINT oralite_block"));
    const bool ok = runStatements();
    if (atomic) {
        if (!ok)
            sqlite3_exec(db, "ROLLBACK TO oralite_block", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE oralite_block", nullptr, nullptr, nullptr);
    }
    return ok;
}

bool Result::isAtomicBlock() const
{
    if (!m_isBlock)
        return false;
    static const QRegularExpression transactionControl(
        QStringLiteral("^\\s*(COMMIT|ROLLBACK|BEGIN|END|SAVEPOINT|RELEASE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Only a block with at least one SQL statement and no transaction command of its own gets the
    // savepoint. A block that commits or rolls back itself runs unwrapped.
    int count = 0;
    for (const Statement &s : m_statements) {
        if (s.translated.kind != TranslatedStatement::Kind::Sql)
            continue;
        if (transactionControl.match(s.translated.sql).hasMatch())
            return false;
        ++count;
    }
    return m_isBlock && count > 0;
}

bool Result::runStatements()
{
    sqlite3 *db = m_connection->db();
    for (size_t i = 0; i < m_statements.size(); ++i) {
        Statement &s = m_statements[i];
        // SET ROLE: the catalog's roleCheck, when set, may refuse by throwing. Otherwise the role
        // is added to the session's enabled roles, once.
        if (s.translated.kind == TranslatedStatement::Kind::SetRole) {
            qCDebug(lcOralite) << "set role" << s.translated.role;
            try {
                const auto &roleCheck = RoutineCatalog::instance().roleCheck;
                if (roleCheck) {
                    CallContext call = m_connection->context();
                    // The Trusted object is scoped to the role check alone.
                    Connection::Trusted trusted(m_connection.get());
                    roleCheck(call, s.translated.role, s.translated.password);
                }
            } catch (const OraError &e) {
                return fail(e.message());
            }
            QStringList &roles = m_connection->session().enabledRoles;
            if (!roles.contains(s.translated.role))
                roles << s.translated.role;
            continue;
        }
        if (s.control != Control::None) {
            if (!runControl(s))
                return false;
            continue;
        }
        sqlite3_stmt *statement = s.handle;
        // A procedure's call reads as a SELECT to SQLite, but the procedure may write.
        if (m_isBlock || !sqlite3_stmt_readonly(statement)) {
            try {
                m_connection->beforeWrite();
            } catch (const OraError &e) {
                return fail(e.message());
            }
        }
        // Resetting lets a statement run again after an earlier exec. Its bindings are cleared and
        // then all set anew.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (!bindParameters(statement))
            return false;
        // Only the last statement can leave rows for the caller. A row-returning statement earlier
        // in the list is stepped to its end and its rows are dropped.
        if (i + 1 == m_statements.size() && s.translated.returnsRows) {
            m_cursor = statement;
            m_cursorDone = false;
            setUpColumns(s.translated.textColumns);
            // The first row is read now: errors show at exec, and the rest comes as it is asked for.
            if (!readRow() && lastError().isValid())
                return false;
            // Field types for record() come from the column kind. An untyped column takes the type
            // of the first row's value, or QString when there is no row or the value is NULL.
            for (int c = 0; c < int(m_kinds.size()); ++c) {
                QMetaType type;
                switch (m_kinds[c]) {
                case Kind::Number:
                    type = QMetaType(QMetaType::Double);
                    break;
                case Kind::Date:
                    type = QMetaType(QMetaType::QDateTime);
                    break;
                case Kind::Blob:
                    type = QMetaType(QMetaType::QByteArray);
                    break;
                case Kind::Text:
                    type = QMetaType(QMetaType::QString);
                    break;
                case Kind::Untyped: {
                    const QVariant first = m_cursorDone ? QVariant() : valueOf(liveCell(c), c);
                    type = first.isValid() ? first.metaType() : QMetaType(QMetaType::QString);
                }
                }
                m_record.append(QSqlField(QString::fromUtf8(sqlite3_column_name(statement, c)), type));
            }
            setSelect(true);
            setActive(true);
            return true;
        }
        int rc;
        // Steps to the end. A write records its changed-row count, so after several writes the
        // last one's count remains.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            failSqlite(s.translated.sql);
            sqlite3_reset(statement);
            return false;
        }
        if (!sqlite3_stmt_readonly(statement))
            m_rowsAffected = sqlite3_changes(db);
        sqlite3_reset(statement);
    }
    // -1 means no statement wrote, and is reported as 0.
    if (m_rowsAffected < 0)
        m_rowsAffected = 0;
    setActive(true);
    return true;
}

bool Result::runControl(const Statement &s)
{
    sqlite3 *db = m_connection->db();
    try {
        switch (s.control) {
        case Control::Commit:
            m_connection->commit();
            break;
        case Control::Rollback:
            m_connection->rollback();
            break;
        case Control::Savepoint:
            // Outside the caller's transaction the statement commits by itself: a savepoint would
            // be gone at once, as it is in Oracle after an autocommit.
            if (m_connection->callerTransaction()) {
                m_connection->beforeWrite();
                m_connection->execute(QStringLiteral("SAVEPOINT \"%1\"").arg(s.savepoint));
            }
            break;
        case Control::RollbackTo: {
            const QString never = QStringLiteral("ORA-01086: savepoint '%1' never established in this session "
                                                 "or is invalid")
                                      .arg(s.savepoint);
            // In autocommit mode SQLite has no open transaction and therefore no savepoint. That
            // case, or a name SQLite does not know, is ORA-01086.
            if (sqlite3_get_autocommit(db))
                return fail(never);
            const QByteArray sql = QStringLiteral("ROLLBACK TO \"%1\"").arg(s.savepoint).toUtf8();
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return fail(never);
            break;
        }
        case Control::None:
            break;
        }
    } catch (const OraError &e) {
        return fail(e.message());
    }
    // Transaction commands report no affected rows.
    m_rowsAffected = 0;
    return true;
}

void Result::setUpColumns(const QList<bool> &textColumns)
{
    // sqlite3_column_decltype gives a declared type only for a column taken straight from a table.
    // Expressions give null and fall back to the translator's textColumns flags, or else stay
    // Untyped.
    const int count = sqlite3_column_count(m_cursor);
    m_kinds.assign(size_t(count), Kind::Untyped);
    m_columnCount = count;
    for (int c = 0; c < count; ++c) {
        const char *declared = sqlite3_column_decltype(m_cursor, c);
        // a text expression is text, whatever its shape: only DATE columns and expressions are dates
        if (!declared && c < textColumns.size() && textColumns[c])
            m_kinds[c] = Kind::Text;
        if (!declared)
            continue;
        // Substring tests on the upper-cased type, where the first match wins: "TIMESTAMP(6)" is
        // Date, "VARCHAR2(30)" is Text, "LONG RAW" is Blob and "NUMBER(10,2)" is Number. An
        // unmatched type such as "BOOLEAN" stays Untyped.
        const QByteArray type = QByteArray(declared).toUpper();
        if (type.contains("DATE") || type.contains("TIMESTAMP"))
            m_kinds[c] = Kind::Date;
        else if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
            m_kinds[c] = Kind::Text;
        else if (type.contains("BLOB") || type.contains("RAW"))
            m_kinds[c] = Kind::Blob;
        else if (type.contains("NUM") || type.contains("INT") || type.contains("REAL") ||
                 type.contains("FLOA") || type.contains("DOUB") || type.contains("DEC"))
            m_kinds[c] = Kind::Number;
    }
}

// Each sqlite3_column_* call takes and leaves the connection's lock; the column's value is fetched
// once and read with the sqlite3_value_* calls, which do not (a statement is used by one thread at a time).
// Inlined where a whole row is read (rowCells).
Q_ALWAYS_INLINE Result::Cell Result::liveCell(int c) const
{
    // Integers are reported as doubles, so every number reaches callers as Number. Text and blob
    // pointers point into SQLite's memory and stay valid only until the cursor steps or resets.
    sqlite3_value *value = sqlite3_column_value(m_cursor, c);
    Cell cell;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        cell.type = SQLITE_FLOAT;
        cell.number = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        cell.type = SQLITE_TEXT;
        cell.bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        cell.length = sqlite3_value_bytes(value);
        break;
    case SQLITE_BLOB:
        cell.type = SQLITE_BLOB;
        cell.bytes = static_cast<const char *>(sqlite3_value_blob(value));
        cell.length = sqlite3_value_bytes(value);
        break;
    default:
        cell.type = SQLITE_NULL;
    }
    return cell;
}

// A cached row: per column one tag byte, then a double for a number, or a length and the bytes of a
// text or blob.
void Result::cacheRow()
{
    // Row starts are stored as arena offsets, since the vector may move as it grows. Example: the
    // row (3.5, 'ab', NULL) takes 1+8 + 1+4+2 + 1 = 17 bytes.
    m_rowStarts.push_back(m_arena.size());
    for (int c = 0, count = int(m_kinds.size()); c < count; ++c) {
        const Cell cell = liveCell(c);
        m_arena.push_back(char(cell.type));
        if (cell.type == SQLITE_FLOAT) {
            const char *raw = reinterpret_cast<const char *>(&cell.number);
            m_arena.insert(m_arena.end(), raw, raw + sizeof(double));
        } else if (cell.type != SQLITE_NULL) {
            // Lengths and doubles are copied in host byte order and are read back only by
            // cachedCell.
            const qint32 length = cell.length;
            const char *raw = reinterpret_cast<const char *>(&length);
            m_arena.insert(m_arena.end(), raw, raw + sizeof(length));
            if (length > 0)
                m_arena.insert(m_arena.end(), cell.bytes, cell.bytes + length);
        }
    }
}

Result::Cell Result::cachedCell(size_t row, int column) const
{
    // Walks the row from its first tag to the wanted column, so the cost grows with the column
    // index. Callers keep column below the column count. The returned bytes point into the arena
    // and stay valid until it next grows or is cleared.
    const char *p = m_arena.data() + m_rowStarts[row];
    for (int c = 0;; ++c) {
        Cell cell;
        cell.type = static_cast<unsigned char>(*p++);
        if (cell.type == SQLITE_FLOAT) {
            std::memcpy(&cell.number, p, sizeof(double));
            p += sizeof(double);
        } else if (cell.type != SQLITE_NULL) {
            qint32 length = 0;
            std::memcpy(&length, p, sizeof(length));
            p += sizeof(length);
            cell.bytes = p;
            cell.length = length;
            p += length;
        }
        if (c == column)
            return cell;
    }
}

QVariant Result::valueOf(const Cell &cell, int c) const
{
    // Cases in order: NULL or an out-of-range column gives an invalid value. A number gives a
    // double, or Oracle's text for it in a text column (0.5 -> ".5"). Blob data or a blob column
    // gives bytes. Empty text gives NULL, as in Oracle.
    if (cell.type == SQLITE_NULL || c < 0 || c >= m_columnCount)
        return {};
    const Kind kind = m_kinds[size_t(c)];
    if (cell.type == SQLITE_FLOAT)
        return kind == Kind::Text ? QVariant(oracleNumberText(cell.number)) : QVariant(cell.number);
    if (cell.type == SQLITE_BLOB || kind == Kind::Blob)
        return QByteArray(cell.bytes, cell.length);
    if (cell.length == 0)
        return {};
    // A DATE is parsed only here, when it is asked for.
    if (kind == Kind::Date || (kind == Kind::Untyped && isCanonicalDate(cell.bytes, cell.length))) {
        const QDateTime date = storedDate(cell.bytes, cell.length);
        if (date.isValid())
            return date;
    }
    // Text in a number column is parsed, and is returned as a string when it does not parse.
    if (kind == Kind::Number) {
        bool ok = false;
        const double number = QByteArray::fromRawData(cell.bytes, cell.length).toDouble(&ok);
        if (ok)
            return number;
    }
    return QString::fromUtf8(cell.bytes, cell.length);
}

bool Result::readRow()
{
    if (m_cursorDone || !m_cursor)
        return false;
    // A connection closed in mid-read finishes the cursor and reports ORA-03114.
    if (!m_connection->isOpen()) {
        m_cursorDone = true;
        return fail(QStringLiteral("ORA-03114: not connected to ORACLE"));
    }
    const int rc = sqlite3_step(m_cursor);
    if (rc == SQLITE_ROW) {
        // m_statementRow counts the rows stepped, 0 for the first. Only a scrollable result caches
        // each row.
        ++m_statementRow;
        if (!isForwardOnly())
            cacheRow();
        return true;
    }
    m_cursorDone = true;
    // The end and an error both finish the cursor. An error also sets lastError, which callers
    // test to tell the two apart.
    if (rc != SQLITE_DONE)
        failSqlite(QString::fromUtf8(sqlite3_sql(m_cursor)));
    sqlite3_reset(m_cursor);
    return false;
}

bool Result::fetch(int row)
{
    if (!isActive() || !isSelect() || row < 0)
        return false;
    // exec already read the first row, so fetch(0) finds m_statementRow at 0 and only moves the
    // position. While the last row is held, only that row can be fetched; otherwise any row at or
    // past the current one can, stepping until it is reached.
    if (isForwardOnly()) {
        // Only forward, onto a row the statement reaches.
        if (m_holdsLastRow ? row != m_statementRow : row < m_statementRow)
            return false;
        while (m_statementRow < row) {
            if (!readRow())
                return false;
        }
        // A finished cursor no longer has its last row's values, so even that row is refused
        // unless fetchLast kept a copy.
        if (m_cursorDone && !m_holdsLastRow)
            return false;
        setAt(row);
        return true;
    }
    // Rows are read into the cache until it holds row. Earlier rows are served from the cache.
    while (int(m_rowStarts.size()) <= row) {
        if (!readRow())
            return false;
    }
    setAt(row);
    return true;
}

bool Result::fetchFirst()
{
    return fetch(0);
}

bool Result::fetchLast()
{
    if (!isActive() || !isSelect())
        return false;
    if (isForwardOnly()) {
        // The last row is known only once the statement is past it: each row is kept until the next.
        if (m_cursorDone)
            return m_holdsLastRow && fetch(m_statementRow);
        // A current live row is cached first, so it becomes the held row when nothing follows it.
        // Each later row replaces the cache, which always holds a single row at index 0.
        bool any = at() >= 0 && m_statementRow >= 0;
        if (any) {
            m_rowStarts.clear();
            m_arena.clear();
            cacheRow();
        }
        while (readRow()) {
            any = true;
            m_rowStarts.clear();
            m_arena.clear();
            cacheRow();
        }
        // An error while stepping, or no rows at all, fails.
        if (lastError().isValid() || !any)
            return false;
        m_holdsLastRow = true;
        setAt(m_statementRow);
        return true;
    }
    // A scrollable result reads every remaining row into the cache, then moves to the last one.
    while (readRow()) {
    }
    if (lastError().isValid() || m_rowStarts.empty())
        return false;
    return fetch(int(m_rowStarts.size()) - 1);
}

bool Result::currentCell(int column, Cell &cell) const
{
    const int row = at();
    if (row < 0 || column < 0 || column >= int(m_kinds.size()))
        return false;
    // A forward-only result has values only for the statement's current row.
    if (isForwardOnly()) {
        if (row != m_statementRow)
            return false;
        // The row kept by fetchLast is always in cache slot 0.
        if (m_holdsLastRow) {
            cell = cachedCell(0, column);
            return true;
        }
        // After the end, the cursor has no row to read.
        if (m_cursorDone)
            return false;
        cell = liveCell(column);
        return true;
    }
    if (row >= int(m_rowStarts.size()))
        return false;
    cell = cachedCell(size_t(row), column);
    return true;
}

QVariant Result::data(int field)
{
    return rowValue(field);
}

QVariant Result::liveValue(int c) const
{
    const Kind kind = m_kinds[size_t(c)];
    // Gives the same results as valueOf on liveCell, with shortcuts. A text column returns the
    // string without a date test, and a blob column turns empty text into an empty byte array
    // rather than NULL.
    sqlite3_value *value = sqlite3_column_value(m_cursor, c);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        return kind == Kind::Text ? QVariant(oracleNumberText(number)) : QVariant(number);
    }
    case SQLITE_TEXT: {
        Cell cell;
        cell.type = SQLITE_TEXT;
        cell.bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        cell.length = sqlite3_value_bytes(value);
        if (cell.length == 0 && kind != Kind::Blob)
            return {};
        if (kind == Kind::Text)
            return QString::fromUtf8(cell.bytes, cell.length);
        return valueOf(cell, c);
    }
    case SQLITE_BLOB: {
        const char *bytes = static_cast<const char *>(sqlite3_value_blob(value));
        return QByteArray(bytes, sqlite3_value_bytes(value));
    }
    default:
        return {};
    }
}

bool Result::isNull(int field)
{
    Cell cell;
    if (!currentCell(field, cell))
        return true;
    // Empty text counts as NULL, matching the values returned. A position with no current row is
    // NULL too.
    return cell.type == SQLITE_NULL || (cell.type == SQLITE_TEXT && cell.length == 0);
}

int Result::size()
{
    // Rows are streamed, so the count is unknown, and -1 tells Qt to step through the rows
    // instead.
    return -1;
}

int Result::numRowsAffected()
{
    // A query reports -1. Other statements report the count runStatements or runControl left.
    return isSelect() ? -1 : m_rowsAffected;
}

QSqlRecord Result::record() const
{
    // Only a query has fields to describe.
    return isSelect() ? m_record : QSqlRecord();
}

QVariant Result::handle() const
{
    // The cursor's sqlite3_stmt, which is null when no statement holds rows.
    return QVariant::fromValue(static_cast<void *>(m_cursor));
}

// --- the rows read straight by db::Query

RowSource *rowSource(const QSqlResult *result)
{
    // The query that owns the result reads through this; its const result() is the only way to it.
    return dynamic_cast<Result *>(const_cast<QSqlResult *>(result));
}

void Result::setAt(int row)
{
    // Keeps the mirror used by the fast paths in step with the base class.
    m_at = row;
    QSqlResult::setAt(row);
}

void Result::setForwardOnly(bool forward)
{
    // Keeps the mirrored mode in step with the base class.
    m_forwardOnly = forward;
    QSqlResult::setForwardOnly(forward);
}

bool Result::nextRow()
{
    // The common case, a forward-only statement moving on from its own row, without QSqlQuery's detours.
    if (onLiveRow()) {
        if (readRow()) {
            setAt(m_statementRow);
            return true;
        }
        // At the end, the position moves past the last row, as QSqlQuery::next does.
        setAt(QSql::AfterLastRow);
        return false;
    }
    if (!isActive() || !isSelect())
        return false;
    // This is the generic path, for scrollable results, a held last row, or a position before the
    // first row: fetchFirst, then one row at a time. A failed step leaves the position after the
    // last row.
    switch (at()) {
    case QSql::BeforeFirstRow:
        return fetchFirst();
    case QSql::AfterLastRow:
        return false;
    default:
        if (!fetch(at() + 1)) {
            setAt(QSql::AfterLastRow);
            return false;
        }
        return true;
    }
}

QVariant Result::rowValue(int column) const
{
    // An out-of-range column gives an invalid value before any row is touched.
    if (column < 0 || column >= m_columnCount)
        return {};
    // The common case, a forward-only read of the statement's own row: each value straight from SQLite.
    if (onLiveRow())
        return liveValue(column);
    Cell cell;
    if (!currentCell(column, cell))
        return {};
    return valueOf(cell, column);
}

void Result::rowCells(Cell *cells) const
{
    // cells must have room for the column count. A column with no current value is given Cell().
    if (onLiveRow()) {
        for (int c = 0; c < m_columnCount; ++c)
            cells[c] = liveCell(c);
        return;
    }
    for (int c = 0; c < m_columnCount; ++c) {
        if (!currentCell(c, cells[c]))
            cells[c] = Cell();
    }
}

void Result::detachFromResultSet()
{
    // The cursor is reset to end SQLite's read but kept, to be finalized with the other
    // statements. Marking it done stops any further step, while a row held by fetchLast or cached
    // by a scrollable result can still be read.
    if (m_cursor)
        sqlite3_reset(m_cursor);
    m_cursorDone = true;
}

} // namespace oralite
