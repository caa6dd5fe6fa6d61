/*
 * Creates top-level windows of one shared window class and routes their messages to the objects
 * that own them. create() hands `this` to Windows, windowProc() stores it with the window at
 * WM_NCCREATE, and later messages reach the virtual messageHandler() through it. A child given to
 * setChildContent() then follows the window's size and focus. The object count and the
 * registration flag are plain globals, so the objects belong on one thread.
 */
#include "Win32Window.h"

#include "engine/EngineApi.h"

#include <dwmapi.h>

namespace fennick {

namespace {
constexpr const wchar_t *windowClassName = L"FENNICK_HOST_WINDOW";
constexpr DWORD darkModeAttribute = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
// Counts Win32Window objects, whether or not their window is open.
int windowCount = 0;
bool classRegistered = false;

// Scales the non-client area with the DPI where this Windows offers it.
void enableNonClientDpiScaling(HWND window)
{
    // Looked up by name at run time, since a direct import would keep the program from starting on
    // a Windows without this function.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Function = BOOL(WINAPI *)(HWND);
    if (auto function =
            reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        function(window);
    FreeLibrary(user32);
}
} // namespace

Win32Window::Win32Window()
{
    ++windowCount;
}

Win32Window::~Win32Window()
{
    --windowCount;
    // The window has to go before its class, which cannot be unregistered while a window of it
    // exists. Virtual calls no longer reach a derived class here, so one with its own onDestroy()
    // must call destroy() in its own destructor.
    destroy();
    if (windowCount == 0 && classRegistered) {
        UnregisterClassW(windowClassName, GetModuleHandleW(nullptr));
        classRegistered = false;
    }
}

bool Win32Window::create(const std::wstring &title, Point origin, Size size)
{
    destroy();
    if (!classRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(101));
        windowClass.hbrBackground = nullptr;
        windowClass.lpszClassName = windowClassName;
        RegisterClassW(&windowClass);
        classRegistered = true;
    }
    const POINT target{LONG(origin.x), LONG(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is a scale of 1. At 144 DPI the factor is 1.5, so an x of 10 becomes 15 and a width
    // of 1280 becomes 1920. The monitor itself is picked with the unscaled origin.
    const double scale = FennickGetDpiForMonitor(monitor) / 96.0;
    // WM_NCCREATE arrives during this call, so m_window is already set when it returns.
    HWND window = CreateWindowExW(0, windowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, int(origin.x * scale),
                                  int(origin.y * scale), int(size.width * scale), int(size.height * scale), nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyTitleBarTheme(window);
    if (onCreate())
        return true;
    // Sends WM_DESTROY, so onDestroy() also runs after a failed onCreate() and must cope with a
    // half-built state.
    destroy();
    return false;
}

void Win32Window::destroy()
{
    // Calling this again does no harm: WM_DESTROY is handled before DestroyWindow() returns and
    // clears m_window, so the next call finds null.
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

void Win32Window::setChildContent(HWND content)
{
    m_child = content;
    SetParent(content, m_window);
    const RECT frame = clientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::clientArea() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

void Win32Window::applyTitleBarTheme(HWND window)
{
    DWORD light = 1;
    DWORD size = sizeof light;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // Without the setting the title bar keeps its current look.
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(window, darkModeAttribute, &dark, sizeof dark);
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO; these get the
    // default handling.
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->messageHandler(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so that a destroy() called from onDestroy() does not destroy the window a
        // second time.
        m_window = nullptr;
        onDestroy();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        // The first WM_SIZE can come before there is a child; setChildContent() does its own
        // sizing for that reason.
        if (m_child) {
            RECT frame{};
            GetClientRect(window, &frame);
            MoveWindow(m_child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (m_child)
            SetFocus(m_child);
        return 0;
    case WM_DPICHANGED: {
        // Windows supplies a rectangle already scaled for the new DPI. Applying it brings a
        // WM_SIZE when the size changes, which resizes the child too.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace fennick
