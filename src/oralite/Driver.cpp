/*
 * Plugs the SQLite-backed Oracle-dialect session into Qt SQL. The driver either opens a Connection
 * or adopts one found through a native handle, and it hands that connection to every Result it
 * creates. Connection's OraError exceptions become QSqlErrors whose native code is the ORA number.
 * Qt's transaction calls go through run(), which refuses with ORA-03114 when no open connection is
 * held. handle() gives the Connection's address, and the free functions turn that address back
 * into the connection, its SQLite handle or its session state through Connection::fromHandle.
 */
#include "Driver.h"

#include "Connection.h"
#include "Logging.h"
#include "OraError.h"
#include "Result.h"
#include "SqliteValues.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreatorBase>
#include <QSqlError>

#include <sqlite3.h>

#include <mutex>

// Messages of this category at warning level and above are enabled by default.
Q_LOGGING_CATEGORY(lcOralite, "est11.oralite", QtWarningMsg)

namespace oralite {

namespace {

// The message goes in as the database text, and the driver text stays empty. The native error code
// is the number oracleCode reads from that message, so callers can compare codes without parsing
// the text.
QSqlError oraSqlError(const QString &message, QSqlError::ErrorType type)
{
    return QSqlError(QString(), message, type, QString::number(oracleCode(message)));
}

/// The Qt SQL driver. One that opened its connection owns it and closes it; one made by
/// createAdoptingDriver shares a connection opened elsewhere and only lets go of it.
class Driver : public QSqlDriver
{
public:
    Driver() = default;
    // Adopting constructor: the driver is open from the start and never opens or closes the
    // connection itself. A null or closed connection is dropped, so handle() gives a null address
    // and the driver reports ORA-03114.
    explicit Driver(std::shared_ptr<Connection> adopted) : m_connection(std::move(adopted)), m_adopted(true)
    {
        if (m_connection && m_connection->isOpen()) {
            setOpen(true);
            setOpenError(false);
        } else {
            m_connection.reset();
            setOpenError(true);
            setLastError(oraSqlError(QStringLiteral("ORA-03114: not connected to ORACLE"),
                                     QSqlError::ConnectionError));
        }
    }
    ~Driver() override { close(); }

    // Only the features listed report true; any other feature reports false.
    bool hasFeature(DriverFeature feature) const override
    {
        switch (feature) {
        case Transactions:
        case BLOB:
        case Unicode:
        case PreparedQueries:
        case NamedPlaceholders:
        case FinishQuery:
        case CancelQuery:
            return true;
        default:
            return false;
        }
    }

    // An adopted driver ignores every argument and only reports whether it is open. Options are
    // split on ';', and ORALITE_CREATE wins over ORALITE_ADMIN in either order:
    // 'ORALITE_ADMIN;ORALITE_CREATE' gives Create.
    bool open(const QString &databaseName, const QString &user, const QString &password, const QString &, int,
              const QString &options) override
    {
        if (m_adopted)
            return isOpen();
        // Reopening closes the held connection first, so a driver never holds two at once.
        if (isOpen())
            close();
        Connection::Mode mode = Connection::Mode::Session;
        for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (option.trimmed() == QLatin1String("ORALITE_CREATE"))
                mode = Connection::Mode::Create;
            else if (option.trimmed() == QLatin1String("ORALITE_ADMIN") && mode != Connection::Mode::Create)
                mode = Connection::Mode::Admin;
        }
        // A failed open leaves m_connection empty (it was reset by close() or never set) and
        // records Oracle's own text as the connection error.
        try {
            m_connection = Connection::open(databaseName, user, password, mode);
        } catch (const OraError &e) {
            setLastError(oraSqlError(e.message(), QSqlError::ConnectionError));
            setOpenError(true);
            return false;
        }
        setOpen(true);
        setOpenError(false);
        return true;
    }

    void close() override
    {
        // Only the owner closes the session. An adopted driver just drops its reference, and the
        // session stays open for the driver that opened it and for other sharers.
        if (m_connection && !m_adopted)
            m_connection->close();
        m_connection.reset();
        if (isOpen())
            setOpen(false);
    }

    // Each result holds its own reference to the connection, so the Connection object lives as
    // long as any result on it.
    QSqlResult *createResult() const override { return new Result(this, m_connection); }

    QVariant handle() const override { return QVariant::fromValue(static_cast<void *>(m_connection.get())); }

    bool beginTransaction() override
    {
        return run([](Connection &c) { c.beginTransaction(); });
    }
    bool commitTransaction() override
    {
        return run([](Connection &c) { c.endTransaction(true); });
    }
    bool rollbackTransaction() override
    {
        return run([](Connection &c) { c.endTransaction(false); });
    }

    // A name already wrapped in double quotes passes through as it is. Otherwise inner quotes are
    // doubled and the whole is quoted: a"b becomes "a""b".
    QString escapeIdentifier(const QString &identifier, IdentifierType) const override
    {
        if (identifier.size() > 1 && identifier.startsWith(QLatin1Char('"')) &&
            identifier.endsWith(QLatin1Char('"')))
            return identifier;
        return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    }

    // sqlite3_interrupt stops the statement running on the connection. The call reports success
    // even when nothing was running or no connection is held.
    bool cancelQuery() override
    {
        if (m_connection && m_connection->isOpen())
            sqlite3_interrupt(m_connection->db());
        return true;
    }

private:
    // Shared by the three transaction calls: checks for an open connection, then maps an OraError
    // from the step to a TransactionError that carries the ORA code.
    template <typename Step> bool run(Step step)
    {
        if (!m_connection || !m_connection->isOpen()) {
            setLastError(oraSqlError(QStringLiteral("ORA-03114: not connected to ORACLE"),
                                     QSqlError::TransactionError));
            return false;
        }
        try {
            step(*m_connection);
        } catch (const OraError &e) {
            setLastError(oraSqlError(e.message(), QSqlError::TransactionError));
            return false;
        }
        return true;
    }

    std::shared_ptr<Connection> m_connection;
    bool m_adopted = false;
};

class DriverCreator : public QSqlDriverCreatorBase
{
public:
    QSqlDriver *createObject() const override { return new Driver; }
};

} // namespace

void registerDriver()
{
    // call_once keeps repeated or concurrent calls from registering the creator more than once.
    static std::once_flag once;
    std::call_once(once,
                   [] { QSqlDatabase::registerSqlDriver(QStringLiteral("QORALITE"), new DriverCreator); });
}

QSqlDriver *createAdoptingDriver(void *nativeHandle)
{
    // fromHandle gives null for a handle that is not a live connection, and the adopting
    // constructor then builds a closed driver that reports ORA-03114.
    return new Driver(Connection::fromHandle(nativeHandle));
}

bool isOraliteDriver(const QSqlDriver *driver)
{
    // Checks the dynamic type against this file's Driver class, covering drivers from createObject
    // and from createAdoptingDriver alike.
    return dynamic_cast<const Driver *>(driver) != nullptr;
}

sqlite3 *sqliteHandle(void *nativeHandle)
{
    const auto connection = Connection::fromHandle(nativeHandle);
    return connection ? connection->db() : nullptr;
}

SessionState *sessionState(void *nativeHandle)
{
    const auto connection = Connection::fromHandle(nativeHandle);
    return connection ? &connection->session() : nullptr;
}

} // namespace oralite
