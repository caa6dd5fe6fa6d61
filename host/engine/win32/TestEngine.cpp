// A small Win32 implementation of the engine interface, for running and
// testing the host under Wine where no real engine can be installed. Its
// view is a child window that paints one colour; its "frames" are posted
// messages, so it draws even while its parent is still hidden (a child of a
// never-shown window gets no WM_PAINT under Wine). What it is asked to do
// goes to the file named by FENNICK_TEST_ENGINE_LOG; FENNICK_TEST_ENGINE_FAIL
// = engine | view makes it fail; FENNICK_TEST_ENGINE_SCRIPT=1 makes it resize
// the window, flip the theme and close the window after its first frame.
#include "engine/EngineApi.h"

#include <cstdio>
#include <cstdlib>
#include <string>

struct FennickEngine
{
    FennickFrameCallback callback = nullptr;
    void *callbackData = nullptr;
    bool callbackDone = false;
};
struct FennickViewController
{
    FennickEngine *engine = nullptr;
    HWND view = nullptr;
};
struct FennickPluginRegistrar
{
    std::string name;
};

namespace {
constexpr UINT frameMessage = WM_APP + 1;
constexpr UINT scriptMessage = WM_APP + 2;

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

void log(const std::string &line)
{
    const std::string path = env("FENNICK_TEST_ENGINE_LOG");
    if (path.empty())
        return;
    if (FILE *file = std::fopen(path.c_str(), "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string rectText(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right - rect.left) +
           "," + std::to_string(rect.bottom - rect.top);
}

std::string darkText(HWND window)
{
    const auto value = reinterpret_cast<INT_PTR>(GetPropW(window, L"FennickDarkTitleBar"));
    return value == 2 ? "true" : value == 1 ? "false" : "unset";
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *controller = reinterpret_cast<FennickViewController *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == frameMessage && controller) {
        HDC dc = GetDC(window);
        RECT area{};
        GetClientRect(window, &area);
        HBRUSH brush = CreateSolidBrush(RGB(6, 129, 174));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        FennickEngine *engine = controller->engine;
        if (engine->callback && !engine->callbackDone) {
            engine->callbackDone = true;
            HWND top = GetAncestor(window, GA_ROOT);
            log("before-frame visible=" + std::to_string(IsWindowVisible(top) ? 1 : 0) + " rect=" + rectText(top) +
                " dark=" + darkText(top));
            engine->callback(engine->callbackData);
            log("after-frame visible=" + std::to_string(IsWindowVisible(top) ? 1 : 0));
            if (env("FENNICK_TEST_ENGINE_SCRIPT") == "1")
                PostMessageW(window, scriptMessage, 0, 0);
        }
        return 0;
    }
    if (message == scriptMessage) {
        HWND top = GetAncestor(window, GA_ROOT);
        SetWindowPos(top, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        RECT client{};
        GetClientRect(top, &client);
        RECT child{};
        GetWindowRect(window, &child);
        log("resized client=" + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
            " child=" + std::to_string(child.right - child.left) + "x" + std::to_string(child.bottom - child.top));
        // The user switches Windows to light apps, and Windows tells the window.
        DWORD light = 1;
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                        L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
        SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        log("after-colour-change dark=" + darkText(top));
        PostMessageW(top, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

std::string hex(const char *text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out;
}
} // namespace

extern "C" {

FennickEngine *FennickEngineCreate(const FennickEngineProject *project)
{
    if (env("FENNICK_TEST_ENGINE_FAIL") == "engine")
        return nullptr;
    for (int i = 0; i < project->argumentCount; ++i)
        log("arg " + hex(project->arguments[i]));
    return new FennickEngine;
}

FennickViewController *FennickViewControllerCreate(int width, int height, FennickEngine *engine)
{
    if (env("FENNICK_TEST_ENGINE_FAIL") == "view") {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        delete engine;
        return nullptr;
    }
    static bool registered = false;
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = L"FennickTestView";
        RegisterClassW(&viewClass);
        registered = true;
    }
    auto *controller = new FennickViewController{engine, nullptr};
    controller->view = CreateWindowExW(0, L"FennickTestView", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                       HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(controller->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return controller;
}

HWND FennickViewControllerGetViewWindow(FennickViewController *controller)
{
    return controller->view;
}
FennickEngine *FennickViewControllerGetEngine(FennickViewController *controller)
{
    return controller->engine;
}

FennickPluginRegistrar *FennickEngineGetRegistrar(FennickEngine *, const char *pluginName)
{
    static FennickPluginRegistrar registrars[8];
    static int used = 0;
    FennickPluginRegistrar *registrar = &registrars[used++ % 8];
    registrar->name = pluginName;
    return registrar;
}

void FennickEngineSetNextFrameCallback(FennickEngine *engine, FennickFrameCallback callback, void *userData)
{
    engine->callback = callback;
    engine->callbackData = userData;
    engine->callbackDone = false;
}

void FennickViewControllerForceRedraw(FennickViewController *controller)
{
    PostMessageW(controller->view, frameMessage, 0, 0);
}

BOOL FennickViewControllerHandleTopLevelMessage(FennickViewController *, HWND, UINT, WPARAM, LPARAM, LRESULT *)
{
    return FALSE;
}

void FennickEngineReloadSystemFonts(FennickEngine *)
{
    log("reload-fonts");
}

UINT FennickGetDpiForMonitor(HMONITOR)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : 96;
}

void FennickResyncOutputStreams() {}

void FennickViewControllerDestroy(FennickViewController *controller)
{
    log("destroy-controller");
    DestroyWindow(controller->view);
    delete controller->engine;
    delete controller;
}

void SecureStoragePluginRegister(FennickPluginRegistrar *registrar)
{
    log("plugin " + registrar->name);
}
void UrlLauncherPluginRegister(FennickPluginRegistrar *registrar)
{
    log("plugin " + registrar->name);
}
}
