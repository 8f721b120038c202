#pragma once

#include <QDate>
#include <QLineEdit>

/// A date edit with masked input ("dd/mm/yyyy", date only) that can be emptied: blanking every digit
/// gives no date. Leaving it with a date that does not exist restores the last date it held and beeps,
/// so date() is always either a real date or null.
class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    /// The date shown; null when the edit is empty.
    QDate date() const { return m_date; }
    /// Shows the date (a null date empties the edit).
    void setDate(const QDate &date);
    /// What the edit shows: "dd/mm/yyyy", or empty.
    QString dateText() const;

signals:
    /// The date changed, by typing (on leaving the edit) or by setDate.
    void dateChanged(const QDate &date);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void commitText();

    QDate m_date;
};
