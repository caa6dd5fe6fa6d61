// The operations the Windows host asks of the user-interface engine it
// embeds: a small C interface of our own, so the host can be built and tested
// against any engine that provides it (under Wine, the Win32 test engine).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FennickEngine FennickEngine;
typedef struct FennickViewController FennickViewController;
typedef struct FennickPluginRegistrar FennickPluginRegistrar;
typedef void (*FennickFrameCallback)(void *userData);

// Paths are relative to the executable's folder.
typedef struct FennickEngineProject
{
    const wchar_t *assetsPath;  // "data\\flutter_assets"-style folder of the assets
    const wchar_t *icuDataPath; // "data\\icudtl.dat"
    const wchar_t *modulePath;  // "data\\app.so"
    int argumentCount;
    const char *const *arguments; // UTF-8, without the program name
} FennickEngineProject;

FennickEngine *FennickEngineCreate(const FennickEngineProject *project);
// From then on the controller owns the engine; none on failure.
FennickViewController *FennickViewControllerCreate(int width, int height, FennickEngine *engine);
HWND FennickViewControllerGetViewWindow(FennickViewController *controller);
FennickEngine *FennickViewControllerGetEngine(FennickViewController *controller);
FennickPluginRegistrar *FennickEngineGetRegistrar(FennickEngine *engine, const char *pluginName);
// Runs `callback` once on the host's thread after the next frame is drawn.
void FennickEngineSetNextFrameCallback(FennickEngine *engine, FennickFrameCallback callback, void *userData);
void FennickViewControllerForceRedraw(FennickViewController *controller);
// TRUE with *result set when the engine handled the message.
BOOL FennickViewControllerHandleTopLevelMessage(FennickViewController *controller, HWND window, UINT message,
                                                WPARAM wparam, LPARAM lparam, LRESULT *result);
void FennickEngineReloadSystemFonts(FennickEngine *engine);
UINT FennickGetDpiForMonitor(HMONITOR monitor);
void FennickResyncOutputStreams(void);
void FennickViewControllerDestroy(FennickViewController *controller);

// The native halves of two platform services, registered in this order.
void SecureStoragePluginRegister(FennickPluginRegistrar *registrar);
void UrlLauncherPluginRegister(FennickPluginRegistrar *registrar);

#ifdef __cplusplus
}
#endif
