/*
 * Runs the engine's view inside a top-level window and ties its life to that window. onCreate()
 * builds the engine, controller and view in turn, and a false from it makes Win32Window::create()
 * destroy the window again. While m_controller is set, messageHandler() offers messages to it
 * before the base class sees them.
 */
#include "HostWindow.h"

namespace fennick {

HostWindow::HostWindow(std::vector<std::string> arguments) : m_arguments(std::move(arguments))
{
    // The engine is given these pointers in onCreate(), so they are taken from the strings in
    // their final place, and m_arguments must not change afterwards.
    for (const std::string &argument : m_arguments)
        m_argumentPointers.push_back(argument.c_str());
}

HostWindow::~HostWindow()
{
    destroy();
}

bool HostWindow::onCreate()
{
    if (!Win32Window::onCreate())
        return false;
    const RECT frame = clientArea();
    const FennickEngineProject project{L"data\\assets", L"data\\icudtl.dat", L"data\\app.so",
                                       int(m_argumentPointers.size()), m_argumentPointers.data()};
    FennickEngine *engine = FennickEngineCreate(&project);
    if (!engine)
        return false;
    m_controller = FennickViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, engine);
    if (!m_controller)
        return false;
    HWND view = FennickViewControllerGetViewWindow(m_controller);
    if (!view)
        return false;
    SecureStoragePluginRegister(FennickEngineGetRegistrar(engine, "SecureStoragePlugin"));
    UrlLauncherPluginRegister(FennickEngineGetRegistrar(engine, "UrlLauncherPlugin"));
    setChildContent(view);
    // The lambda captures nothing, so it can serve as a plain function pointer; the window handle
    // reaches it as the user data.
    FennickEngineSetNextFrameCallback(
        engine, [](void *window) { ShowWindow(static_cast<HWND>(window), SW_SHOWNORMAL); }, handle());
    // A frame is pending even if the first one was drawn before the callback was set.
    FennickViewControllerForceRedraw(m_controller);
    return true;
}

void HostWindow::onDestroy()
{
    if (m_controller) {
        FennickViewControllerDestroy(m_controller);
        // Messages that follow WM_DESTROY, such as WM_NCDESTROY, then skip the controller.
        m_controller = nullptr;
    }
    Win32Window::onDestroy();
}

LRESULT HostWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Still null for messages sent during CreateWindowExW, such as WM_CREATE.
    if (m_controller) {
        LRESULT result = 0;
        if (FennickViewControllerHandleTopLevelMessage(m_controller, window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_controller)
        FennickEngineReloadSystemFonts(FennickViewControllerGetEngine(m_controller));
    return Win32Window::messageHandler(window, message, wparam, lparam);
}

} // namespace fennick
