// The registry: keys under the predefined roots, each holding named values of a type and a byte string.
// Key paths and value names are matched without regard to letter case and keep the case they were created
// with. The store is one text file (PlatformRegistryFile below). Values set through a key are held in the
// process until a key is closed, or until the end (the process's exit, PlatformShutdown, a move of the
// store to another file); then the file is read again, the values applied and the whole store written to
// a temporary file that replaces the old one, so a burst of changes costs one write, a crash never leaves
// half a store and two programs sharing the file do not undo each other's changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/handheld_types.h"

using REGSAM = DWORD;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Opens the key, creating it and every missing key above it.
LONG RegCreateKeyExW(HKEY root, LPCWSTR sub_key, DWORD reserved, LPWSTR class_text, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExW(HKEY root, LPCWSTR sub_key, DWORD options, REGSAM access, HKEY* result);
// A null data pointer asks for the size only; a buffer smaller than the value gives ERROR_MORE_DATA and the
// size needed, and copies nothing.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Held until a key is closed (or the program ends normally); every read of this process sees it at once.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Writes the values held; the handle is closed even when that write fails (ERROR_ACCESS_DENIED).
LONG RegCloseKey(HKEY key);

// For the host (platform.h): the registry file. By default registry.txt in the folder "ravik-tessarin" of
// $XDG_CONFIG_HOME, or of ~/.config when that is unset.
void PlatformSetRegistryFile(const std::string& host_path);
std::string PlatformRegistryFile();
// Names the registry store has compared in its lookups since the program started (tests check that a
// large store loads in linear time).
uint64_t PlatformRegistryNameComparisons();

namespace layer {
// The changes held written, and the registry file's default place again (PlatformShutdown).
void ResetRegistryLocation();
} // namespace layer
