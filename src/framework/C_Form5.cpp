/*
 * Wires the single-record window's close button, Esc menu action and key preview. It turns Qt's
 * show and deferred-delete events into the FormCreate, FormShow and FormDestroy hooks, each run
 * through Application::guard. m_created and m_destroyed keep the create and destroy hooks to at
 * most one run per window.
 */
#include "framework/C_Form5.h"

#include "framework/Application.h"
#include "framework/FormParts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    B_Sair =
        addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    connect(B_Sair, &QToolButton::clicked, this, Application::guarded(this, [this] { B_SairClick(B_Sair); }));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1); // the shortcut works anywhere in the window, not only while the menu is open
    connect(Sair1, &QAction::triggered, this, Application::guarded(this, [this] { Sair1Click(Sair1); }));

    // The preview passes each typed character to FormKeyPress by reference, so an override can
    // change or consume it.
    m_keyPreview =
        std::make_unique<framework::KeyPreview>(this, [this](QChar &key) { FormKeyPress(this, key); });
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::FormCreate(QObject *)
{
    QApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key)
{
    framework::applyEnterRule(this, Key);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    B_Sair->click();
}

void TF_Single_Form5::RunFormCreate()
{
    if (m_created)
        return;
    m_created = true;
    // m_created is set before the hook runs, so a FormCreate that shows the window or throws is
    // not run again.
    Application::guard(this, [this] { FormCreate(this); });
}

void TF_Single_Form5::Release()
{
    deleteLater();
}

bool TF_Single_Form5::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DeferredDelete:
        // The flag keeps FormDestroy to one run; the event still goes on to the base class, which
        // deletes the window after the hook.
        if (!m_destroyed) {
            m_destroyed = true;
            Application::guard(this, [this] { FormDestroy(this); });
        }
        break;
    default:
        break;
    }
    return TF_Global_Form5::event(event);
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, come from the window system and run
    // neither hook; only shows the application requests do.
    if (event->spontaneous())
        return;
    RunFormCreate();
    Application::guard(this, [this] { FormShow(this); });
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu3->popup(event->globalPos());
}
