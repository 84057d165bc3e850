// Fatal errors, checked allocation and the few C-library pieces the handheld lacks (a clock, a calendar
// text, rewind). Every condition the engine cannot go on from ends here, in FatalError, which formats a
// bounded message, hands it to the installed handler and never returns.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Whole seconds since the device started (the tick count divided by 1000).
void SecondsSinceStart(unsigned int* seconds);
// The engine's calendar text: always "<time>".
const char* TimeText(long seconds);
// The folder of the running program, with its trailing separator, cut to capacity - 1 bytes.
void GetProgramFolder(char* buffer, size_t capacity);
// The same folder without a length limit ("./" when /proc/self/exe cannot be read).
std::string ProgramFolder();
// The full path of the running program (/proc/self/exe), empty when it cannot be read.
std::string ExecutablePath();
// The folder part of a path, through its last '/'; a path with no '/' after its first character gives
// that first character alone (the rule for a module path without a separator).
std::string FolderOfPath(const std::string& path);
// rewind (file).
void RewindFile(FILE* file);

// Size of FatalError's message buffer: a formatted message is cut to 135 bytes.
constexpr size_t FATAL_MESSAGE_BYTES = 136;

// Formats the message (cut to 135 characters), reports it and ends the program with status 1.
[[noreturn]] void FatalError(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// What FatalError does with its text. The default writes it to stderr, shows it in the GUI's box when one
// is installed (SetFatalBoxHook) and exits with status 1. Tests install a handler that throws or longjmps
// so the texts can be checked; a handler must not return.
using FatalHandler = void (*)(const char* message);
FatalHandler SetFatalHandler(FatalHandler handler);
// The front end installs the box that shows a fatal text ("Fatal Error") before the program ends.
using FatalBoxHook = void (*)(const char* message);
void SetFatalBoxHook(FatalBoxHook hook);

void* CheckedAlloc(size_t size);
void* CheckedRealloc(void* block, size_t size);
