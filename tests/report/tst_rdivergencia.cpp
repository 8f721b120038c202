// The EST11 window driven as a user drives it: keys, clicks, the lookup dialog and the preview, against a
// generated database. Message boxes are intercepted and answered.
#include "ReportFixture.h"

#include "controls/NumEdit.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "engine/Report.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Messages.h"
#include "framework/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/DateEdit.h"
#include "report/LookupComboBox.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

#include "PrintToFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

/// Answers the modal windows that come up while `action` runs: `handler` gets each new one and
/// returns true once it closed it.
class ModalDriver
{
public:
    using Handler = std::function<void(QWidget *modal)>;
    // Polls every 20 ms for the active modal widget and hands each new one to the handler once. A
    // modal's exec runs a nested event loop in which this timer still fires, so the handler acts
    // while the window under test is blocked waiting on it. The driver must therefore be built
    // before the click or key that opens the modal. It stops when it goes out of scope, because
    // the timer is a member.
    explicit ModalDriver(Handler handler) : m_handler(std::move(handler))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // The same modal is skipped on later ticks, so a dialog that stays up for several 20
            // ms ticks is handled only once per appearance.
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            // Every new modal is counted, including ones the handler ignores. So `seen() == 1` in
            // a test also proves that no other dialog came up.
            ++m_seen;
            m_handler(modal);
            // A dialog closed by the handler may come up again (the lookup is one instance for good).
            if (!modal->isVisible())
                m_last = nullptr;
        });
        m_timer.start(20);
    }
    int seen() const { return m_seen; }

private:
    Handler m_handler;
    QTimer m_timer;
    // A QPointer becomes null when the dialog it points to is deleted, so a deleted modal never
    // stays recorded as the last one seen.
    QPointer<QWidget> m_last;
    int m_seen = 0;
};

// The format is a two-digit day and month with a four-digit year, separated by slashes. The
// window's date edits, its period messages and the lookup's SQL literals all use this form, so
// expected strings are built with this helper.
QString dateText(const QDate &date)
{
    return date.toString("dd/MM/yyyy");
}

} // namespace

// `init` gives each test a new window with the session company set to 1. Every message box the
// window raises is recorded in `m_boxes` instead of being shown, and the test then checks the
// count, kind and text.
class tst_RDivergencia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void showFillsCompaniesAndDates();
    void sessionCompanyNotListed_data();
    void sessionCompanyNotListed();
    void receiptOutsideThePeriodIsNamed_data();
    void receiptOutsideThePeriodIsNamed();
    void validations_data();
    void validations();
    void lookup_data();
    void lookup();
    void cancelledLookupChangesNothing();
    void receiptCheck();
    void f3InAdjustmentOpensTheLookup();
    void previewOneWindowPerRun();
    void printAllowsPrintToFile();
    void printDialogBeforeAnyPage_data();
    void printDialogBeforeAnyPage();
    void escapeKeepsTheWindowAndItsParameters_data();
    void escapeKeepsTheWindowAndItsParameters();
    void otherCompanysReceiptRefused_data();
    void otherCompanysReceiptRefused();

private:
    void showWindow();
    int receiptCount(bool withPeriod);
    QString entityOf(int receipt);

    // The generated database is shared by every test. It is created once in `initTestCase` and
    // dropped in `cleanupTestCase`.
    std::unique_ptr<ReportFixture> m_erp;
    TF_RDivergenciaRecepcaoFisicaPeso *m_window = nullptr;
    // Cleared in `init`, and again in some tests after setup, so each count covers only the boxes
    // the step under test raised.
    QList<Messages::Box> m_boxes;
    // Read once at start-up. Expected dates and period bounds are built from it, because the
    // window starts both date edits on the current day.
    QDate m_today;
};

void tst_RDivergencia::initTestCase()
{
    // The Brazilian Portuguese locale makes number and date text come out as the expected
    // Portuguese strings assume.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_erp = std::make_unique<ReportFixture>();
    m_today = QDate::currentDate();
    // Each box is recorded and answered with Ok at once, so no message ever blocks a test.
    Messages::setInterceptor([this](const Messages::Box &box) {
        m_boxes << box;
        return Messages::Answer::Ok;
    });
}

void tst_RDivergencia::cleanupTestCase()
{
    // The interceptor captures `this`, so it is cleared before the fixture goes away.
    Messages::setInterceptor({});
    m_erp.reset();
}

void tst_RDivergencia::init()
{
    m_boxes.clear();
    // The session company is set before the window exists. As `showFillsCompaniesAndDates` checks,
    // the company box starts on it. `sessionCompanyNotListed` overrides it before showing the
    // window.
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {1});
    // A fresh window per test, deleted in `cleanup`, keeps edits, focus and report settings from
    // one row out of the next.
    m_window = new TF_RDivergenciaRecepcaoFisicaPeso();
}

