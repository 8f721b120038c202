/*
 * Turns edit text into a number and back, and decides what one key press does to an edit's text
 * and selection. NumEditKey reads the current number with NumEditValue and works on a copy of the
 * state kept in the returned KeyDecision. It leaves a Type decision for the caller to carry out at
 * that state's caret.
 */
#include "controls/NumEditRules.h"

#include "format/FormatFloat.h"

namespace controls {

double NumEditValue(const QString &text, const format::FormatSettings &fs)
{
    // Starting from "0" lets texts with no leading digit parse: ".5" reads as "0.5", and an empty
    // or sign-only text reads as "0".
    QString accumulator = QStringLiteral("0");
    bool separator = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            accumulator += c;
        } else if (c == fs.decimalSeparator && !separator) {
            accumulator += c;
            separator = true;
        }
    }
    double value = 0;
    format::TryStrToFloat(accumulator, value, fs);
    if (value == 0)
        return 0; // never a negative zero
    if (accumulator != u"0" && text.startsWith(u'-'))
        value = -value;
    return value;
}

QString NumEditText(double value, int decimals, const format::FormatSettings &fs)
{
    return format::FloatToStrFixed(value, decimals, false, fs);
}

KeyDecision NumEditKey(const NumEditState &state, QChar key, int decimals, const format::FormatSettings &fs)
{
    KeyDecision d{KeyAction::Type, key, state};
    NumEditState &s = d.state;
    auto refuse = [&] {
        d.action = KeyAction::Refuse;
        d.state = state;
        return d;
    };

    const QChar separator = fs.decimalSeparator;
    if (key == u',' || key == u'.')
        key = d.key = separator;

    const char16_t code = key.unicode();
    const bool allowed = code == keys::Copy || code == keys::Backspace || code == keys::Paste ||
                         code == keys::Cut || key == u',' || key == u'-' || key == u'.' || key == separator ||
                         (key >= u'0' && key <= u'9');
    if (!allowed)
        return refuse();

    const double value = NumEditValue(s.text, fs);
    // Nothing may be typed in front of the sign.
    if (value < 0 && s.selStart == 0 && s.selLength == 0 && key != u'-')
        return refuse();
    if (key == separator && decimals == 0)
        return refuse();

    if (key == u'-') {
        if (s.wholeTextSelected())
            return d;
        // The toggle edits the text itself and nothing is typed; for a zero value it swallows the
        // key and changes nothing.
        d.action = KeyAction::Cancel;
        const qsizetype before = s.text.size();
        if (value > 0)
            s.text.prepend(u'-');
        else if (value < 0)
            s.text.remove(0, 1);
        else
            return d;
        // The caret stays on the same digit.
        s.selStart = qMax(0, s.selStart + int(s.text.size() - before));
        s.selLength = 0;
        return d;
    }

    if (key == separator) {
        const qsizetype existing = s.text.indexOf(separator);
        // A second separator is never typed: the caret jumps just after the existing one, so
        // "12.34" with the caret at 1 gets the caret at 3.
        if (existing >= 0 && !s.wholeTextSelected()) {
            d.action = KeyAction::Cancel;
            s.selStart = int(existing) + 1;
            s.selLength = 0;
            return d;
        }
        // A new separator may leave at most `decimals` digits after it, so the rest is cut:
        // "12345", caret 2, decimals 2 becomes "1234", then "12.34" once the key is typed.
        if (!s.wholeTextSelected() && s.text.size() - s.selStart > decimals) {
            s.text.truncate(s.selStart + decimals);
            s.selLength = 0;
        }
    }

    // Decimal limit. Backspace, copy and cut add nothing, so they are never limited: a
    // backspace among full decimals deletes one character, and copying keeps the digits.
    const bool addsText = code != keys::Backspace && code != keys::Copy && code != keys::Cut;
    const qsizetype point = s.text.indexOf(separator);
    if (addsText && point >= 0 && s.selStart > point && s.text.size() - point - 1 >= decimals &&
        s.selLength == 0) {
        // With the caret inside full decimals the last digit goes, so "12.34" with the caret at 3
        // and key '5' ends as "12.53"; at the end of the text the key is refused.
        if (s.selStart < s.text.size())
            s.text.chop(1);
        else
            return refuse();
    }
    return d;
}

} // namespace controls
