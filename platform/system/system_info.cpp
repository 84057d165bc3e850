// Memory figures from the host (MemAvailable of /proc/meminfo, else the free pages), squeezed into the
// 32-bit fields of the handheld's record; the OEM text names this layer, so no device-specific path of the
// programs is ever taken here.
#include "platform/system/system_info.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>

const wchar_t* const PLATFORM_OEM_TEXT = L"Ravik-Tessarin desktop";

namespace {

// A negative value means the host's own figure is read. A zero or positive value is reported as
// the available bytes in place of the host's. PlatformSetAvailableMemory sets it and
// ResetMemoryStatus puts it back to -1.
std::atomic<int64_t> available_override{-1};

// Clamps a byte count to the 32-bit fields. For example, 6 GiB becomes 0xFFFFFFFF, while 3 GiB
// passes unchanged.
DWORD Saturate(uint64_t bytes) {
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

// A "MemAvailable: 2048 kB" line gives 2048 * 1024 = 2097152 bytes. Without the file or that line,
// it falls back to free pages times the page size, and to 0 when sysconf fails.
uint64_t HostAvailable() {
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(f);
        if (found) return static_cast<uint64_t>(kb) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

uint64_t HostTotal() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

} // namespace

namespace layer {
void ResetMemoryStatus() {
    available_override.store(-1);
}
} // namespace layer

void PlatformSetAvailableMemory(int64_t bytes) {
    available_override.store(bytes);
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    const int64_t forced = available_override.load();
    const uint64_t available = forced >= 0 ? static_cast<uint64_t>(forced) : HostAvailable();
    uint64_t total = HostTotal();
    // Raising the total to the available figure keeps the load between 0 and 100. For example,
    // forcing 8 GiB on a 4 GiB host gives a total of 8 GiB and a load of 0.
    if (total < available) total = available;
    // The page-file fields are left at zero by this memset.
    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    // With a total of 1000 and 250 available, the load is 100 - 25 = 75. A zero total reports 0
    // rather than dividing by zero.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
    status->dwTotalPhys = Saturate(total);
    status->dwAvailPhys = Saturate(available);
    status->dwTotalVirtual = Saturate(total);
    status->dwAvailVirtual = Saturate(available);
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* buffer, UINT) {
    if (action != SPI_GETOEMINFO || !buffer) return FALSE;
    // The capacity counts wide characters, not bytes. The text and its terminator must both fit,
    // or the call fails without writing anything.
    const size_t capacity = param / sizeof(wchar_t);
    const size_t length = std::wcslen(PLATFORM_OEM_TEXT);
    if (capacity < length + 1) return FALSE;
    std::wmemcpy(static_cast<wchar_t*>(buffer), PLATFORM_OEM_TEXT, length + 1);
    return TRUE;
}