void tst_RDivergencia::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void tst_RDivergencia::showWindow()
{
    // Key clicks and focus checks need the window active, so this waits for activation; a failed
    // wait ends only this helper.
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

// Mirrors the lookup's filter for company 1. With the period, both bounds are today, as the
// window's defaults are; without it, every receipt of the company is counted. `lookup` compares
// the dialog's row count against this.
int tst_RDivergencia::receiptCount(bool withPeriod)
{
    QString sql = "SELECT COUNT(*) FROM VELDA_VEN.RECEPCAO_PRODUTO WHERE CODIGO_EMPRESA = 1";
    QVariantList values;
    if (withPeriod) {
        sql += " AND DATA_RECEPCAO BETWEEN :P1 AND :P2";
        values = {m_today, m_today};
    }
    return m_erp->value(sql, values).toInt();
}

// Looks up the entity name the receipt label should show, joining the receipt to its entity.
QString tst_RDivergencia::entityOf(int receipt)
{
    return m_erp
        ->value("SELECT E.NOME FROM VELDA_VEN.RECEPCAO_PRODUTO R, VELDA_VEN.ENTIDADE E "
                "WHERE R.ID_ENTIDADE = E.ID_ENTIDADE AND R.ID_RECEPCAO_PRODUTO = :P1",
                {receipt})
        .toString();
}

void tst_RDivergencia::showFillsCompaniesAndDates()
{
    showWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("EST11 - Divergências da Recepção Física"));
    QCOMPARE(m_window->size(), QSize(637, 303));
    // The company code comes back as a double, so 1.0 is compared, not 1.
    QCOMPARE(m_window->cbEmpresa->keyValue(), QVariant(1.0));
    QCOMPARE(m_window->codigoEmpresa(), 1.0);
    QCOMPARE(m_window->edtDataInicial->text(), dateText(m_today));
    QCOMPARE(m_window->edtDataFinal->date(), m_today);
    // Receipt 0 means no receipt is chosen; the label then shows "<Todas>".
    QCOMPARE(m_window->edtRecepcao->Value(), 0.0);
    QCOMPARE(m_window->lblRecepcao->text(), QStringLiteral("<Todas>"));
    QVERIFY(m_window->rbDivergenciasRecepcao->isChecked());

    // Choosing another company moves the company list's current row.
    const int index = m_window->cbEmpresa->count() - 1;
    m_window->cbEmpresa->setFocus();
    // One Down press per row from the current index to the last. For example, with three companies
    // and index 0, two presses reach index 2.
    for (int i = m_window->cbEmpresa->currentIndex(); i < index; ++i)
        QTest::keyClick(m_window->cbEmpresa, Qt::Key_Down);
    QCOMPARE(m_window->Q_Empresa->currentRow(), index);
    // The code the run uses follows the row chosen in the box.
    QCOMPARE(m_window->codigoEmpresa(), m_window->cbEmpresa->keyValue().toDouble());
}

void tst_RDivergencia::sessionCompanyNotListed_data()
{
    // Language 1 is Portuguese, 2 Spanish and 3 English, as the row names show.
    QTest::addColumn<int>("company"); // -1: the demo's company the user may not see
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message"); // %1: the company; empty: no message
    const QString pt = QStringLiteral("Empresa %1 não encontrada ou sem permissão.");
    QTest::newRow("not the user's") << -1 << 1 << pt;
    QTest::newRow("not the user's, English") << -1 << 3 << "Company %1 not found, or not allowed to this user.";
    QTest::newRow("not the user's, Spanish") << -1 << 2 << "Empresa %1 no encontrada o sin permiso.";
    QTest::newRow("does not exist") << 9999 << 1 << pt;
    // Company 0 is absent from the list too, yet it must raise no warning.
    QTest::newRow("all companies") << 0 << 1 << QString();
}

void tst_RDivergencia::sessionCompanyNotListed()
{
    QFETCH(int, company);
    QFETCH(int, language);
    QFETCH(QString, message);
    // A -1 is resolved to the fixture's hidden company at run time. The `QVERIFY` then rejects a
    // fixture that has no such company.
    if (company < 0)
        company = m_erp->info().hiddenCompany;
    QVERIFY(company >= 0);
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {company});
    LanguageDispatcher::main()->setActiveLanguage(language);
    // The guard restores Portuguese even when a failed check returns early, so later rows keep the
    // expected messages.
    const auto portuguese =
        qScopeGuard([] { LanguageDispatcher::main()->setActiveLanguage(LanguageDispatcher::Portuguese); });
    showWindow();
    // A session company the list lacks leaves the box with no selection and no text.
    QCOMPARE(m_window->cbEmpresa->currentIndex(), -1);
    QVERIFY(m_window->cbEmpresa->currentText().isEmpty());
    // The run uses the company list's current row: the first company in list order.
    QCOMPARE(m_window->Q_Empresa->currentRow(), 0);
    QCOMPARE(m_window->codigoEmpresa(), m_window->Q_Empresa->valueAt(0, 0).toDouble());
    // This proves the run never falls back to the session company.
    QVERIFY(m_window->codigoEmpresa() != company);
    // The empty box is explained once the window is up.
    QTest::qWait(50);
    if (message.isEmpty()) {
        QVERIFY(m_boxes.isEmpty());
        return;
    }
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().kind, Messages::Kind::Warning);
    QCOMPARE(m_boxes.first().text, message.arg(company));
    QVERIFY(m_window->isVisible());
}

