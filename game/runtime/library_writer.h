// Writing resource libraries, for the library tool and the tests: members in the order given, each stored
// raw or as a zlib stream, behind a raw or compressed directory. Names are checked the way the game looks
// them up: a backslash first, at most 63 printable characters, no empty, "." or ".." parts, and no two
// names that differ only in letter case (the second could never be found).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum PackMode {
    PACK_AUTO = 0, // zlib when that is smaller
    PACK_RAW = 1,
    PACK_ZLIB = 2,
};

// The members' stored bytes together: offsets are 32 bits, and the header and directory come first.
constexpr uint64_t LIBRARY_MAX_DATA_BYTES = 0xFFFFFFFFu - 0x20000u;

struct LibraryInput {
    std::string name;
    std::vector<uint8_t> data;
};

// Empty when the name is fine, else why not.
std::string CheckMemberName(const std::string& name);
// The library's bytes; false with a reason in *error when a name is refused or a limit passed.
bool PackLibrary(const std::vector<LibraryInput>& members, int directory_mode, int member_mode,
                 std::vector<uint8_t>* out, std::string* error);
