#pragma once

#include "format/FormatSettings.h"

#include <QChar>
#include <QString>

namespace controls {

/// What the key rules of TNumEdit see of the edit: its text and its selection. With nothing
/// selected, selStart is the caret.
struct NumEditState
{
    QString text;
    int selStart = 0;
    int selLength = 0;

    /// Also true for an empty text, where there is nothing to select.
    bool wholeTextSelected() const { return selLength == text.size(); }
    bool operator==(const NumEditState &) const = default;
};

/// Control codes that reach the key rules as characters.
namespace keys {
inline constexpr char16_t Copy = 3;
inline constexpr char16_t Backspace = 8;
inline constexpr char16_t Enter = 13;
inline constexpr char16_t Paste = 22;
inline constexpr char16_t Cut = 24;
inline constexpr char16_t Escape = 27;
} // namespace keys

enum class KeyAction {
    Refuse, ///< beep; nothing is typed and nothing changes
    Cancel, ///< the rules did the work on the state; nothing is typed
    Type,   ///< the key goes to the edit, at the state's caret or selection
};

struct KeyDecision
{
    KeyAction action = KeyAction::Type;
    QChar key;          ///< the key to type (a comma or full stop has become the decimal separator)
    NumEditState state; ///< text and selection to set before typing
};

/// Reads the number in an edit text: digits and the first decimal separator count, everything
/// else is skipped; a "-" as the first character makes a non-zero number negative.
double NumEditValue(const QString &text,
                    const format::FormatSettings &fs = format::FormatSettings::current());

/// The text that holds `value`: fixed notation, exactly `decimals` decimals, no grouping.
QString NumEditText(double value, int decimals,
                    const format::FormatSettings &fs = format::FormatSettings::current());

/// Decides what one key press does: the filter, the minus toggle, the decimal separator's jump
/// and cut, and the decimal limit.
KeyDecision NumEditKey(const NumEditState &state, QChar key, int decimals,
                       const format::FormatSettings &fs = format::FormatSettings::current());

} // namespace controls
