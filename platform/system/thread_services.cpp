// Threads over std::thread. A handle is a heap record shared by the thread and its handle; the thread's id
// and queue are made before the thread starts, and the queue goes when the routine returns.
#include "platform/system/thread_services.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/system/backend.h"
#include "platform/system/wide_text.h"
#include "platform/system/window_internals.h"

namespace layer {
// The id and queue are reserved on the calling thread. The new thread adopts them and releases the
// queue when its routine returns.
DWORD ReserveThreadQueue();
void AdoptThreadId(DWORD id);
void ReleaseThreadQueue();
} // namespace layer

namespace {

// Shared through shared_ptr by the thread and its handle, so the handle may be closed before the
// thread ends, or after it. The mutex guards done, exit_code and priority, and done_signal wakes
// the waiters.
struct ThreadRecord {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    DWORD exit_code = 0;
    int priority = THREAD_PRIORITY_NORMAL;
};

// A HANDLE points to one of these heap objects. CloseHandle deletes it, but the record lives on in
// the thread's closure.
struct ThreadHandle {
    std::shared_ptr<ThreadRecord> record;
};

// Each thread has its own error value.
thread_local DWORD last_error = 0;

// Any non-null handle is taken to be a ThreadHandle.
ThreadRecord* RecordOf(HANDLE handle) {
    return handle ? reinterpret_cast<ThreadHandle*>(handle)->record.get() : nullptr;
}

} // namespace

HANDLE CreateThread(void*, size_t, THREAD_START_ROUTINE routine, void* parameter, DWORD, DWORD* thread_id) {
    if (!routine) return nullptr;
    auto record = std::make_shared<ThreadRecord>();
    // Reserving before the thread starts means PostThreadMessageW to the returned id works
    // immediately.
    const DWORD id = layer::ReserveThreadQueue();
    std::thread([record, routine, parameter, id] {
        layer::AdoptThreadId(id);
        const DWORD code = routine(parameter);
        // The queue goes before done is set, so once a wait returns, posts to that id fail.
        layer::ReleaseThreadQueue();
        std::lock_guard<std::mutex> lock(record->mutex);
        record->exit_code = code;
        record->done = true;
        record->done_signal.notify_all();
    }).detach();
    if (thread_id) *thread_id = id;
    return reinterpret_cast<HANDLE>(new ThreadHandle{record});
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    ThreadRecord* r = RecordOf(thread);
    if (!r) return FALSE;
    std::lock_guard<std::mutex> lock(r->mutex);
    r->priority = priority;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE thread, DWORD timeout_ms) {
    ThreadRecord* r = RecordOf(thread);
    if (!r) return WAIT_FAILED;
    std::unique_lock<std::mutex> lock(r->mutex);
    // INFINITE waits with no limit. Any other value is a limit in milliseconds; for example, 5000
    // returns WAIT_TIMEOUT if the thread is still running after 5 s.
    if (timeout_ms == INFINITE) {
        r->done_signal.wait(lock, [r] { return r->done; });
        return WAIT_OBJECT_0;
    }
    return r->done_signal.wait_for(lock, std::chrono::milliseconds(timeout_ms), [r] { return r->done; })
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code) {
    ThreadRecord* r = RecordOf(thread);
    if (!r || !exit_code) return FALSE;
    std::lock_guard<std::mutex> lock(r->mutex);
    *exit_code = r->done ? r->exit_code : 259; // 259: still running
    return TRUE;
}

BOOL CloseHandle(HANDLE thread) {
    if (!thread) return FALSE;
    delete reinterpret_cast<ThreadHandle*>(thread);
    return TRUE;
}

DWORD GetTickCount() {
    return layer::Now();
}

// The active backend decides what a sleep does; the headless one advances the virtual clock.
void Sleep(DWORD ms) {
    layer::ActiveBackend().Sleep(ms);
}

// The text is converted to UTF-8 and written to stderr as it is, with no newline added.
void OutputDebugStringW(LPCWSTR text) {
    const std::string narrow = Utf8FromWide(text);
    std::fputs(narrow.c_str(), stderr);
}

DWORD GetLastError() {
    return last_error;
}
void SetLastError(DWORD error) {
    last_error = error;
}
