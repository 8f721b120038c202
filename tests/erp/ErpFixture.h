#pragma once

#include "erp/ErpDatabase.h"
#include "oralite/Driver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

/// A small generated ERP database in a temporary folder, for one test program.
class ErpFixture
{
public:
    explicit ErpFixture(const erp::DemoSize &size = smallSize())
    {
        erp::registerRoutines();
        oralite::registerDriver();
        m_path = m_dir.filePath(QStringLiteral("erp.db"));
        m_info = erp::createDatabase(m_path, size);
    }

    static erp::DemoSize smallSize()
    {
        erp::DemoSize size;
        size.companies = 5;
        size.receipts = 40;
        size.productsPerReceipt = 3;
        size.boxesPerProduct = 4;
        size.seed = 4242;
        return size;
    }

    const QString &path() const { return m_path; }
    const erp::DemoInfo &info() const { return m_info; }
    QString dir() const { return m_dir.path(); }

    enum class Role { Enabled, NotEnabled };
    /// Opens a connection under a new name and, as the ERP does, enables the application role on it
    /// (a failure to do so is a warning that the test's first query shows); the caller removes it
    /// with close().
    QSqlDatabase open(const QString &name, const QString &user = erp::demoUser(),
                      const QString &password = erp::demoPassword(), Role role = Role::Enabled)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), name);
        db.setDatabaseName(m_path);
        db.setUserName(user);
        db.setPassword(password);
        if (db.open() && role == Role::Enabled) {
            try {
                erp::enableRole(db);
            } catch (const std::exception &e) {
                qWarning() << "SET ROLE failed:" << e.what();
            }
        }
        return db;
    }

    static void close(const QString &name)
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    erp::DemoInfo m_info;
};

/// Runs a statement and returns its rows (each a list of values); fails the test on an error.
inline QList<QVariantList> rowsOf(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QList<QVariantList> rows;
    if (!q.prepare(sql)) {
        qWarning() << q.lastError().databaseText();
        return rows;
    }
    for (auto it = binds.begin(); it != binds.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) {
        qWarning() << q.lastError().databaseText();
        return rows;
    }
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

/// The error text a statement fails with (empty when it succeeds).
inline QString errorOf(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return q.lastError().databaseText();
    for (auto it = binds.begin(); it != binds.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec())
        return q.lastError().databaseText();
    while (q.next()) {
    }
    return q.lastError().isValid() ? q.lastError().databaseText() : QString();
}
