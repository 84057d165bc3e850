// The running backend, the clock and the headless answers of message boxes. The headless backend serves
// every call until start-up puts another in its place (and again after shutdown). Moving the virtual clock
// wakes every thread waiting for a message, since a timer it waits for may be due now. The real clock counts
// from the machine's start, as the handheld's does, so two runs never read the same ticks at their start
// (the game seeds its random numbers from them); every user takes differences across the 32-bit wrap.
#include "platform/system/backend.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/system/window_internals.h"

namespace {

std::mutex backend_mutex;
layer::Backend* headless = layer::MakeHeadlessBackend();
layer::Backend* active = headless;
std::atomic<DWORD> virtual_ticks{layer::VIRTUAL_CLOCK_START};

struct ScriptedAnswers {
    std::mutex mutex;
    std::deque<int> answers;
    std::function<void(const MessageBoxRecord&)> observer;
};
ScriptedAnswers& scripted = *new ScriptedAnswers; // never destroyed: a box may be up while the process exits

} // namespace

namespace layer {

Backend& ActiveBackend() {
    std::lock_guard<std::mutex> lock(backend_mutex);
    return *active;
}

Backend* ReplaceActiveBackend(Backend* backend) {
    std::lock_guard<std::mutex> lock(backend_mutex);
    Backend* old = active == headless ? nullptr : active;
    active = backend ? backend : headless;
    return old;
}

DWORD RealTicks() {
    // Milliseconds since the machine started (the monotonic clock's origin), kept to their low 32 bits.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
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

int DefaultAnswer(UINT type) {
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

int NextScriptedAnswer(const MessageBoxRecord& box) {
    std::function<void(const MessageBoxRecord&)> observer;
    {
        std::lock_guard<std::mutex> lock(scripted.mutex);
        observer = scripted.observer;
    }
    if (observer) observer(box);
    std::lock_guard<std::mutex> lock(scripted.mutex);
    if (scripted.answers.empty()) return DefaultAnswer(box.type);
    const int answer = scripted.answers.front();
    scripted.answers.pop_front();
    return answer;
}

void ResetBackendState() {
    virtual_ticks.store(VIRTUAL_CLOCK_START);
    std::lock_guard<std::mutex> lock(scripted.mutex);
    scripted.answers.clear();
    scripted.observer = nullptr;
}

} // namespace layer

PlatformWindowState PlatformWindow() {
    return layer::ActiveBackend().WindowState();
}

PlatformBackend PlatformActiveBackend() {
    return layer::ActiveBackend().Kind();
}

std::string PlatformVideoDriver() {
    return layer::ActiveBackend().VideoDriver();
}

void PlatformSetTickCount(DWORD ms) {
    layer::SetVirtualTicks(ms);
}
void PlatformAdvanceClock(DWORD ms) {
    layer::AdvanceVirtualTicks(ms);
}

void PlatformScriptMessageBoxAnswers(const std::vector<int>& answers) {
    std::lock_guard<std::mutex> lock(scripted.mutex);
    scripted.answers.assign(answers.begin(), answers.end());
}

void PlatformSetMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer) {
    std::lock_guard<std::mutex> lock(scripted.mutex);
    scripted.observer = std::move(observer);
}