void tst_RDivergencia::receiptOutsideThePeriodIsNamed_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message"); // %1, %2: the period
    QTest::newRow("Portuguese") << 1 << "Recepção fora do período informado (%1 a %2)!";
    QTest::newRow("Spanish") << 2 << "¡Recepción fuera del período informado (%1 a %2)!";
    QTest::newRow("English") << 3 << "Receipt outside the chosen period (%1 to %2)!";
}

void tst_RDivergencia::receiptOutsideThePeriodIsNamed()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    LanguageDispatcher::main()->setActiveLanguage(language);
    const auto portuguese =
        qScopeGuard([] { LanguageDispatcher::main()->setActiveLanguage(LanguageDispatcher::Portuguese); });
    // Takes the oldest company-1 receipt dated before yesterday, so it falls outside the default
    // today-to-today period. The `QVERIFY` below requires the fixture to have generated one.
    const int old = m_erp->value("SELECT MIN(ID_RECEPCAO_PRODUTO) FROM VELDA_VEN.RECEPCAO_PRODUTO "
                                 "WHERE CODIGO_EMPRESA = 1 AND DATA_RECEPCAO < :P1",
                                 {m_today.addDays(-1)})
                          .toInt();
    QVERIFY(old > 0);
    showWindow();
    // Leaving the edit, and a run, both say why the receipt is refused
    m_window->edtRecepcao->setFocus();
    QTest::keyClicks(m_window->edtRecepcao, QString::number(old));
    // Tab leaves the edit and raises the first warning. The click on Visualiza raises the second
    // one, so exactly two are expected, both with the same text.
    QTest::keyClick(m_window->edtRecepcao, Qt::Key_Tab);
    QTest::mouseClick(m_window->B_Visualiza, Qt::LeftButton);
    const QString expected = message.arg(dateText(m_today), dateText(m_today));
    QCOMPARE(m_boxes.size(), 2);
    for (const Messages::Box &box : std::as_const(m_boxes))
        QCOMPARE(box.text, expected);
    // After refusing, the window puts focus back on the receipt edit and keeps the label at
    // "<Todas>".
    QCOMPARE(QApplication::focusWidget(), m_window->edtRecepcao);
    QCOMPARE(m_window->lblRecepcao->text(), QStringLiteral("<Todas>"));
}

void tst_RDivergencia::validations_data()
{
    // 999 is a marker: the edit is emptied by selecting its text and pressing Delete, instead of
    // being given a date.
    QTest::addColumn<int>("startOffset"); // days from today; 999: emptied
    QTest::addColumn<int>("endOffset");
    QTest::addColumn<bool>("withReceipt");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString start = "ATENÇÃO! É necessário informar a Data inicial. Por favor verifique.";
    const QString end = "ATENÇÃO! É necessário informar a Data final. Por favor verifique.";
    const QString order = "ATENÇÃO! A Data Inicial deverá ser menor ou igual a Data Final. Por favor verifique.";
    const QString receipt = "ATENÇÃO! É necessário informar a Recepção Física. Por favor verifique.";
    QTest::newRow("empty start, end filled") << 999 << 0 << true << false << start << "edtDataInicial";
    QTest::newRow("empty start and end: the start first") << 999 << 999 << false << true << start << "edtDataInicial";
    QTest::newRow("empty end") << 0 << 999 << true << false << end << "edtDataFinal";
    // When the dates are out of order, focus goes to the start date, not the end date.
    QTest::newRow("end one day before the start") << 0 << -1 << true << true << order << "edtDataInicial";
    // The receipt rows use a start three days back so the dates pass. Receipt 0 is then refused
    // for both the listing and the detail.
    QTest::newRow("receipt 0, listing") << -3 << 0 << false << false << receipt << "edtRecepcao";
    QTest::newRow("receipt 0, detail") << -3 << 0 << false << true << receipt << "edtRecepcao";
}

