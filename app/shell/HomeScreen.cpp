#include "HomeScreen.h"

#include "PreviewPage.h"
#include "ShortcutMap.h"
#include "TopBar.h"
#include "editor/InvoiceForm.h"
#include "kit/ModalLayer.h"
#include "kit/Theme.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "preview/PreviewPanel.h"
#include "workspace/Workspace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace fennick {

HomeScreen::HomeScreen(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                       std::vector<TopBarAction> actions, QWidget *parent, InvoiceForm::Build formBuild)
    : QWidget(parent), m_workspace(workspace), m_translator(translator), m_theme(theme), m_actions(std::move(actions)),
      m_form(new InvoiceForm(workspace, translator, theme, exporter, this, formBuild)), m_divider(new QFrame(this)),
      m_preview(new PreviewPanel(workspace, translator, theme, exporter, this)), m_exporter(exporter)
{
    setObjectName(QStringLiteral("homeScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_divider->setObjectName(QStringLiteral("bodyDivider"));
    m_divider->setFixedWidth(1);
    body->addWidget(m_form);
    body->addWidget(m_divider);
    body->addWidget(m_preview, 1);
    column->addLayout(body, 1); // the top bar goes in front of it, see arrange()
    connect(m_form, &InvoiceForm::previewRequested, this,
            [this, &exporter] { new PreviewPage(m_workspace, m_translator, m_theme, exporter, window()); });
    // A screen fills its window: start at that size, so the first
    // arrangement is the one shown.
    if (parent)
        resize(parent->size());
    arrange(width() >= wideWidth);
    addShortcuts(exporter);
}

void HomeScreen::addShortcuts(PdfExporter &exporter)
{
    const auto add = [this](const QList<QKeySequence> &keys, std::function<void()> run) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, run] {
            // A layer over the window (the saved sheet, the preview page)
            // has the keyboard: the screen behind does nothing.
            if (!ModalLayer::isOpenOver(window()))
                run();
        });
    };
    // The menu's file actions have theirs on the window already.
    for (const TopBarAction &action : m_actions) {
        if (!action.shortcut.isEmpty() && !action.menuOnly)
            add({action.shortcut}, action.action);
    }
    using Command = ShortcutMap::Command;
    add(ShortcutMap::keys(Command::exportPdf), [this] { exportPdf(); });
    add(ShortcutMap::keys(Command::undo), [this] { m_workspace.undo(); });
    add(ShortcutMap::keys(Command::redo), [this] { m_workspace.redo(); });
}

void HomeScreen::exportPdf()
{
    [[maybe_unused]] auto task = m_exporter.exportPdf(m_form);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= wideWidth;
    if (wide != m_wide)
        arrange(wide);
}

void HomeScreen::arrange(bool wide)
{
    const bool changed = m_arranged && wide != m_wide;
    m_wide = wide;
    m_arranged = true;
    rebuildTopBar();
    if (wide) {
        m_form->setFixedWidth(formWidth);
    } else {
        m_form->setMinimumWidth(0);
        m_form->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_form->setWide(wide);
    m_divider->setVisible(wide);
    m_preview->setVisible(wide);
    if (changed)
        Q_EMIT arrangementChanged(wide);
}

void HomeScreen::setActions(std::vector<TopBarAction> actions)
{
    m_actions = std::move(actions);
    rebuildTopBar();
}

void HomeScreen::rebuildTopBar()
{
    // It holds no input: building it anew is the simple way to follow the
    // arrangement, the language and the theme.
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (m_topBar) {
        m_topBar->hide();
        m_topBar->setParent(nullptr);
        m_topBar->deleteLater(); // its language menu may be what asked
    }
    m_topBar = new TopBar(m_translator, m_theme, QString::fromStdString(m_workspace.profile().displayName),
                          QString::fromStdString(m_workspace.profile().slug), m_actions, m_wide, this);
    column->insertWidget(0, m_topBar);
}

} // namespace fennick
