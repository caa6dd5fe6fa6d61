#pragma once

#include <windows.h>

#include <string>

namespace fennick {

// A top-level window of the host: DPI-scaled creation, the window class
// registered once per process (and unregistered with the last window), the
// title-bar theme, and a message handler subclasses extend.
class Win32Window
{
public:
    struct Point
    {
        unsigned x, y;
    };
    struct Size
    {
        unsigned width, height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden, at origin and size in logical pixels scaled
    // by the DPI of the nearest monitor. False, with no window left, when it
    // or its content could not be made.
    bool create(const std::wstring &title, Point origin, Size size);
    void destroy();
    void setChildContent(HWND content);
    void setQuitOnClose(bool quit) { m_quitOnClose = quit; }
    HWND handle() const { return m_window; }
    RECT clientArea() const;

    // Dark title bar when "AppsUseLightTheme" is 0; unchanged when it cannot be read.
    static void applyTitleBarTheme(HWND window);

protected:
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    bool m_quitOnClose = false;
    HWND m_window = nullptr;
    HWND m_child = nullptr;
};

} // namespace fennick
