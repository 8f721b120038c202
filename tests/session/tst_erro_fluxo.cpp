// End to end through the library's exports: the host's connection handed over with DBSync, the EST11
// window opened by its export, the accounting-flagged demo receipt previewed; the divergence function
// fails with the online accounting error, which reaches the error dialog's handler; the inconsistency
// window lists the receipt's inconsistencies, prints them to a PDF through the print dialog, and is
// closed by the user; the state is reset and the table emptied.

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "erp/ErpDatabase.h"
#include "format/DateTime.h"
#include "framework/Messages.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"
#include "session/U_Erro.h"
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include "controls/NumEdit.h"

#include "PrintToFile.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Watches for a modal window of one kind while it lives and hands it to `handle` once.
template <class Janela> class AoAbrir
{
public:
    explicit AoAbrir(std::function<void(Janela *)> handle) : m_handle(std::move(handle))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *janela = qobject_cast<Janela *>(QApplication::activeModalWidget());
            if (!janela || m_vista)
                return;
            m_vista = true;
            m_timer.stop();
            m_handle(janela);
            if (janela->isVisible())
                janela->close(); // never leave a modal loop waiting
        });
        m_timer.start(10);
    }
    bool vista() const { return m_vista; }

private:
    std::function<void(Janela *)> m_handle;
    QTimer m_timer;
    bool m_vista = false;
};

int contar(const QString &sql)
{
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(sql);
    query.open();
    return query.field(0).asInteger();
}

} // namespace

class tst_ErroFluxo : public QObject
{
    Q_OBJECT

private slots:
    void flaggedReceiptShowsAndPrintsTheInconsistencies();
};

void tst_ErroFluxo::flaggedReceiptShowsAndPrintsTheInconsistencies()
{
    // GIVEN the host's connection to a generated ERP database, handed over to the library
    oralite::registerDriver();
    erp::registerRoutines();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    erp::DemoSize size;
    size.receipts = 6;
    const erp::DemoInfo demo = erp::createDatabase(dir.filePath(QStringLiteral("erp.db")), size);
    QVERIFY(demo.accountingErrorReceipt > 0);
    const db::Handle handle =
        db::Session::defaultSession().open(QStringLiteral("QORALITE"), dir.filePath(QStringLiteral("erp.db")),
                                           erp::demoUser(), erp::demoPassword());
    erp::enableRole(db::Session::defaultSession().connection(handle)); // as the ERP host does
    {
        // The host's session works for company 1, as its hand-over says.
        db::Database host(QStringLiteral("HOST"));
        host.adopt(handle);
        db::Query set(nullptr, QStringLiteral("HOST"));
        set.setSql(QStringLiteral("insert into VELDA.VELDA_SESSION (NAME, C_VALUE, N_VALUE) "
                                  "values ('*BDE*DEFAULT COMPANY', '1', 1)"));
        set.execSQL();
        set.setSql(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(1); END;"));
        set.execSQL();
    }
    DBSync(nullptr, handle, nullptr);
    QList<Messages::Box> caixas;
    Messages::setInterceptor([&caixas](const Messages::Box &box) {
        caixas.append(box);
        return Messages::Answer::Ok;
    });

    // WHEN the host opens the EST11 window and the user previews the flagged receipt
    Ex_F_RDivergenciaRecepcaoFisicaPeso(nullptr, 0);
    TF_RDivergenciaRecepcaoFisicaPeso *relatorio = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *r = qobject_cast<TF_RDivergenciaRecepcaoFisicaPeso *>(w))
            relatorio = r;
    QVERIFY(relatorio);
    QVERIFY(QTest::qWaitForWindowExposed(relatorio));
    relatorio->edtRecepcao->setValue(demo.accountingErrorReceipt);
    relatorio->rbDivergenciasRecepcao->setChecked(true);

    const QString pdf = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    QStringList especies;
    int linhasGrade = -1;
    bool impressaoVista = false;
    AoAbrir<TF_ProcessarContabilizacaoInconsistencia> janela(
        [&](TF_ProcessarContabilizacaoInconsistencia *form) {
            linhasGrade = form->cxGrid1DBTableView1->model()->rowCount();
            db::Query *q = form->Q_Inconsistencia;
            for (q->first(); !q->eof(); q->next())
                especies << q->fieldByName(QStringLiteral("ESPECIE")).asString();
            const QString pasta = qEnvironmentVariable("EST11_SCREENSHOTS");
            if (!pasta.isEmpty() && QDir().mkpath(pasta))
                form->grab().save(pasta + QStringLiteral("/inconsistencias_recepcao.png"));
            // The user prints the list to a PDF file, then closes the window with Esc.
            AoAbrir<QAbstractPrintDialog> impressao([&](QAbstractPrintDialog *dialogo) {
                impressaoVista = printtest::printToFile(dialogo, pdf);
            });
            QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
            QTest::keyClick(form, Qt::Key_Escape);
        });
    QTest::mouseClick(relatorio->B_Visualiza, Qt::LeftButton);

    // THEN the inconsistency window came up instead of the preview, listing the receipt's three
    // inconsistencies by date and kind, and its printed list holds them
    QVERIFY(janela.vista());
    QVERIFY(impressaoVista);
    QCOMPARE(linhasGrade, 3);
    QCOMPARE(especies, (QStringList{QStringLiteral("ESTOQUE"), QStringLiteral("NF ENTRADA"),
                                    QStringLiteral("RECEPCAO")}));
    QVERIFY(caixas.isEmpty());
    QVERIFY(!F_Erro->isVisible());
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(texto.waitForFinished(60000));
    const QString impresso = QString::fromUtf8(texto.readAllStandardOutput()).simplified();
    QVERIFY2(impresso.contains(QStringLiteral("Relação Inconsistências Contabilização")),
             qPrintable(impresso));
    for (const QString &especie : std::as_const(especies))
        QVERIFY2(impresso.contains(especie), qPrintable(especie));
    // The long description is printed whole: its last words are on paper.
    QVERIFY2(impresso.contains(QStringLiteral("desta recepção física.")), qPrintable(impresso));
    QVERIFY(impresso.contains(QStringLiteral("Pag.: 1")));
    if (const QString pasta = qEnvironmentVariable("EST11_SCREENSHOTS"); !pasta.isEmpty()) {
        QFile::remove(pasta + QStringLiteral("/inconsistencias.pdf"));
        QFile::copy(pdf, pasta + QStringLiteral("/inconsistencias.pdf"));
    }

    // AND the state was reset: the table is empty, and recording again finds nothing pending
    QCOMPARE(contar(QStringLiteral("select count(*) from VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
    db::Query grava(nullptr, QStringLiteral("Data_Base"));
    grava.setSql(TF_Erro::blocoGravaInconsistencia());
    grava.execSQL();
    QCOMPARE(contar(QStringLiteral("select count(*) from VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO")), 0);

    relatorio->close();
    LibExit();
    db::Session::defaultSession().close(handle);
}

QTEST_MAIN(tst_ErroFluxo)
#include "tst_erro_fluxo.moc"