void tst_RDivergencia::validations()
{
    QFETCH(int, startOffset);
    QFETCH(int, endOffset);
    QFETCH(bool, withReceipt);
    QFETCH(bool, detail);
    // `QList::value(0)` gives 0 when the list is empty, the same as a row without a receipt.
    const int receipt = withReceipt ? m_erp->info().todayReceipts.value(0) : 0;
    QFETCH(QString, message);
    QFETCH(QString, focus);

    showWindow();
    // Empty the dates as a user does: select the text and delete it.
    auto setDate = [](DateEdit *edit, int offset) {
        edit->setFocus();
        if (offset == 999) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            edit->setDate(QDate::currentDate().addDays(offset));
        }
    };
    setDate(m_window->edtDataInicial, startOffset);
    setDate(m_window->edtDataFinal, endOffset);
    m_window->edtRecepcao->setValue(receipt);
    m_window->rbDetalhesRecepcao->setChecked(detail);
    // Moving focus to the radio button runs the edits' exit checks before the click. Clearing the
    // boxes afterwards leaves only the run's own message to count.
    m_window->rbDivergenciasRecepcao->setFocus();
    m_boxes.clear();

    // Any modal is closed, so a `seen()` of 0 proves that validation stopped the run before a
    // preview opened.
    ModalDriver previews([](QWidget *modal) { modal->close(); });
    QTest::mouseClick(m_window->B_Visualiza, Qt::LeftButton);
    QCOMPARE(previews.seen(), 0);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().kind, Messages::Kind::Warning);
    QCOMPARE(m_boxes.first().text, message);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // The report queries stay closed after a refused run.
    QVERIFY(!m_window->Q_Relatorio->isActive());
    QVERIFY(!m_window->Q_RRecepcao->isActive());
}

void tst_RDivergencia::lookup_data()
{
    QTest::addColumn<bool>("withPeriod");
    QTest::newRow("both dates: the period's receipts") << true;
    QTest::newRow("start emptied: every receipt of the company") << false;
}

void tst_RDivergencia::lookup()
{
    QFETCH(bool, withPeriod);
    showWindow();
    if (!withPeriod) {
        m_window->edtDataInicial->setFocus();
        m_window->edtDataInicial->selectAll();
        QTest::keyClick(m_window->edtDataInicial, Qt::Key_Delete);
    }
    // This is the SQL the lookup must contain, spacing included. The period clause appears only
    // while both dates are filled, with each bound quoted in dialog date form. `contains` lets the
    // dialog add text around it.
    QString expectedSql = "SELECT R.ID_RECEPCAO_PRODUTO \"Código\", R.DATA_RECEPCAO DATA ,E.NOME ENTIDADE "
                          "FROM VELDA_VEN.RECEPCAO_PRODUTO R, VELDA_VEN.ENTIDADE E "
                          "WHERE R.ID_ENTIDADE = E.ID_ENTIDADE AND R.CODIGO_EMPRESA = 1";
    if (withPeriod)
        expectedSql += "  AND R.DATA_RECEPCAO BETWEEN '" + dateText(m_today) + "' AND '" + dateText(m_today) + "'";
    expectedSql += "   ORDER BY 2 DESC, 1 ";

    // It stays -1 unless the lookup dialog itself was handled.
    int offered = -1;
    QVariant chosenCode;
    QString comboColumn, comboOperator, sent;
    ModalDriver driver([&](QWidget *modal) {
        auto *dialog = qobject_cast<TF_PesquisaGlobal5 *>(modal);
        if (!dialog)
            return;
        sent = dialog->Query->text();
        // The grid model fetches rows lazily, so every batch is fetched before `rowCount` is
        // compared with the full count from the database.
        while (dialog->gridModel()->canFetchMore(QModelIndex()))
            dialog->gridModel()->fetchMore(QModelIndex());
        offered = dialog->gridModel()->rowCount();
        comboColumn = dialog->ComboBox1->currentText();
        comboOperator = dialog->ComboBox2->currentText();
        // Pick the last row offered.
        dialog->DBGrid1->setCurrentIndex(dialog->gridModel()->index(offered - 1, 0));
        chosenCode = dialog->Query->field(0).value();
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
    });
    // Focus starts in the adjustment edit so the test can check that choosing a receipt moves
    // focus to the receipt edit.
    m_window->edtAjuste->setFocus();
    QTest::mouseClick(m_window->btnRecepcao, Qt::LeftButton);
    QCOMPARE(driver.seen(), 1);
    QVERIFY2(sent.contains(expectedSql), qPrintable(sent));
    QCOMPARE(offered, receiptCount(withPeriod));
    QVERIFY(offered > 0);
    // The lookup opens searching the DATA column with the "Contendo" operator.
    QCOMPARE(comboColumn, QStringLiteral("DATA"));
    QCOMPARE(comboOperator, QStringLiteral("Contendo"));
    QVERIFY(chosenCode.isValid());
    QCOMPARE(m_window->edtRecepcao->Value(), chosenCode.toDouble());
    QCOMPARE(m_window->lblRecepcao->text(), entityOf(chosenCode.toInt()));
    QCOMPARE(m_window->focusWidget(), m_window->edtRecepcao);
    QVERIFY(m_boxes.isEmpty());
}

