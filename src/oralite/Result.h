#pragma once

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

/// One statement (or block) on a connection. Rows are fetched from SQLite as they are asked for and
/// kept in the result's own cache, so fetch(i) can go back; a forward-only result keeps only the
/// current row.
class Result : public QSqlResult
{
public:
    Result(const QSqlDriver *driver, std::shared_ptr<Connection> connection);
    ~Result() override;

protected:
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
    struct Statement
    {
        TranslatedStatement translated;
        sqlite3_stmt *handle = nullptr;
    };

    void finalizeAll();
    bool isAtomicBlock() const;
    bool runStatements();
    void closeCursor();
    bool fail(const QString &oracleText);
    bool failSqlite(const QString &sql);
    bool bindParameters(sqlite3_stmt *statement);
    bool readRow();
    void setUpColumns();
    QVariant columnValue(int column) const;

    std::shared_ptr<Connection> m_connection;
    std::vector<Statement> m_statements;
    QStringList m_parameterOrder;     // distinct parameter names in order of appearance
    QHash<QString, QVariant> m_named; // upper case, no ':'
    QHash<int, QVariant> m_positional;

    sqlite3_stmt *m_cursor = nullptr; // the statement whose rows are read
    bool m_cursorDone = true;
    std::vector<Kind> m_kinds;
    QSqlRecord m_record;
    std::deque<QVariantList> m_rows; // cached rows m_firstCached, m_firstCached + 1, ...
    int m_firstCached = 0;
    int m_rowsAffected = -1;
    bool m_isBlock = false;
};

} // namespace oralite
