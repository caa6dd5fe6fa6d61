// The engine interface on the program's Qt Widgets code (QtEngine): what
// fennick.exe links. The test engine implements the same calls for the
// host's own tests.
#include "engine/EngineApi.h"
#include "QtEngine.h"

#include <shellscalingapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct FennickEngine;
struct FennickPluginRegistrar
{
    FennickEngine *engine = nullptr;
    std::string name;
};
struct FennickEngine
{
    std::unique_ptr<fennick::QtEngine> engine;
    std::vector<std::unique_ptr<FennickPluginRegistrar>> registrars;
};
struct FennickViewController
{
    std::unique_ptr<FennickEngine> engine;
    HWND view = nullptr;
};
FennickEngine *FennickEngineCreate(const FennickEngineProject *project)
{
    std::vector<std::string> arguments;
    for (int i = 0; project && i < project->argumentCount; ++i)
        arguments.emplace_back(project->arguments[i]);
    int exitStatus = 1;
    auto engine = fennick::QtEngine::create(arguments, exitStatus);
    if (!engine) {
        // Help, a wrong argument, or a running Fennick took the file: no
        // window, and the status says which.
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(exitStatus);
    }
    auto *created = new FennickEngine;
    created->engine = std::move(engine);
    return created;
}

FennickViewController *FennickViewControllerCreate(int width, int height, FennickEngine *engine)
{
    std::unique_ptr<FennickEngine> owned(engine);
    if (!owned)
        return nullptr;
    HWND view = owned->engine->createView(width, height);
    if (!view)
        return nullptr;
    return new FennickViewController{std::move(owned), view};
}

HWND FennickViewControllerGetViewWindow(FennickViewController *controller)
{
    return controller ? controller->view : nullptr;
}

FennickEngine *FennickViewControllerGetEngine(FennickViewController *controller)
{
    return controller ? controller->engine.get() : nullptr;
}

FennickPluginRegistrar *FennickEngineGetRegistrar(FennickEngine *engine, const char *pluginName)
{
    if (!engine)
        return nullptr;
    // Kept with the engine, as long as it lives.
    engine->registrars.push_back(
        std::make_unique<FennickPluginRegistrar>(FennickPluginRegistrar{engine, pluginName ? pluginName : ""}));
    return engine->registrars.back().get();
}

void FennickEngineSetNextFrameCallback(FennickEngine *engine, FennickFrameCallback callback, void *userData)
{
    if (engine)
        engine->engine->setNextFrameCallback([callback, userData] { callback(userData); });
}

void FennickViewControllerForceRedraw(FennickViewController *controller)
{
    if (controller)
        controller->engine->engine->forceRedraw();
}

BOOL FennickViewControllerHandleTopLevelMessage(FennickViewController *controller, HWND window, UINT message,
                                                WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    return controller && controller->engine->engine->handleTopLevelMessage(window, message, wparam, lparam, result);
}

void FennickEngineReloadSystemFonts(FennickEngine *)
{
    // The interface font and the page's faces ship with the program.
}

UINT FennickGetDpiForMonitor(HMONITOR monitor)
{
    UINT x = 96, y = 96;
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) != S_OK)
        return 96;
    return x;
}

void FennickResyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

void FennickViewControllerDestroy(FennickViewController *controller)
{
    delete controller;
}

// The keyring is Qt's keychain on the Credential Manager, the address opener
// Qt's desktop services: both live in the program; the host's order is kept.
void SecureStoragePluginRegister(FennickPluginRegistrar *registrar)
{
    if (registrar && registrar->engine)
        registrar->engine->engine->registerService(registrar->name);
}

void UrlLauncherPluginRegister(FennickPluginRegistrar *registrar)
{
    if (registrar && registrar->engine)
        registrar->engine->engine->registerService(registrar->name);
}
