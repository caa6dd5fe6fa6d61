#include "QtEngine.h"

#include "FirstFrameProbe.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "ViewContainer.h"
#include "core/HeapReuse.h"
#include "editor/LogoNormalizer.h"
#include "kit/FirstFrame.h"
#include "shell/SystemColorScheme.h"
#include "workspace/DocumentProfile.h"
#include "workspace/DocumentStore.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace fennick {

namespace {
// QApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "fennick";
char *applicationArgv[] = {applicationName, nullptr};

QApplication &application()
{
    static QApplication *app = [] {
        QApplication::setOrganizationName(QStringLiteral("belrino"));
        QApplication::setApplicationName(QStringLiteral("Fennick"));
        QApplication::setApplicationVersion(QStringLiteral(FENNICK_VERSION));
        // The host's window closes the program; Qt has no top-level of its own.
        QApplication::setQuitOnLastWindowClosed(false);
        return new QApplication(applicationArgc, applicationArgv);
    }();
    return *app;
}

HWND topLevelOf(QWidget *window)
{
    return window ? GetAncestor(HWND(window->winId()), GA_ROOT) : nullptr;
}
} // namespace

QtEngine::QtEngine() = default;

QtEngine::~QtEngine()
{
    // The screens and the workspace first (the workspace finishes what it
    // stores), then the window they were shown in.
    m_startup.reset();
    m_container.reset();
    m_instance.reset();
}

std::unique_ptr<QtEngine> QtEngine::create(const std::vector<std::string> &arguments, int &exitStatus)
{
    // fennick.exe [FILE.fennick]
    std::optional<QString> file;
    for (const std::string &argument : arguments) {
        if (argument == "-h" || argument == "--help") {
            std::printf("Usage: fennick [FILE.fennick]\n\nMakes invoices and estimates and exports them as PDF "
                        "files.\nFILE: a document file to open; when Fennick already runs, it opens there.\n");
            exitStatus = 0;
            return nullptr;
        }
        if (argument == "--version") {
            std::printf("fennick %s\n", FENNICK_VERSION);
            exitStatus = 0;
            return nullptr;
        }
        if ((argument.size() > 1 && argument[0] == '-') || file) {
            std::fprintf(stderr, "fennick: unexpected argument %s\nUsage: fennick [FILE.fennick]\n", argument.c_str());
            exitStatus = 64;
            return nullptr;
        }
        file = QString::fromStdString(argument);
    }
    reuseFreedHeap();
    QApplication &app = application();
    // The screens are drawn in the program's own theme, light or dark, as
    // on Linux; the native style draws its parts in the system's colours.
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (file)
        file = QFileInfo(*file).absoluteFilePath();
    std::unique_ptr<QtEngine> engine(new QtEngine);
    engine->m_file = file;
    engine->m_instance = std::make_unique<SingleInstance>();
    // The running one may bring its window to the front although it is not
    // the foreground process: this start is, and lets it.
    AllowSetForegroundWindow(ASFW_ANY);
    const QString dataFolder = DocumentStore::folderFor(QString::fromStdString(DocumentProfile::invoice().slug));
    switch (engine->m_instance->start(file.value_or(QString()), dataFolder)) {
    case SingleInstance::Start::handedOver:
        exitStatus = 0;
        return nullptr;
    case SingleInstance::Start::busy:
        SingleInstance::showBusyNotice();
        exitStatus = 1;
        return nullptr;
    case SingleInstance::Start::first:
        break;
    }
    SystemColorScheme::lookUpAhead();
    useInterfaceFont();
    setImageAllocationLimit();
    // The icon of the program file, for the windows Qt opens (the dialogs).
    FirstFrame::whenShown(&app, [] {
        if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)))
            QApplication::setWindowIcon(QIcon(QPixmap::fromImage(QImage::fromHICON(icon))));
    });
    engine->m_startup = std::make_unique<Startup>();
    QtEngine *self = engine.get();
    engine->m_startup->setWindowPresenter([self](QWidget *window) { self->embed(window); },
                                          [](QWidget *window) {
                                              HWND top = topLevelOf(window);
                                              if (IsIconic(top))
                                                  ShowWindow(top, SW_RESTORE);
                                              SetForegroundWindow(top);
                                              window->activateWindow();
                                          });
    QObject::connect(engine->m_instance.get(), &SingleInstance::fileReceived, engine.get(),
                     [self](const QString &received) { self->m_startup->openFromOutside(received); });
    return engine;
}

HWND QtEngine::createView(int width, int height)
{
    if (!m_container) {
        m_container = std::make_unique<ViewContainer>(width, height);
        if (!m_container->handle())
            return nullptr;
    }
    if (!m_started) {
        m_started = true;
        // The language is read from the keyring before the screens are
        // made; the window is put into the view once it is complete.
        [[maybe_unused]] auto starting = m_startup->run(m_file);
    }
    return m_container->handle();
}

void QtEngine::embed(QWidget *window)
{
    m_window = window;
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->winId();
    QWindow *native = window->windowHandle();
    native->setParent(m_container->window());
    FirstFrameProbe::installOn(window);
    window->installEventFilter(this);
    window->show();
    // Placed after showing, which applies the geometry Qt kept for it as a
    // top-level window.
    m_container->setContent(HWND(window->winId()));
    if (HWND top = topLevelOf(window))
        SetWindowTextW(top, reinterpret_cast<const wchar_t *>(window->windowTitle().utf16()));
    forceRedraw();
}

void QtEngine::setNextFrameCallback(std::function<void()> callback)
{
    m_frameCallback = std::move(callback);
}

void QtEngine::forceRedraw()
{
    if (!m_window || m_framePending)
        return;
    m_framePending = true;
    // While the host's window is hidden, the child in it is never exposed
    // and never painted: the frame is drawn off the screen instead, which
    // lays out and paints the whole window once, and the host shows it
    // complete. Once the window is on the screen, its own next paint counts.
    if (!IsWindowVisible(topLevelOf(m_window))) {
        QTimer::singleShot(0, this, [this] {
            if (!m_window)
                return;
            [[maybe_unused]] const QPixmap frame = m_window->grab();
            frameDrawn();
        });
    } else {
        m_window->update();
    }
}

void QtEngine::frameDrawn()
{
    m_framePending = false;
    if (auto callback = std::exchange(m_frameCallback, nullptr))
        callback();
}

bool QtEngine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Paint && m_framePending && IsWindowVisible(topLevelOf(m_window))) {
            // After this paint has been flushed to the screen.
            QTimer::singleShot(0, this, [this] { frameDrawn(); });
        } else if (event->type() == QEvent::WindowTitleChange) {
            if (HWND top = topLevelOf(m_window))
                SetWindowTextW(top, reinterpret_cast<const wchar_t *>(m_window->windowTitle().utf16()));
        }
    }
    return false;
}

bool QtEngine::handleTopLevelMessage(HWND, UINT message, WPARAM, LPARAM lparam, LRESULT *)
{
    // Broadcasts reach top-level windows only: the colour scheme's change
    // is passed on to the program's scheme; the host still themes its title
    // bar itself.
    if (message == WM_SETTINGCHANGE && lparam &&
        std::wcscmp(reinterpret_cast<const wchar_t *>(lparam), L"ImmersiveColorSet") == 0)
        SystemColorScheme::systemSettingChanged();
    return false;
}

void QtEngine::registerService(const std::string &name)
{
    m_services.push_back(name);
}

} // namespace fennick
