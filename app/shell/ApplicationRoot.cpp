#include "ApplicationRoot.h"

#include "DocumentFileActions.h"
#include "DocumentsScreen.h"
#include "FileDropFilter.h"
#include "HomeScreen.h"
#include "MainWindow.h"
#include "PrintAndSendActions.h"
#include "SavedPanel.h"
#include "ShortcutMap.h"
#include "ShortcutsDialog.h"
#include "SystemColorScheme.h"
#include "core/DocumentJson.h"
#include "core/JsonText.h"
#include "kit/LiveText.h"
#include "kit/ModalLayer.h"
#include "kit/QtTextFallback.h"
#include "kit/ThemedIcon.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fennick {

namespace {
// The workspace says what went wrong; the message bar says it went well.
QCoro::Task<> issueCurrent(Workspace &workspace, QPointer<TransientMessageBar> messages, const Translator &translator)
{
    const char *said = "Invoice issued: its PDF is kept in the register.";
    switch (workspace.document().documentType) {
    case DocumentKind::creditNote:
        said = "Credit note issued: its PDF is kept in the register.";
        break;
    case DocumentKind::correctiveInvoice:
        said = "Corrective invoice issued: its PDF is kept in the register.";
        break;
    case DocumentKind::invoice:
    case DocumentKind::estimate:
        break;
    }
    const QString issued = translator.tr(said);
    auto issuing = workspace.issueCurrent();
    const bool done = co_await issuing;
    if (done && messages)
        messages->showMessage(issued);
}
} // namespace

ApplicationRoot::ApplicationRoot(Workspace &workspace, Translator &translator, QObject *parent,
                                 InvoiceForm::Build firstForm)
    : QObject(parent), m_workspace(workspace), m_translator(translator), m_scheme(new SystemColorScheme(this)),
      m_window(std::make_unique<MainWindow>()),
      m_exporter(new PdfExporter(workspace, translator, m_window->messages(), this)),
      m_fileActions(new DocumentFileActions(workspace, translator, m_window.get(), this)),
      m_printAndSend(new PrintAndSendActions(workspace, translator, *m_exporter, m_window.get(), this))
{
    m_qtFallback = std::make_unique<QtTextFallback>(translator);
    QCoreApplication::installTranslator(m_qtFallback.get());
    m_theme = Theme::forScheme(m_scheme->isDark());
    connect(m_scheme, &SystemColorScheme::changed, this, &ApplicationRoot::setDark);
    // Queued: the change is announced from inside the language menu's own
    // signal, and the rebuild deletes that menu.
    connect(&translator.notifier(), &LanguageNotifier::currentLanguageChanged, this, &ApplicationRoot::followLanguage,
            Qt::QueuedConnection);
    // Where the user looks, for longer than the status keeps it, with the
    // undo that brings the draft back: only while the document is still the
    // one that replaced it, since an undo after later edits would take back
    // those instead.
    connect(&workspace, &Workspace::draftKept, this, [this] {
        Workspace *ws = &m_workspace;
        const std::string replacement = toJsonText(documentToJson(ws->document()));
        m_window->messages()->showMessage(m_translator.tr("The previous draft is in your saved documents."),
                                          m_translator.tr("Undo"), [ws, replacement] {
                                              if (toJsonText(documentToJson(ws->document())) == replacement)
                                                  ws->undo();
                                          });
    });
    connect(this, &ApplicationRoot::savedPanelRequested, this,
            [this] { new SavedPanel(m_workspace, m_translator, m_theme, m_window->messages(), m_window.get()); });
    connect(this, &ApplicationRoot::documentsScreenRequested, this,
            [this] { new DocumentsScreen(m_workspace, m_translator, m_theme, m_window->messages(), m_window.get()); });
    // The window holds the file shortcuts, so they work in either arrangement
    // and survive every rebuild of the screens.
    const auto addShortcut = [this](QKeySequence keys, QCoro::Task<> (DocumentFileActions::*action)()) {
        auto *shortcut = new QAction(m_window.get());
        shortcut->setShortcut(keys);
        shortcut->setShortcutContext(Qt::WindowShortcut);
        connect(shortcut, &QAction::triggered, this, [this, action] {
            if (ModalLayer::isOpenOver(m_window.get()))
                return; // the sheet or the preview page has the keyboard
            [[maybe_unused]] auto task = (m_fileActions->*action)();
        });
        m_window->addAction(shortcut);
    };
    addShortcut(ShortcutMap::key(ShortcutMap::Command::saveAsFile), &DocumentFileActions::saveAsFile);
    addShortcut(ShortcutMap::key(ShortcutMap::Command::openFile), &DocumentFileActions::openFile);
    const auto addWindowShortcut = [this](ShortcutMap::Command command, std::function<void()> run) {
        auto *shortcut = new QAction(m_window.get());
        shortcut->setShortcuts(ShortcutMap::keys(command));
        shortcut->setShortcutContext(Qt::WindowShortcut);
        connect(shortcut, &QAction::triggered, this, [this, run] {
            if (!ModalLayer::isOpenOver(m_window.get()))
                run();
        });
        m_window->addAction(shortcut);
    };
    addWindowShortcut(ShortcutMap::Command::shortcuts, [this] { showShortcuts(); });
    addWindowShortcut(ShortcutMap::Command::quit, [this] { m_window->close(); });
    new ShortcutMap(m_window.get());
    new FileDropFilter(m_window.get(),
                       [this](const QString &path) { [[maybe_unused]] auto task = m_fileActions->openPath(path); });
    applyTheme();
    build(firstForm);
}

