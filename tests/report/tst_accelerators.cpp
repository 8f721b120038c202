// The Alt letters of every window of the library, in the three languages: in each window no two
// visible, enabled controls underline the same letter, each underlined letter fires exactly its own
// control once (its real handler running, seen by what it does), and every other letter fires nothing,
// hidden controls included. An Alt combination never types into the control that has the focus, and
// the window's accelerators fire from every one of them.

#include "ReportFixture.h"

#include "controls/NumEdit.h"
#include "framework/Application.h"
#include "framework/LanguageDispatcher.h"
#include "framework/Messages.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "session/U_Erro.h"
#include "session/U_ProcessarContabilizacaoInconsistencia.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "report/U_RDivergenciaRecepcaoFisicaPeso.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

const QString Entities = QStringLiteral("SELECT ID_ENTIDADE AS ID, NOME FROM VELDA_VEN.ENTIDADE ORDER BY 1");
// Matches many entities in every case mode but Idêntico, so a search never accepts a row by itself.
const QString SearchText = QStringLiteral("LTDA");

/// The letter a caption underlines, as Qt's shortcut map takes it ("E&xit" gives X); null for none.
QChar underlined(const QString &caption)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty())
        return {};
    const int key = mnemonic[0].key();
    return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(key) : QChar(u'?');
}

/// The controls of a window that answer an Alt letter: visible, enabled buttons with an underlined
/// letter and labels whose buddy is such a control.
QMultiMap<QChar, QWidget *> letterOwners(QWidget *window)
{
    QMultiMap<QChar, QWidget *> owners;
    const auto reachable = [window](QWidget *widget) {
        return widget->window() == window && widget->isVisible() && widget->isEnabled();
    };
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QChar letter = underlined(button->text());
        if (!letter.isNull() && reachable(button))
            owners.insert(letter, button);
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        const QChar letter = underlined(label->text());
        if (!letter.isNull() && label->buddy() && reachable(label) && reachable(label->buddy()))
            owners.insert(letter, label);
    }
    return owners;
}

/// The controls of a window that take typed text or a choice: edits (numeric, date, path, search),
/// drop-down lists and spin boxes, as the keyboard reaches them.
QList<QWidget *> editors(QWidget *window)
{
    QList<QWidget *> found;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || !widget->isVisible() || !widget->isEnabled() ||
            widget->focusPolicy() == Qt::NoFocus)
            continue;
        // an edit inside a list or spin box is that control's
        if (qobject_cast<QLineEdit *>(widget) && (qobject_cast<QComboBox *>(widget->parentWidget()) ||
                                                  qobject_cast<QAbstractSpinBox *>(widget->parentWidget())))
            continue;
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QAbstractSpinBox *>(widget))
            found << widget;
    }
    return found;
}

/// What the clerk sees in those controls: texts and choices, one line each.
QStringList contents(const QList<QWidget *> &controls)
{
    QStringList lines;
    for (QWidget *control : controls) {
        QString value;
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            value = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            value = QString::number(combo->currentIndex()) + QLatin1Char(' ') + combo->currentText();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
            value = spin->text();
        lines << control->objectName() + QStringLiteral(": ") + value;
    }
    return lines;
}

/// Every control of a window that an Alt letter can fire, visible or not, watched while it lives: a
/// button firing (its release, just before its click handler runs) or a label's buddy taking the focus
/// by its shortcut.
class FireLog : public QObject
{
public:
    explicit FireLog(QWidget *window) : m_window(window)
    {
        // the window's own controls (a file dialog inside it is a window of its own)
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->window() != window)
                continue;
            m_buttons << button;
            connect(button, &QAbstractButton::released, this,
                    [this, button] { fired << button->objectName(); });
        }
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->window() == window && label->buddy()) {
                m_buddies.insert(label->buddy(), label->objectName());
                label->buddy()->installEventFilter(this);
            }
        }
    }
    ~FireLog() override
    {
        for (auto it = m_buddies.constBegin(); it != m_buddies.constEnd(); ++it)
            it.key()->removeEventFilter(this);
    }

    /// A button shows its pressed look until the accelerator clicks it.
    QString pressedButton() const
    {
        for (const QPointer<QAbstractButton> &button : m_buttons)
            if (button && button->isDown())
                return button->objectName();
        return {};
    }

    QStringList fired;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent *>(event)->reason() == Qt::ShortcutFocusReason)
            fired << m_buddies.value(static_cast<QWidget *>(watched));
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QList<QPointer<QAbstractButton>> m_buttons;
    QHash<QWidget *, QString> m_buddies;
};

