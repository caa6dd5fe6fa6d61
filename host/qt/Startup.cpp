/*
 * Brings the program up in a coroutine and opens the files handed to it. run() can suspend at its
 * awaits, so openFromOutside() may be called while m_root is still null. Until m_restored is set,
 * a file waits in m_pending; afterwards it goes straight to the root's file actions. A custom
 * presenter has to be set before run() to affect the first show.
 */
#include "Startup.h"

#include "FirstFrameProbe.h"
#include "WidgetMapProbe.h"
#include "core/Clock.h"
#include "core/SourceDateEpoch.h"
#include "kit/SecureSettings.h"
#include "kit/Translator.h"
#include "shell/ApplicationRoot.h"
#include "shell/DocumentFileActions.h"
#include "shell/MainWindow.h"
#include "workspace/FontAssets.h"
#include "workspace/RestoreState.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#include <cstdio>

namespace fennick {

Startup::Startup()
    : m_show([](QWidget *window) { window->show(); }), m_bringToFront([](QWidget *window) {
          window->showNormal();
          window->raise();
          window->activateWindow();
      })
{}
Startup::~Startup() = default;

void Startup::setWindowPresenter(std::function<void(QWidget *)> show, std::function<void(QWidget *)> bringToFront)
{
    m_show = std::move(show);
    m_bringToFront = std::move(bringToFront);
}

QCoro::Task<> Startup::run(std::optional<QString> file)
{
    m_pending = std::move(file);
    m_settings = std::make_unique<KeychainSettings>();
    m_translator = std::make_unique<Translator>(m_settings.get());
    auto restoringLanguage = m_translator->restoreLanguage();
    co_await restoringLanguage;
    // A pinned "now" for reproducible files, as the renderer takes it.
    auto pinned = sourceDateClock();
    // A null clock in the variant is no error: m_clock stays empty and the system clock is used
    // without a message.
    if (auto *clock = std::get_if<std::unique_ptr<FixedClock>>(&pinned))
        m_clock = std::move(*clock);
    else
        std::fprintf(stderr, "fennick: %s; the system clock is used\n", std::get<std::string>(pinned).c_str());
    m_workspace = std::make_unique<Workspace>(
        DocumentProfile::invoice(), m_clock ? static_cast<const Clock &>(*m_clock) : Clock::system(), loadFontAssets);
    // Started here but awaited only after the window is shown, so a slow restore does not delay
    // the window.
    auto restoring = restoreState(*m_workspace);
    m_root = std::make_unique<ApplicationRoot>(*m_workspace, *m_translator, nullptr, InvoiceForm::Build::visibleFirst);
    // The window is complete before it is shown, so its first frame is the
    // whole screen.
    FirstFrameProbe::installOn(m_root->window());
    WidgetMapProbe::installOn(m_root->window());
    m_show(m_root->window());
    co_await restoring;
    // Has to be set before the call below, which would otherwise put the file back into m_pending.
    m_restored = true;
    if (m_pending) {
        const QString pending = *m_pending;
        m_pending.reset();
        openFromOutside(pending);
    }
}

void Startup::openFromOutside(const QString &file)
{
    if (!m_restored) {
        // The last file wins: if a is pending and b arrives, only b is opened. An empty request
        // leaves a in place.
        if (!file.isEmpty())
            m_pending = file;
        return;
    }
    m_bringToFront(m_root->window());
    if (!file.isEmpty()) {
        // Dropping the QCoro task does not cancel it; the opening runs on.
        [[maybe_unused]] auto opening = m_root->fileActions().openPath(file);
    }
}

void useInterfaceFont()
{
    for (const char *weight : {"Regular", "SemiBold", "Bold", "ExtraBold"}) {
        QFile file(QStringLiteral(":/packages/belrino_core/fonts/PublicSans-%1.ttf").arg(QLatin1String(weight)));
        if (file.open(QIODevice::ReadOnly))
            QFontDatabase::addApplicationFontFromData(file.readAll());
    }
    QFont font(QStringLiteral("Public Sans"));
    font.setPointSizeF(10);
    QApplication::setFont(font);
}

} // namespace fennick
