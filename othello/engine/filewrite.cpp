// The temporary file sits in the target's folder, so the rename never crosses file systems. Open
// temporaries are listed in fixed slots that a signal handler can read without allocating, so an
// interrupt can remove them (unlink is safe in a handler) before the signal ends the program.
#include "filewrite.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t FOLDER_ENTRY_BYTES = 255;
constexpr int TEMPORARY_SLOTS = 8;
constexpr size_t SLOT_BYTES = 4096;
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

char slot_names[TEMPORARY_SLOTS][SLOT_BYTES];
volatile sig_atomic_t slot_used[TEMPORARY_SLOTS];
std::atomic<bool> slot_taken[TEMPORARY_SLOTS];
std::atomic<unsigned> temporary_counter{0};
std::atomic<bool> handlers_installed{false};

void RemoveTemporariesAndEnd(int signal_number) {
    for (int i = 0; i < TEMPORARY_SLOTS; ++i)
        if (slot_used[i]) unlink(slot_names[i]);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// Only signals the program leaves at their default get the handler; SIGXFSZ is ignored so that a write
// past a file size limit fails with EFBIG and the temporary can be removed.
void InstallHandlersOnce() {
    if (handlers_installed.exchange(true)) return;
    struct sigaction current;
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
    for (int signal_number : CLEANUP_SIGNALS) {
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action = {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

// A temporary past the slots (or with a very long name) is still written; only its removal on an
// interrupt is lost.
void ClaimSlot(const std::string& name) {
    if (name.size() >= SLOT_BYTES) return;
    for (int i = 0; i < TEMPORARY_SLOTS; ++i) {
        if (slot_taken[i].exchange(true)) continue;
        std::memcpy(slot_names[i], name.c_str(), name.size() + 1);
        slot_used[i] = 1;
        return;
    }
}

void ReleaseSlot(const std::string& name) {
    for (int i = 0; i < TEMPORARY_SLOTS; ++i) {
        if (!slot_used[i] || name != slot_names[i]) continue;
        slot_used[i] = 0;
        slot_taken[i] = false;
        return;
    }
}

} // namespace

std::string NameBeside(const std::string& path, const std::string& suffix) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t room = FOLDER_ENTRY_BYTES - 1 - suffix.size();
    if (base.size() > room) {
        // Cut at the start of a character, never inside a UTF-8 sequence.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return folder + "." + base + suffix;
}

FILE* CreateTemporaryBeside(const std::string& path, const char* mode, std::string* temporary) {
    InstallHandlersOnce();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned n = temporary_counter.fetch_add(1);
        const std::string name =
            NameBeside(path, "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp");
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue; // left by an earlier process of the same id
            return nullptr;
        }
        FILE* file = fdopen(fd, mode);
        if (file == nullptr) {
            const int error = errno;
            close(fd);
            unlink(name.c_str());
            errno = error;
            return nullptr;
        }
        ClaimSlot(name);
        *temporary = name;
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

bool FinishTemporary(FILE* file, const std::string& temporary, const std::string& path, bool written) {
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    const bool renamed = written && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!renamed) std::remove(temporary.c_str());
    ReleaseSlot(temporary);
    return renamed;
}

bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
    std::string temporary;
    FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return FinishTemporary(file, temporary, path, written);
}
