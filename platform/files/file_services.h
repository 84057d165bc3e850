// Files as the handheld programs name them. The device's file system is the program's folder: a name made
// of backslash-separated parts ("\savegames\save1.sav", "\MAIN.BLB") is looked up part by part under the
// program folder, each part matched without regard to letter case (an exact match wins). Parts "." and
// ".." are refused, so no name reaches outside the folder. Only regular files count as files.
#pragma once

#include <cstdio>
#include <string>

#include "platform/system/handheld_types.h"

// The running program as the device sees it: a backslash and the executable's name, e.g. "\tessarin".
// Returns the characters copied without the terminator; a buffer too small gets a cut, terminated name and
// the result is the buffer size.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR module_name);

// Deletes a regular file; FALSE (ERROR_FILE_NOT_FOUND) for a missing name or anything that is not a file.
BOOL DeleteFileW(LPCWSTR name);
// Creates one folder; FALSE with ERROR_ALREADY_EXISTS when something of that name exists, with
// ERROR_PATH_NOT_FOUND when the folder above it is missing.
BOOL CreateDirectoryW(LPCWSTR name, void* security);

// The host path of a device name, or an empty text when the name is refused. Missing parts keep the case
// given, so the result also names files about to be created.
std::string DeviceToHostPath(const char* device_name);
std::string DeviceToHostPath(const wchar_t* device_name);
// fopen of a device name. Opening for reading succeeds only for a regular file.
FILE* OpenDeviceFile(const char* device_name, const char* mode);
// The C library's wide fopen: a device name and a mode ("r", "wt", "a", ...; text and binary are the same).
FILE* _wfopen(const wchar_t* device_name, const wchar_t* mode);
// A new file beside the device name to_name, open for writing its replacement; its device name in
// *temporary. The name is unique to this writer and fits beside any legal name (replace_file.h). Null when
// it cannot be created. Finish with ReplaceDeviceFile, or DeleteFileW on failure.
FILE* CreateDeviceTemporary(const wchar_t* to_name, std::wstring* temporary);
// Puts the file from_name in the place of to_name in one step, after its data is on the disk: to_name is
// either the old file or the new one, never a mixture, and the folder is synced so the new name survives a
// power loss. False (from_name left) when that cannot be done, and when to_name exists but the user may not
// write it (as a direct write would fail).
bool ReplaceDeviceFile(const wchar_t* from_name, const wchar_t* to_name);

// For the host (platform.h): the host folder that holds the program and its data; by default the
// executable's folder.
void PlatformSetProgramFolder(const std::string& host_folder);
std::string PlatformProgramFolder();
// Name under which GetModuleFileNameW reports the program; by default the executable's file name.
void PlatformSetModuleName(const std::string& name);

namespace layer {
// The program folder and module name back to their defaults (PlatformShutdown).
void ResetFiles();
} // namespace layer
