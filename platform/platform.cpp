// Start-up and shutdown of the layer and the end of a run. The backend is chosen once at start-up; until
// then (and after shutdown) the headless backend serves every call. Shutdown returns every part of the layer
// to its start state, each through its own reset.
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/gdi_surface.h"
#include "platform/graphics/resource_lookup.h"
#include "platform/menus/menu_tracking.h"
#include "platform/system/window_internals.h"

namespace {

std::atomic<EndRunHandler> end_run_handler{nullptr};

} // namespace

PlatformOptions PlatformOptionsFromEnvironment(PlatformOptions defaults) {
    if (const char* b = std::getenv("PLATFORM_BACKEND")) {
        if (std::strcmp(b, "sdl") == 0) defaults.backend = PLATFORM_SDL;
        if (std::strcmp(b, "headless") == 0) defaults.backend = PLATFORM_HEADLESS;
    }
    if (const char* s = std::getenv("PLATFORM_SCALE")) {
        const int scale = std::atoi(s);
        if (scale >= 1 && scale <= 16) defaults.scale = scale;
    }
    return defaults;
}

bool PlatformStartup(const PlatformOptions& options) {
    PlatformShutdown();
    if (options.backend == PLATFORM_HEADLESS) return true;
    if (!layer::MakeSdlBackend) return false; // the program has no SDL part
    layer::Backend* sdl = layer::MakeSdlBackend();
    if (!sdl->Start(options)) {
        delete sdl;
        return false;
    }
    layer::ReplaceActiveBackend(sdl);
    return true;
}

void PlatformShutdown() {
    if (layer::Backend* old = layer::ReplaceActiveBackend(nullptr)) {
        old->Stop();
        delete old;
    }
    layer::ResetWindowManager();
    layer::ResetMessageBoxes();
    layer::ResetGdi();
    layer::ResetResources();
    layer::ResetMenus();
    layer::ResetMenuBars();
    layer::ResetModalScript();
    layer::ResetDisplay();
    layer::ResetFiles();
    layer::ResetRegistryLocation();
    layer::ResetMemoryStatus();
    layer::ResetBackendState();
}

void PlatformEndRun(int exit_code) {
    if (EndRunHandler handler = end_run_handler.load()) {
        handler(exit_code);
        std::fputs("end-run handler returned\n", stderr);
        std::abort();
    }
    PlatformShutdown();
    std::fflush(nullptr);
    std::exit(exit_code);
}

EndRunHandler PlatformSetEndRunHandler(EndRunHandler handler) {
    return end_run_handler.exchange(handler);
}
