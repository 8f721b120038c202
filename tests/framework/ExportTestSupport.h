#pragma once

// Shared by the export tests: a small real query, a one-page report, the message boxes recorded and
// answered, outside programs recorded instead of started, PDFs read back with pdftotext.

#include "DbTestSupport.h"

#include "db/Database.h"
#include "db/Query.h"
#include "engine/Report.h"
#include "engine/Template.h"
#include "framework/ExportOpener.h"
#include "framework/Messages.h"

#include <QProcess>
#include <QQueue>

#include <memory>

namespace exporttest {

/// VELDA.ITENS with three rows and a query on it, on the alias "Data_Base".
class ItemsFixture
{
public:
    ItemsFixture()
    {
        alias = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        alias->adopt(db.handle);
        db.exec(QStringLiteral(
            "CREATE TABLE VELDA.ITENS (CODIGO NUMBER, PESO NUMBER, DATA DATE, NOME VARCHAR2(40))"));
        db.exec(QStringLiteral(
            "INSERT INTO VELDA.ITENS VALUES (1, 10.5, TO_DATE('16/12/2026', 'DD/MM/YYYY'), 'Parafuso')"));
        db.exec(QStringLiteral(
            "INSERT INTO VELDA.ITENS VALUES (2, 0.75, TO_DATE('17/12/2026', 'DD/MM/YYYY'), 'Porca')"));
        db.exec(QStringLiteral("INSERT INTO VELDA.ITENS VALUES (3, 2, NULL, 'Arruela')"));
        query = std::make_unique<db::Query>();
        query->setSql(QStringLiteral("SELECT CODIGO, PESO, DATA, NOME FROM VELDA.ITENS ORDER BY CODIGO"));
        query->open();
    }

    DbFixture db;
    std::unique_ptr<db::Database> alias;
    std::unique_ptr<db::Query> query;
};

/// A one-page report showing one label.
inline std::unique_ptr<engine::Report>
oneLabelReport(const QString &caption = QStringLiteral("Divergencias exportadas"))
{
    const QString json =
        QStringLiteral(R"({"settings":{"margins":{"left":10000,"top":10000,"right":10000,"bottom":10000}},
        "bands":[{"kind":"detail","height":20000,"components":[
        {"name":"lblTitulo","kind":"label","text":"%1","left":0,"top":2000,"width":120000,"height":6000}]}]})")
            .arg(caption);
    return std::make_unique<engine::Report>(engine::ReportTemplate::fromJson(json.toUtf8()));
}

/// Every message box shown, answered from a queue (Yes when it runs dry; OK boxes need no answer).
struct MessageLog
{
    QList<Messages::Box> boxes;
    QQueue<Messages::Answer> answers;

    void install()
    {
        Messages::setInterceptor([this](const Messages::Box &box) {
            boxes.append(box);
            if (box.buttons == Messages::Buttons::Ok)
                return Messages::Answer::Ok;
            return answers.isEmpty() ? Messages::Answer::Yes : answers.dequeue();
        });
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Messages::Box &box : boxes)
            out << box.text;
        return out;
    }
};

/// The outside programs asked for, each answered by whether it "started".
struct LaunchLog
{
    QStringList programs;
    QList<QStringList> arguments;
    QList<bool> starts; // by call; missing ones do not start

    void install()
    {
        setProgramLauncher([this](const QString &program, const QStringList &args) {
            const bool started = programs.size() < starts.size() && starts.at(programs.size());
            programs << program;
            arguments << args;
            return started;
        });
    }
};

/// The text pdftotext reads in a PDF file; empty when it is not a PDF.
inline QString pdfText(const QString &fileName)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace exporttest
