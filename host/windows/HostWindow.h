#pragma once

#include "Win32Window.h"
#include "engine/EngineApi.h"

#include <string>
#include <vector>

namespace fennick {

// The main window: it creates the engine and its view, registers the native
// plug-ins, makes the view its child content and shows itself only once the
// engine has drawn its first frame.
class HostWindow : public Win32Window
{
public:
    explicit HostWindow(std::vector<std::string> arguments);
    // Closes the window while this is still a HostWindow, so the controller
    // is shut down even when the window was never closed.
    ~HostWindow() override;

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool onCreate() override;
    void onDestroy() override;

private:
    std::vector<std::string> m_arguments;
    std::vector<const char *> m_argumentPointers;
    FennickViewController *m_controller = nullptr;
};

} // namespace fennick