/// Closes, while active, every modal window that comes up other than the window under test, and
/// notes its class: what a fired control opened.
class ModalCloser
{
public:
    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_protected || !modal->isVisible())
                return;
            seen << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
    }
    void start(QWidget *windowUnderTest)
    {
        m_protected = windowUnderTest;
        seen.clear();
        m_timer.start(10);
    }
    void stop() { m_timer.stop(); }

    QStringList seen;

private:
    QTimer m_timer;
    QPointer<QWidget> m_protected;
};

/// The modal window of type T that is up, or null.
template <typename T> QWidget *activeModal()
{
    auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
    return window && window->isVisible() ? window : nullptr;
}

/// A window of the library: how to open it (a modal one blocks until it closes), how to find it once
/// it is up, what is left to clean after it, and the controls expected to own a letter.
struct WindowKind
{
    std::function<void()> open;
    std::function<QWidget *()> find;
    std::function<void()> cleanup;
    QStringList owners;
};

} // namespace

class tst_Accelerators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void everyLetterFiresExactlyItsOwner_data();
    void everyLetterFiresExactlyItsOwner();
    void altNeverTypesIntoAControl_data();
    void altNeverTypesIntoAControl();
    void exportFiresFromEveryControl_data();
    void exportFiresFromEveryControl();
    void escClosesTheOpenListOnly_data();
    void escClosesTheOpenListOnly();

private:
    WindowKind kind(const QString &window);
    /// Opens the window, runs visit on it once it is up and active, and closes what is left.
    void visit(const WindowKind &kind, const std::function<void(QWidget *)> &visit);
    /// What an Alt letter did in the window: "<control> <effect>", or "nothing".
    QString press(QWidget *window, QChar letter, QWidget *owner);

    std::unique_ptr<ReportFixture> m_erp;
    std::unique_ptr<TF_RDivergenciaRecepcaoFisicaPeso> m_report; // the EST11 window, when opened
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> m_inconsistencies;
    ModalCloser m_closer;
    QStringList m_messages;
};

void tst_Accelerators::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_erp = std::make_unique<ReportFixture>();
    m_erp->exec("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:P1); END;", {1});
}

void tst_Accelerators::cleanupTestCase()
{
    LanguageDispatcher::main()->setActiveLanguage(LanguageDispatcher::Portuguese);
    m_erp.reset();
}

void tst_Accelerators::init()
{
    m_messages.clear();
    Messages::setInterceptor([this](const Messages::Box &box) {
        m_messages << box.text;
        return Messages::Answer::No;
    });
}

void tst_Accelerators::cleanup()
{
    Messages::setInterceptor({});
    m_report.reset();
    m_inconsistencies.reset();
}

