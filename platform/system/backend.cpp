// The running backend, the clock and the headless answers of message boxes. The headless backend serves
// every call until start-up puts another in its place (and again after shutdown). Moving the virtual clock
// wakes every thread waiting for a message, since a timer it waits for may be due now.
#include "platform/system/backend.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

#include "platform/system/window_internals.h"

namespace {

std::mutex backend_mutex;
layer::Backend* headless = layer::MakeHeadlessBackend();
layer::Backend* active = headless;
std::atomic<DWORD> virtual_ticks{layer::VIRTUAL_CLOCK_START};
const auto process_start = std::chrono::steady_clock::now();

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
