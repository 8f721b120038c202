#include "controls/DesktopKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

const char *const kUnderDesktopKeys = "est11DesktopKeys";

// A widget belongs to a window under the rules when it, or a widget it was opened from (a popup's
// parent is its control; a file dialog's parent is the window that opened it), carries the mark.
bool underRules(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property(kUnderDesktopKeys).toBool())
            return true;
    return false;
}

bool typesText(const QKeyEvent *key)
{
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

class DesktopKeys : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);

        if (type == QEvent::ShortcutOverride && key->key() == Qt::Key_Escape &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The open list takes the key as a key press (a popup closes itself on Esc), so no
            // shortcut of the window behind it runs.
            QWidget *popup = QApplication::activePopupWidget();
            if (popup && (popup == widget || popup->isAncestorOf(widget)) && underRules(popup)) {
                key->accept();
                return true;
            }
            return false;
        }

        // AltGr reaches Qt without the Alt modifier on this desktop, so accented and other
        // third-level characters still type.
        if (!(key->modifiers() & Qt::AltModifier) || !typesText(key))
            return false;
        // An open menu's letters are its items' accelerators.
        if (qobject_cast<QMenu *>(widget) || qobject_cast<QMenuBar *>(widget))
            return false;
        if (!underRules(widget))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Not the control's to keep: the window's accelerator for the letter runs, if there is one.
            key->ignore();
            return true;
        }
        // No accelerator took it: an Alt letter types nothing and does nothing.
        key->accept();
        return true;
    }
};

QPointer<DesktopKeys> g_filter;

} // namespace

namespace controls {

void followDesktopKeys(QWidget *window)
{
    window->setProperty(kUnderDesktopKeys, true);
    if (!g_filter && QCoreApplication::instance()) {
        // Owned by the application object, so it goes with it when the library does not end it.
        g_filter = new DesktopKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
}

void endDesktopKeys()
{
    delete g_filter.data();
}

} // namespace controls
