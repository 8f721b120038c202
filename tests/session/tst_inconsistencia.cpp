// The accounting inconsistency window: its grid over the recorded rows, its header texts, and the
// printed list written to PDF through the print dialog and read back with pdftotext.

#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "engine/Report.h"
#include "erp/ErpDatabase.h"
#include "format/DateTime.h"
#include "format/FormatSettings.h"
#include "framework/Messages.h"
#include "library/U_Library.h"
#include "oralite/Driver.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_ProcessarContabilizacaoInconsistencia.h"
#include "session/U_VELDA.h"

#include "PrintToFile.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Runs one statement on the "Data_Base" connection and binds the values to parameters named P1,
// P2, … in list order. Strings and dates keep their type; any other value is bound as a float, so
// callers pass integer codes as double. With no values the statement runs as written.
void executar(const QString &sql, const QVariantList &valores = {})
{
    db::Query query(nullptr, QStringLiteral("Data_Base"));
    query.setSql(sql);
    for (int i = 0; i < valores.size(); ++i) {
        // Parameter names are 1-based: the value at index 0 goes to :P1, the value at index 5 to
        // :P6.
        db::Param &param = query.paramByName(QStringLiteral("P%1").arg(i + 1));
        // The test is on the variant's exact type id, so any type other than QString or QDate, an
        // int included, takes the setAsFloat branch.
        if (valores.at(i).typeId() == QMetaType::QString)
            param.setAsString(valores.at(i).toString());
        else if (valores.at(i).typeId() == QMetaType::QDate)
            param.setAsDate(valores.at(i).toDate());
        else
            param.setAsFloat(valores.at(i).toDouble());
    }
    // execSQL rather than open: every statement sent here is an insert, a delete or a PL/SQL
    // block.
    query.execSQL();
}

// Adds one inconsistency row. The document text comes from the key: chave 10 gives "NF 10/1".
void inserir(double empresa, const QDate &data, double chave, const QString &especie,
             const QString &descricao)
{
    executar(QStringLiteral("insert into VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                            "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                            "values (:P1, :P2, :P3, :P4, :P5, :P6)"),
             {empresa, data, chave, especie, QStringLiteral("NF %1/1").arg(chave), descricao});
}

// A description of `palavras` numbered words, "w001 w002 ...", each 4 letters and a space.
QString descricaoLonga(int palavras)
{
    // Words are zero-padded to three digits with no trailing space, so 3 words give "w001 w002
    // w003" (14 characters) and 120 words give 120 × 5 − 1 = 599.
    QStringList lista;
    for (int i = 1; i <= palavras; ++i)
        lista << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
    return lista.join(QLatin1Char(' '));
}

// With -layout, pdftotext keeps the printed line breaks, which the line-count check relies on. "-"
// sends the text to standard output.
QString pdfTexto(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // A timeout or a non-zero exit returns an empty string, so every later contains() check fails
    // instead of reading partial output.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns pdfinfo's output whatever its exit status. An empty result leaves the page-size pattern
// without a match, and the test fails on hasMatch.
QString pdfInfo(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {arquivo});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The server's date in the library's date format. The tests expect the period to start and end on
// this date.
QString hojeDoServidor()
{
    return format::DateToStr(DataHoraServidor().date());
}

// Where screenshots go when the environment asks for them (EST11_SCREENSHOTS=folder).
void capturar(QWidget *janela, const QString &nome)
{
    // Does nothing when the variable is unset or the folder cannot be made. A failed save is
    // ignored, so screenshots never fail a test.
    const QString pasta = qEnvironmentVariable("EST11_SCREENSHOTS");
    if (!pasta.isEmpty() && QDir().mkpath(pasta))
        janela->grab().save(pasta + QLatin1Char('/') + nome);
}

} // namespace

// All slots share one generated database. initTestCase builds it and hands it to the library, init
// sets company 1 before each slot, and cleanup empties the inconsistency table after each, so
// every slot starts with no rows.
class tst_Inconsistencia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowLayout();
    void gridListsEveryRowByDateThenKind();
    void footerCountsWithThousandsGrouping();
    void headerTexts_data();
    void headerTexts();
    void printedListShowsWholeDescriptions();

private:
    // Each slot gets its own window. The unique_ptr destroys it at the end of the slot, before
    // cleanup deletes the rows.
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> novaJanela();
    // The database file lives in this folder, which exists for as long as the test object.
    QTemporaryDir m_dir;
    db::Handle m_handle = nullptr;
    QString m_nomeEmpresa1;
};

