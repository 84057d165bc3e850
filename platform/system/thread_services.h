// Threads, the millisecond tick count, sleeping and debugger output. A thread made here has its message
// queue before its routine starts, so messages posted to its id right after CreateThread are kept.
#pragma once

#include <cstddef>

#include "platform/system/handheld_types.h"

using THREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr int THREAD_PRIORITY_NORMAL = 3;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = 4;

HANDLE CreateThread(void* security, size_t stack_size, THREAD_START_ROUTINE routine, void* parameter,
                    DWORD flags, DWORD* thread_id);
// Thread priorities are recorded only; the host schedules its threads itself.
BOOL SetThreadPriority(HANDLE thread, int priority);
DWORD WaitForSingleObject(HANDLE thread, DWORD timeout_ms);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code);
BOOL CloseHandle(HANDLE thread);
DWORD GetCurrentThreadId();

// Milliseconds since the device started, wrapping at 2^32. Headless runs read a virtual clock.
DWORD GetTickCount();
// Headless runs advance the virtual clock instead of waiting.
void Sleep(DWORD ms);
void OutputDebugStringW(LPCWSTR text);

DWORD GetLastError();
void SetLastError(DWORD error);
