// The backend of tests and scripted runs: no display, a virtual clock, message boxes answered from a
// script. Its Sleep moves the clock instead of waiting, so timed code runs at full speed and repeatably.
#include <cstdio>
#include <thread>

#include "platform/system/backend.h"

namespace {

class HeadlessBackend : public layer::Backend {
public:
    bool Start(const PlatformOptions&) override { return true; }
    void Stop() override {}
    PlatformBackend Kind() const override { return PLATFORM_HEADLESS; }
    bool VirtualClock() const override { return true; }
    void Sleep(DWORD ms) override {
        layer::AdvanceVirtualTicks(ms);
        std::this_thread::yield();
    }
    void DisplayWindowCreated(HWND, const std::string&) override {}
    void DisplayWindowDestroyed() override {}
    void Raise() override {}
    void ShowFrame(const uint16_t*) override {}
    bool PumpsOnThisThread() const override { return false; }
    void Pump() override {}
    // The box's picture stands for the display while the script answers it.
    int ShowMessageBox(const MessageBoxRecord& box, const layer::BoxPicture&) override {
        return layer::NextScriptedAnswer(box);
    }
    PlatformWindowState WindowState() const override { return PlatformWindowState{0, 0, 0}; }
};

} // namespace

namespace layer {
Backend* MakeHeadlessBackend() {
    return new HeadlessBackend;
}
} // namespace layer
