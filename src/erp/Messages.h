#pragma once

#include <QList>
#include <QString>

struct sqlite3;

namespace erp {

struct ErrorMessage
{
    int code; // the ORA number
    QString text;
};

/// The Portuguese messages of VELDA.MENSAGEM_ERRO, as a new database gets them.
QList<ErrorMessage> errorMessages();

/// velda.pkg_erro.mensagem_erro: the message to show for a raw error text. Application errors
/// (ORA-20000..20999) give their own text without the error stack; known ORA codes the message of
/// the table; anything else comes back unchanged.
QString translateError(sqlite3 *db, const QString &raw);

} // namespace erp
