/*
 * Tests TNumEdit, a QLineEdit-based number field, under a Brazilian Portuguese locale, so a comma
 * is the decimal separator and a full stop groups thousands. initTestCase sets the locale and
 * FormatSettings once for the whole run and routes every control beep into m_beeps. init builds a
 * fresh window per test, with the control beside a plain QLineEdit that holds the focus, and
 * cleanup destroys it. Each test drives the control through setters, synthesized keys, paste and
 * mouse clicks, then checks text, caret, value, emitted signals and the beep count. Each `_data`
 * table feeds rows to the test of the same name without the suffix.
 */
#include "controls/Beep.h"
#include "controls/NumEdit.h"
#include "format/FormatSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using format::FormatSettings;

namespace {

// In keys_data's typed column these two characters are sent by keys() as Backspace and Return key
// clicks instead of as text.
constexpr QChar kBackspace = u'\b';
constexpr QChar kEnter = u'\r';

// Holds the handler that was in place before initTestCase. quietOffscreen forwards every message
// it lets through to it.
QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform warns about every shown window; the noise hides real messages.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only messages containing propagateSizeHints are dropped. Every other message, of any type,
    // goes on to the previous handler.
    if (!message.contains(QLatin1String("propagateSizeHints")))
        g_previousHandler(type, context, message);
}

} // namespace

