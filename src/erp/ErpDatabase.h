#pragma once

#include "est11db_export.h"

#include <QDate>
#include <QList>
#include <QString>

class QSqlDatabase;
struct sqlite3;

namespace erp {

/// Size of the demo data. Zero receipts gives an empty database (schema, messages, role, demo user).
struct EST11DB_EXPORT DemoSize
{
    int companies = 4;          // at least 4 for every special company (logo, no logo, bad logo, hidden)
    int receipts = 60;          // over all companies
    int productsPerReceipt = 3; // distinct products weighed per product receipt
    int boxesPerProduct = 6;    // weighed boxes per product line
    quint64 seed = 20261216;
    QDate today; // the day the receipts gather around; invalid: the run date
};

/// Receipts of the demo data worth knowing by number (0 when the size left no room for one).
struct EST11DB_EXPORT DemoInfo
{
    int receipts = 0;
    int firstReceipt = 0;           // lowest receipt number
    int accountingErrorReceipt = 0; // flagged as not integrated with accounting (company 1, today)
    int materialsOnlyReceipt = 0;   // type M, material items only
    int withoutPlateReceipt = 0;    // no vehicle plate
    int returnReceipt = 0;          // type D, with a return reason
    int hiddenCompany = 0;          // company the demo user may not see
    QList<int> todayReceipts;       // of company 1, dated today, without the accounting flag
};

/// Installs the routines, the logon/role checks, the server clock and the session table in
/// oralite::RoutineCatalog::instance(). Idempotent; call before opening connections.
EST11DB_EXPORT void registerRoutines();

/// Creates the database at path (one file holding every schema), replacing nothing: fails when the
/// file exists. Returns what the demo data holds.
EST11DB_EXPORT DemoInfo createDatabase(const QString &path, const DemoSize &size = DemoSize());

/// Creates the schema objects and fixed rows on an open administrative connection.
EST11DB_EXPORT void createSchema(sqlite3 *db);
/// Fills demo data of the given size into a connection that holds the schema (one transaction).
EST11DB_EXPORT DemoInfo fillDemoData(sqlite3 *db, const DemoSize &size);

/// Converts a database of the former layout (a main file with one file per schema beside it) into
/// one file at path, all or nothing: the new file is written beside, then takes the main file's
/// place, and only then are the schema files removed. Throws OraError when path is not such a
/// database. Returns the number of tables copied.
EST11DB_EXPORT int upgradeDatabase(const QString &path);

/// Server clock: SYSDATE is the machine's clock plus this offset, kept in the database.
EST11DB_EXPORT void setClockOffsetSeconds(const QString &path, qint64 seconds);
EST11DB_EXPORT qint64 clockOffsetSeconds(const QString &path);

/// Users (names are upper-cased). Passwords are stored as salted, iterated hashes only.
EST11DB_EXPORT void addUser(const QString &path, const QString &user, const QString &password,
                            const QList<int> &companies = {});
EST11DB_EXPORT void setUserPassword(const QString &path, const QString &user, const QString &password);
EST11DB_EXPORT void setRolePassword(const QString &path, const QString &role, const QString &password);

/// Demo credentials, settings with defaults: EST11_DEMO_USER ("DEMO"), EST11_DEMO_PASSWORD
/// ("demo1234"), and the role password EST11_ROLE_PASSWORD (a 29-character default).
EST11DB_EXPORT QString demoUser();
EST11DB_EXPORT QString demoPassword();
EST11DB_EXPORT QString rolePassword();
/// The application role.
inline QString roleName()
{
    return QStringLiteral("VELDA_USER");
}

/// The statement that enables the application role: SET ROLE VELDA_USER IDENTIFIED BY "password",
/// the password quoted so that it is taken exactly as written. Never log it.
EST11DB_EXPORT QString setRoleStatement(const QString &password = rolePassword());
/// Enables the application role on an open session of the driver, as the ERP does after logging on:
/// without it the session reaches none of the ERP's tables and routines. Throws OraError with the
/// server's text (ORA-01979 for a wrong password).
EST11DB_EXPORT void enableRole(const QSqlDatabase &session, const QString &password = rolePassword());

} // namespace erp
