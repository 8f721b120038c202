#pragma once

#include "est11db_export.h"

#include "db/Field.h"
#include "db/Param.h"
#include "db/RowCache.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace oralite {
class RowSource;
}

namespace db {

class Database;

/// An SQL query on a database alias: text as a list of lines, named parameters, a current row.
/// Rows are fetched as they are reached: opening a query over a million rows reads only its first row.
/// The statement is read forward only; the query itself keeps, in a compact cache, the rows it can
/// go back to (by default every row read, for grids and navigation). A query that reads forward once
/// (setUniDirectional, or releaseRowsBefore as a report moves on) keeps none of them, and a value is
/// made only when it is asked for.
class EST11DB_EXPORT Query : public QObject
{
    Q_OBJECT

public:
    explicit Query(QObject *parent = nullptr, const QString &databaseAlias = QStringLiteral("Data_Base"));
    ~Query() override;

    QString databaseName() const { return m_databaseAlias; }
    /// Changing the alias closes the query.
    void setDatabaseName(const QString &alias);
    /// The database of the alias; throws DatabaseError when no database has it.
    Database &database() const;

    // --- text; every change closes the query
    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text) { setSql(QStringList{text}); }
    void addLine(const QString &line);
    void clearSql();
    /// The lines joined by line breaks: the statement sent to the database.
    QString text() const { return m_sql.join(QLatin1Char('\n')); }

    // --- parameters: ":NAME" outside literals, comments and quoted identifiers; one per name (any case)
    int paramCount() const;
    Param &param(int index);
    /// Throws DatabaseError "Parameter 'X' not found" when the text has no such parameter.
    Param &paramByName(const QString &name);
    Param *findParam(const QString &name);
    /// The parameter names of a statement, in order of first occurrence (spelling of that occurrence).
    static QStringList parseParamNames(const QString &sqlText);

    // --- running
    /// Opens the query (nothing when already open): beforeOpen, binding, execution, first row, afterOpen.
    /// A failing statement throws DatabaseError with the server's text and leaves the query closed.
    void open();
    /// Runs a statement that returns no rows (DML, PL/SQL blocks). Closes the query first.
    void execSQL();
    void close();
    bool isActive() const { return m_result != nullptr; }
    /// Rows changed by the last execSQL.
    int rowsAffected() const { return m_rowsAffected; }

    std::function<void(Query &)> beforeOpen;
    std::function<void(Query &)> afterOpen;
    void setBeforeOpen(std::function<void(Query &)> handler) { beforeOpen = std::move(handler); }
    void setAfterOpen(std::function<void(Query &)> handler) { afterOpen = std::move(handler); }

    // --- navigation (the platform's semantics: next on the last row sets eof and stays there)
    void first();
    void next();
    void prior();
    void last(); // reads every row
    /// Moves to a row (0-based), fetching up to it; false (and no move) when there is no such row.
    bool seek(int row);
    /// Rows before row will never be visited again: they are dropped and no longer kept. Going back
    /// to one (first, prior, seek, valueAt) then throws DatabaseError.
    void releaseRowsBefore(int row);
    /// The first row the query can still go back to.
    int firstKeptRow() const { return m_keepFrom; }
    /// A unidirectional query keeps no row once it has moved past it (only forward: next, last), and
    /// holds no value of the row it is on: read past the last row (eof), its values are gone, except
    /// after last().
    void setUniDirectional(bool on) { m_uniDirectional = on; }
    bool isUniDirectional() const { return m_uniDirectional; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rowsFetched == 0; }
    /// 1-based number of the current row; 0 when closed or empty.
    int recNo() const { return isActive() && !isEmpty() ? m_row + 1 : 0; }
    /// 0-based current row; -1 when closed or empty.
    int currentRow() const { return isActive() && !isEmpty() ? m_row : -1; }

    // --- lazily fetched rows (what grids read)
    /// Rows read so far.
    int fetchedRowCount() const { return m_rowsFetched; }
    /// True when every row was read; false while rows remain and after a failed fetch.
    bool allRowsFetched() const { return m_allFetched && m_fetchError.isEmpty(); }
    /// No more rows come: all were read, or a fetch failed.
    bool fetchEnded() const { return m_allFetched; }
    /// The server's text of the error a fetch met (the rows read before it stay); empty when none.
    QString fetchError() const { return m_fetchError; }
    /// Reads up to count more rows without moving the current row; returns how many were read.
    /// An error at any row throws DatabaseError, then again on every later read that needs more rows.
    int fetchMore(int count);
    /// A value of any fetched row (0-based), without moving the current row; invalid for NULL.
    QVariant valueAt(int row, int column) const;

    // --- fields of the open query
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index);
    /// Case-insensitive; throws DatabaseError "Field 'X' not found".
    Field &fieldByName(const QString &name);
    Field *findField(const QString &name);
    QStringList fieldNames() const;

signals:
    void opened();
    void closed();
    /// The current row changed (0-based), also when the query opened on its first row.
    void currentRowChanged(int row);
    /// More rows were read; total is fetchedRowCount().
    void rowsFetched(int total);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    friend class Field;
    QVariant currentValue(int column) const;
    void sqlChanged();
    void ensureParsed();
    void bindAndExec(QSqlQuery &query);
    void bindAndRun(QSqlQuery &query);
    std::unique_ptr<QSqlQuery> runStatement(Database &db);
    void dropPrepared();
    bool readTo(int row);
    /// Moves the statement to its next row, keeping the row it leaves when it may be revisited.
    bool advance();
    void keepArrivedRow();
    QVariant statementValue(int column) const;
    const QVariant &heldValue(int column) const;
    bool onHeldRow(int row) const;
    void requireKept(int row) const;
    void setCurrent(int row);
    QString where() const;
    /// Navigation needs an open dataset.
    void requireActive() const;

    QString m_databaseAlias;
    QStringList m_sql;
    bool m_parsed = false;
    QString m_executedText; // placeholders in canonical (upper) case, comments made safe for Qt's scanner
    std::vector<std::unique_ptr<Param>> m_paramStore; // every parameter the text ever had
    std::vector<Param *> m_params;                    // those of the present text

    QPointer<Database> m_openedOn;
    std::unique_ptr<QSqlQuery> m_result;
    oralite::RowSource *m_source = nullptr; // m_result's rows read straight, when the driver is ours
    std::unique_ptr<QSqlQuery> m_prepared; // the last statement, kept prepared while closed
    QPointer<Database> m_preparedOn;
    QMetaObject::Connection m_preparedWatch;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_row = 0;
    // The statement's own row (the last fetched) and the values made of it so far.
    bool m_onStatementRow = false;
    mutable std::vector<QVariant> m_held;
    mutable std::vector<char> m_heldMade;
    bool m_nullsInvalid = false; // the driver gives no typed nulls: a value needs no second look
    bool m_heldComplete = false; // the statement moved on (or ended) and every value was made first
    RowCache m_cache;
    int m_keepFrom = 0;
    bool m_uniDirectional = false;
    bool m_readingToEnd = false;
    int m_rowsFetched = 0;
    bool m_allFetched = false;
    QString m_fetchError;
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = -1;
    bool m_rowSignalsConnected = false; // once anybody connected to a row signal (never reset)
};

} // namespace db
