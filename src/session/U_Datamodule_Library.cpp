#include "session/U_Datamodule_Library.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "format/FormatFloat.h"
#include "framework/Application.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Localizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TDataModule_Library *DataModule_Library = nullptr;

namespace {

void addSetting(QStringList &params, const char *variable, const QString &name)
{
    if (qEnvironmentVariableIsSet(variable))
        params.append(name + QLatin1Char('=') + qEnvironmentVariable(variable));
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    siLangDispatcher_Main = new LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));

    Database1 = new db::Database(QStringLiteral("Data_Base"), this);
    Database1->setObjectName(QStringLiteral("Database1"));
    QStringList params = defaultParams();
    addSetting(params, "EST11_SERVER_NAME", QStringLiteral("SERVER NAME"));
    addSetting(params, "EST11_USER_NAME", QStringLiteral("USER NAME"));
    addSetting(params, "EST11_PASSWORD", QStringLiteral("PASSWORD"));
    Database1->setParams(params);
    if (qEnvironmentVariableIsSet("EST11_SQL_DRIVER"))
        Database1->setDriverName(qEnvironmentVariable("EST11_SQL_DRIVER"));
    Database1->afterConnect = [this](db::Database &sender) { Database1AfterConnect(sender); };
    m_rolePassword = qEnvironmentVariable("EST11_ROLE_PASSWORD");

    cxLocalizer = new Localizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    // A failing creation handler is shown by the application's error display; the module exists all
    // the same, with the localizer inactive.
    Application::guard(this, [this] { DataModuleCreate(this); });
}

TDataModule_Library::~TDataModule_Library()
{
    // Database1 goes with its children: it forgets an adopted handle without closing it.
    siLangDispatcher_Main->removeOverlay(cxLocalizer);
}

QStringList TDataModule_Library::defaultParams()
{
    return {QStringLiteral("NET PROTOCOL=TNS"),      QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),   QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),  QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),       QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),     QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"), QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),        QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),        QStringLiteral("DEFAULT COMPANY=1")};
}

QString TDataModule_Library::translationFilePath()
{
    // The host's executable, not the library.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    const QString path = translationFilePath();
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->loadFromFile(path);
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->setActive(true);
    siLangDispatcher_Main->addOverlay(cxLocalizer);
}

void TDataModule_Library::Database1AfterConnect(db::Database &Sender)
{
    try {
        setUpSession(Sender);
    } catch (...) {
        // A session without its role, NLS settings or company must serve no query: the next one
        // connects and sets up afresh (and fails the same way while the cause remains).
        Sender.close();
        throw;
    }
}

void TDataModule_Library::setUpSession(db::Database &Sender)
{
    // The role password is sent as part of the statement (SET ROLE takes no bind variables), so it
    // must be a plain word; it never appears in an error text. Refused here as the server refuses a
    // bad role password.
    static const QRegularExpression plainWord(QStringLiteral("^[A-Z0-9]+$"));
    if (m_rolePassword.isEmpty())
        throw db::DatabaseError(QStringLiteral("ORA-01979: ") +
                                tr("A senha do papel VELDA_USER não está configurada (EST11_ROLE_PASSWORD)."));
    if (!plainWord.match(m_rolePassword).hasMatch())
        throw db::DatabaseError(
            QStringLiteral("ORA-01979: ") +
            tr("A senha do papel VELDA_USER (EST11_ROLE_PASSWORD) deve ter apenas letras maiúsculas e dígitos."));

    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ") + m_rolePassword});
    query.execSQL();

    query.setSql({QStringLiteral("BEGIN VELDA.SET_NLS_PARAMETERS; END;")});
    query.execSQL();

    double empresa = 1; // kept when the setting is not a number
    format::TryStrToFloat(Sender.param(QStringLiteral("DEFAULT COMPANY")), empresa);
    SetEmpresa(empresa);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;")});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSQL();
}
