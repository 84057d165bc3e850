// Memory status and the device's information texts.
#pragma once

#include <cstdint>

#include "platform/system/handheld_types.h"

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};

// Byte counts above 4 GiB - 1 are reported as 0xFFFFFFFF (the fields are 32-bit).
void GlobalMemoryStatus(MEMORYSTATUS* status);

constexpr UINT SPI_GETOEMINFO = 258;
// SPI_GETOEMINFO copies the device's OEM text (this layer's own, PLATFORM_OEM_TEXT) into a wide buffer of
// param bytes. Other actions fail.
BOOL SystemParametersInfoW(UINT action, UINT param, void* buffer, UINT win_ini);
extern const wchar_t* const PLATFORM_OEM_TEXT;

// For the host (platform.h): available physical memory reported by GlobalMemoryStatus; a negative value
// reads the host's figure.
void PlatformSetAvailableMemory(int64_t bytes);

namespace layer {
// The host's memory figure again (PlatformShutdown).
void ResetMemoryStatus();
} // namespace layer
