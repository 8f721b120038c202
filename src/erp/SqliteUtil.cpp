/*
 * Wraps the SQLite C API for the ERP code and reports every failure as an oralite::OraError
 * carrying an Oracle error number, which translateError can then map to a message. execSql and
 * Statement both pass their SQL through oralite::physicalSql before SQLite sees it. A Statement
 * owns one prepared statement that is bound, stepped for rows and reset for reuse. Values follow
 * Oracle habits: empty strings bind as NULL, whole doubles bind as integers, integers read back
 * through value() as doubles, and DATE values are stored as fixed-width text that dateText writes
 * and dateFromText reads.
 */
#include "SqliteUtil.h"

#include "oralite/Driver.h"
#include "oralite/OraError.h"

#include <QDateTime>

#include <sqlite3.h>

namespace erp {

namespace {

[[noreturn]] void fail(sqlite3 *db)
{
    // An extended code keeps the primary code in its low byte, so SQLITE_CONSTRAINT_UNIQUE (2067)
    // masks to SQLITE_CONSTRAINT (19).
    const int code = sqlite3_extended_errcode(db) & 0xff;
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    // Every constraint kind reaches this branch, not only uniqueness, and is reported as error 1.
    if (code == SQLITE_CONSTRAINT)
        throw oralite::OraError(1, QStringLiteral("unique constraint violated (%1)").arg(text));
    // A routine's own statement meets what any statement meets: Oracle reports the cause itself, not
    // a recursive-SQL wrapper, so a caller can tell a lock or a read-only database from a fault.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw oralite::OraError(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    if (code == SQLITE_READONLY)
        throw oralite::OraError(16000, QStringLiteral("database or pluggable database open for read-only access"));
    // Any other failure is reported as 604, with SQLite's own message appended.
    throw oralite::OraError(604, QStringLiteral("error occurred at recursive SQL level 1: %1").arg(text));
}

} // namespace

void execSql(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, oralite::physicalSql(sql).toUtf8().constData(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
        // The buffer is freed because sqlite3_errmsg still holds the same error for fail() to
        // read.
        sqlite3_free(error);
        fail(db);
    }
}

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = oralite::physicalSql(sql).toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int index, const QVariant &value)
{
    // Both an invalid variant and a null one of any type bind SQL NULL.
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // Bool binds as the integer 0 or 1.
        return bind(index, value.toLongLong());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array dies when this
        // case returns.
        sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    case QMetaType::QDateTime:
        return bind(index, dateText(value.toDateTime()));
    case QMetaType::QDate:
        // A date alone becomes midnight UTC, so it is stored with a 00:00:00 time.
        return bind(index, dateText(value.toDate().startOfDay(Qt::UTC)));
    default:
        // Any other type goes through its string form, so an empty result binds as NULL.
        return bind(index, value.toString());
    }
}

Statement &Statement::bind(int index, double value)
{
    // Whole numbers go in as integers, as NUMBER columns keep them, so '1' || ' - ' reads "1 - ".
    // The range first: converting a double beyond qint64 is undefined.
    if (qAbs(value) < 9e15 && value == double(qint64(value)))
        sqlite3_bind_int64(m_stmt, index, qint64(value));
    else
        sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    if (value.isEmpty())
        return bindNull(index); // Oracle: the empty string is NULL
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement &Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::step()
{
    // Calling sqlite3_step again after SQLITE_DONE would start the statement over. The flag keeps
    // a finished statement answering false until reset().
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Set before fail(), so after a thrown error further step() calls return false without
    // touching SQLite.
    m_done = true;
    if (rc != SQLITE_DONE)
        fail(m_db);
    return false;
}

void Statement::run()
{
    while (step()) {
    }
    // reset() also clears the bindings, so each later run must bind every parameter again; unbound
    // ones are NULL.
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_done = false;
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        // Integers come back as doubles, the way NUMBER values are read, and stay exact only up to
        // 2^53.
        return double(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        // Reached for SQLITE_TEXT.
        return text(column);
    }
}

QString Statement::text(int column) const
{
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives a null QString. The length is read after sqlite3_column_text, so it
    // counts the UTF-8 bytes.
    return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(m_stmt, column)) : QString();
}

double Statement::number(int column) const
{
    // Uses SQLite's own conversion, so NULL reads as 0 and text as its numeric prefix.
    return sqlite3_column_double(m_stmt, column);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool tableExists(sqlite3 *db, const QString &schema, const QString &table)
{
    // Compares one stored name with "SCHEMA.TABLE" without regard to case, so a table is found
    // only under its schema-qualified name.
    Statement s(db, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND "
                                   "upper(name) = upper(?)"));
    s.bind(1, QString(schema + QLatin1Char('.') + table));
    return s.step();
}

QString dateText(const QDateTime &value)
{
    // Fixed width and ordered from year to second, so text order matches time order. Milliseconds
    // and the time zone are dropped.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime dateFromText(const QString &text)
{
    // Naive, as stored: a local QDateTime would refuse an hour that a clock change skips.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    // Date-only text, or an unreadable time part, gives midnight.
    QTime time = text.size() >= 19 ? QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
    if (!time.isValid())
        time = QTime(0, 0);
    // UTC is used only as a zone-free container. An unreadable date gives a null QDateTime.
    return date.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

} // namespace erp
