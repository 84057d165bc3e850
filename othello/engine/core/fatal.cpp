// Platform shims, fatal errors and checked allocation.
#include "othello/engine/core/fatal.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// The box shows at most this many characters (a wide text of 128 characters, terminated).
constexpr size_t BOX_TEXT_CHARACTERS = 127;

std::atomic<FatalBoxHook> fatal_box_hook{nullptr};

// Cuts a UTF-8 text to at most count characters (never inside a character).
std::string CutToCharacters(const char* text, size_t count) {
    size_t characters = 0;
    size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == count) break;
            ++characters;
        }
    }
    return std::string(text, i);
}

[[noreturn]] void DefaultFatalHandler(const char* message) {
    std::fputs(message, stderr);
    size_t length = std::strlen(message);
    if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
    FatalBoxHook hook = fatal_box_hook.load();
    if (hook != nullptr) hook(CutToCharacters(message, BOX_TEXT_CHARACTERS).c_str());
    std::exit(1);
}

std::atomic<FatalHandler> fatal_handler{&DefaultFatalHandler};

} // namespace

void SecondsSinceStart(unsigned int* seconds) {
    // GetTickCount: milliseconds since the machine started, wrapping at 2^32 like the original.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint32_t ticks = static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                           static_cast<uint64_t>(now.tv_nsec / 1000000));
    *seconds = ticks / 1000u;
}

const char* TimeText(long /*seconds*/) {
    return "<time>";
}

std::string FolderOfPath(const std::string& path) {
    if (path.empty()) return std::string();
    // Scan back from the last character for a separator; without one after the first character, keep
    // the first character alone.
    for (size_t i = path.size() - 1; i >= 1; --i) {
        if (path[i] == '/') return path.substr(0, i + 1);
    }
    return path.substr(0, 1);
}

std::string ExecutablePath() {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", &buffer[0], buffer.size());
        if (length < 0) return std::string();
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2); // possibly cut: try again with more room
    }
}

std::string ProgramFolder() {
    std::string path = ExecutablePath();
    if (path.empty()) return std::string("./");
    return FolderOfPath(path);
}

void GetProgramFolder(char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) return;
    std::string folder = ProgramFolder();
    size_t length = folder.size() < capacity - 1 ? folder.size() : capacity - 1;
    std::memcpy(buffer, folder.data(), length);
    buffer[length] = '\0';
}

void RewindFile(FILE* file) {
    std::fseek(file, 0, SEEK_SET);
}

FatalHandler SetFatalHandler(FatalHandler handler) {
    return fatal_handler.exchange(handler != nullptr ? handler : &DefaultFatalHandler);
}

void SetFatalBoxHook(FatalBoxHook hook) {
    fatal_box_hook.store(hook);
}

void FatalError(const char* format, ...) {
    char message[FATAL_MESSAGE_BYTES];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    fatal_handler.load()(message);
    std::exit(1); // a handler that returns still ends the program
}

void* CheckedAlloc(size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr && size != 0)
        FatalError("%s %zu\n", "Memory allocation failure when allocating", size);
    if (block == nullptr) block = std::malloc(1);
    if (block == nullptr) FatalError("%s %zu\n", "Memory allocation failure when allocating", size);
    return block;
}

void* CheckedRealloc(void* block, size_t size) {
    // realloc (block, 0) may free the block and return null; ask for one byte so a block always comes back.
    void* grown = std::realloc(block, size != 0 ? size : 1);
    if (grown == nullptr) FatalError("%s %zu\n", "Memory allocation failure when allocating", size);
    return grown;
}
