#pragma once

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QWidget;

/// Pieces shared by the framework's windows: the white toolbar strip, its speed buttons, the key
/// preview and the Enter rule. Plain helpers; the windows keep the system's names for what they build.
namespace framework {

/// The strip every base window carries at its top: a white panel 37 high holding a 5-high white
/// strip, the 30-high tool bar and a bottom bevel line.
struct ToolBarStrip
{
    QWidget *panel = nullptr;    // Panel_ToolBar
    QWidget *topStrip = nullptr; // Panel_TopToolBar
    QWidget *toolBar = nullptr;  // ToolBar1: buttons left to right, hidden ones take no place
    QFrame *bevel = nullptr;     // Bevel_Panel
    QHBoxLayout *buttons = nullptr;
};

/// Builds the strip as the first child of `form`, named as the system names its parts.
ToolBarStrip buildToolBarStrip(QWidget *form);

/// A flat speed button of the strip (65 x 26 unless told): caption under the glyph place, bold navy
/// caption, hint as tool tip, never taking the focus (clicking it leaves the focus where it was, as
/// the platform's speed buttons do). The caption's "&" letter is its Alt accelerator.
QToolButton *addSpeedButton(const ToolBarStrip &strip, const QString &name, const QString &caption,
                            const QString &hint, int widthPx = 65, int heightPx = 26);
/// A thin divider of the strip.
QWidget *addDivider(const ToolBarStrip &strip, const QString &name, int widthPx);

/// The font of the system's windows: "MS Sans Serif", 8 points (height -11 at 96 dpi).
void applyFormFont(QWidget *form);

/// What Enter does in a window with the Enter rule, by the kind of the focused control.
enum class EnterAction {
    NextControl, // consume the key, focus the next control in tab order
    NextColumn,  // a grid: select its next column (the first after the last); the grid gets the key too
    PassOn       // a memo: the key is left alone (new line)
};
EnterAction enterActionFor(const QWidget *focused);

/// Applies the Enter rule to `key` for the window `form`: the focused control moves on or keeps it.
/// Sets `key` to null when the key is consumed.
void applyEnterRule(QWidget *form, QChar &key);

/// The key preview of a window: sees every key pressed in the window before the focused control
/// does. The handler gets the typed character (Enter as '\r'); setting it to null consumes the key.
/// The handler runs under the application's guard.
class KeyPreview : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QChar &key)>;
    KeyPreview(QWidget *form, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_form;
    Handler m_handler;
};

} // namespace framework
