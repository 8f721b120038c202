#pragma once

// What the report benchmarks share: the process set up as erp-host's batch mode runs, big receipts
// written through the driver in one transaction, the library connected as the host connects it, and the
// page count of a written PDF.

#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

namespace benchdata {

/// Before the application object: offscreen, and TZ pinned (glibc otherwise re-reads the zone file for
/// every date conversion), as erp-host's batch mode runs.
inline void setUpLikeTheBatchMode()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

/// The library loaded and handed a session on a database, as the ERP host does; the library's exit and
/// the session's close when it goes.
class HostSession
{
public:
    explicit HostSession(const QString &database)
    {
        oralite::registerDriver();
        erp::registerRoutines();
        est11::loadLibrary();
        m_handle = db::Session::defaultSession().open(QStringLiteral("QORALITE"), database, erp::demoUser(),
                                                      erp::demoPassword());
        erp::enableRole(db::Session::defaultSession().connection(m_handle));
        DBSync(nullptr, m_handle, nullptr);
    }
    ~HostSession()
    {
        LibExit();
        db::Session::defaultSession().close(m_handle);
    }
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;
    db::Handle handle() const { return m_handle; }

private:
    db::Handle m_handle{};
};

/// The pages of a PDF file as pdfinfo counts them; -1 when it cannot.
inline int pdfPageCount(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(60000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

class ReceiptWriter
{
public:
    /// Creates the demo database (eight receipts) at path and opens a session that writes to it; box
    /// item numbers start after firstItem.
    ReceiptWriter(const QString &path, qint64 firstItem) : m_item(firstItem)
    {
        erp::DemoSize size;
        size.receipts = 8;
        erp::createDatabase(path, size);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QORALITE"), connectionName());
        m_db.setDatabaseName(path);
        m_db.setUserName(erp::demoUser());
        m_db.setPassword(erp::demoPassword());
        if (!m_db.open())
            throw std::runtime_error(m_db.lastError().text().toStdString());
        erp::enableRole(m_db);
        m_db.transaction();
        m_box.emplace(m_db);
        m_box->prepare("insert into VELDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                      "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) values (:I, :R, :S, :P, 4)");
    }
    ~ReceiptWriter()
    {
        m_box.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
    }
    ReceiptWriter(const ReceiptWriter &) = delete;
    ReceiptWriter &operator=(const ReceiptWriter &) = delete;

    QSqlDatabase &database() { return m_db; }

    /// count products numbered from first: codes "<codePrefix>-<i>", descriptions description.arg(i).
    void addProducts(qint64 first, int count, const QString &codePrefix, const QString &description)
    {
        QSqlQuery q(m_db);
        q.prepare("insert into VELDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, ESPECIE_VOLUME, "
                  "CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO, TOLERANCIA_PESO) values (:S, :C, :D, 'CX', 'KG', 10, 1.5)");
        for (int i = 0; i < count; ++i) {
            q.bindValue(":S", double(first + i));
            q.bindValue(":C", QStringLiteral("%1-%2").arg(codePrefix).arg(i));
            q.bindValue(":D", description.arg(i));
            exec(q);
        }
    }

    /// A receipt of company 1 dated today, from the first entity, with its own number as invoice number.
    void addReceipt(int receipt)
    {
        QSqlQuery q(m_db);
        if (m_entity < 0) {
            q.prepare("select min(ID_ENTIDADE) from VELDA_VEN.ENTIDADE");
            exec(q);
            q.next();
            m_entity = q.value(0).toDouble();
        }
        q.prepare("insert into VELDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, "
                  "TIPO_RECEPCAO, PLACA_VEICULO, DATA_RECEPCAO, NUMERO_NOTA_ENTRADA, SERIE) "
                  "values (:R, 1, :E, 'E', 'BEN1C23', :T, :N, '1')");
        q.bindValue(":R", double(receipt));
        q.bindValue(":E", m_entity);
        q.bindValue(":T", QDate::currentDate().startOfDay());
        q.bindValue(":N", double(receipt));
        exec(q);
    }

    /// One box of four pieces; returns its item number.
    qint64 addBox(int receipt, qint64 product, double kg)
    {
        m_box->bindValue(":I", double(++m_item));
        m_box->bindValue(":R", double(receipt));
        m_box->bindValue(":S", double(product));
        m_box->bindValue(":P", kg);
        exec(*m_box);
        return m_item;
    }

    void commit()
    {
        if (!m_db.commit())
            throw std::runtime_error(m_db.lastError().text().toStdString());
    }

private:
    static QString connectionName() { return QStringLiteral("bench-build"); }

    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_box;
    qint64 m_item;
    double m_entity = -1;
};

} // namespace benchdata
