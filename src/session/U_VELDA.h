#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>

// Session lookups shared by the library's screens. Each runs its own query on the alias "Data_Base"
// and keeps nothing between calls, so every call sees the session as it is now.

/// The company's name in capitals, or "<Todas>" for a code of 0 or less (no query is run then).
/// A code that matches no company gives an empty text.
QString NomeEmpresa(double codigoEmpresa);

/// The logo of the session's current company, read as a BMP image; the caller owns it. No company row,
/// no logo, bytes that are not a bitmap or any database failure give none; it never throws.
std::unique_ptr<QImage> LogotipoEmpresa();

/// The database user of the connection.
QString UsuarioBanco();

/// The session's current company code, a variant holding an int (0 when the package returns null).
QVariant EmpresaAtual();

/// The database server's clock.
QDateTime DataHoraServidor();

/// Reads the host's connection hand-over rows of VELDA.VELDA_SESSION, in n_value order, as
/// "NAME=value" lines each ended by CR LF (the "*BDE*" prefix removed), and deletes them. Rows of other
/// names are left alone. No commit is issued: the connection's own commit mode decides.
QString LerParametrosSessao();
