#pragma once

#include "framework/C_Global_Form5.h"

#include <QChar>

#include <memory>

class QAction;
class QMenu;

namespace framework {
class KeyPreview;
}

/// The base of the single-record windows: the close button, Esc to close, Enter to move between
/// fields and the hooks inheriting windows override. Sizeable, with a minimise box.
///
/// The hooks are virtual and keep the system's names; an override calls the base first. They run
/// under the application's guard: an exception reaches the application's handler, a silent abort
/// ends the action quietly.
/// - FormCreate runs once, after every constructor: at the first showing, or when RunFormCreate() is
///   called (a window that needs its creation step at once, say to open its queries before it is
///   shown, calls it at the end of its constructor).
/// - FormShow runs each time the window is shown.
/// - FormDestroy runs when the window is released (Release() or deleteLater()), before any destructor.
/// - FormKeyPress sees every character typed in the window before the focused control (key preview).
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    /// The context menu; its one item Sair1 ("&Sair", Esc) clicks B_Sair.
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    /// Lets the application process its pending events.
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    virtual void FormDestroy(QObject *Sender);
    /// The Enter rule: an edit moves the focus on (the key is consumed), a grid selects its next
    /// column (wrapping to the first), a memo keeps its line break. Other keys pass unchanged.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    /// Closes the window.
    virtual void B_SairClick(QObject *Sender);
    /// Clicks B_Sair, so Esc does whatever B_Sair does (an inheriting window's B_SairClick too).
    virtual void Sair1Click(QObject *Sender);

    /// Runs FormCreate now unless it already ran.
    void RunFormCreate();
    /// Deferred free: FormDestroy, then the window is deleted when control returns to the event loop.
    void Release();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::unique_ptr<framework::KeyPreview> m_keyPreview;
    bool m_created = false;
    bool m_destroyed = false;
};