void tst_Inconsistencia::initTestCase()
{
    // The Qt locale and the library's format settings are both set to Brazilian Portuguese. The
    // expected texts depend on this: dates like 15/12/2026 and "." as the thousands separator in
    // "Total:1.234".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    oralite::registerDriver();
    erp::registerRoutines();
    est11::loadLibrary();
    format::FormatSettings::current() =
        format::FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("erp.db"));
    erp::DemoSize size;
    // One receipt is enough, since each slot inserts the rows it checks.
    size.receipts = 1;
    erp::createDatabase(path, size);
    m_handle = db::Session::defaultSession().open(QStringLiteral("QORALITE"), path, erp::demoUser(),
                                                  erp::demoPassword());
    erp::enableRole(db::Session::defaultSession().connection(m_handle)); // as the ERP host does
    DBSync(nullptr, m_handle, nullptr);
    // Read once. The checks that follow require the name to be non-empty and already in capitals,
    // so headerTexts can compare the window's company text with it directly.
    m_nomeEmpresa1 = NomeEmpresa(1);
    QVERIFY(!m_nomeEmpresa1.isEmpty());
    QCOMPARE(m_nomeEmpresa1, m_nomeEmpresa1.toUpper());
    // Any message box is answered Ok and logged as a warning, so an unexpected message never
    // blocks a modal loop but still shows in the output.
    Messages::setInterceptor([](const Messages::Box &box) -> Messages::Answer {
        qWarning("unexpected message: %s", qPrintable(box.text));
        return Messages::Answer::Ok;
    });
}

