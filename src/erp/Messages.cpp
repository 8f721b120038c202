/*
 * Supplies the seed list of Portuguese user messages keyed by Oracle-style error number, and turns
 * a raw error text into the message a user should see. translateError finds the first ORA-nnnnn
 * code in the text. A code in the 20000–20999 band yields the text that follows it, cut before the
 * next code. Any other code is looked up in VELDA.MENSAGEM_ERRO through a Statement on the
 * caller's connection. The lookup reads that table, not errorMessages(), and the raw text comes
 * back when no code is found or no row matches.
 */
#include "Messages.h"

#include "SqliteUtil.h"

#include <QRegularExpression>

namespace erp {

QList<ErrorMessage> errorMessages()
{
    // Shared texts let several codes carry one message while each code still appears only once in
    // the list.
    const QString lostConnection = QStringLiteral(
        "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente; se o problema "
        "continuar, contate o suporte.");
    const QString badDate = QStringLiteral("Data inválida. Informe a data no formato DD/MM/AAAA.");
    return {
        {1, QStringLiteral("Registro duplicado: já existe um registro com esta chave.")},
        {54, QStringLiteral("O registro está sendo alterado por outro usuário. Aguarde e tente novamente.")},
        {60, QStringLiteral("Conflito de acesso com outro usuário (deadlock). Repita a operação.")},
        {904,
         QStringLiteral("Coluna inexistente no banco de dados. Verifique se o sistema está atualizado.")},
        {942,
         QStringLiteral("Tabela ou visão inexistente, ou sem permissão de acesso. Verifique se o sistema "
                        "está atualizado ou contate o suporte.")},
        {1013, QStringLiteral("Operação cancelada pelo usuário.")},
        {1017, QStringLiteral("Usuário ou senha inválidos.")},
        {1031, QStringLiteral("Você não tem privilégio para executar esta operação. Solicite acesso ao "
                              "administrador do sistema.")},
        {1400, QStringLiteral("Campo obrigatório não informado.")},
        {1438, QStringLiteral("Valor maior que o permitido para o campo.")},
        {1476, QStringLiteral("Divisão por zero.")},
        {1722, QStringLiteral("Número inválido: um valor informado não é um número.")},
        {1830, badDate},
        {1843, badDate},
        {1847, badDate},
        {1858, badDate},
        {1861, badDate},
        {1979, QStringLiteral("Senha do papel de acesso inválida. Contate o administrador do sistema.")},
        {2291, QStringLiteral("Registro relacionado não encontrado (chave estrangeira).")},
        {2292, QStringLiteral("O registro possui dependentes e não pode ser excluído.")},
        {3113, lostConnection},
        {3114, lostConnection},
        {3135, lostConnection},
        {4063, QStringLiteral("Rotina do banco de dados inválida. Contate o suporte.")},
        {6502, QStringLiteral("Valor inválido ou grande demais para o campo.")},
        {6508, QStringLiteral("Rotina do banco de dados não encontrada. Contate o suporte.")},
        {6550, QStringLiteral("Rotina do banco de dados inexistente ou inválida. Contate o suporte.")},
        {12170, lostConnection},
        {12541, lostConnection},
        {12899, QStringLiteral("Texto maior que o permitido para o campo.")},
    };
}

QString translateError(sqlite3 *db, const QString &raw)
{
    // Static, so the pattern is built once. It takes exactly five digits and also consumes the
    // colon and the whitespace after it, so capturedEnd() lands on the first character of the
    // message.
    static const QRegularExpression oraCode(QStringLiteral("ORA-(\\d{5}):\\s*"));
    const QRegularExpressionMatch match = oraCode.match(raw);
    // Text with no code at all, such as a plain SQLite message, is shown as it came.
    if (!match.hasMatch())
        return raw;
    // Five captured digits always convert, so toInt cannot fail here.
    const int code = match.captured(1).toInt();
    if (code >= 20000 && code <= 20999) {
        // The application's own text, without the error stack that follows it.
        QString text = raw.mid(match.capturedEnd());
        const qsizetype next = text.indexOf(QRegularExpression(QStringLiteral("\\s*ORA-\\d{5}")));
        if (next >= 0)
            text.truncate(next);
        return text.trimmed();
    }
    // A failure to prepare or step throws OraError from SqliteUtil instead of returning the raw
    // text.
    Statement s(db, QStringLiteral("SELECT MENSAGEM FROM VELDA.MENSAGEM_ERRO WHERE CODIGO_ERRO = ?"));
    s.bind(1, code);
    return s.step() ? s.text(0) : raw;
}

} // namespace erp