void tst_RDivergencia::cancelledLookupChangesNothing()
{
    showWindow();
    const int receipt = m_erp->info().todayReceipts.value(0);
    QVERIFY(receipt > 0);
    m_window->edtRecepcao->setFocus();
    // The receipt is typed and Tab is pressed, so the label holds the entity before the lookup is
    // cancelled.
    QTest::keyClicks(m_window->edtRecepcao, QString::number(receipt));
    QTest::keyClick(m_window->edtRecepcao, Qt::Key_Tab);
    QCOMPARE(m_window->lblRecepcao->text(), entityOf(receipt));

    ModalDriver driver([](QWidget *modal) {
        if (auto *dialog = qobject_cast<TF_PesquisaGlobal5 *>(modal))
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(m_window->btnRecepcao, Qt::LeftButton);
    QCOMPARE(driver.seen(), 1);
    // Escape in the lookup leaves both the number and the label as they were.
    QCOMPARE(m_window->edtRecepcao->Value(), double(receipt));
    QCOMPARE(m_window->lblRecepcao->text(), entityOf(receipt));
    QVERIFY(m_boxes.isEmpty());
}

void tst_RDivergencia::receiptCheck()
{
    showWindow();
    const QString unknown = "Recepção inválida ou não cadastrada no Sistema!";
    const int receipt = m_erp->info().todayReceipts.value(0);

    // A known receipt shows its entity on leaving the edit.
    m_window->edtRecepcao->setFocus();
    QTest::keyClicks(m_window->edtRecepcao, QString::number(receipt));
    QTest::keyClick(m_window->edtRecepcao, Qt::Key_Tab);
    QCOMPARE(m_window->lblRecepcao->text(), entityOf(receipt));
    QVERIFY(m_boxes.isEmpty());

    // An unknown one warns, puts the focus back and resets the label; the number stays as typed.
    m_window->edtRecepcao->setFocus();
    m_window->edtRecepcao->selectAll();
    // Selecting all first makes the typed digits replace the old number.
    QTest::keyClicks(m_window->edtRecepcao, QStringLiteral("987654"));
    QTest::keyClick(m_window->edtRecepcao, Qt::Key_Tab);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.last().text, unknown);
    QCOMPARE(m_window->lblRecepcao->text(), QStringLiteral("<Todas>"));
    QCOMPARE(QApplication::focusWidget(), m_window->edtRecepcao);
    QCOMPARE(m_window->edtRecepcao->Value(), 987654.0);

    // Receipt 0 resets the label without a query or a message.
    m_window->edtRecepcao->setValue(0);
    QTest::keyClick(m_window->edtRecepcao, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_window->edtAjuste);
    QCOMPARE(m_window->lblRecepcao->text(), QStringLiteral("<Todas>"));
    QCOMPARE(m_boxes.size(), 1);

    // Leaving the adjustment edit checks the receipt again.
    m_window->edtRecepcao->setValue(987654);
    QTest::keyClicks(m_window->edtAjuste, QStringLiteral("1"));
    QTest::keyClick(m_window->edtAjuste, Qt::Key_Tab);
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes.last().text, unknown);
    QCOMPARE(QApplication::focusWidget(), m_window->edtRecepcao);

    // A receipt outside the period is unknown while both dates are filled, known without them.
    const int old = m_erp->value("SELECT MIN(ID_RECEPCAO_PRODUTO) FROM VELDA_VEN.RECEPCAO_PRODUTO "
                                 "WHERE CODIGO_EMPRESA = 1 AND DATA_RECEPCAO < :P1",
                                 {m_today.addDays(-1)})
                          .toInt();
    QVERIFY(old > 0);
    // Focus is still on the receipt edit here, so moving it to the radio button runs the exit
    // check against today's period.
    m_window->edtRecepcao->setValue(old);
    m_window->rbDivergenciasRecepcao->setFocus();
    QCOMPARE(m_boxes.size(), 3);
    QCOMPARE(m_boxes.last().text, QStringLiteral("Recepção fora do período informado (%1 a %2)!")
                                      .arg(dateText(m_today), dateText(m_today)));
    QCOMPARE(QApplication::focusWidget(), m_window->edtRecepcao);
    // Emptying the start date lifts the period filter. Leaving the edit again then finds the old
    // receipt: no new box, and its entity is shown.
    m_window->edtDataInicial->setDate(QDate());
    m_window->rbDivergenciasRecepcao->setFocus();
    QCOMPARE(m_boxes.size(), 3);
    QCOMPARE(m_window->lblRecepcao->text(), entityOf(old));
}

