// fennick.exe: the Windows host. Prepares the process (console, COM), creates
// the main window with the engine's view in it, and runs the message loop.
#include "CommandLine.h"
#include "HostWindow.h"
#include "engine/EngineApi.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <ios>
#include <objbase.h>

namespace {
// Output goes to the parent's console; under a debugger without one, to a new one.
void attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    FennickResyncOutputStreams();
}
} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    attachConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 1;
    {
        // Gone, with the engine it holds, before COM is.
        fennick::HostWindow window(fennick::utf8Arguments());
        if (window.create(L"Fennick", {10, 10}, {1280, 720})) {
            window.setQuitOnClose(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            status = 0;
        }
    }
    CoUninitialize();
    return status;
}
