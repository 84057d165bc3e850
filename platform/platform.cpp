// Start-up and shutdown of the layer, the clock and the end of a run. The backend is chosen once at
// start-up; until then (and after shutdown) the headless backend serves every call.
#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/layer.h"

namespace {

std::mutex backend_mutex;
layer::Backend* headless = layer::MakeHeadlessBackend();
layer::Backend* active = headless;
std::atomic<DWORD> virtual_ticks{layer::VIRTUAL_CLOCK_START};
std::atomic<EndRunHandler> end_run_handler{nullptr};
const auto process_start = std::chrono::steady_clock::now();

} // namespace

namespace layer {

Backend& ActiveBackend() {
    std::lock_guard<std::mutex> lock(backend_mutex);
    return *active;
}

DWORD RealTicks() {
    const auto elapsed = std::chrono::steady_clock::now() - process_start;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

DWORD VirtualTicks() {
    return virtual_ticks.load();
}
void SetVirtualTicks(DWORD ms) {
    virtual_ticks.store(ms);
    WakeAllQueues();
}
void AdvanceVirtualTicks(DWORD ms) {
    virtual_ticks.fetch_add(ms);
    WakeAllQueues();
}

DWORD Now() {
    return ActiveBackend().VirtualClock() ? VirtualTicks() : RealTicks();
}

} // namespace layer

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
    std::lock_guard<std::mutex> lock(backend_mutex);
    active = sdl;
    return true;
}

void PlatformShutdown() {
    layer::Backend* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(backend_mutex);
        if (active != headless) old = active;
        active = headless;
    }
    if (old) {
        old->Stop();
        delete old;
    }
    layer::ResetWindowManager();
    layer::ResetMessageBoxes();
    layer::ResetInterface();
    layer::ResetDisplay();
    layer::ResetFiles();
    layer::ResetRegistryLocation();
    layer::ResetMemoryStatus();
    virtual_ticks.store(layer::VIRTUAL_CLOCK_START);
}

PlatformWindowState PlatformWindow() {
    return layer::ActiveBackend().WindowState();
}

PlatformBackend PlatformActiveBackend() {
    return layer::ActiveBackend().Kind();
}

std::string PlatformVideoDriver() {
    return layer::ActiveBackend().VideoDriver();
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

void PlatformSetTickCount(DWORD ms) {
    layer::SetVirtualTicks(ms);
}
void PlatformAdvanceClock(DWORD ms) {
    layer::AdvanceVirtualTicks(ms);
}