void tst_RDivergencia::f3InAdjustmentOpensTheLookup()
{
    showWindow();
    // F3 in the adjustment edit and Shift+F3 in the receipt edit both open the lookup, which is
    // cancelled each time. The count reaches 2 because the driver forgets a dialog once it is
    // hidden.
    ModalDriver driver([](QWidget *modal) {
        if (auto *dialog = qobject_cast<TF_PesquisaGlobal5 *>(modal))
            QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
    });
    m_window->edtAjuste->setFocus();
    QTest::keyClick(m_window->edtAjuste, Qt::Key_F3);
    QCOMPARE(driver.seen(), 1);
    QTest::keyClick(m_window->edtRecepcao, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(driver.seen(), 2);
}

void tst_RDivergencia::previewOneWindowPerRun()
{
    showWindow();
    m_window->edtRecepcao->setFocus();
    // The receipt is set while the edit has focus, and moving focus then passes the check without
    // a box.
    m_window->edtRecepcao->setValue(m_erp->info().todayReceipts.value(0));
    m_window->rbDivergenciasRecepcao->setFocus();

    QList<QPointer<TF_Preview>> previews;
    ModalDriver driver([&](QWidget *modal) {
        // Each preview is expected to be the window's child and, while open, the one held in
        // `F_Preview`. Escape closes it so the run returns.
        if (auto *preview = qobject_cast<TF_Preview *>(modal)) {
            previews << preview;
            QCOMPARE(preview->parentWidget(), m_window);
            QCOMPARE(F_Preview.data(), preview);
            QTest::keyClick(preview, Qt::Key_Escape);
        }
    });
    // One run per report kind: the listing first, then the detail.
    for (QRadioButton *kind : {m_window->rbDivergenciasRecepcao, m_window->rbDetalhesRecepcao}) {
        kind->setChecked(true);
        QTest::mouseClick(m_window->B_Visualiza, Qt::LeftButton);
    }
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(previews.size(), 2);
    // Two distinct preview objects show that a run never reuses the previous preview.
    QVERIFY(previews.at(0) != previews.at(1));
    QCOMPARE(m_window->ppReport1().settings().deviceType, engine::DeviceType::Screen);
    QCOMPARE(m_window->ppReport().settings().deviceType, engine::DeviceType::Screen);
    // The `QPointer`s turn null once the closed previews are deleted; `QTRY` waits for that.
    QTRY_VERIFY(previews.at(0).isNull() && previews.at(1).isNull());
    QVERIFY(!m_window->Q_Relatorio->isActive());
    QVERIFY(!m_window->Q_RRecepcao->isActive());
    QVERIFY(!m_window->Q_RItemRecepcao->isActive());
}

void tst_RDivergencia::printAllowsPrintToFile()
{
    showWindow();
    m_window->edtRecepcao->setFocus();
    m_window->edtRecepcao->setValue(m_erp->info().todayReceipts.value(0));
    m_window->rbDivergenciasRecepcao->setFocus();
    // Print-to-file is switched off first, so seeing it back on after the click shows that the
    // print path enables it.
    m_window->ppReport1().settings().allowPrintToFile = false;

    // Escape cancels whatever modal appears; a count of 1 means only the print dialog came up.
    ModalDriver driver([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QTest::mouseClick(m_window->B_Imprime, Qt::LeftButton);
    QCOMPARE(driver.seen(), 1); // the print dialog, cancelled
    QVERIFY(m_boxes.isEmpty());
    // The listing's device is the printer even though the dialog was cancelled.
    QCOMPARE(m_window->ppReport1().settings().deviceType, engine::DeviceType::Printer);
    QVERIFY(m_window->ppReport1().settings().allowPrintToFile);
    QVERIFY(!m_window->Q_Relatorio->isActive());
}

void tst_RDivergencia::printDialogBeforeAnyPage_data()
{
    QTest::addColumn<bool>("detail");
    QTest::addColumn<bool>("print"); // OK, printing to a file; else cancelled
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("listing, cancelled")
        << false << false << "EST11 - Divergência da Recepção" << "Relatório de Divergências da Recepção Física";
    QTest::newRow("listing, printed")
        << false << true << "EST11 - Divergência da Recepção" << "Relatório de Divergências da Recepção Física";
    QTest::newRow("detail, cancelled") << true << false << "EST11 - Detalhes da Recepção" << "Recepção de Produtos";
    QTest::newRow("detail, printed") << true << true << "EST11 - Detalhes da Recepção" << "Recepção de Produtos";
}

// Alt+I: the print dialog comes before any page is laid out, proposing the kind's own file name;
// cancelling it lays out nothing, OK lays the pages out and prints them.
void tst_RDivergencia::printDialogBeforeAnyPage()
{
    QFETCH(bool, detail);
    QFETCH(bool, print);
    QFETCH(QString, name);
    QFETCH(QString, title);
    showWindow();
    m_window->edtRecepcao->setFocus();
    m_window->edtRecepcao->setValue(m_erp->info().todayReceipts.value(0));
    (detail ? m_window->rbDetalhesRecepcao : m_window->rbDivergenciasRecepcao)->setChecked(true);
    m_window->rbDivergenciasRecepcao->setFocus();
    // The detail kind uses `ppReport` and the listing uses `ppReport1`.
    engine::Report &report = detail ? m_window->ppReport() : m_window->ppReport1();
    // the report's own before-print event runs first thing when its pages are laid out
    int runs = 0;
    // The original event is kept by value and called from the wrapper, so the report behaves as
    // before while each layout is counted. The scope guard puts the original back.
    const std::function<void()> event = report.beforePrint;
    report.beforePrint = [&] {
        ++runs;
        event();
    };
    const auto restore = qScopeGuard([&] { report.beforePrint = event; });

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    // It stays -1 unless a print dialog was handled. At the dialog it records how many layouts had
    // run.
    int runsAtDialog = -1;
    QString proposed;
    bool printed = false;
    ModalDriver driver([&](QWidget *modal) {
        auto *dialog = qobject_cast<QAbstractPrintDialog *>(modal);
        if (!dialog)
            return;
        runsAtDialog = runs;
        // The helpers from PrintToFile.h read the proposed output file from the dialog and, for
        // the printed rows, accept the dialog with `file` as the target.
        proposed = printtest::proposedFile(dialog);
        if (print)
            printed = printtest::printToFile(dialog, file);
        else
            dialog->reject();
    });
    // `QTRY` is used because the dialog may come up only after further event processing.
    QTest::keyClick(m_window, Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(driver.seen(), 1);
    QCOMPARE(runsAtDialog, 0);
    // The proposed file is the report kind's name plus ".pdf" in the home directory.
    QCOMPARE(proposed, QDir::home().filePath(name + QStringLiteral(".pdf")));
    QVERIFY(m_boxes.isEmpty());
    // No busy cursor may stay set after the dialog.
    QVERIFY(!QApplication::overrideCursor());
    if (!print) {
        QCOMPARE(runs, 0);
        QVERIFY(!QFile::exists(file));
        return;
    }
    QVERIFY(printed);
    // Exactly one layout ran, after OK.
    QCOMPARE(runs, 1);
    QProcess pdftotext;
    // `pdftotext -layout` writes the PDF's text to standard output ("-"). The test waits up to 60
    // s for it, then looks for the report kind's title.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY(!m_window->Q_Relatorio->isActive());
}

void tst_RDivergencia::escapeKeepsTheWindowAndItsParameters_data()
{
    // Holds the object name of the widget that has focus when Esc is pressed.
    QTest::addColumn<QString>("control");
    QTest::newRow("company list") << "cbEmpresa";
    QTest::newRow("initial date") << "edtDataInicial";
    QTest::newRow("receipt") << "edtRecepcao";
    QTest::newRow("weight adjustment") << "edtAjuste";
    QTest::newRow("report kind") << "rbDetalhesRecepcao";
}

void tst_RDivergencia::escapeKeepsTheWindowAndItsParameters()
{
    QFETCH(QString, control);
    showWindow();
    // GIVEN parameters typed
    const int receipt = m_erp->info().todayReceipts.value(0);
    m_window->edtRecepcao->setFocus();
    m_window->edtRecepcao->setValue(receipt);
    m_window->edtAjuste->setFocus();
    m_window->edtAjuste->setValue(12.5);
    m_window->rbDetalhesRecepcao->setChecked(true);
    // Looks the widget up by object name so each data row can name a different control.
    auto *focused = m_window->findChild<QWidget *>(control);
    QVERIFY(focused);
    focused->setFocus();
    // The `QTRY` waits for focus to settle. Focus may land on a child of the named control, which
    // `isAncestorOf` accepts.
    QTRY_VERIFY(focused->hasFocus() || focused->isAncestorOf(QApplication::focusWidget()));
    m_boxes.clear();
    // The spy on `QDialog::finished` catches the window closing through a reject, which Esc would
    // normally trigger.
    QSignalSpy finished(m_window, &QDialog::finished);

    // WHEN the clerk presses Esc
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(50);

    // THEN the window stays as it was: Esc is none of its keys
    QVERIFY(m_window->isVisible());
    QCOMPARE(finished.count(), 0);
    // Compared as an int because the edit's `Value()` is a double.
    QCOMPARE(int(m_window->edtRecepcao->Value()), receipt);
    QCOMPARE(m_window->edtAjuste->Value(), 12.5);
    QVERIFY(m_window->rbDetalhesRecepcao->isChecked());
    QVERIFY(m_boxes.isEmpty());
}

void tst_RDivergencia::otherCompanysReceiptRefused_data()
{
    QTest::addColumn<bool>("detail");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("companyChangedAfter"); // else a receipt of the company the user may not see
    // The count covers the exit-check warning from typing, when there is one, plus the warning
    // from the run.
    QTest::addColumn<int>("boxes");                // messages in all, each the receipt check's
    // Typed: leaving the edit warns, and starting the run leaves it again (one more warning), no third.
    QTest::newRow("hidden company's receipt, detail, preview") << true << false << false << 2;
    QTest::newRow("hidden company's receipt, detail, print") << true << true << false << 2;
    QTest::newRow("hidden company's receipt, listing, preview") << false << false << false << 2;
    QTest::newRow("hidden company's receipt, listing, print") << false << true << false << 2;
    // Checked while company 1 was chosen, then another company chosen: the run itself warns.
    QTest::newRow("company changed after the check, detail") << true << false << true << 1;
    QTest::newRow("company changed after the check, listing, print") << false << true << true << 1;
}

void tst_RDivergencia::otherCompanysReceiptRefused()
{
    QFETCH(bool, detail);
    QFETCH(bool, print);
    QFETCH(bool, companyChangedAfter);
    QFETCH(int, boxes);
    // GIVEN a receipt the run must not show, inside the period chosen
    const int company = companyChangedAfter ? 1 : m_erp->info().hiddenCompany;
    const QList<QVariantList> found =
        m_erp->rows("SELECT ID_RECEPCAO_PRODUTO, DATA_RECEPCAO FROM VELDA_VEN.RECEPCAO_PRODUTO "
                    "WHERE CODIGO_EMPRESA = :P1 ORDER BY ID_RECEPCAO_PRODUTO",
                    {company});
    QVERIFY(!found.isEmpty());
    const int receipt = found.first().value(0).toInt();
    // The period is set to one day either side of the receipt's date, so only its company can
    // exclude it.
    const QDate day = found.first().value(1).toDateTime().date();
    showWindow();
    m_window->edtDataInicial->setDate(day.addDays(-1));
    m_window->edtDataFinal->setDate(day.addDays(1));
    (detail ? m_window->rbDetalhesRecepcao : m_window->rbDivergenciasRecepcao)->setChecked(true);

    // WHEN the user types it and leaves the edit (the check warns, or passes for company 1)
    m_window->edtRecepcao->setFocus();
    QTest::keyClicks(m_window->edtRecepcao, QString::number(receipt));
    QTest::keyClick(m_window->edtRecepcao, Qt::Key_Tab);
    // A company-1 receipt passes the check silently, so no box is raised yet.
    QCOMPARE(m_boxes.size(), companyChangedAfter ? 0 : 1);
    if (companyChangedAfter) {
        m_window->cbEmpresa->setFocus();
        // One Down press selects the next company; the check proves the code changed from 1.
        QTest::keyClick(m_window->cbEmpresa, Qt::Key_Down);
        QVERIFY(m_window->codigoEmpresa() != 1);
    }
    // AND runs the report anyway
    ModalDriver outputs([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QTest::mouseClick(print ? m_window->B_Imprime : m_window->B_Visualiza, Qt::LeftButton);

    // THEN the run is refused with the check's message: no preview, no print dialog, nothing opened
    QCOMPARE(outputs.seen(), 0);
    QCOMPARE(m_boxes.size(), boxes);
    for (const Messages::Box &box : std::as_const(m_boxes)) {
        QCOMPARE(box.kind, Messages::Kind::Warning);
        QCOMPARE(box.text, QStringLiteral("Recepção inválida ou não cadastrada no Sistema!"));
    }
    QCOMPARE(QApplication::focusWidget(), m_window->edtRecepcao);
    QCOMPARE(m_window->lblRecepcao->text(), QStringLiteral("<Todas>"));
    QVERIFY(!m_window->Q_Relatorio->isActive());
    QVERIFY(!m_window->Q_RRecepcao->isActive());
    // The totals query must stay closed as well as the report queries.
    QVERIFY(!m_window->Q_TotalRecepcao->isActive());
}

// `QTEST_MAIN` creates the `QApplication` the window and the modal driver need. The moc include is
// required because the test class declares `Q_OBJECT` in this file.
QTEST_MAIN(tst_RDivergencia)
#include "tst_rdivergencia.moc"
