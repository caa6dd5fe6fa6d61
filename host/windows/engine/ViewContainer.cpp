#include "ViewContainer.h"

#include <QWindow>

namespace fennick {

namespace {
const wchar_t *className = L"FennickViewContainer";

void registerClass()
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = className;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}
} // namespace

ViewContainer::ViewContainer(int width, int height)
{
    registerClass();
    // A child of the message-only window until the host takes it: a child
    // window needs a parent, and the host's own is not ours to name.
    m_handle = CreateWindowExW(0, className, L"", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, width, height,
                               HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_handle)
        return;
    SetWindowLongPtrW(m_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ViewContainer::windowProc));
}

ViewContainer::~ViewContainer()
{
    delete m_window; // a foreign window: Qt forgets it, the native one stays
    if (m_handle) {
        SetWindowLongPtrW(m_handle, GWLP_USERDATA, 0);
        DestroyWindow(m_handle);
    }
}

QWindow *ViewContainer::window()
{
    if (!m_window && m_handle)
        m_window = QWindow::fromWinId(WId(m_handle));
    return m_window;
}

void ViewContainer::setContent(HWND content)
{
    m_content = content;
    fitContent();
}

void ViewContainer::fitContent()
{
    if (!m_content)
        return;
    RECT frame{};
    GetClientRect(m_handle, &frame);
    MoveWindow(m_content, 0, 0, frame.right - frame.left, frame.bottom - frame.top, TRUE);
}

LRESULT CALLBACK ViewContainer::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *self = reinterpret_cast<ViewContainer *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
        switch (message) {
        case WM_SIZE:
            self->fitContent();
            return 0;
        case WM_SETFOCUS:
            // The host gives its child the focus; the keys belong to Qt's.
            if (self->m_content)
                SetFocus(self->m_content);
            return 0;
        case WM_ERASEBKGND:
            return 1; // the content covers it all
        default:
            break;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace fennick
