#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <vector>

class QKeyEvent;
class QWidget;

namespace fennick {

// Every keyboard shortcut of the main window in one list: what it does
// (English, through tr()) and its keys. The window's shortcuts, the top bar's
// menu and the list that Help shows take their keys from it, and its filter
// lets them past the inputs that would keep them for themselves: a line's
// Ctrl+E (the end of the line), the currency list's own undo. So every
// shortcut works from every field.
class ShortcutMap : public QObject
{
    Q_OBJECT

public:
    enum class Command
    {
        newDocument,
        save,
        saved,
        documents,
        saveAsFile,
        openFile,
        exportPdf,
        print,
        send,
        undo,
        redo,
        shortcuts,
        quit,
    };
    struct Entry
    {
        Command command;
        const char *label; // English
        QList<QKeySequence> keys;
    };

    // In the order Help lists them.
    static const std::vector<Entry> &entries();
    static QList<QKeySequence> keys(Command command);
    // The first of them: the one menus and tooltips show.
    static QKeySequence key(Command command);
    static const char *label(Command command);
    static bool isShortcut(const QKeyEvent &event);

    // Watches the inputs of `window` (it is the window's child).
    explicit ShortcutMap(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};

} // namespace fennick
