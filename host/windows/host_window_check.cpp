// Destroys a HostWindow whose window is still open, as the program's start-up
// failure path does, and returns; the test engine's log shows what the
// controller was asked.
#include "HostWindow.h"

#include <windows.h>

#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        fennick::HostWindow window({});
        if (!window.create(L"Fennick", {10, 10}, {640, 480}))
            return 1;
    }
    CoUninitialize();
    return 0;
}
