/*
 * Offers printing and sending by e-mail of the screen the main window shows, both as window
 * shortcuts and as menu entries. The constructor makes the printer and the sender as children of
 * this object and adds a shortcut for each that can be used; menuActions() applies the same
 * conditions whenever a menu is built. Both routes end in print() and send().
 */
#include "PrintAndSendActions.h"

#include "DocumentSender.h"
#include "MainWindow.h"
#include "ShortcutMap.h"
#include "kit/ModalLayer.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"

#if FENNICK_PRINTING
#include "DocumentPrinter.h"
#endif

#include <QAction>

namespace fennick {

PrintAndSendActions::PrintAndSendActions(Workspace &workspace, Translator &translator, PdfExporter &exporter,
                                         MainWindow *window, QObject *parent)
    : QObject(parent), m_translator(translator), m_window(window)
{
#if FENNICK_PRINTING
    m_printer = new DocumentPrinter(workspace, translator, exporter.messages(), this);
#endif
    m_sender = new DocumentSender(workspace, translator, exporter, this);
    // The window owns the action, while the connection ends with this object. A modal layer lies
    // in the same window, where the shortcut still fires, so the handler does nothing while one is
    // open.
    const auto addShortcut = [this](QKeySequence keys, void (PrintAndSendActions::*action)() const) {
        auto *shortcut = new QAction(m_window);
        shortcut->setShortcut(keys);
        shortcut->setShortcutContext(Qt::WindowShortcut);
        connect(shortcut, &QAction::triggered, this, [this, action] {
            if (!ModalLayer::isOpenOver(m_window))
                (this->*action)();
        });
        m_window->addAction(shortcut);
    };
    // Stays null in a build without printing, which leaves out both shortcut and menu entry.
    if (m_printer)
        addShortcut(ShortcutMap::key(ShortcutMap::Command::print), &PrintAndSendActions::print);
    if (m_sender->available())
        addShortcut(ShortcutMap::key(ShortcutMap::Command::send), &PrintAndSendActions::send);
}

PrintAndSendActions::~PrintAndSendActions() = default;

void PrintAndSendActions::print() const
{
#if FENNICK_PRINTING
    // The screen is asked for at each call, since the window replaces it. The dropped task does
    // not stop the coroutine.
    [[maybe_unused]] auto task = m_printer->print(m_window->screen());
#endif
}

void PrintAndSendActions::send() const
{
    if (m_sender->available()) [[maybe_unused]]
        auto task = m_sender->send(m_window->screen());
}

// The labels are translated at the time of the call, so a menu needs a new list after a change of
// language. The entries call back into this object, which has to outlive them.
std::vector<TopBarAction> PrintAndSendActions::menuActions() const
{
    std::vector<TopBarAction> actions;
    if (m_printer) {
        TopBarAction print{"Print",   m_translator.tr("Print\u2026"),
                           QString(), [this] { this->print(); },
                           true,      ShortcutMap::key(ShortcutMap::Command::print)};
        actions.push_back(std::move(print));
    }
    if (m_sender->available()) {
        TopBarAction send{"Send", m_translator.tr("Send by e-mail\u2026"),     QString(), [this] { this->send(); },
                          true,   ShortcutMap::key(ShortcutMap::Command::send)};
        actions.push_back(std::move(send));
    }
    return actions;
}

} // namespace fennick
