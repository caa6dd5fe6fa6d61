/*
 * Keeps the window's key bindings in one static table and makes them win over the focused input.
 * The lookups walk that table, so keys, labels and the membership test cannot disagree. An
 * instance filters the application's events from its construction on. When a ShortcutOverride
 * reaches a widget of its window and isShortcut finds the keys in the table, the event is
 * swallowed unaccepted, and Qt goes on to match the window's shortcuts.
 */
#include "ShortcutMap.h"

#include "kit/ModalLayer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace fennick {

const std::vector<ShortcutMap::Entry> &ShortcutMap::entries()
{
    static const std::vector<Entry> all = {
        {Command::newDocument, "New", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {Command::save, "Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {Command::saved, "Saved", {QKeySequence(Qt::CTRL | Qt::Key_H)}},
        {Command::documents, "Documents", {QKeySequence(Qt::CTRL | Qt::Key_L)}},
        {Command::saveAsFile, "Save as file\u2026", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
        {Command::openFile, "Open file\u2026", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {Command::exportPdf, "Export PDF", {QKeySequence(Qt::CTRL | Qt::Key_E)}},
#if FENNICK_PRINTING
        {Command::print, "Print\u2026", {QKeySequence(Qt::CTRL | Qt::Key_P)}},
#endif
        {Command::send, "Send by e-mail\u2026", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}},
        {Command::undo, "Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        // Both: Ctrl+Y is redo on Windows and in many programs on Linux too.
        {Command::redo, "Redo", {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {Command::shortcuts, "Keyboard shortcuts", {QKeySequence(Qt::Key_F1)}},
        {Command::quit, "Quit", {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
    };
    return all;
}

QList<QKeySequence> ShortcutMap::keys(Command command)
{
    for (const Entry &entry : entries()) {
        if (entry.command == command)
            return entry.keys;
    }
    // A command without a row has no keys, as with print when FENNICK_PRINTING is 0.
    return {};
}

QKeySequence ShortcutMap::key(Command command)
{
    const QList<QKeySequence> all = keys(command);
    // Calling front() on an empty list is undefined, hence the test. For redo this gives Ctrl+Y.
    return all.isEmpty() ? QKeySequence() : all.front();
}

const char *ShortcutMap::label(Command command)
{
    for (const Entry &entry : entries()) {
        if (entry.command == command)
            return entry.label;
    }
    return "";
}

bool ShortcutMap::isShortcut(const QKeyEvent &event)
{
    // Key and modifiers are compared together: Ctrl+Shift+Z matches redo's second sequence, Z
    // alone matches nothing.
    const QKeySequence pressed(event.keyCombination());
    for (const Entry &entry : entries()) {
        if (entry.keys.contains(pressed))
            return true;
    }
    return false;
}

ShortcutMap::ShortcutMap(QWidget *window) : QObject(window), m_window(window)
{
    // Filtering at the application covers inputs created later too; none has to be registered.
    QCoreApplication::instance()->installEventFilter(this);
}

bool ShortcutMap::eventFilter(QObject *watched, QEvent *event)
{
    // Qt asks the focused input first whether it wants the keys; saying no
    // for it hands them to the window's shortcut. A layer over the window
    // (the saved sheet, the preview page) keeps its inputs' keys.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != m_window || ModalLayer::isOpenOver(m_window))
        return false;
    if (!isShortcut(*static_cast<QKeyEvent *>(event)))
        return false;
    // Returning true alone keeps the input from seeing the event; it must also stay unaccepted, or
    // Qt would treat the keys as claimed and skip the shortcut.
    event->ignore();
    return true;
}

} // namespace fennick
