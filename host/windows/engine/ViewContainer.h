#pragma once

#include <windows.h>

#include <functional>

class QWindow;

namespace fennick {

// The engine's view: a plain native child window the host places in its own
// window and sizes. The main window's Qt window is its child, so Qt knows it
// is embedded (popups, menus and dialogs are placed on the screen through
// the real parent chain) and the host still owns the top-level window.
class ViewContainer
{
public:
    ViewContainer(int width, int height);
    ~ViewContainer();
    ViewContainer(const ViewContainer &) = delete;
    ViewContainer &operator=(const ViewContainer &) = delete;

    HWND handle() const { return m_handle; }
    // Qt's view of the native window, the parent of the embedded one.
    QWindow *window();
    // The embedded window's handle, which gets the focus and the size.
    void setContent(HWND content);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void fitContent();

    HWND m_handle = nullptr;
    HWND m_content = nullptr;
    QWindow *m_window = nullptr;
};

} // namespace fennick
