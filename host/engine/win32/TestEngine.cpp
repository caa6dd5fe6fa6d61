// A small Win32 implementation of the engine interface, for running and
// testing the host under Wine where no real engine can be installed. Its
// view is a child window that paints one colour; its "frames" are posted
// messages, so it draws even while its parent is still hidden (a child of a
// never-shown window gets no WM_PAINT under Wine). What it is asked to do
// goes to the file named by FENNICK_TEST_ENGINE_LOG; FENNICK_TEST_ENGINE_FAIL
// = engine | view | viewwindow makes it fail; FENNICK_TEST_ENGINE_SCRIPT=1
// makes it resize the window, flip the theme and close the window after its
// first frame. It also stands between the host and the desktop window
// manager: DwmSetWindowAttribute is replaced in the executable's import
// table, so the log shows the attribute and value Windows is given.
#include "engine/EngineApi.h"

#include <dwmapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

// Turns redraw requests into window messages and logs the state of the host's window around them.
// The host creates an engine, hands it to a controller, sets a frame callback and forces a redraw;
// the redraw is posted to the view, whose window procedure paints and then runs the callback once.
// A scripted run goes on from there through a second posted message. Title bar changes come by
// another path: an import hook, set during static initialisation, notes them per window for the
// log.
struct FennickEngine
{
    FennickFrameCallback callback = nullptr;
    void *callbackData = nullptr;
    // Starts false and is set just before the callback runs, so later frames paint without calling
    // it again until a new callback is set.
    bool callbackDone = false;
};
struct FennickViewController
{
    // Owned: destroying the controller deletes it.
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

// An unset variable and an empty one both give "".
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
    // Opened and closed for each line, so what was logged before a crash is already in the file.
    // Binary mode keeps "\n" from becoming "\r\n".
    if (FILE *file = std::fopen(path.c_str(), "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string rectText(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // Left, top, width, height: a window from (100,100) to (900,700) gives "100,100,800,600".
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right - rect.left) +
           "," + std::to_string(rect.bottom - rect.top);
}

// What the host last asked of the window manager for each window: the dark
// title bar is attribute 20 (DWMWA_USE_IMMERSIVE_DARK_MODE) with a BOOL.
std::map<HWND, BOOL> darkTitleBars;
using DwmSetWindowAttributeFunction = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
// Initialised to a constant, so it is already null when the hook below fills it in; no later
// initialiser overwrites the saved address.
DwmSetWindowAttributeFunction realDwmSetWindowAttribute = nullptr;

HRESULT WINAPI recordDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    // The size is checked before the value is read as a BOOL; other attributes are passed on
    // unrecorded.
    if (attribute == 20 && size == sizeof(BOOL))
        darkTitleBars[window] = *static_cast<const BOOL *>(value);
    return realDwmSetWindowAttribute ? realDwmSetWindowAttribute(window, attribute, value, size) : E_NOTIMPL;
}

