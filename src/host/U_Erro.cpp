/*
 * Defines the global error dialog pointer, null until it is created, and a handler that shows an
 * exception's message through Messages::error.
 */
#include "host/U_Erro.h"

#include "framework/Application.h"
#include "framework/Messages.h"

TF_Erro *F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    Messages::error(exceptionMessage(E));
}
