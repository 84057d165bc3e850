// The open and save file dialogs, as a small chooser of the layer's own drawn over the screen: the title,
// the folder, the file type (a tap cycles the filter's types), a list of the folder's sub-folders (each
// name ending in a backslash, ".." first for the folder above) and of its files of that type (each group in
// name order, letter case ignored; "*.*" is every file), a name field, and "OK" and "Cancel". A tap on a
// folder enters it; a tap on a file puts its name into the field, a second tap on it confirms; the wheel
// and "Up"/"Down" scroll the list; typed characters edit the field (Backspace deletes), Return or the
// start key confirms (or enters a folder chosen with the arrow keys), Escape cancels. The folder is
// lpstrInitialDir, else the device's root; the chooser never leaves the root.
// A name without an extension gets the default one; a name with \ / : * ? " < > | in it is refused with a
// message box. Opening with OFN_FILEMUSTEXIST asks again for a missing file, saving with
// OFN_OVERWRITEPROMPT asks before an existing file is replaced.
#pragma once

#include "platform/system/handheld_types.h"

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter; // pairs of texts (name, patterns separated by ';'), ended by an empty text
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1 for the first pair
    LPWSTR lpstrFile;   // in: the name proposed; out: the device path chosen
    DWORD nMaxFile;     // characters of lpstrFile, the terminator included
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // of the name in lpstrFile
    WORD nFileExtension; // of the extension in lpstrFile (0: none)
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
};

// TRUE with the path in lpstrFile when the user confirms; FALSE when cancelled (CommDlgExtendedError 0) or
// when the path does not fit lpstrFile (FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);
DWORD CommDlgExtendedError();