ApplicationRoot::~ApplicationRoot() = default;

void ApplicationRoot::showShortcuts()
{
    auto *dialog = new ShortcutsDialog(m_translator, m_window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

HomeScreen *ApplicationRoot::homeScreen() const
{
    return qobject_cast<HomeScreen *>(m_window->screen());
}

QString ApplicationRoot::applicationTitle() const
{
    return m_translator.tr("Fennick \u2013 belrino");
}

void ApplicationRoot::setDark(bool dark)
{
    if (dark == m_theme.isDark)
        return;
    m_theme = Theme::forScheme(dark);
    applyTheme();
    // Everything on screen restyles in place: the style sheet and palette
    // reach every widget, the icons are drawn again in the new colours.
    ThemedIcon::restyle(m_window.get(), m_theme);
    if (HomeScreen *screen = homeScreen())
        screen->rebuildTopBar();
}

void ApplicationRoot::applyTheme()
{
    QApplication::setPalette(m_theme.palette());
    qApp->setStyleSheet(m_theme.styleSheet());
}

void ApplicationRoot::applyQtTranslations(const QString &code)
{
    // Qt's own dialogs (the date picker, the file dialogs) in the language.
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_qtTranslator = std::make_unique<QTranslator>();
    if (code != QLatin1String("en") &&
        m_qtTranslator->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator.get());
}

void ApplicationRoot::applyLocale()
{
    const QString code = m_translator.currentLanguage();
    QLocale::setDefault(QLocale(code));
    applyQtTranslations(code);
    const Qt::LayoutDirection direction = m_translator.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    QApplication::setLayoutDirection(direction);
    m_window->setLayoutDirection(direction);
    m_window->setAccessibleName(applicationTitle());
}

void ApplicationRoot::followLanguage()
{
    applyLocale();
    // Every live text is looked up again in place, the open sheet and the
    // preview page included; what the user typed, the focus, the scroll
    // position and an export under way stay.
    LiveText::retranslate(m_window.get(), m_translator);
    QEvent changed(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_window.get(), &changed);
    // The menu's file actions carry their labels translated.
    if (HomeScreen *screen = homeScreen())
        screen->setActions(topBarActions());
}

void ApplicationRoot::build(InvoiceForm::Build form)
{
    applyLocale();
    // Made inside the window at the window's size: the screen is arranged
    // once, for that width, and no finished widget tree is moved into the
    // window afterwards (each move restyles every widget under it).
    auto *screen =
        new HomeScreen(m_workspace, m_translator, m_theme, *m_exporter, topBarActions(), m_window.get(), form);
    m_window->setScreen(screen);
}

std::vector<TopBarAction> ApplicationRoot::topBarActions()
{
    Workspace &ws = m_workspace;
    using Command = ShortcutMap::Command;
    std::vector<TopBarAction> actions = {
        {"Sample", QStringLiteral("Load sample"), QString(), [&ws] { ws.loadSample(); }},
        {"New", QStringLiteral("New invoice"), QStringLiteral("note_add"), [&ws] { ws.newDocument(); }, false,
         ShortcutMap::key(Command::newDocument)},
        {"Save", QStringLiteral("Save on this device"), QStringLiteral("save"),
         [&ws] { [[maybe_unused]] auto task = ws.saveToList(); }, false, ShortcutMap::key(Command::save)},
        {"Saved", QStringLiteral("Saved invoices"), QStringLiteral("history"), [this] { Q_EMIT savedPanelRequested(); },
         false, ShortcutMap::key(Command::saved)},
        {"Documents", QStringLiteral("Documents"), QStringLiteral("folder_open"),
         [this] { Q_EMIT documentsScreenRequested(); }, false, ShortcutMap::key(Command::documents)},
    };
    TopBarAction issue{"IssueInvoice", m_translator.tr("Issue invoice\u2026"), QString(), [this] {
                           [[maybe_unused]] auto task = issueCurrent(m_workspace, m_window->messages(), m_translator);
                       }};
    issue.menuOnly = true;
    actions.push_back(std::move(issue));
    for (TopBarAction &action : m_printAndSend->menuActions())
        actions.push_back(std::move(action));
    for (TopBarAction &action : m_fileActions->menuActions())
        actions.push_back(std::move(action));
    // The menu shows the rest of the window's shortcuts too; the window
    // holds the keys (the home screen those of the document).
    const auto menuEntry = [this](const char *name, Command command, std::function<void()> run) {
        TopBarAction entry{name, m_translator.tr(ShortcutMap::label(command)), QString(), std::move(run)};
        entry.menuOnly = true;
        entry.shortcut = ShortcutMap::key(command);
        return entry;
    };
    actions.push_back(menuEntry("ExportPdf", Command::exportPdf, [this] {
        if (HomeScreen *screen = homeScreen())
            screen->exportPdf();
    }));
    actions.push_back(menuEntry("Undo", Command::undo, [&ws] { ws.undo(); }));
    actions.push_back(menuEntry("Redo", Command::redo, [&ws] { ws.redo(); }));
    actions.push_back(menuEntry("Shortcuts", Command::shortcuts, [this] { showShortcuts(); }));
    actions.push_back(menuEntry("Quit", Command::quit, [this] { m_window->close(); }));
    return actions;
}

} // namespace fennick
