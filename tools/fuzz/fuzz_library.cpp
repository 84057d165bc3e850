// A resource library from the fuzzer, read twice: by the byte-level directory and member decoding, and
// as a file in a program folder through OpenLibrary and LoadFile of every entry (a damaged member ends the
// run through the end-run handler, which throws here).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/runtime/library.h"
#include "game/runtime/library_format.h"
#include "platform/platform.h"

namespace {

struct RunEnded {};
[[noreturn]] void Throw(int) {
    throw RunEnded{};
}

std::string folder;

void Cleanup() {
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) std::fputs("could not remove the fuzz folder\n", stderr);
}

void Setup() {
    char pattern[] = "/tmp/fuzz-library-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    std::atexit(Cleanup);
    PlatformSetProgramFolder(folder);
    PlatformSetEndRunHandler(Throw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (folder.empty()) Setup();
    // 1. Bytes only.
    LibraryHeader header;
    if (ParseLibraryHeader(data, size, &header) == LIBRARY_OK) {
        static LibraryMember members[LIBRARY_MAX_DIRECTORY_ENTRIES];
        int count = 0;
        const uint8_t* stored = data + LIBRARY_HEADER_SIZE;
        if (ParseLibraryDirectory(header, stored, size - LIBRARY_HEADER_SIZE, size, members,
                                  LIBRARY_MAX_DIRECTORY_ENTRIES, &count) == LIBRARY_OK) {
            for (int i = 0; i < count; ++i) {
                std::vector<uint8_t> content(members[i].size);
                DecodeMember(members[i], data + MemberDataStart(header) + members[i].offset, content.data());
            }
        }
    }
    // 2. As the game reads it.
    FILE* f = std::fopen((folder + "/lib.blb").c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    ForgetLibraries();
    if (OpenLibrary("\\lib.blb")) {
        const int count = library_entry_count;
        for (int i = 0; i < count; ++i) {
            try {
                LoadedFile file = LoadFile(library_entries[i].name);
                FreeFile(file);
            } catch (const RunEnded&) {
            }
            PlatformClearMessageBoxes();
        }
    }
    return 0;
}
