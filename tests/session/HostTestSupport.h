#pragma once

// A generated ERP database with a host connection open on it, as the ERP host has it before DBSync.

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>

#include <memory>

class ErpFixture
{
public:
    ErpFixture()
    {
        oralite::registerDriver();
        erp::registerRoutines();
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("erp.db"));
        erp::DemoSize size;
        size.receipts = 0;
        erp::createDatabase(m_path, size);
        m_handle = db::Session::defaultSession().open(QStringLiteral("QORALITE"), m_path, erp::demoUser(),
                                                      erp::demoPassword());
        // The host reaches the ERP's objects through the application role, as the ERP does.
        erp::enableRole(db::Session::defaultSession().connection(m_handle));
        m_host = std::make_unique<db::Database>(QStringLiteral("TEST_HOST"));
        m_host->adopt(m_handle);
    }
    ~ErpFixture()
    {
        m_host.reset();
        db::Session::defaultSession().close(m_handle);
    }

    QString path() const { return m_path; }
    db::Handle handle() const { return m_handle; }

    /// Parameters that let the library connect by itself to this database.
    QStringList logonParams() const
    {
        return {QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=") + erp::demoUser(),
                QStringLiteral("PASSWORD=") + erp::demoPassword()};
    }

    /// Runs a statement on the host's connection; values bind to :P1, :P2, ... (invalid = NULL).
    void exec(const QString &sql, const QVariantList &values = {})
    {
        db::Query query(nullptr, QStringLiteral("TEST_HOST"));
        query.setSql(sql);
        for (int i = 0; i < values.size(); ++i) {
            db::Param &param = query.paramByName(QStringLiteral("P%1").arg(i + 1));
            const QVariant &value = values.at(i);
            if (!value.isValid())
                param.setNull();
            else if (value.typeId() == QMetaType::QString)
                param.setAsString(value.toString());
            else if (value.typeId() == QMetaType::QByteArray)
                param.setAsBlob(value.toByteArray());
            else
                param.setAsFloat(value.toDouble());
        }
        query.execSQL();
    }

    /// One value of a query on the host's connection (invalid when there is no row).
    QVariant value(const QString &sql)
    {
        db::Query query(nullptr, QStringLiteral("TEST_HOST"));
        query.setSql(sql);
        query.open();
        return query.isEmpty() ? QVariant() : query.field(0).value();
    }

    /// Writes a hand-over row (value invalid = NULL).
    void handOver(const QString &name, const QVariant &value, double position)
    {
        exec(
            QStringLiteral("insert into VELDA.VELDA_SESSION (NAME, C_VALUE, N_VALUE) values (:P1, :P2, :P3)"),
            {name, value, position});
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    db::Handle m_handle = nullptr;
    std::unique_ptr<db::Database> m_host;
};
