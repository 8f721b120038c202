/*
 * Builds a demo ERP database in a temporary directory, opens it through the default session with
 * the demo user, enables the role, and passes the handle to the loaded library through DBSync. A
 * database named TEST_OWN adopts that same handle, so the test's queries, sums and prepared rows
 * use the library's connection. The destructor runs in reverse order: the library exits, TEST_OWN
 * is dropped, and then the handle is closed.
 */
#pragma once

// A generated ERP database handed to the loaded library the way the host hands its connection over,
// plus a connection of the test's own for preparing rows and for independent sums.

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>

#include <memory>

class ReportFixture
{
public:
    // The driver and routines are registered and the library loaded before anything opens, since
    // the session opens the file by the QORALITE driver name.
    explicit ReportFixture(const erp::DemoSize &size = smallSize())
    {
        oralite::registerDriver();
        erp::registerRoutines();
        est11::loadLibrary();
        m_path = m_dir.filePath(QStringLiteral("erp.db"));
        m_info = erp::createDatabase(m_path, size);
        m_handle = db::Session::defaultSession().open(QStringLiteral("QORALITE"), m_path, erp::demoUser(),
                                                      erp::demoPassword());
        erp::enableRole(db::Session::defaultSession().connection(m_handle)); // as the ERP host does
        m_own = std::make_unique<db::Database>(QStringLiteral("TEST_OWN"));
        m_own->adopt(m_handle);
        DBSync(nullptr, m_handle, nullptr);
    }
    ~ReportFixture()
    {
        // The library is shut down while the handle it was given is still open.
        LibExit();
        m_own.reset();
        db::Session::defaultSession().close(m_handle);
    }

    static erp::DemoSize smallSize()
    {
        erp::DemoSize size;
        size.companies = 5;
        size.receipts = 30;
        size.productsPerReceipt = 3;
        size.boxesPerProduct = 4;
        size.seed = 1211;
        return size;
    }

    const erp::DemoInfo &info() const { return m_info; }
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

    /// Runs a statement on the test's connection; values bind to :P1, :P2, ... (invalid = NULL).
    void exec(const QString &sql, const QVariantList &values = {})
    {
        // The query finds the adopted handle by the TEST_OWN name given to m_own.
        db::Query query(nullptr, QStringLiteral("TEST_OWN"));
        query.setSql(sql);
        bind(query, values);
        query.execSQL();
    }

    /// The rows of a query on the test's connection.
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {})
    {
        db::Query query(nullptr, QStringLiteral("TEST_OWN"));
        query.setSql(sql);
        bind(query, values);
        query.open();
        QList<QVariantList> result;
        // Every field of every row is copied as a QVariant; a query with no rows gives an empty
        // list.
        for (; !query.eof(); query.next()) {
            QVariantList row;
            for (int i = 0; i < query.fieldCount(); ++i)
                row << query.field(i).value();
            result << row;
        }
        return result;
    }

    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        const QList<QVariantList> result = rows(sql, values);
        // Only the first column of the first row is kept; no rows gives an invalid QVariant.
        return result.isEmpty() ? QVariant() : result.first().value(0);
    }

private:
    static void bind(db::Query &query, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i) {
            // Value i binds to P(i+1), so {1} sets P1.
            db::Param &param = query.paramByName(QStringLiteral("P%1").arg(i + 1));
            const QVariant &value = values.at(i);
            if (!value.isValid())
                param.setNull();
            else if (value.typeId() == QMetaType::QString)
                param.setAsString(value.toString());
            else if (value.typeId() == QMetaType::QDate)
                param.setAsDate(value.toDate());
            else
                param.setAsFloat(value.toDouble());
        }
    }

    // This member is declared first, so it exists when the constructor builds the path and
    // outlives the other members.
    QTemporaryDir m_dir;
    QString m_path;
    erp::DemoInfo m_info;
    db::Handle m_handle = nullptr;
    std::unique_ptr<db::Database> m_own;
};
