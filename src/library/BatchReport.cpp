/*
 * Provides a C-callable entry point that renders the TF_RDivergenciaRecepcaoFisicaPeso report
 * straight into a PDF file. The text and number arguments are parsed and checked first. A report
 * form that is never shown is then filled field by field, in the order the window would fill it,
 * and the window's own parameter and receipt checks run again. RunToPdf then writes the file. Any
 * failure becomes a message copied into the caller's buffer; the function returns 0 on success and
 * 1 otherwise.
 */
#include "library/BatchReport.h"

#include "controls/NumEdit.h"
#include "db/Query.h"
#include "framework/Application.h"
#include "library/U_Library.h"
#include "report/DateEdit.h"
#include "report/LookupComboBox.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

#include <QDate>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

QDate dateArgument(const char *text, const char *what)
{
    // Null and blank text both give a null date, which means no period bound. run accepts both
    // bounds null or both set, never only one.
    const QString value = QString::fromUtf8(text ? text : "").trimmed();
    if (value.isEmpty())
        return {};
    // A string that does not fit dd/MM/yyyy, or names an impossible day, throws, and the message
    // names the argument (inicial or final).
    const QDate date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw std::runtime_error(QStringLiteral("Data %1 inválida: \"%2\" (use DD/MM/AAAA).")
                                     .arg(QString::fromLatin1(what), value)
                                     .toStdString());
    return date;
}

/// The receipt's own date, for a run without a period.
QDate receiptDate(double company, double receipt)
{
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(QStringList{QStringLiteral("SELECT DATA_RECEPCAO FROM VELDA_VEN.RECEPCAO_PRODUTO"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                             QStringLiteral("   AND ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO")});
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
    query.paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setAsFloat(receipt);
    query.open();
    // An unknown receipt gives a null date, which run turns into the unknown-receipt message.
    return query.isEmpty() ? QDate() : query.field(0).asDateTime().date();
}

void run(const QString &fileName, int kind, double company, double receipt, const QDate &start, const QDate &end,
         double adjustment)
{
    if (fileName.isEmpty())
        throw std::runtime_error("Informe o arquivo PDF.");
    // Only 0 (listing) and 1 (detail) are accepted; the value picks both the radio button and the
    // RunToPdf kind.
    if (kind != 0 && kind != 1)
        throw std::runtime_error("Tipo de relatório inválido.");
    // Example: a start date with no end date gives false against true, so the call throws.
    if (start.isNull() != end.isNull())
        throw std::runtime_error("Informe as duas datas do período, ou nenhuma.");
    // What the window's field holds: nine whole digits at most.
    if (!std::isfinite(adjustment) || std::fabs(adjustment) > 999999999.99)
        throw std::runtime_error("Ajuste de peso inválido.");

    TF_RDivergenciaRecepcaoFisicaPeso form;
    form.Q_Empresa->open();
    // The company list is opened and reloaded before setKeyValue so that the key can match a
    // loaded row. An unmatched key leaves keyValue invalid.
    form.cbEmpresa->reload();
    form.cbEmpresa->setKeyValue(company);
    if (!form.cbEmpresa->keyValue().isValid())
        throw std::runtime_error(TF_RDivergenciaRecepcaoFisicaPeso::companyMissingMessage(company).toStdString());
    form.edtRecepcao->setValue(receipt);
    form.edtAjuste->setValue(adjustment);
    QDate from = start, to = end;
    // With no period and a nonzero receipt, both ends become the receipt's own date. Receipt 0
    // with no period leaves both dates null for checkParameters to judge.
    if (from.isNull() && receipt != 0) {
        from = to = receiptDate(company, receipt);
        if (from.isNull())
            throw std::runtime_error(report::unknownReceiptMessage().toStdString());
    }
    form.edtDataInicial->setDate(from);
    form.edtDataFinal->setDate(to);
    // The window's checks first, in its order; then the receipt check that leaving the edit would run.
    const report::ParameterError error = report::checkParameters(from, to, receipt);
    if (error != report::ParameterError::None)
        throw std::runtime_error(report::parameterMessage(error).toStdString());
    {
        // receiptEntity returns nothing when the receipt is refused; otherwise its text fills
        // lblRecepcao, as leaving the receipt edit would.
        const std::optional<QString> entity = form.receiptEntity();
        if (!entity)
            throw std::runtime_error(form.receiptRefusal().toStdString());
        form.lblRecepcao->setText(*entity);
    }
    (kind == 0 ? form.rbDivergenciasRecepcao : form.rbDetalhesRecepcao)->setChecked(true);
    form.RunToPdf(kind == 0 ? TF_RDivergenciaRecepcaoFisicaPeso::Kind::Listing
                            : TF_RDivergenciaRecepcaoFisicaPeso::Kind::Detail,
                  fileName);
}

} // namespace

int Ex_PDF_RDivergenciaRecepcaoFisicaPeso(const char *FileName, int Kind, double Empresa, double Recepcao,
                                          const char *DataInicial, const char *DataFinal, double Ajuste,
                                          char *Message, int MessageSize)
{
    QString failure;
    try {
        // Nothing runs until DBSync has loaded the library.
        if (!est11::libraryLoaded())
            throw std::runtime_error("Call DBSync first.");
        run(QString::fromUtf8(FileName ? FileName : ""), Kind, Empresa, Recepcao,
            dateArgument(DataInicial, "inicial"), dateArgument(DataFinal, "final"), Ajuste);
        return 0;
    } catch (const std::exception &e) {
        failure = exceptionMessage(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The buffer is written only on failure, and only when it is non-null with a positive size.
    // The text is cut to MessageSize - 1 bytes and then terminated. Example: MessageSize 8 with a
    // 20-byte message copies 7 bytes followed by the terminator.
    if (Message && MessageSize > 0) {
        const QByteArray text = failure.toUtf8();
        const int length = std::min<int>(text.size(), MessageSize - 1);
        std::memcpy(Message, text.constData(), length);
        Message[length] = '\0';
    }
    return 1;
}
