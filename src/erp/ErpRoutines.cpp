// The ERP packages as routines of the embedded driver.
#include "Admin.h"
#include "Divergence.h"
#include "ErpDatabase.h"
#include "Messages.h"
#include "Password.h"
#include "SqliteUtil.h"

#include "oralite/Connection.h"
#include "oralite/OraError.h"
#include "oralite/Routines.h"

#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcErp, "est11.erp", QtWarningMsg)

namespace erp {

using oralite::CallContext;
using oralite::ColumnType;
using oralite::OraError;
using oralite::Procedure;
using oralite::RoutineCatalog;
using oralite::ScalarFunction;
using oralite::TableFunction;

namespace {

QString clockOffsetKey()
{
    return QStringLiteral("DESLOCAMENTO_RELOGIO_SEGUNDOS");
}

void checkLogon(CallContext &context, const QString &user, const QString &password)
{
    // An administrative logon skips the password check entirely.
    if (adminLogonActive())
        return;
    const OraError denied(1017, QStringLiteral("invalid username/password; logon denied"));
    // A database without the user table gives the same ORA-01017 as a wrong password, so the error
    // never shows which part failed.
    if (!tableExists(context.db, QStringLiteral("VELDA"), QStringLiteral("USUARIO")))
        throw denied;
    Statement s(context.db,
                QStringLiteral("SELECT SENHA_SALT, SENHA_HASH, SENHA_ITERACOES FROM VELDA.USUARIO "
                               "WHERE USERNAME = ? AND ATIVO = 1"));
    s.bind(1, user.trimmed().toUpper());
    // An unknown user, an inactive user and a wrong password fail alike; the stored salt, hash and
    // iteration count go to verifyPassword.
    if (!s.step() || !verifyPassword(password, {s.text(0), s.text(1), int(s.integer(2))})) {
        qCDebug(lcErp) << "logon denied for" << user.trimmed().toUpper();
        throw denied;
    }
}

void checkRole(CallContext &context, const QString &role, const QString &password)
{
    // As in Oracle, SET ROLE replaces the session's roles: one that fails leaves the role disabled.
    if (context.connection)
        context.connection->disableRoles();
    else
        context.session.enabledRoles.clear();
    const QString name = role.trimmed().toUpper();
    Statement s(context.db, QStringLiteral("SELECT SENHA_SALT, SENHA_HASH, SENHA_ITERACOES FROM VELDA.PAPEL "
                                           "WHERE NOME = ?"));
    s.bind(1, name);
    if (!s.step())
        throw OraError(1919, QStringLiteral("role '%1' does not exist").arg(name));
    // A role whose stored hash is NULL can never be enabled, whatever password is given.
    if (s.isNull(1) || !verifyPassword(password, {s.text(0), s.text(1), int(s.integer(2))}))
        throw OraError(1979, QStringLiteral("missing or invalid password for role '%1'").arg(name));
}

QDateTime serverClock(CallContext &context)
{
    qint64 offset = 0;
    try {
        Statement s(context.db, QStringLiteral("SELECT N_VALOR FROM VELDA.PARAMETRO_SISTEMA WHERE NOME = ?"));
        s.bind(1, clockOffsetKey());
        if (s.step())
            offset = s.integer(0);
    } catch (const OraError &) {
        offset = 0; // not an ERP database (yet): the machine's clock
    }
    // The offset is read again on every call, so SYSDATE follows the machine's clock: an offset of
    // 3600 at 10:00:00 gives 11:00:00.
    const QDateTime now = QDateTime::currentDateTime().addSecs(offset);
    // an offset set past DATE's range by an older tool: refused, never a NULL SYSDATE
    if (!now.isValid() || now.date().year() < 1 || now.date().year() > 9999)
        throw OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    // For example, 11:00:00.750 becomes 11:00:00.
    return now.addMSecs(-now.time().msec()); // DATE keeps whole seconds
}

// These two helpers let each registration below state its name, argument range and callback in one
// expression.
ScalarFunction function(const char *name, int minArgs, int maxArgs, ColumnType type,
                        std::function<QVariant(CallContext &, const QVariantList &)> call)
{
    return ScalarFunction{QString::fromLatin1(name), minArgs, maxArgs, type, std::move(call)};
}

Procedure procedure(const char *name, int minArgs, int maxArgs,
                    std::function<void(CallContext &, const QVariantList &)> call)
{
    return Procedure{QString::fromLatin1(name), minArgs, maxArgs, std::move(call)};
}

QVariant companyPermission(CallContext &context, const QVariantList &args)
{
    // A missing or NULL company code yields NULL rather than 0.
    if (!args.value(0).isValid() || args.value(0).isNull())
        return QVariant();
    Statement s(context.db, QStringLiteral("SELECT 1 FROM VELDA.PERMISSAO_USUARIO_EMPRESA "
                                           "WHERE USERNAME = ? AND CODIGO_EMPRESA = ?"));
    // Checks only the session's user. The code is bound as a number, and the answer is the number
    // 1 or 0.
    s.bind(1, context.session.user).bind(2, args.value(0).toDouble());
    return s.step() ? 1.0 : 0.0;
}

QVariant withoutTrailingBreaks(CallContext &, const QVariantList &args)
{
    const QVariant value = args.value(0);
    if (!value.isValid() || value.isNull())
        return QVariant();
    QString text = value.toString();
    qsizetype end = text.size();
    // Only line breaks at the very end are dropped: 'a\nb\r\n\n' becomes 'a\nb'.
    while (end > 0 && (text.at(end - 1) == QLatin1Char('\n') || text.at(end - 1) == QLatin1Char('\r')))
        --end;
    text.truncate(end);
    // Text made only of breaks ends up empty and is returned as NULL, not as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant warehouseDescription(CallContext &context, const QVariantList &args)
{
    if (!args.value(0).isValid() || args.value(0).isNull())
        return QVariant();
    Statement s(context.db, QStringLiteral("SELECT DESCRICAO FROM VELDA_MAT.ALMOXARIFADO "
                                           "WHERE CODIGO_ALMOXARIFADO = ?"));
    s.bind(1, args.value(0).toDouble());
    // An unknown warehouse code gives NULL.
    return s.step() ? s.value(0) : QVariant();
}

// Records the inconsistencies of the receipts whose accounting integration failed in this session.
void recordInconsistencies(CallContext &context, const QVariantList &)
{
    // The divergence function leaves this list in the session; with no receipts pending the loop
    // inserts nothing. The list is not cleared here, only by ZERA_INCONSISTENCIA.
    const QVariantList receipts = context.session.values.value(pendingInconsistenciesKey()).toList();
    Statement insert(context.db,
                     QStringLiteral("INSERT INTO VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                    "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                    "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                                    "FROM VELDA_FIS.INCONSISTENCIA_PENDENTE WHERE ID_RECEPCAO_PRODUTO = ? "
                                    "ORDER BY DATA, ESPECIE, CHAVE"));
    for (const QVariant &receipt : receipts) {
        // One prepared statement is rebound per receipt, and each receipt copies all of its
        // pending rows in date, kind and key order.
        insert.bind(1, receipt.toDouble());
        insert.run();
    }
}

void resetInconsistencies(CallContext &context, const QVariantList &)
{
    context.session.values.remove(pendingInconsistenciesKey());
}

} // namespace

void registerRoutines()
{
    // The static mutex and flag make concurrent first calls register the routines once; every
    // later call returns at once.
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return;
    // Marked before registering, so a second call never adds the routines twice.
    done = true;

    RoutineCatalog &catalog = RoutineCatalog::instance();
    catalog.logonCheck = checkLogon;
    catalog.roleCheck = checkRole;
    catalog.clock = serverClock;
    // Users, roles, grants and the server's settings are the administrator's (erpdb's commands).
    catalog.policy.markerTable = QStringLiteral("VELDA.PAPEL");
    catalog.policy.privateTables = {QStringLiteral("VELDA.USUARIO"), QStringLiteral("VELDA.PAPEL"),
                                    QStringLiteral("VELDA.PERMISSAO_USUARIO_EMPRESA"),
                                    QStringLiteral("VELDA.PARAMETRO_SISTEMA")};
    catalog.policy.upgradeHint = QStringLiteral("convert it with: erpdb upgrade <database>");
    // The ERP's tables and routines are granted to the application role, not to its users.
    catalog.policy.role = roleName();
    // One row per named value, with a column for each type: text, number and date.
    catalog.addSessionTable(QStringLiteral("VELDA.VELDA_SESSION"),
                            QStringLiteral("(NAME VARCHAR2(100), C_VALUE VARCHAR2(4000), N_VALUE NUMBER, "
                                           "D_VALUE DATE)"));

    catalog.add(procedure("VELDA.SET_NLS_PARAMETERS", 0, 0, [](CallContext &context, const QVariantList &) {
        // Only the session's date format changes, to DD/MM/YYYY; the procedure takes no arguments.
        context.session.nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    }));
    catalog.add(
        procedure("VELDA.PKG_VELDA.SET_EMPRESA", 1, 1, [](CallContext &context, const QVariantList &args) {
            const QVariant code = args.value(0);
            // Stored as a number, or as NULL when the argument is NULL, and returned unchanged by
            // GET_EMPRESA.
            context.session.company =
                code.isValid() && !code.isNull() ? QVariant(code.toDouble()) : QVariant();
        }));
    catalog.add(function("VELDA.PKG_VELDA.GET_EMPRESA", 0, 0, ColumnType::Number,
                         [](CallContext &context, const QVariantList &) { return context.session.company; }));
    catalog.add(function("VELDA.PERMISSAO_EMPRESA", 1, 1, ColumnType::Number, companyPermission));
    catalog.add(function("VELDA.RETIRA_ENTER_FINAL", 1, 1, ColumnType::Text, withoutTrailingBreaks));
    catalog.add(function("VELDA_MAT.DESCRICAO_ALMOXARIFADO", 1, 1, ColumnType::Text, warehouseDescription));
    catalog.add(function("VELDA.PKG_ERRO.MENSAGEM_ERRO", 1, 1, ColumnType::Text,
                         [](CallContext &context, const QVariantList &args) -> QVariant {
                             const QVariant raw = args.value(0);
                             if (!raw.isValid() || raw.isNull())
                                 return QVariant();
                             // The raw error text is mapped through the database's messages by
                             // translateError; NULL in gives NULL out.
                             return translateError(context.db, raw.toString());
                         }));
    catalog.add(
        procedure("VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, 0, recordInconsistencies));
    catalog.add(
        procedure("VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, 0, resetInconsistencies));
    // Piped: the listing of a long period reads its rows as they are computed.
    catalog.add(TableFunction{QStringLiteral("VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO"), 6,
                              divergenceColumns(), nullptr, false, divergenceStream});
    // Read once per product by the receipt detail; its rows follow only the receipt's tables.
    catalog.add(TableFunction{QStringLiteral("VELDA_VEN.PKG_RECEPCAO_PRODUTO.PPL_AJUSTE_RECEPCAO"), 2,
                              adjustmentColumns(), adjustmentRows, true, nullptr});
}

} // namespace erp
