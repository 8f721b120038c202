#pragma once

#include "RowSource.h"
#include "Translator.h"

#include <QHash>
#include <QMetaType>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace oralite {

class Connection;

/// One statement (or block) on a connection. Rows are fetched from SQLite as they are asked for. A
/// forward-only result keeps no rows: a value is made only when it is asked for, straight from the
/// statement's current row. A scrollable result, so that fetch(i) can go back, keeps the rows read in
/// a compact cache of the bytes SQLite gave (one arena, no objects per value), and makes values from
/// them only when they are asked for.
class Result : public RowSource, public QSqlResult
{
public:
    Result(const QSqlDriver *driver, std::shared_ptr<Connection> connection);
    ~Result() override;

    bool nextRow() override;
    QVariant rowValue(int column) const override;
    void rowCells(Cell *cells) const override;
    QVariant valueOf(const Cell &cell, int column) const override;

protected:
    void setAt(int row) override;
    void setForwardOnly(bool forward) override;
    bool savePrepare(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool reset(const QString &query) override;
    void bindValue(int pos, const QVariant &value, QSql::ParamType type) override;
    void bindValue(const QString &placeholder, const QVariant &value, QSql::ParamType type) override;

    QVariant data(int field) override;
    bool isNull(int field) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant handle() const override;
    void detachFromResultSet() override;

private:
    enum class Kind { Number, Text, Date, Blob, Untyped };
    // Transaction control, run by the connection rather than by SQLite.
    enum class Control { None, Commit, Rollback, RollbackTo, Savepoint };
    struct Statement
    {
        TranslatedStatement translated;
        sqlite3_stmt *handle = nullptr;
        Control control = Control::None;
        QString savepoint; // RollbackTo, Savepoint: the name, upper case
    };

    void finalizeAll();
    bool isAtomicBlock() const;
    bool runStatements();
    bool runControl(const Statement &s);
    void closeCursor();
    bool fail(const QString &oracleText);
    bool failSqlite(const QString &sql);
    bool bindParameters(sqlite3_stmt *statement);
    bool readRow();
    void setUpColumns(const QList<bool> &textColumns);
    Cell liveCell(int column) const;
    Cell cachedCell(size_t row, int column) const;
    void cacheRow();
    QVariant liveValue(int column) const;
    bool currentCell(int column, Cell &cell) const;
    /// Forward-only, on the row the statement is on (the common case, read straight from SQLite).
    bool onLiveRow() const
    {
        Q_ASSERT(m_at == at() && m_forwardOnly == isForwardOnly());
        return m_forwardOnly && !m_holdsLastRow && !m_cursorDone && m_at == m_statementRow && m_at >= 0;
    }

    std::shared_ptr<Connection> m_connection;
    std::vector<Statement> m_statements;
    QStringList m_parameterOrder;     // distinct parameter names in order of appearance
    QHash<QString, int> m_parameterIndex; // name -> its place in m_parameterOrder (binding stays linear)
    QHash<QString, QVariant> m_named; // upper case, no ':'
    QHash<int, QVariant> m_positional;

    sqlite3_stmt *m_cursor = nullptr; // the statement whose rows are read
    bool m_cursorDone = true;
    std::vector<Kind> m_kinds;
    QSqlRecord m_record;
    int m_at = QSql::BeforeFirstRow; // at() and isForwardOnly(), without a call into Qt each time
    bool m_forwardOnly = false;
    int m_statementRow = -1;          // the row the statement is on (valid while !m_cursorDone)
    std::vector<char> m_arena;        // cached rows, one after the other (scrollable results)
    std::vector<size_t> m_rowStarts;  // where each cached row begins in m_arena
    bool m_holdsLastRow = false;      // forward-only: the last row, read past by fetchLast, is cached
    int m_rowsAffected = -1;
    bool m_isBlock = false;
};

} // namespace oralite
