#pragma once

#include <QLineEdit>

#include <functional>

/// Single-line edit for numbers. While focused it shows the plain number being typed and filters
/// keys (digits, one decimal separator, the minus sign as a toggle); unfocused it draws the number
/// with a fixed number of decimals, optionally grouped. The text is the only store of the number.
///
/// Events: OnEnter, OnExit and OnOutOfRange are Qt signals. OnExit fires when the focus moves to
/// another control of the window (not when the window itself is deactivated) and the value passed
/// the range check. OnOutOfRange fires instead when it did not; with nothing connected to it the
/// control beeps. OnKeyDown and OnKeyPress are std::function fields because they may change or
/// cancel the key (set it to 0).
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)

public:
    explicit TNumEdit(QWidget *parent = nullptr);

    /// Read from the text each time; writing replaces the text (and selects it when focused).
    double Value() const;
    void setValue(double value);

    int Decimals() const { return m_decimals; }
    /// 0 to 18; 0 forbids the decimal separator. Rewrites the text in the new format.
    void setDecimals(int decimals);

    /// Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter, for typing and drawing alike. Hides
    /// QLineEdit::setAlignment so every change goes through here.
    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
    void setAlignment(Qt::Alignment alignment);

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    /// Range checked on leaving the control; both 0 means no range, otherwise both bounds apply.
    double MinValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }

    /// The text drawn while unfocused.
    QString formattedText() const;

    /// Called first for every key pressed, with the Qt key code; setting it to 0 consumes the key.
    std::function<void(TNumEdit *Sender, int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    /// Called for every character before the control's own rules; may change it, or cancel it
    /// with QChar().
    std::function<void(TNumEdit *Sender, QChar &Key)> OnKeyPress;

signals:
    void OnEnter(TNumEdit *Sender);
    void OnExit(TNumEdit *Sender);
    void OnOutOfRange(TNumEdit *Sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void writeText(const QString &text);
    bool fits(const QString &text) const;
    QRect textRect() const;
    void typeKey(QChar key, QKeyEvent *event);

    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;

    bool m_entered = false;      // between a real focus enter and exit
    bool m_clickFocused = false; // focus came with the mouse press being handled
};