WindowKind tst_Accelerators::kind(const QString &window)
{
    // The EST11 window with a receipt of today, so that preview, print and export run for real.
    const auto openReport = [this] {
        m_report = std::make_unique<TF_RDivergenciaRecepcaoFisicaPeso>();
        m_report->show();
        m_report->edtRecepcao->setFocus();
        m_report->edtRecepcao->setValue(m_erp->info().todayReceipts.value(0));
        m_report->rbDivergenciasRecepcao->setFocus();
    };
    const auto dropReport = [this] { m_report.reset(); };
    const QStringList caseModes{"RadioMaiuscula", "RadioMinuscula", "RadioIdentico"};

    if (window == "EST11 report window")
        return {openReport,
                [this] { return m_report && m_report->isVisible() ? m_report.get() : nullptr; },
                dropReport,
                {"B_Visualiza", "B_Imprime", "B_Exportar", "B_Sair"}};
    if (window == "preview window")
        return {[this, openReport] {
                    openReport();
                    m_report->B_Visualiza->click();
                },
                activeModal<TF_Preview>,
                dropReport,
                {"B_Sair", "B_Imprime", "searchLabel"}};
    if (window == "export dialog")
        return {[this, openReport] {
                    openReport();
                    m_report->B_Exportar->click();
                },
                activeModal<TF_RelatorioExportar>,
                dropReport,
                {"B_Sair", "B_Localiza"}};
    if (window == "error dialog")
        return {[] {
                    QObject sender;
                    Application::guard(
                        &sender, [] { throw std::runtime_error("ORA-00942: table or view does not exist"); });
                },
                activeModal<TF_Erro>,
                [] {},
                {"SpeedButton1"}};
    if (window == "inconsistency window")
        return {[this] {
                    m_inconsistencies = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
                    m_inconsistencies->show();
                },
                [this] {
                    return m_inconsistencies && m_inconsistencies->isVisible() ? m_inconsistencies.get()
                                                                               : nullptr;
                },
                [this] { m_inconsistencies.reset(); },
                {"B_Sair", "B_Imprime"}};
    if (window == "word-search lookup")
        return {[] {
                    F_PesquisaGlobal5->RadioMaiuscula->setChecked(true);
                    F_PesquisaGlobal5->Word_Search->setText(SearchText);
                    F_PesquisaGlobal5->Open(Entities, 1, 2, 3, pgWordSearch, QString());
                },
                activeModal<TF_PesquisaGlobal5>, [] {},
                QStringList{"B_OK", "B_Cancela", "B_Localiza"} + caseModes};
    if (window == "multi-select lookup")
        return {[] {
                    F_PesquisaGlobal5Report->RadioMaiuscula->setChecked(true);
                    F_PesquisaGlobal5Report->Word_Search->setText(SearchText);
                    F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
                        QStringLiteral("SELECT 0 AS SEL, ID_ENTIDADE AS ID, NOME FROM VELDA_VEN.ENTIDADE");
                    F_PesquisaGlobal5Report->parametrosPesquisa.utilizaMultiplasSelecao = true;
                    F_PesquisaGlobal5Report->Open();
                },
                activeModal<TF_PesquisaGlobal5Report>, [] {},
                QStringList{"B_OK", "B_Cancela", "B_Localiza"} + caseModes};
    if (window == "classic lookup")
        return {[] {
                    F_PesquisaGlobal->Query->setSql(
                        QStringLiteral("SELECT ID_ENTIDADE AS ID, NOME FROM VELDA_VEN.ENTIDADE "
                                       "WHERE UPPER(NOME) LIKE :WordSearch ORDER BY 1"));
                    F_PesquisaGlobal->WordSearch = true;
                    F_PesquisaGlobal->Open();
                },
                activeModal<TF_PesquisaGlobal>,
                [] {},
                {"B_OK", "B_Cancela", "B_Pesquisa"}};
    if (window == "two-list lookup")
        return {[] {
                    F_PesquisaGlobal2->RadioMaiuscula->setChecked(true);
                    F_PesquisaGlobal2->Open(Entities, 1, 2, 1, pgWordSearch);
                },
                activeModal<TF_PesquisaGlobal2>, [] {},
                QStringList{"B_OK", "B_Cancela", "B_Pesquisa"} + caseModes};
    qFatal("unknown window %s", qPrintable(window));
}

void tst_Accelerators::visit(const WindowKind &kind, const std::function<void(QWidget *)> &visit)
{
    bool visited = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *window = kind.find();
        if (!window)
            return;
        poll.stop();
        // On a loaded machine the platform's late "nothing active" from the window closed before can
        // overtake this request: ask again.
        bool active = false;
        for (int attempt = 0; attempt < 10 && !active; ++attempt) {
            window->activateWindow();
            active = QTest::qWaitForWindowActive(window, 1000);
        }
        if (!active)
            qWarning("%s never became active", window->metaObject()->className());
        QTest::qWait(20); // deferred show handlers
        visit(window);
        visited = true;
        if (window->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
            else
                window->close();
        }
    });
    poll.start(10);
    kind.open(); // a modal window returns here once closed
    QTRY_VERIFY_WITH_TIMEOUT(visited, 10000);
    kind.cleanup();
}

