/*
 * An event filter on the application sees key presses before the widgets do and turns a plain
 * Enter on a focused, enabled button into a click or an opened menu.
 */
#include "EnterKey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace fennick {

EnterKey::EnterKey(QObject *parent) : QObject(parent) {}

void EnterKey::install()
{
    // Cleared when the application deletes its child filter, so a later application gets a new
    // one.
    static QPointer<EnterKey> filter;
    if (!filter && qApp) {
        filter = new EnterKey(qApp);
        qApp->installEventFilter(filter);
    }
}

bool EnterKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, which is masked out; Ctrl+Enter and the like pass
    // through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog *>(button->window()))
        return false;
    if (key->isAutoRepeat())
        return true; // one press, however long the key is held
    auto *tool = qobject_cast<QToolButton *>(button);
    // A DelayedPopup button has a click action of its own, so it is clicked.
    if (tool && tool->menu() && tool->popupMode() != QToolButton::DelayedPopup)
        tool->showMenu();
    else
        button->click();
    return true;
}

} // namespace fennick