class tst_NumEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        g_previousHandler = qInstallMessageHandler(quietOffscreen);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        FormatSettings::current() = FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The lambda captures this, so each beep from the control increments m_beeps and tests can
        // count beeps exactly. The handler stays installed for every test; init and keys() reset
        // the count.
        controls::setBeepHandler([this] { ++m_beeps; });
    }

    void init()
    {
        // The window owns the layout and, through it, both edits. m_window.reset() in cleanup
        // therefore also deletes m_edit and m_other, and both raw pointers are stale until the
        // next init.
        m_window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(m_window.get());
        m_edit = new TNumEdit;
        // This minimum width leaves room for the longest numbers typed in these tests.
        // fullFieldStopsTyping lowers it to test a narrow field.
        m_edit->setMinimumWidth(160);
        m_other = new QLineEdit;
        layout->addWidget(m_edit);
        layout->addWidget(m_other);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every test starts with the focus on the other edit, so focusEdit() causes a real
        // focus-in on the control. The enter, normalising and select-all checks rely on that.
        m_other->setFocus();
        QVERIFY(m_other->hasFocus());
        // The count is reset after the window is shown and focused, so nothing from setup is
        // counted.
        m_beeps = 0;
    }

    void cleanup() { m_window.reset(); }

    void creation()
    {
        // GIVEN a new control THEN it shows 0 in its default format, right-aligned.
        TNumEdit edit;
        // A new control holds 0 with 2 decimals. It is written with a comma because of the locale
        // set in initTestCase.
        QCOMPARE(edit.text(), QStringLiteral("0,00"));
        QCOMPARE(edit.Decimals(), 2);
        QCOMPARE(edit.Alignment(), Qt::Alignment(Qt::AlignRight));
        QVERIFY(edit.ShowSeparator());
        QCOMPARE(edit.Value(), 0.0);
    }

    void readingValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The rows show the reading rule: digits are kept, along with the first comma and a minus
        // only in first place, and everything else is skipped. For example, "R$ 1.2a3,4 x5" keeps
        // 1, 2 and 3, then the comma, then 4 and 5, giving 123.45. In "1,2,3" only the first comma
        // counts, giving 1.23.
        QTest::newRow("thousands separators skipped") << "1.234,56" << 1234.56;
        QTest::newRow("leading minus negates") << "-12,5" << -12.5;
        QTest::newRow("minus inside is skipped") << "12-5" << 125.0;
        QTest::newRow("minus alone is zero") << "-" << 0.0;
        QTest::newRow("empty is zero") << "" << 0.0;
        QTest::newRow("second separator skipped") << "1,2,3" << 1.23;
        QTest::newRow("minus zero is zero") << "-0,00" << 0.0;
        QTest::newRow("letters and blanks skipped") << "R$ 1.2a3,4 x5" << 123.45;
    }
    void readingValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        m_edit->setText(text);
        QCOMPARE(m_edit->Value(), value);
    }

    void writingValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("ungrouped");
        // text() holds the typed form, which has no grouping, while formattedText() holds the
        // display form. For example, -1234.5 with 0 decimals rounds away from zero to -1235, which
        // is then grouped as -1.235.
        QTest::newRow("2 decimals") << 1234.5 << 2 << "1234,50"
                                    << "1.234,50"
                                    << "1234,50";
        QTest::newRow("0 decimals rounds half away") << -1234.5 << 0 << "-1235"
                                                     << "-1.235"
                                                     << "-1235";
        QTest::newRow("millions") << 1234567.891 << 3 << "1234567,891"
                                  << "1.234.567,891"
                                  << "1234567,891";
    }
    void writingValue()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(QString, grouped);
        QFETCH(QString, ungrouped);
        m_edit->setDecimals(decimals);
        m_edit->setValue(value);
        QCOMPARE(m_edit->text(), text);
        QCOMPARE(m_edit->formattedText(), grouped);
        // Between the two formattedText checks only the separator flag changes; text() was already
        // checked to carry no grouping.
        m_edit->setShowSeparator(false);
        QCOMPARE(m_edit->formattedText(), ungrouped);
    }

    void writingDecimalsReformats()
    {
        m_edit->setText(QStringLiteral("12,5"));
        // Changing the number of decimals rewrites the text from the current value. Here 12,5 is
        // padded to 12,500, then rounded to 13 once decimals are 0.
        m_edit->setDecimals(3);
        QCOMPARE(m_edit->text(), QStringLiteral("12,500"));
        m_edit->setDecimals(0);
        QCOMPARE(m_edit->text(), QStringLiteral("13"));
    }

    void writingWhileFocusedSelectsAll()
    {
        focusEdit();
        // The caret is moved first, so the full selection seen afterwards comes from setValue
        // itself, not from focusing.
        m_edit->setCursorPosition(0);
        m_edit->setValue(7);
        QCOMPARE(m_edit->selectedText(), QStringLiteral("7,00"));
    }

    // One key sequence typed into the focused control. The keys are characters, with \b for
    // Backspace and \r for Enter; selection -1 means nothing selected, the caret at `caret`.
    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        QTest::addColumn<int>("beeps");

        // In each row, caret is a position and selection is a length. Worked cases: with 12,34 and
        // the caret at 4, typing 5 gives 12,354, and the last digit is dropped to 12,35 with the
        // caret at 5. With 12345 and the caret at 1, a comma gives 1,2345, cut to 1,23.
        QTest::newRow("digits typed") << "" << 2 << 0 << -1 << "12"
                                      << "12" << 2 << 0;
        QTest::newRow("typing replaces the whole selection") << "0,00" << 2 << 0 << 4 << "7"
                                                             << "7" << 1 << 0;
        QTest::newRow("letter refused") << "12" << 2 << 2 << -1 << "a"
                                        << "12" << 2 << 1;
        QTest::newRow("blank refused") << "12" << 2 << 2 << -1 << " "
                                       << "12" << 2 << 1;
        QTest::newRow("enter refused") << "12" << 2 << 2 << -1 << QString(kEnter) << "12" << 2 << 1;
        QTest::newRow("decimals 0 refuses the comma") << "12" << 0 << 2 << -1 << ","
                                                      << "12" << 2 << 1;
        QTest::newRow("decimals 0 refuses the full stop") << "12" << 0 << 2 << -1 << "."
                                                          << "12" << 2 << 1;
        QTest::newRow("full stop becomes a comma") << "12" << 2 << 2 << -1 << ".5"
                                                   << "12,5" << 4 << 0;
        QTest::newRow("decimal limit at the end beeps") << "12,34" << 2 << 5 << -1 << "5"
                                                        << "12,34" << 5 << 1;
        QTest::newRow("decimal limit in the middle drops the last digit") << "12,34" << 2 << 4 << -1 << "5"
                                                                          << "12,35" << 5 << 0;
        QTest::newRow("decimal limit allows backspace at the end")
            << "12,34" << 2 << 5 << -1 << QString(kBackspace) << "12,3" << 4 << 0;
        QTest::newRow("backspace among full decimals deletes one character")
            << "12,34" << 2 << 3 << -1 << QString(kBackspace) << "1234" << 2 << 0;
        QTest::newRow("integer digits are free before full decimals") << "12,34" << 2 << 2 << -1 << "9"
                                                                      << "129,34" << 3 << 0;
        QTest::newRow("minus toggles on and keeps the caret") << "45" << 2 << 1 << -1 << "-"
                                                              << "-45" << 2 << 0;
        QTest::newRow("minus toggles off and keeps the caret") << "-45" << 2 << 2 << -1 << "-"
                                                               << "45" << 1 << 0;
        QTest::newRow("minus on 0 changes nothing") << "0" << 2 << 1 << -1 << "-"
                                                    << "0" << 1 << 0;
        QTest::newRow("minus replaces a whole selection") << "45" << 2 << 0 << 2 << "-3"
                                                          << "-3" << 2 << 0;
        QTest::newRow("minus typed into an empty field") << "" << 2 << 0 << -1 << "-5"
                                                         << "-5" << 2 << 0;
        QTest::newRow("digit before the sign refused") << "-45" << 2 << 0 << -1 << "7"
                                                       << "-45" << 0 << 1;
        QTest::newRow("separator jumps after the existing one") << "12,34" << 2 << 1 << -1 << ","
                                                                << "12,34" << 3 << 0;
        QTest::newRow("separator cuts the digits beyond the decimals") << "12345" << 2 << 1 << -1 << ","
                                                                       << "1,23" << 2 << 0;
        QTest::newRow("separator typed over a whole selection") << "12,34" << 2 << 0 << 5 << ",5"
                                                                << ",5" << 2 << 0;
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(int, caret);
        QFETCH(int, selection);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        QFETCH(int, beeps);

        // GIVEN the focused control holding `text`
        m_edit->setDecimals(decimals);
        focusEdit();
        m_edit->setText(text);
        // setSelection takes a start and a length and leaves the caret at the selection's end.
        if (selection >= 0)
            m_edit->setSelection(caret, selection);
        else
            m_edit->setCursorPosition(caret);
        // The count is reset after setup, so only beeps caused by the typed keys count.
        m_beeps = 0;
        // WHEN the keys are typed
        for (const QChar c : typed) {
            if (c == kBackspace)
                QTest::keyClick(m_edit, Qt::Key_Backspace);
            else if (c == kEnter)
                QTest::keyClick(m_edit, Qt::Key_Return);
            else
                QTest::keyClick(m_edit, c.toLatin1());
        }
        // THEN
        QCOMPARE(m_edit->text(), expected);
        QCOMPARE(m_edit->cursorPosition(), expectedCaret);
        QCOMPARE(m_beeps, beeps);
        // No key sequence in the table, Enter included, may move the focus off the control.
        QVERIFY(m_edit->hasFocus());
    }

    void pastedJunkIsReadByTheDigitRule()
    {
        focusEdit();
        // A paste is kept exactly as is, with no beep. Value() then reads it by the digit rule:
        // the minus is not first, so it is skipped. The digits 1 and 2 come next, then the first
        // comma, then 5; the second comma is skipped and 9 follows, giving 12.59.
        QApplication::clipboard()->setText(QStringLiteral("abc-1x2,5,9 kg"));
        QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), QStringLiteral("abc-1x2,5,9 kg"));
        QCOMPARE(m_edit->Value(), 12.59);
        QCOMPARE(m_beeps, 0);
        // Entering again rewrites the text as the plain number.
        m_other->setFocus();
        focusEdit();
        QCOMPARE(m_edit->text(), QStringLiteral("12,59"));
    }

    void onKeyPressMayChangeOrCancel()
    {
        // OnKeyPress receives the character by reference before the control applies its own rules.
        // Replacing it substitutes another key, and a null QChar drops the key without a beep, so
        // typing "1x2" yields "92".
        m_edit->OnKeyPress = [](TNumEdit *, QChar &key) {
            if (key == u'x')
                key = u'9';
            else if (key == u'1')
                key = QChar();
        };
        focusEdit();
        m_edit->setText(QString());
        QTest::keyClicks(m_edit, QStringLiteral("1x2"));
        QCOMPARE(m_edit->text(), QStringLiteral("92"));
        QCOMPARE(m_beeps, 0);
    }

    void readOnlyChangesNothing()
    {
        focusEdit();
        m_edit->setText(QStringLiteral("45"));
        m_edit->setCursorPosition(1);
        // With read only set, neither the character keys (minus, digit, comma) nor Backspace may
        // change the text.
        m_edit->setReadOnly(true);
        QTest::keyClicks(m_edit, QStringLiteral("-7,"));
        QTest::keyClick(m_edit, Qt::Key_Backspace);
        QCOMPARE(m_edit->text(), QStringLiteral("45"));
    }

    void onKeyDownMayConsumeTheKey()
    {
        int seen = 0;
        // OnKeyDown receives the key code by reference, and setting it to 0 consumes the key.
        // Typing "2" afterwards shows that ordinary keys still work and that F3 added nothing.
        m_edit->OnKeyDown = [&seen](TNumEdit *, int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_F3) {
                ++seen;
                key = 0;
            }
        };
        focusEdit();
        m_edit->setText(QStringLiteral("1"));
        QTest::keyClick(m_edit, Qt::Key_F3);
        QTest::keyClicks(m_edit, QStringLiteral("2"));
        QCOMPARE(seen, 1);
        QCOMPARE(m_edit->text(), QStringLiteral("12"));
        QCOMPARE(m_beeps, 0);
    }

    void focusEnterNormalisesAndSelectsAll()
    {
        // The spy is created before the focus moves, so the single OnEnter emission is caught.
        QSignalSpy entered(m_edit, &TNumEdit::OnEnter);
        m_edit->setText(QStringLiteral("1.234,5 x"));
        // Shift+Backtab from the other edit moves the focus back to the control by keyboard. On
        // focus-in, the junk text is rewritten as the plain number with 2 decimals, and then it is
        // selected.
        QTest::keyClick(m_other, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(m_edit->hasFocus());
        QCOMPARE(m_edit->text(), QStringLiteral("1234,50"));
        QCOMPARE(m_edit->selectedText(), m_edit->text());
        QCOMPARE(entered.count(), 1);
    }

    void clickSelectsAllOnlyWhenUnfocused()
    {
        m_edit->setValue(1234.5);
        // A click on an unfocused control focuses it and selects everything. The selected text is
        // the typed form, so it has no grouping.
        QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(10, m_edit->height() / 2));
        QVERIFY(m_edit->hasFocus());
        QCOMPARE(m_edit->selectedText(), QStringLiteral("1234,50"));
        // A second click in the focused control just places the caret.
        QTest::mouseClick(m_edit, Qt::LeftButton, {}, QPoint(10, m_edit->height() / 2));
        QVERIFY(!m_edit->hasSelectedText());
    }

    void rangeCheckOnExit_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("outOfRange");
        // Both bounds at 0 means no check. The other rows show that once either bound is non-zero,
        // both are enforced and each is inclusive. So min 1 with max 0 rejects every value:
        // anything at 1 or above exceeds 0, and anything below 1 is under the minimum.
        QTest::newRow("no range when both bounds are 0") << 0.0 << 0.0 << 1e9 << false;
        QTest::newRow("lower bound included") << 1.0 << 10.0 << 1.0 << false;
        QTest::newRow("upper bound included") << 1.0 << 10.0 << 10.0 << false;
        QTest::newRow("above the upper bound") << 1.0 << 10.0 << 10.01 << true;
        QTest::newRow("below the lower bound") << 1.0 << 10.0 << -1.0 << true;
        QTest::newRow("min 1 max 0: positive exceeds max") << 1.0 << 0.0 << 5.0 << true;
        QTest::newRow("min 1 max 0: zero below min") << 1.0 << 0.0 << 0.0 << true;
        QTest::newRow("min 1 max 0: negative below min") << 1.0 << 0.0 << -3.0 << true;
        QTest::newRow("only a max set: 0 lies within") << 0.0 << 5.0 << 0.0 << false;
    }
    void rangeCheckOnExit()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(double, value);
        QFETCH(bool, outOfRange);

        // GIVEN a focused control holding `value`
        m_edit->setMinValue(minValue);
        m_edit->setMaxValue(maxValue);
        // The spies are created before focusing, so their counts cover only this test's focus
        // changes.
        QSignalSpy exited(m_edit, &TNumEdit::OnExit);
        QSignalSpy rangeFailed(m_edit, &TNumEdit::OnOutOfRange);
        focusEdit();
        m_edit->setValue(value);
        // The caret is moved so that a full selection seen after a refused exit is the range
        // check's doing.
        m_edit->setCursorPosition(0);
        // WHEN the user tabs away
        QTest::keyClick(m_edit, Qt::Key_Tab);
        // THEN an out-of-range value keeps the focus, selected, and OnExit does not fire
        QCOMPARE(m_edit->hasFocus(), outOfRange);
        QCOMPARE(exited.count(), outOfRange ? 0 : 1);
        QCOMPARE(rangeFailed.count(), outOfRange ? 1 : 0);
        if (outOfRange) {
            QCOMPARE(m_edit->selectedText(), m_edit->text());
            // OnOutOfRange passes the control as its first argument. Reading it back through
            // QVariant needs TNumEdit* to be a known metatype.
            QCOMPARE(rangeFailed.at(0).at(0).value<TNumEdit *>(), m_edit);
        }
        // Here OnOutOfRange has a receiver, the spy, and no beep is expected.
        // outOfRangeWithoutHandlerBeeps covers the case without one.
        QCOMPARE(m_beeps, 0);
    }

    void outOfRangeWithoutHandlerBeeps()
    {
        m_edit->setMinValue(1);
        m_edit->setMaxValue(10);
        QSignalSpy entered(m_edit, &TNumEdit::OnEnter);
        QSignalSpy exited(m_edit, &TNumEdit::OnExit);
        focusEdit();
        m_edit->setValue(50);
        QTest::keyClick(m_edit, Qt::Key_Tab);
        QVERIFY(m_edit->hasFocus());
        QCOMPARE(m_beeps, 1);
        QCOMPARE(exited.count(), 0);
        // The focus was kept, so there is no exit and no second OnEnter.
        QCOMPARE(entered.count(), 1); // getting the focus back is not a new entry
        // Correcting the value lets the user leave.
        QTest::keyClicks(m_edit, QStringLiteral("5"));
        QTest::keyClick(m_edit, Qt::Key_Tab);
        QVERIFY(m_other->hasFocus());
        QCOMPARE(exited.count(), 1);
    }

    void alignmentAppliesToTheEdit_data()
    {
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::newRow("left") << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("right") << Qt::Alignment(Qt::AlignRight);
        QTest::newRow("centre") << Qt::Alignment(Qt::AlignHCenter);
    }
    void alignmentAppliesToTheEdit()
    {
        QFETCH(Qt::Alignment, alignment);
        // The test first sets a different alignment, so that setting the tested one is a real
        // change. The final check shows that changing the alignment while focused selects all the
        // text.
        m_edit->setAlignment(alignment == Qt::AlignHCenter ? Qt::AlignLeft : Qt::AlignHCenter);
        focusEdit();
        m_edit->setCursorPosition(0);
        m_edit->setAlignment(alignment);
        QCOMPARE(m_edit->Alignment(), alignment);
        // QLineEdit::alignment() may carry vertical flags too, so only the horizontal bits are
        // compared.
        QCOMPARE(m_edit->alignment() & Qt::AlignHorizontal_Mask, alignment);
        QCOMPARE(m_edit->selectedText(), m_edit->text());
    }

    // Unfocused, the control draws the formatted number exactly where a plain edit showing that
    // text would draw it, so nothing moves when the focus comes and goes.
    void unfocusedDrawing_data()
    {
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<bool>("separators");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("drawn");
        const struct
        {
            const char *name;
            Qt::AlignmentFlag flag;
        } alignments[] = {{"left", Qt::AlignLeft}, {"right", Qt::AlignRight}, {"centre", Qt::AlignHCenter}};
        for (const auto &a : alignments) {
            QTest::addRow("%s, grouped", a.name) << Qt::Alignment(a.flag) << true << true << "1.234.567,89";
            QTest::addRow("%s, not grouped", a.name)
                << Qt::Alignment(a.flag) << false << true << "1234567,89";
        }
        QTest::newRow("disabled is grey") << Qt::Alignment(Qt::AlignRight) << true << false << "1.234.567,89";
    }
    void unfocusedDrawing()
    {
        QFETCH(Qt::Alignment, alignment);
        QFETCH(bool, separators);
        QFETCH(bool, enabled);
        QFETCH(QString, drawn);
        TNumEdit edit;
        QLineEdit plain;
        // Both widgets get the same size and enabled state, so a pixel difference can come only
        // from the drawn text and its placement.
        for (QLineEdit *e : {static_cast<QLineEdit *>(&edit), &plain}) {
            e->resize(160, 24);
            e->setEnabled(enabled);
        }
        edit.setAlignment(alignment);
        edit.setShowSeparator(separators);
        // With the default 2 decimals, 1234567.891 is expected to appear as 1234567,89.
        edit.setValue(1234567.891);
        plain.setAlignment(alignment | Qt::AlignVCenter);
        plain.setText(drawn);
        // This is a pixel-exact comparison: the unfocused control must look exactly like a plain
        // edit showing the formatted string. The plain edit needs AlignVCenter added to match.
        QCOMPARE(edit.grab().toImage(), plain.grab().toImage());
        // The typed text is not what is drawn.
        plain.setText(edit.text());
        // The typed text lacks grouping, so the two images match only when separators are off.
        QCOMPARE(edit.grab().toImage() == plain.grab().toImage(), !separators);
    }

    void fullFieldStopsTyping()
    {
        m_edit->setMinimumWidth(0);
        // A 60-pixel field with no decimals cannot show 40 nines. The control must refuse the
        // digits that would not fit, beeping for them.
        m_edit->setFixedWidth(60);
        m_edit->setDecimals(0);
        focusEdit();
        m_edit->setText(QString());
        QTest::keyClicks(m_edit, QString(40, u'9'));
        QVERIFY(m_edit->text().size() < 40);
        QVERIFY(m_beeps > 0);
        // Whatever text was kept must still fit inside the widget's width.
        QVERIFY(m_edit->fontMetrics().horizontalAdvance(m_edit->text()) < m_edit->width());
    }

private:
    void focusEdit()
    {
        // TabFocusReason matches a user tabbing in. A failed QVERIFY here returns only from this
        // helper; the calling test keeps running but is already marked failed.
        m_edit->setFocus(Qt::TabFocusReason);
        QVERIFY(m_edit->hasFocus());
    }

    // Owns the window and, through Qt parenting, both edits that m_edit and m_other point to.
    std::unique_ptr<QWidget> m_window;
    TNumEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
    // Counts beeps through the handler installed in initTestCase. It is reset in init and before
    // each keys() sequence.
    int m_beeps = 0;
};

QTEST_MAIN(tst_NumEdit)
#include "tst_numedit.moc"
