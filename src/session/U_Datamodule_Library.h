#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class LanguageDispatcher;
class Localizer;

namespace db {
class Database;
}

/// The library's shared, non-visual container: the connection "Data_Base" every query runs on, the
/// language dispatcher every window follows, and the localizer of the library's own controls. A
/// library-wide singleton, created at load and destroyed by LibExit.
///
/// Deployment settings (environment variables, read when the module is created):
///   EST11_SERVER_NAME    "SERVER NAME": the database file of the embedded driver, or the TNS name
///   EST11_USER_NAME      "USER NAME"
///   EST11_PASSWORD       "PASSWORD"
///   EST11_ROLE_PASSWORD  password of the role VELDA_USER (capital letters and digits)
///   EST11_SQL_DRIVER     Qt SQL driver used when the library connects by itself: "QORALITE" (the
///                        embedded driver, default) or "QOCI" where the site has Qt's Oracle driver
/// They matter only when the library connects by itself; DBSync replaces the parameters by the host's.
class TDataModule_Library : public QObject
{
    Q_OBJECT

public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    /// The stored default parameters of Database1, before the deployment settings.
    static QStringList defaultParams();

    /// Creation handler: activates the localizer when "traducaodevexpress.ini" lies beside the host's
    /// executable. Throws when the file is there but cannot be read.
    void DataModuleCreate(QObject *Sender);
    /// Session set-up run whenever Database1 connects by itself: the application role, the NLS
    /// settings and the company of "DEFAULT COMPANY" (1 when missing or not a number). When a step
    /// fails the connection is closed again and the error (a db::DatabaseError, in the session's
    /// language when it is the library's own refusal of the role password) reaches the caller.
    void Database1AfterConnect(db::Database &Sender);
    /// Makes a company the current one of the database session.
    void SetEmpresa(double codigo_empresa);

    /// Replaces the role password setting (a deployment that does not use the environment, tests).
    void setRolePassword(const QString &password) { m_rolePassword = password; }
    /// The folder searched for the translation file: the host executable's.
    static QString translationFilePath();

    LanguageDispatcher *siLangDispatcher_Main = nullptr;
    db::Database *Database1 = nullptr;
    Localizer *cxLocalizer = nullptr;

private:
    void setUpSession(db::Database &Sender);

    QString m_rolePassword;
};

extern TDataModule_Library *DataModule_Library;