QString tst_Accelerators::press(QWidget *window, QChar letter, QWidget *owner)
{
    if (auto *radio = qobject_cast<QRadioButton *>(owner)) {
        // another case mode first, so that the letter has something to change
        for (QRadioButton *sibling : radio->parentWidget()->findChildren<QRadioButton *>())
            if (sibling != radio) {
                sibling->setChecked(true);
                break;
            }
    }
    const QPointer<QWidget> watched(window);
    FireLog log(window);
    m_messages.clear();
    m_closer.start(window);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key(letter.unicode()),
                    Qt::AltModifier);
    // an accelerator shows the pressed look, then clicks (and the handler runs) 100 ms later
    if (!log.pressedButton().isEmpty() || owner)
        (void)QTest::qWaitFor([&] { return !log.fired.isEmpty(); }, 3000); // read below
    QTest::qWait(50); // what the handler left to the event loop
    m_closer.stop();

    QString effect;
    if (!m_closer.seen.isEmpty())
        effect = QStringLiteral("opens ") + m_closer.seen.join(QStringLiteral(", "));
    else if (!m_messages.isEmpty())
        effect = QStringLiteral("shows a message");
    else if (!watched || !watched->isVisible())
        effect = watched && qobject_cast<QDialog *>(watched.data())->result() == QDialog::Accepted
                     ? QStringLiteral("accepts")
                     : QStringLiteral("closes");
    else if (auto *radio = qobject_cast<QRadioButton *>(owner); radio && radio->isChecked())
        effect = QStringLiteral("checks");
    else if (auto *label = qobject_cast<QLabel *>(owner); label && label->buddy()->hasFocus())
        effect = QStringLiteral("focuses ") + label->buddy()->objectName();
    else if (!log.fired.isEmpty())
        effect = QStringLiteral("stays open");
    if (log.fired.isEmpty() && effect.isEmpty())
        return QStringLiteral("nothing");
    return log.fired.join(QStringLiteral(" and ")) + QLatin1Char(' ') + effect;
}

void tst_Accelerators::everyLetterFiresExactlyItsOwner_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("effects"); // per expected owner, in the kind's order
    const QList<QPair<QString, QStringList>> windows{
        {"EST11 report window",
         {"opens TF_Preview", "opens QPrintDialog", "opens TF_RelatorioExportar", "closes"}},
        {"preview window",
         {"closes", "opens QPrintDialog", "focuses searchEdit"}}, // the report's text search
        {"export dialog", {"closes", "shows a message"}},         // Salvar without a path
        {"error dialog", {"accepts"}},
        {"inconsistency window", {"closes", "opens QPrintDialog"}},
        {"word-search lookup", {"accepts", "closes", "stays open", "checks", "checks", "checks"}},
        {"multi-select lookup", {"accepts", "closes", "stays open", "checks", "checks", "checks"}},
        {"classic lookup", {"accepts", "closes", "stays open"}},
        {"two-list lookup", {"accepts", "closes", "stays open", "checks", "checks", "checks"}},
    };
    const QList<QPair<int, QString>> languages{{LanguageDispatcher::Portuguese, "Portuguese"},
                                               {LanguageDispatcher::Spanish, "Spanish"},
                                               {LanguageDispatcher::English, "English"}};
    for (const auto &[language, languageName] : languages)
        for (const auto &[window, effects] : windows)
            QTest::addRow("%s, %s", qPrintable(window), qPrintable(languageName))
                << window << language << effects;
}