void tst_Inconsistencia::init()
{
    // Restores company 1, since headerTexts and printedListShowsWholeDescriptions switch the
    // session company.
    executar(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(1); END;"));
}

void tst_Inconsistencia::cleanup()
{
    // Empties the table so row counts and footers in the next slot start from zero.
    executar(QStringLiteral("delete VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
}

std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> tst_Inconsistencia::novaJanela()
{
    return std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
}

void tst_Inconsistencia::windowLayout()
{
    // One row keeps the query active and gives the grid something to lay out.
    inserir(1, QDate(2026, 12, 16), 10, QStringLiteral("ESTOQUE"),
            QStringLiteral("Centro de custo inativo."));
    auto janela = novaJanela();
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela.get()));

    QCOMPARE(janela->objectName(), QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    QCOMPARE(janela->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    QCOMPARE(janela->size(), QSize(885, 560));
    QVERIFY(janela->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(janela->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Tool bar: the exit button, the divider, then the print button.
    QCOMPARE(janela->B_Sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(janela->B_Imprime->text(), QStringLiteral("&Imprime"));
    QCOMPARE(janela->B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    QVERIFY(janela->B_Imprime->font().bold());
    QVERIFY(janela->B_Sair->x() < janela->ToolButton1->x());
    QVERIFY(janela->ToolButton1->x() < janela->B_Imprime->x());

    // The grid fills the window under the tool bar.
    QCOMPARE(janela->cxGrid1->width(), janela->width());
    QVERIFY(janela->cxGrid1->mapTo(janela.get(), QPoint(0, 0)).y() >= 37);
    QVERIFY(janela->cxGrid1->mapTo(janela.get(), QPoint(0, janela->cxGrid1->height())).y() >=
            janela->height() - 2);

    // The SQL is compared line by line, trailing " " line included. The description column is cut
    // to 250 characters by substr, while the full text stays in DESCRICAO_ERRO.
    QCOMPARE(janela->Q_Inconsistencia->sql(),
             (QStringList{QStringLiteral("select i.*,"),
                          QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                          QStringLiteral("  from velda_fis.inconsistencia_contabilizacao i"),
                          QStringLiteral("order by i.data,"), QStringLiteral("         i.especie"),
                          QStringLiteral(" ")}));
    QVERIFY(janela->Q_Inconsistencia->isActive());

    // Columns: order, captions, widths, centred headers; the other fields are not shown.
    QTableView *grade = janela->cxGrid1DBTableView1;
    QHeaderView *cabecalho = grade->horizontalHeader();
    // Widths of the first five visible columns. The sixth, the description, has no fixed width and
    // is checked instead to end at the viewport's right edge.
    const QList<int> larguras{76, 74, 69, 126, 146};
    const QStringList titulos{QStringLiteral("Empresa"),   QStringLiteral("Data"),
                              QStringLiteral("Chave"),     QStringLiteral("Espécie"),
                              QStringLiteral("Documento"), QStringLiteral("Descrição")};
    QStringList vistos;
    int ultimaDireita = 0;
    // Walks sections in on-screen order and maps each one to its model section, so hidden fields
    // are skipped and the captions are checked in the order a user sees them.
    for (int visual = 0; visual < cabecalho->count(); ++visual) {
        const int secao = cabecalho->logicalIndex(visual);
        if (cabecalho->isSectionHidden(secao))
            continue;
        // n counts only visible columns, so it indexes larguras and titulos by on-screen position.
        const int n = int(vistos.size());
        vistos << grade->model()->headerData(secao, Qt::Horizontal).toString();
        QCOMPARE(grade->model()->headerData(secao, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        if (n < larguras.size())
            QCOMPARE(cabecalho->sectionSize(secao), larguras.at(n));
        ultimaDireita = cabecalho->sectionViewportPosition(secao) + cabecalho->sectionSize(secao);
    }
    QCOMPARE(vistos, titulos);
    // The description takes the rest of the width.
    QCOMPARE(ultimaDireita, grade->viewport()->width());
    capturar(janela.get(), QStringLiteral("inconsistencias.png"));
}

void tst_Inconsistencia::gridListsEveryRowByDateThenKind()
{
    const QString seiscentos = descricaoLonga(120); // 120 words of 5 characters: 599 characters
    QCOMPARE(seiscentos.size(), 599);
    // The "!" makes 600 characters. Neither the 250-character cut nor its end reaches it.
    const QString descricao = seiscentos + QLatin1Char('!');
    // Rows go in out of order and with two companies. The grid is expected to list all three,
    // company 2 included, sorted by date and then kind: ZETA (15/12) first, then ESTOQUE before
    // RECEPCAO on 16/12.
    inserir(1, QDate(2026, 12, 16), 3, QStringLiteral("RECEPCAO"), QStringLiteral("terceira"));
    inserir(2, QDate(2026, 12, 15), 1, QStringLiteral("ZETA"), descricao);
    inserir(1, QDate(2026, 12, 16), 2, QStringLiteral("ESTOQUE"), QStringLiteral("segunda"));
    auto janela = novaJanela();
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela.get()));

    QTableView *grade = janela->cxGrid1DBTableView1;
    QAbstractItemModel *modelo = grade->model();
    QCOMPARE(modelo->rowCount(), 3);
    // Grid columns are looked up by the query field's index, so the model's columns follow the
    // query's field order.
    const int colData = janela->Q_Inconsistencia->fieldByName(QStringLiteral("DATA")).index();
    const int colEspecie = janela->Q_Inconsistencia->fieldByName(QStringLiteral("ESPECIE")).index();
    const int colDescricao = janela->Q_Inconsistencia->fieldByName(QStringLiteral("DESCRICAO")).index();
    QStringList linhas;
    for (int r = 0; r < 3; ++r)
        linhas << modelo->index(r, colData).data().toString() + QLatin1Char(' ') +
                      modelo->index(r, colEspecie).data().toString();
    QCOMPARE(linhas, (QStringList{QStringLiteral("15/12/2026 ZETA"), QStringLiteral("16/12/2026 ESTOQUE"),
                                  QStringLiteral("16/12/2026 RECEPCAO")}));
    // The grid shows the first 250 characters of a long description.
    QCOMPARE(modelo->index(0, colDescricao).data().toString(), descricao.left(250));
    // The footer is "Total:" followed by the row count, with no space.
    QCOMPARE(janela->cxGrid1Rodape->text(), QStringLiteral("Total:3"));
}

void tst_Inconsistencia::footerCountsWithThousandsGrouping()
{
    // 1234 rows, one insert each, so the count has four digits and needs a group separator:
    // "Total:1.234".
    for (int i = 1; i <= 1234; ++i)
        inserir(1, QDate(2026, 12, 16), i, QStringLiteral("ESTOQUE"), QStringLiteral("linha %1").arg(i));
    auto janela = novaJanela();
    // Checked before show(): the count is already in place once the window is built.
    QCOMPARE(janela->cxGrid1Rodape->text(), QStringLiteral("Total:1.234"));
    // The footer sits under the company column.
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
    const QHeaderView *cabecalho = janela->cxGrid1DBTableView1->horizontalHeader();
    const int empresa = janela->Q_Inconsistencia->fieldByName(QStringLiteral("CODIGO_EMPRESA")).index();
    const int esquerda =
        cabecalho->mapTo(janela.get(), QPoint(cabecalho->sectionViewportPosition(empresa), 0)).x();
    const QRect rodape(janela->cxGrid1Rodape->mapTo(janela.get(), QPoint(0, 0)),
                       janela->cxGrid1Rodape->size());
    // A 2-pixel tolerance between the footer's left edge and the company column's left edge.
    QVERIFY2(qAbs(rodape.left() - esquerda) <= 2,
             qPrintable(QStringLiteral("%1 %2").arg(rodape.left()).arg(esquerda)));
    QVERIFY(rodape.width() <= cabecalho->sectionSize(empresa));
}

void tst_Inconsistencia::headerTexts_data()
{
    QTest::addColumn<int>("empresa");
    QTest::newRow("company 1: its name in capitals") << 1;
    QTest::newRow("company 0: <Todas>") << 0;
}

void tst_Inconsistencia::headerTexts()
{
    QFETCH(int, empresa);
    // The company is passed as a double because executar binds anything other than a string or
    // date as a float.
    executar(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;"), {double(empresa)});
    auto janela = novaJanela();
    QCOMPARE(janela->sEmpresaContabil, empresa == 0 ? QStringLiteral("<Todas>") : m_nomeEmpresa1);
    QCOMPARE(janela->sPeriodoContabil, hojeDoServidor() + QStringLiteral(" a ") + hojeDoServidor());
}

void tst_Inconsistencia::printedListShowsWholeDescriptions()
{
    // Company 0 makes the printed header read "Empresa: <Todas>".
    executar(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(0); END;"));
    const QString longa = descricaoLonga(120);
    inserir(1, QDate(2026, 12, 16), 7, QStringLiteral("RECEPCAO"), longa);
    inserir(1, QDate(2026, 12, 16), 8, QStringLiteral("SAIDA"), QStringLiteral("Depois da longa."));
    auto janela = novaJanela();
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela.get()));

    QTemporaryDir saida;
    const QString arquivo = saida.filePath(QStringLiteral("inconsistencias.pdf"));
    // The report's own before-print event runs first thing when its pages are laid out.
    int geracoes = 0, geracoesNoDialogo = -1;
    // The original handler is copied before it is replaced, so the wrapper counts each layout and
    // then runs it without calling itself.
    const std::function<void()> evento = janela->Relatorio->beforePrint;
    janela->Relatorio->beforePrint = [&] {
        ++geracoes;
        evento();
    };
    bool dialogo = false, impresso = false;
    QString proposto;
    // Fires inside the print dialog's modal loop that the click below opens. If no print dialog is
    // active, it returns and dialogo stays false.
    QTimer::singleShot(0, [&] {
        auto *print = qobject_cast<QAbstractPrintDialog *>(QApplication::activeModalWidget());
        if (!print)
            return;
        dialogo = true;
        geracoesNoDialogo = geracoes;
        proposto = printtest::proposedFile(print);
        impresso = printtest::printToFile(print, arquivo);
    });
    QTest::mouseClick(janela->B_Imprime, Qt::LeftButton);
    QVERIFY(dialogo);
    // The dialog came before any page, proposing the list's own name.
    QCOMPARE(geracoesNoDialogo, 0);
    QCOMPARE(proposto, QDir::home().filePath(QStringLiteral("Relação Inconsistências Contabilização.pdf")));
    QVERIFY(impresso);
    // Exactly one layout pass per print.
    QCOMPARE(geracoes, 1);
    QVERIFY2(QFile::exists(arquivo), qPrintable(arquivo));

    // A4 portrait.
    const QRegularExpressionMatch pagina =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(pdfInfo(arquivo));
    QVERIFY(pagina.hasMatch());
    // A one-point tolerance on each side.
    QVERIFY2(qAbs(pagina.captured(1).toDouble() - 595.5) < 1 &&
                 qAbs(pagina.captured(2).toDouble() - 841.5) < 1,
             qPrintable(pagina.captured(0)));
    const QString texto = pdfTexto(arquivo);
    const QString simples = texto.simplified();
    QVERIFY2(simples.contains(QStringLiteral("Relação Inconsistências Contabilização")), qPrintable(texto));
    QVERIFY(simples.contains(QStringLiteral("Empresa: <Todas>")));
    QVERIFY(simples.contains(QStringLiteral("Período: ") + hojeDoServidor() + QStringLiteral(" a ") +
                             hojeDoServidor()));
    QVERIFY(simples.contains(QStringLiteral("Empresa Data Chave Espécie Documento Descrição")));
    QVERIFY(simples.contains(QStringLiteral("Velda - Sistemas Corporativos - RB")));
    QVERIFY(simples.contains(QStringLiteral("Emissão: ") + format::DateToStr(QDate::currentDate())));
    QVERIFY(simples.contains(QStringLiteral("Pag.: 1")));
    // Every word of the long description is printed, over several lines, and the next row follows it.
    for (int i = 1; i <= 120; ++i)
        QVERIFY2(texto.contains(QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'))), qPrintable(texto));
    // fim is where the long description ends; "Depois da longa." belongs to the next row and must
    // appear after it.
    const qsizetype fim = texto.indexOf(QStringLiteral("w120"));
    QVERIFY(texto.indexOf(QStringLiteral("Depois da longa.")) > fim);
    // At least three newlines between w001 and w120 means the description wrapped over four or
    // more printed lines.
    QVERIFY(texto.left(fim).count(QLatin1Char('\n')) -
                texto.left(texto.indexOf(QStringLiteral("w001"))).count(QLatin1Char('\n')) >=
            3);
}

// QTEST_MAIN builds the QApplication the widgets and print dialog need, then runs the slots in
// declaration order.
QTEST_MAIN(tst_Inconsistencia)
#include "tst_inconsistencia.moc"
