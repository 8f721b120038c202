#include "db/Query.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Logging.h"
#include "db/SqlScan.h"
#include "oralite/Driver.h"
#include "oralite/RowSource.h"

#include <QMetaMethod>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <climits>

namespace db {

namespace {

QString withoutColon(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

} // namespace

Query::Query(QObject *parent, const QString &databaseAlias) : QObject(parent), m_databaseAlias(databaseAlias)
{
}

Query::~Query()
{
    close();
    dropPrepared();
}

QString Query::where() const
{
    return objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
}

void Query::requireActive() const
{
    if (!isActive())
        throw DatabaseError(where() + QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::setDatabaseName(const QString &alias)
{
    close();
    dropPrepared();
    m_databaseAlias = alias;
}

Database &Query::database() const
{
    Database *db = Database::byAlias(m_databaseAlias);
    if (!db)
        throw DatabaseError(where() + QStringLiteral("Unknown database: %1").arg(m_databaseAlias));
    return *db;
}

// --- text

void Query::sqlChanged()
{
    m_parsed = false;
    dropPrepared();
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
    sqlChanged();
}

void Query::addLine(const QString &line)
{
    close();
    m_sql.append(line);
    sqlChanged();
}

void Query::clearSql()
{
    close();
    m_sql.clear();
    sqlChanged();
}

// --- parameters

QStringList Query::parseParamNames(const QString &sqlText)
{
    return scanSql(sqlText).names;
}

void Query::ensureParsed()
{
    if (m_parsed)
        return;
    SqlScan scan = scanSql(text());
    m_executedText = std::move(scan.preparedText);
    m_params.clear();
    for (const QString &name : std::as_const(scan.names)) {
        Param *found = nullptr;
        for (const auto &stored : m_paramStore) {
            if (stored->name().compare(name, Qt::CaseInsensitive) == 0) {
                found = stored.get();
                break;
            }
        }
        if (!found) {
            m_paramStore.push_back(std::make_unique<Param>(name));
            found = m_paramStore.back().get();
        }
        m_params.push_back(found);
    }
    m_parsed = true;
}

int Query::paramCount() const
{
    const_cast<Query *>(this)->ensureParsed();
    return int(m_params.size());
}

Param &Query::param(int index)
{
    ensureParsed();
    if (index < 0 || index >= int(m_params.size()))
        throw DatabaseError(where() + QStringLiteral("Parameter index %1 out of bounds").arg(index));
    return *m_params[size_t(index)];
}

Param *Query::findParam(const QString &name)
{
    ensureParsed();
    const QString bare = withoutColon(name);
    for (Param *param : m_params) {
        if (param->name().compare(bare, Qt::CaseInsensitive) == 0)
            return param;
    }
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    Param *param = findParam(name);
    if (!param)
        throw DatabaseError(where() + QStringLiteral("Parameter '%1' not found").arg(withoutColon(name)));
    return *param;
}

// --- running

void Query::bindAndExec(QSqlQuery &query)
{
    if (!query.prepare(m_executedText))
        throw DatabaseError::fromSqlError(query.lastError());
    bindAndRun(query);
}

void Query::bindAndRun(QSqlQuery &query)
{
    for (const Param *param : m_params)
        query.bindValue(QLatin1Char(':') + param->name().toUpper(), param->boundValue());
    if (!query.exec())
        throw DatabaseError::fromSqlError(query.lastError());
}

std::unique_ptr<QSqlQuery> Query::runStatement(Database &db)
{
    // Reopened with the same text on the same connection (a subreport per group, a lookup as the
    // user types), the statement prepared last time runs again with the present parameters.
    if (m_prepared && m_preparedOn == &db) {
        std::unique_ptr<QSqlQuery> again = std::move(m_prepared);
        dropPrepared();
        try {
            bindAndRun(*again);
            return again;
        } catch (const DatabaseError &) {
            // Whatever failed is known again below, from a statement prepared afresh.
        }
    }
    dropPrepared();
    QSqlDatabase connection = db.sqlDatabase();
    auto result = std::make_unique<QSqlQuery>(connection);
    // The statement is read once, forward; the rows navigation needs are kept here.
    result->setForwardOnly(true);
    bindAndExec(*result);
    return result;
}

void Query::dropPrepared()
{
    QObject::disconnect(m_preparedWatch);
    m_prepared.reset();
    m_preparedOn = nullptr;
}

void Query::open()
{
    if (isActive())
        return;
    Database &db = database();
    if (beforeOpen)
        beforeOpen(*this);
    ensureParsed();
    std::unique_ptr<QSqlQuery> result = runStatement(db);
    // Reading the first row may be where the server reports the failure.
    const bool hasRow = result->next();
    if (!hasRow && result->lastError().isValid())
        throw DatabaseError::fromSqlError(result->lastError());

    const QSqlRecord record = result->record();
    m_fields.clear();
    for (int i = 0; i < record.count(); ++i)
        m_fields.push_back(std::make_unique<Field>(
            this, i, record.fieldName(i), dataTypeOf(record.field(i).metaType(), DataType::Unknown)));
    m_nullsInvalid = oralite::isOraliteDriver(result->driver());
    m_source = m_nullsInvalid ? oralite::rowSource(result->result()) : nullptr;
    m_result = std::move(result);
    m_openedOn = &db;
    db.registerDataset(this);
    m_row = 0;
    m_rowsFetched = hasRow ? 1 : 0;
    m_allFetched = !hasRow;
    m_fetchError.clear();
    m_onStatementRow = hasRow;
    m_held.assign(m_fields.size(), QVariant());
    m_heldMade.assign(m_fields.size(), 0);
    m_heldComplete = false;
    m_cache.clear();
    m_keepFrom = 0;
    if (hasRow)
        keepArrivedRow();
    m_bof = true;
    m_eof = !hasRow;
    qCDebug(lcDb) << "opened" << objectName() << "on" << m_databaseAlias;

    emit opened();
    emit rowsFetched(m_rowsFetched);
    emit currentRowChanged(currentRow());
    if (afterOpen)
        afterOpen(*this);
}

void Query::execSQL()
{
    close();
    Database &db = database();
    ensureParsed();
    QSqlDatabase connection = db.sqlDatabase();
    QSqlQuery query(connection);
    bindAndExec(query);
    m_rowsAffected = query.numRowsAffected();
}

void Query::close()
{
    if (!isActive())
        return;
    // The statement stays prepared for the next opening while the text and the connection stay.
    m_result->finish();
    if (m_parsed && m_openedOn && m_openedOn->connected()) {
        m_prepared = std::move(m_result);
        m_preparedOn = m_openedOn;
        m_preparedWatch = connect(m_openedOn, &Database::disconnecting, this, &Query::dropPrepared);
    }
    m_result.reset();
    m_source = nullptr;
    m_fields.clear();
    if (m_openedOn)
        m_openedOn->unregisterDataset(this);
    m_openedOn = nullptr;
    m_row = 0;
    m_onStatementRow = false;
    m_held.clear();
    m_heldMade.clear();
    m_heldComplete = false;
    m_cache.clear();
    m_keepFrom = 0;
    m_rowsFetched = 0;
    m_allFetched = false;
    m_fetchError.clear();
    m_bof = m_eof = true;
    emit closed();
    emit currentRowChanged(-1);
}

// --- rows

// A value of the statement's current row; every NULL is an invalid QVariant, whatever the driver.
QVariant Query::statementValue(int column) const
{
    if (m_source)
        return m_source->rowValue(column);
    QVariant value = m_result->value(column);
    if (!m_nullsInvalid && value.isNull())
        return {};
    return value;
}

const QVariant &Query::heldValue(int column) const
{
    if (!m_heldMade[size_t(column)]) {
        m_held[size_t(column)] = statementValue(column);
        m_heldMade[size_t(column)] = 1;
    }
    return m_held[size_t(column)];
}

bool Query::onHeldRow(int row) const
{
    return row == m_rowsFetched - 1 && (m_onStatementRow || m_heldComplete);
}

bool Query::advance()
{
    const int leaving = m_rowsFetched - 1;
    if (m_onStatementRow && !(m_source && m_cache.contains(leaving))) {
        // Every value of the row is made before the statement moves on when the row may be visited
        // again, or stays current should this be the end (next on the last row stays there).
        // A unidirectional query never goes back, however it moves forward (next, last, seek).
        const bool keep = leaving >= m_keepFrom && !m_uniDirectional;
        if (keep && m_source) {
            // Kept as the driver's cells, made into values only when they are asked for.
            m_cache.appendCells(leaving, *m_source);
        } else if (keep || (leaving == m_row && !m_uniDirectional) || m_readingToEnd) {
            for (int c = 0; c < int(m_held.size()); ++c)
                heldValue(c);
            if (keep)
                m_cache.append(leaving, m_held);
        }
    }
    if (m_source ? m_source->nextRow() : m_result->next()) {
        ++m_rowsFetched;
        // The values of the row left are replaced as the new row's are made.
        std::fill(m_heldMade.begin(), m_heldMade.end(), 0);
        m_onStatementRow = true;
        m_heldComplete = false;
        keepArrivedRow();
        return true;
    }
    m_heldComplete = m_onStatementRow &&
                     std::all_of(m_heldMade.begin(), m_heldMade.end(), [](char made) { return made != 0; });
    m_onStatementRow = false;
    return false;
}

// A query that keeps every row it reads (a grid's) keeps our driver's row as soon as it arrives: its
// values are then made from the kept cells, and SQLite is asked for each cell only once.
void Query::keepArrivedRow()
{
    if (m_source && !m_uniDirectional && m_keepFrom == 0)
        m_cache.appendCells(m_rowsFetched - 1, *m_source);
}

bool Query::readTo(int row)
{
    if (!isActive())
        return false;
    // A fetch that failed failed for good: rows past it are never shown as if they were all.
    if (!m_fetchError.isEmpty() && m_rowsFetched <= row)
        throw DatabaseError(m_fetchError);
    const int before = m_rowsFetched;
    while (!m_allFetched && m_rowsFetched <= row) {
        if (advance())
            continue;
        m_allFetched = true;
        if (m_result->lastError().isValid()) {
            m_fetchError = DatabaseError::fromSqlError(m_result->lastError()).message();
            if (m_rowsFetched != before)
                emit rowsFetched(m_rowsFetched);
            throw DatabaseError(m_fetchError);
        }
    }
    if (m_rowsFetched != before && m_rowSignalsConnected)
        emit rowsFetched(m_rowsFetched);
    return row < m_rowsFetched;
}

void Query::requireKept(int row) const
{
    if (onHeldRow(row) || m_cache.contains(row))
        return;
    throw DatabaseError(where() + QStringLiteral("Row %1 is no longer kept: the query reads forward only")
                                      .arg(row + 1));
}

void Query::releaseRowsBefore(int row)
{
    if (row <= m_keepFrom)
        return;
    m_keepFrom = row;
    if (m_cache.endRow() > m_cache.firstRow())
        m_cache.dropBefore(row);
}

int Query::fetchMore(int count)
{
    if (!isActive() || count <= 0)
        return 0;
    const int before = m_rowsFetched;
    const qint64 target = qint64(m_rowsFetched) + count - 1;
    readTo(int(qMin<qint64>(target, INT_MAX - 1)));
    return m_rowsFetched - before;
}

QVariant Query::valueAt(int row, int column) const
{
    if (!isActive() || row < 0 || row >= m_rowsFetched || column < 0 || column >= fieldCount())
        return QVariant();
    // The statement's own row is read straight from the statement, each value made once; a
    // unidirectional query does not even hold on to them.
    if (onHeldRow(row) && !(m_source && m_cache.contains(row))) {
        if (m_uniDirectional && m_onStatementRow && !m_heldMade[size_t(column)])
            return statementValue(column);
        return heldValue(column);
    }
    requireKept(row);
    return m_cache.value(row, column);
}

// What a field reads, by far the most frequent read: the row and the column are known to be valid.
QVariant Query::currentValue(int column) const
{
    if (m_source) {
        // The row just read: its cells are at hand, no need to look for them among the kept rows.
        if (m_row == m_cache.endRow() - 1 && m_cache.contains(m_row))
            return m_source->valueOf(m_cache.lastCells()[column], column);
        if (m_cache.contains(m_row))
            return m_cache.value(m_row, column);
        if (m_uniDirectional && m_onStatementRow && m_row == m_rowsFetched - 1 && !m_heldMade[size_t(column)])
            return m_source->rowValue(column);
    }
    return valueAt(m_row, column);
}

void Query::setCurrent(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    if (m_rowSignalsConnected)
        emit currentRowChanged(row);
}

// Emitting a row signal to nobody costs more than a scan's row; asking whether anybody listens takes
// the signal-slot lock. Whether anybody ever connected is known here for free.
void Query::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&Query::currentRowChanged) ||
        signal == QMetaMethod::fromSignal(&Query::rowsFetched) || !signal.isValid())
        m_rowSignalsConnected = true;
    QObject::connectNotify(signal);
}

void Query::first()
{
    requireActive();
    if (!isEmpty())
        requireKept(0);
    setCurrent(0);
    m_bof = true;
    m_eof = isEmpty();
}

void Query::next()
{
    requireActive();
    if (m_eof)
        return;
    if (m_uniDirectional)
        releaseRowsBefore(m_row + 1);
    if (readTo(m_row + 1)) {
        setCurrent(m_row + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    requireActive();
    if (m_row > 0) {
        requireKept(m_row - 1);
        setCurrent(m_row - 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Query::last()
{
    requireActive();
    if (m_uniDirectional)
        releaseRowsBefore(m_row + 1);
    // Should the rows not be kept, the last one must still be whole when the statement ends.
    m_readingToEnd = true;
    const auto done = qScopeGuard([this] { m_readingToEnd = false; });
    readTo(INT_MAX - 1);
    if (!isEmpty())
        setCurrent(m_rowsFetched - 1);
    m_eof = true;
    m_bof = isEmpty();
}

bool Query::seek(int row)
{
    if (!isActive() || row < 0)
        return false;
    if (row < m_rowsFetched)
        requireKept(row);
    else if (!readTo(row))
        return false;
    setCurrent(row);
    m_bof = false;
    m_eof = false;
    return true;
}

// --- fields

Field &Query::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(where() + QStringLiteral("Field index %1 out of bounds").arg(index));
    return *m_fields[size_t(index)];
}

Field *Query::findField(const QString &name)
{
    for (const auto &field : m_fields) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    Field *field = findField(name);
    if (!field)
        throw DatabaseError(where() + QStringLiteral("Field '%1' not found").arg(name));
    return *field;
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const auto &field : m_fields)
        names.append(field->fieldName());
    return names;
}

} // namespace db