void tst_Accelerators::everyLetterFiresExactlyItsOwner()
{
    QFETCH(QString, window);
    QFETCH(int, language);
    QFETCH(QStringList, effects);
    LanguageDispatcher::main()->setActiveLanguage(language);
    const WindowKind kind = this->kind(window);

    // GIVEN the window as the clerk meets it: who underlines which letter
    QMap<QString, QChar> letterOf; // owner -> letter
    visit(kind, [&](QWidget *shown) {
        const QMultiMap<QChar, QWidget *> owners = letterOwners(shown);
        for (const QChar letter : owners.uniqueKeys()) {
            QStringList clash;
            for (QWidget *owner : owners.values(letter))
                clash << QStringLiteral("%1 \"%2\"")
                             .arg(owner->objectName(), owner->property("text").toString());
            QVERIFY2(clash.size() == 1, qPrintable(QStringLiteral("Alt+%1 is underlined by %2")
                                                       .arg(letter, clash.join(QStringLiteral(", ")))));
            QVERIFY2(letter != QChar(u'?'), qPrintable(clash.first() + " underlines no letter A to Z"));
            letterOf.insert(owners.value(letter)->objectName(), letter);
        }
        QCOMPARE(QStringList(letterOf.keys()), [&] {
            QStringList expected = kind.owners;
            expected.sort();
            return expected;
        }());

        // THEN every letter nobody underlines does nothing, hidden controls included
        FireLog log(shown);
        m_closer.start(shown);
        for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
            if (owners.contains(QChar(letter)))
                continue;
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == shown ? focus : shown, Qt::Key(letter),
                            Qt::AltModifier);
            QVERIFY2(log.pressedButton().isEmpty(),
                     qPrintable(QStringLiteral("Alt+%1 pressed %2").arg(QChar(letter), log.pressedButton())));
        }
        QTest::qWait(150);
        m_closer.stop();
        QVERIFY2(log.fired.isEmpty(), qPrintable(log.fired.join(QLatin1Char(' '))));
        QVERIFY2(m_closer.seen.isEmpty(), qPrintable(m_closer.seen.join(QLatin1Char(' '))));
        QVERIFY(shown->isVisible());
    });
    QCOMPARE(letterOf.size(), kind.owners.size());

    // AND each underlined letter fires its own control once, whose handler does what it is for
    for (int i = 0; i < kind.owners.size(); ++i) {
        const QString &name = kind.owners.at(i);
        QString outcome;
        visit(kind, [&](QWidget *shown) {
            outcome = press(shown, letterOf.value(name), shown->findChild<QWidget *>(name));
        });
        QCOMPARE(outcome, name + QLatin1Char(' ') + effects.at(i));
    }
}

void tst_Accelerators::altNeverTypesIntoAControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("language");
    const QStringList windows{"EST11 report window", "preview window",      "export dialog",
                              "word-search lookup",  "multi-select lookup", "classic lookup",
                              "two-list lookup"};
    const QList<QPair<int, QString>> languages{{LanguageDispatcher::Portuguese, "Portuguese"},
                                               {LanguageDispatcher::Spanish, "Spanish"},
                                               {LanguageDispatcher::English, "English"}};
    for (const auto &[language, languageName] : languages)
        for (const QString &window : windows)
            QTest::addRow("%s, %s", qPrintable(window), qPrintable(languageName)) << window << language;
}

void tst_Accelerators::altNeverTypesIntoAControl()
{
    QFETCH(QString, window);
    QFETCH(int, language);
    LanguageDispatcher::main()->setActiveLanguage(language);
    const WindowKind kind = this->kind(window);
    visit(kind, [&](QWidget *shown) {
        const QList<QWidget *> controls = editors(shown);
        QVERIFY2(!controls.isEmpty(), "the window has no control to type into");
        const QMultiMap<QChar, QWidget *> owners = letterOwners(shown);
        for (QWidget *control : controls) {
            // GIVEN the focus in the control, as the clerk leaves it (its exit and entry handlers ran)
            control->setFocus(Qt::TabFocusReason);
            QTest::qWait(10);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus && (focus == control || control->isAncestorOf(focus)),
                     qPrintable(control->objectName() + " does not take the focus"));
            const QStringList before = contents(controls);
            FireLog log(shown);
            m_messages.clear();
            m_closer.start(shown);
            // WHEN every letter and digit no control underlines is pressed with Alt
            QString keys;
            for (char16_t key = u'0'; key <= u'Z'; ++key) {
                if ((key > u'9' && key < u'A') || owners.contains(QChar(key)))
                    continue;
                QTest::keyClick(focus, Qt::Key(key), Qt::AltModifier);
                keys += QChar(key);
            }
            QTest::qWait(50);
            m_closer.stop();
            // THEN nothing was typed, chosen or fired
            QCOMPARE(contents(controls), before);
            QVERIFY2(log.fired.isEmpty() && m_closer.seen.isEmpty() && m_messages.isEmpty(),
                     qPrintable(QStringLiteral("Alt+[%1] in %2: %3 %4 %5")
                                    .arg(keys, control->objectName(), log.fired.join(QLatin1Char(' ')),
                                         m_closer.seen.join(QLatin1Char(' ')), m_messages.join(QLatin1Char(' ')))));
            QVERIFY(shown->isVisible());
        }
    });
}