// Points the executable's import of dll!function at replacement.
bool replaceImport(const char *dll, const char *function, void *replacement, void **original)
{
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return false;
    for (auto *entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        // The loader overwrites FirstThunk with addresses, so names can be read only through
        // OriginalFirstThunk; a descriptor without it is skipped. Both arrays run in parallel, so
        // the index of the name is the index of the slot to patch.
        if (_stricmp(reinterpret_cast<const char *>(base + entry->Name), dll) != 0 || !entry->OriginalFirstThunk)
            continue;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0)
                continue;
            DWORD protection = 0;
            // The import table may be read-only once loaded, so the slot is made writable for the
            // swap. The old address is saved first, for the replacement to forward to.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            *original = reinterpret_cast<void *>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            // The call needs somewhere to put the previous protection; the variable is free for
            // that, its value having been passed already.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

// Before wWinMain: the host applies the theme as soon as its window exists.
const bool dwmHooked =
    replaceImport("dwmapi.dll", "DwmSetWindowAttribute", reinterpret_cast<void *>(&recordDwmSetWindowAttribute),
                  reinterpret_cast<void **>(&realDwmSetWindowAttribute));

std::string darkText(HWND window)
{
    if (!dwmHooked)
        return "not-observed";
    const auto found = darkTitleBars.find(window);
    // "unset" means no dark attribute was recorded for this window, as opposed to one recorded as
    // FALSE.
    return found == darkTitleBars.end() ? "unset" : found->second ? "true" : "false";
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *controller = reinterpret_cast<FennickViewController *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent while the window is being created arrive before its user data is set, hence
    // the null check.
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
            // Marked before the call, so a callback that sets another one re-arms the flag and
            // keeps it re-armed.
            engine->callbackDone = true;
            HWND top = GetAncestor(window, GA_ROOT);
            log("before-frame visible=" + std::to_string(IsWindowVisible(top) ? 1 : 0) + " rect=" + rectText(top) +
                " dark=" + darkText(top));
            engine->callback(engine->callbackData);
            // Paired with the line before the callback: a callback that shows the window turns
            // visible=0 into visible=1.
            log("after-frame visible=" + std::to_string(IsWindowVisible(top) ? 1 : 0));
            if (env("FENNICK_TEST_ENGINE_SCRIPT") == "1")
                PostMessageW(window, scriptMessage, 0, 0);
        }
        return 0;
    }
    if (message == scriptMessage) {
        HWND top = GetAncestor(window, GA_ROOT);
        // Resizes the outer window, so the client area logged below is smaller by any frame. The
        // size messages are handled before this returns, so the child's size shows whether the
        // host resized the view with it.
        SetWindowPos(top, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        RECT client{};
        GetClientRect(top, &client);
        RECT child{};
        GetWindowRect(window, &child);
        log("resized client=" + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
            " child=" + std::to_string(child.right - child.left) + "x" + std::to_string(child.bottom - child.top));
        // The user switches Windows to light apps, and Windows tells the window.
        DWORD light = 1;
        // Written before the message is sent, so a handler that reads the setting finds the new
        // value.
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                        L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
        // Sent, not posted: the host has finished handling it when the next line logs the result.
        SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        log("after-colour-change dark=" + darkText(top));
        // Posted, so this procedure returns before the close is handled.
        PostMessageW(top, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Keeps any UTF-8 argument on one plain ASCII log line: "é", bytes C3 A9, becomes "c3a9". Bytes
// are read unsigned, since a negative one would index outside the digits.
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
        // Ownership passes to this call even when it fails, so the caller must not use or free the
        // engine afterwards.
        delete engine;
        return nullptr;
    }
    // A class name can be registered only once per process; later controllers reuse it.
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
    // The message-only parent lets the view exist before it has a place on screen; it has to be
    // given a real parent to be seen.
    controller->view = CreateWindowExW(0, L"FennickTestView", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                       HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(controller->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return controller;
}

HWND FennickViewControllerGetViewWindow(FennickViewController *controller)
{
    // Fails after a controller was made, so the caller still has one to destroy.
    return env("FENNICK_TEST_ENGINE_FAIL") == "viewwindow" ? nullptr : controller->view;
}
FennickEngine *FennickViewControllerGetEngine(FennickViewController *controller)
{
    return controller->engine;
}

FennickPluginRegistrar *FennickEngineGetRegistrar(FennickEngine *, const char *pluginName)
{
    static FennickPluginRegistrar registrars[8];
    static int used = 0;
    // Slots are reused in a ring: the ninth call renames the first registrar. Callers free
    // nothing.
    FennickPluginRegistrar *registrar = &registrars[used++ % 8];
    registrar->name = pluginName;
    return registrar;
}

// Replaces any earlier callback and re-arms it, but asks for no frame; a redraw has to be forced
// for it to run.
void FennickEngineSetNextFrameCallback(FennickEngine *engine, FennickFrameCallback callback, void *userData)
{
    engine->callback = callback;
    engine->callbackData = userData;
    engine->callbackDone = false;
}

void FennickViewControllerForceRedraw(FennickViewController *controller)
{
    // Returns before anything is drawn, so a callback set after this but before the message is
    // dispatched still runs with that frame.
    PostMessageW(controller->view, frameMessage, 0, 0);
}

BOOL FennickViewControllerHandleTopLevelMessage(FennickViewController *, HWND, UINT, WPARAM, LPARAM, LRESULT *)
{
    // Leaves each message to the host and *result untouched.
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
    // The monitor is ignored and the screen's DPI used for all; 96, the Windows default, stands in
    // if none is reported.
    return dpi > 0 ? UINT(dpi) : 96;
}

void FennickResyncOutputStreams() {}

void FennickViewControllerDestroy(FennickViewController *controller)
{
    log("destroy-controller");
    // The window goes first, because its procedure still reaches the controller through the user
    // data while it is being destroyed.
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
