#pragma once

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace engine {

/// The rows a report (or a child subreport) traverses. Delphi-style navigation: first() goes to the
/// first row, next() past the last row sets eof() and stays on the last row. Values follow the
/// library's convention: NUMBER -> double, text -> QString, DATE -> QDateTime, NULL -> invalid QVariant.
class DataPipeline
{
public:
    using Bookmark = qint64;

    virtual ~DataPipeline() = default;

    /// A closed pipeline has no rows (a closed query prints as no data).
    virtual bool isActive() const { return true; }
    virtual QStringList fieldNames() const = 0;
    /// Index of a field, names compared without regard to case; -1 when missing.
    virtual int fieldIndex(const QString &name) const;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    /// True when the pipeline has no row at all (checked after first()).
    virtual bool isEmpty() const = 0;
    virtual QVariant value(int fieldIndex) const = 0;
    /// The value of a field of the current row; invalid when the field does not exist.
    QVariant value(const QString &fieldName) const;

    /// Where the current row is, to come back to it (pagination looks ahead and replays pages).
    virtual Bookmark bookmark() const = 0;
    virtual void gotoBookmark(Bookmark bookmark) = 0;
    /// Rows before `bookmark` will never be visited again in this pass (pagination tells as it moves on),
    /// so the pipeline may drop them; memory then stays flat however many rows a report prints. A later
    /// first() starts a new pass. Does nothing by default.
    virtual void releaseBefore(Bookmark) {}
    /// The pass is over: a pipeline that dropped rows makes them readable again, from the first row, for
    /// whoever reads its rows next (a grid, an export).
    virtual void passEnded() {}

    /// Changes whenever the pipeline is reopened, so cached field indices are looked up again.
    virtual int structureVersion() const { return 0; }
};

/// A pipeline over rows held in memory, or produced on demand by a generator (benchmarks), for tests,
/// benchmarks and small lists built in code.
class MemoryPipeline : public DataPipeline
{
public:
    using Row = std::vector<QVariant>;
    using Generator = std::function<QVariant(qint64 row, int column)>;

    explicit MemoryPipeline(QStringList fields = {}, std::vector<Row> rows = {});
    MemoryPipeline(QStringList fields, qint64 rowCount, Generator generator);

    /// Replaces the rows (like closing and reopening a query with other parameters).
    void setRows(std::vector<Row> rows);
    void setFields(QStringList fields);
    void setActive(bool active);
    qint64 rowCount() const;

    bool isActive() const override { return m_active; }
    QStringList fieldNames() const override { return m_fields; }
    int fieldIndex(const QString &name) const override;
    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    bool isEmpty() const override { return rowCount() == 0; }
    using DataPipeline::value;
    QVariant value(int fieldIndex) const override;
    Bookmark bookmark() const override;
    void gotoBookmark(Bookmark bookmark) override;
    int structureVersion() const override { return m_version; }

private:
    QStringList m_fields;
    std::vector<Row> m_rows;
    qint64 m_generatedCount = -1;
    Generator m_generator;
    qint64 m_row = 0;
    bool m_eof = true;
    bool m_active = true;
    int m_version = 0;
};

} // namespace engine