void tst_Accelerators::exportFiresFromEveryControl_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Portuguese") << int(LanguageDispatcher::Portuguese);
    QTest::newRow("Spanish") << int(LanguageDispatcher::Spanish);
    QTest::newRow("English") << int(LanguageDispatcher::English); // "&Export": Alt+E, an exponent to a number
}

void tst_Accelerators::exportFiresFromEveryControl()
{
    QFETCH(int, language);
    LanguageDispatcher::main()->setActiveLanguage(language);
    const WindowKind kind = this->kind(QStringLiteral("EST11 report window"));
    QStringList controlNames;
    visit(kind, [&](QWidget *shown) {
        for (QWidget *control : editors(shown))
            controlNames << control->objectName();
    });
    QVERIFY(controlNames.contains(QStringLiteral("edtAjuste")));
    for (const QString &name : std::as_const(controlNames)) {
        QString outcome;
        QStringList before, after;
        visit(kind, [&](QWidget *shown) {
            QWidget *control = shown->findChild<QWidget *>(name);
            control->setFocus(Qt::TabFocusReason);
            QTest::qWait(10);
            before = contents(editors(shown));
            auto *exportButton = shown->findChild<QAbstractButton *>(QStringLiteral("B_Exportar"));
            outcome = press(shown, underlined(exportButton->text()), exportButton);
            after = contents(editors(shown));
        });
        QCOMPARE(outcome, QStringLiteral("B_Exportar opens TF_RelatorioExportar"));
        QCOMPARE(after, before);
    }
}

void tst_Accelerators::escClosesTheOpenListOnly_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("secondEscCloses"); // the window's own Esc
    QTest::newRow("company") << "EST11 report window" << "cbEmpresa" << false;
    QTest::newRow("export format") << "export dialog" << "cxComboFormaExportar" << true;
    QTest::newRow("zoom") << "preview window" << "AdrockComboBox1" << true;
}

void tst_Accelerators::escClosesTheOpenListOnly()
{
    QFETCH(QString, window);
    QFETCH(QString, list);
    QFETCH(bool, secondEscCloses);
    visit(kind(window), [&](QWidget *shown) {
        // GIVEN what the clerk typed, and the list open
        if (auto *path = shown->findChild<QLineEdit *>(QStringLiteral("caminho")))
            path->setText(QStringLiteral("/tmp/relatorio do mes"));
        const QStringList typed = contents(editors(shown));
        auto *combo = shown->findChild<QComboBox *>(list);
        QVERIFY(combo);
        combo->setFocus(Qt::TabFocusReason);
        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *popup = QApplication::activePopupWidget();

        // WHEN Esc is pressed in the open list
        QWidget *focus = popup->focusWidget() ? popup->focusWidget() : popup;
        QTest::keyClick(focus, Qt::Key_Escape);

        // THEN the list closes, and the window with its values stays
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::qWait(50);
        QVERIFY(shown->isVisible());
        QCOMPARE(contents(editors(shown)), typed);

        // AND the next Esc is the window's
        QWidget *now = QApplication::focusWidget();
        QTest::keyClick(now && now->window() == shown ? now : shown, Qt::Key_Escape);
        QTest::qWait(50);
        QCOMPARE(!shown->isVisible(), secondEscCloses);
    });
}

QTEST_MAIN(tst_Accelerators)
#include "tst_accelerators.moc"
