/*
 * Session lookups for the library's screens, each opening its own db::Query on the same alias and
 * running a single statement. The inconsistency window uses NomeEmpresa, EmpresaAtual and
 * DataHoraServidor when it is created. LogotipoEmpresa turns any std::exception into an empty
 * result. LerParametrosSessao reads rows and then deletes them on the same query object.
 */
#include "session/U_VELDA.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QStringList>

namespace {

// No namespace-scope objects with dynamic initialisation here: code of the library may run while the
// library is still loading.
QString alias()
{
    return QStringLiteral("Data_Base");
}

} // namespace

QString NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query(nullptr, alias());
    query.setSql(
        {QStringLiteral("select RAZAO_SOCIAL NOME from VELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    // The code is bound as a floating-point parameter, the same type the caller passes in.
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    query.open();
    QString nome;
    // With no matching row, nome stays empty, and its capitals are still empty.
    if (!query.isEmpty())
        nome = query.fieldByName(QStringLiteral("NOME")).asString();
    query.close();
    // Full Unicode case mapping: accented letters get their capitals too ("INDÚSTRIA").
    return nome.toUpper();
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    try {
        db::Query query(nullptr, alias());
        query.setSql({QStringLiteral("SELECT LOGOTIPO FROM VELDA_FIS.EMPRESA"),
                      QStringLiteral(" WHERE CODIGO_EMPRESA = VELDA.PKG_VELDA.GET_EMPRESA")});
        query.open();
        if (query.isEmpty())
            return nullptr;
        db::Field &logotipo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logotipo.isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        // The blob is decoded only as BMP. If decoding fails, the unique_ptr frees the image and
        // nothing is returned.
        if (!image->loadFromData(logotipo.asBlob(), "BMP"))
            return nullptr;
        return image;
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString UsuarioBanco()
{
    db::Query query(nullptr, alias());
    query.setSql({QStringLiteral("select user \"USER\" from dual")});
    query.open();
    return query.fieldByName(QStringLiteral("USER")).asString();
}

QVariant EmpresaAtual()
{
    db::Query query(nullptr, alias());
    query.setSql({QStringLiteral("select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual")});
    query.open();
    return QVariant(query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataHoraServidor()
{
    db::Query query(nullptr, alias());
    query.setSql({QStringLiteral("select SYSDATE \"Data\" from DUAL")});
    query.open();
    const QDateTime data = query.fieldByName(QStringLiteral("Data")).asDateTime();
    query.close();
    return data;
}

QString LerParametrosSessao()
{
    db::Query query(nullptr, alias());
    query.setSql(
        {QStringLiteral("select * from velda.velda_session where name like '*BDE*%' order by n_value")});
    query.open();
    QStringList lines;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("name")).asString();
        // Removes every occurrence of the marker anywhere in the name, not only at its start.
        name.remove(QStringLiteral("*BDE*"));
        lines.append(name + QLatin1Char('=') + query.fieldByName(QStringLiteral("c_value")).asString());
    }
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");

    query.setSql({QStringLiteral("delete velda.velda_session where name like '*BDE*%'")});
    // If this delete throws, the text already built is lost along with the exception.
    query.execSQL();
    return text;
}
