// The resource library file: a 22-byte header, a directory of 80-byte entries (stored raw or as one zlib
// stream) and the members' data, each raw or a zlib stream. These routines only check and decode bytes; they
// know nothing of files or of the game, so the game's loader, the library tool and the fuzz tests share them.
// Library files are untrusted input: a directory whose entries are unterminated or empty names, that does
// not inflate to its stated length, or whose members lie past the end of the file is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int LIBRARY_HEADER_SIZE = 22;
constexpr int LIBRARY_ENTRY_SIZE = 80;
constexpr int LIBRARY_NAME_SIZE = 64;
// dir_size is 16 bits: 819 entries at most.
constexpr int LIBRARY_MAX_DIRECTORY_ENTRIES = 0xFFFF / LIBRARY_ENTRY_SIZE;
// The 15 characters "BREVANT LIBRARY" and a zero byte.
extern const char LIBRARY_MAGIC[16];
// Deflate cannot shrink data by more than this factor; a compressed member claiming more is refused before
// anything is allocated for it.
constexpr uint64_t ZLIB_MAX_RATIO = 1032;

enum LibraryError {
    LIBRARY_OK = 0,
    LIBRARY_SHORT = 1, // fewer bytes than the header or the directory needs
    LIBRARY_BAD_MAGIC = 2,
    LIBRARY_BAD_DIRECTORY = 3,      // a compressed directory that does not inflate to dir_size bytes
    LIBRARY_BAD_NAME = 4,           // an entry name without its terminator, or empty
    LIBRARY_BAD_EXTENT = 5,         // a member that lies (partly) past the end of the file
    LIBRARY_TOO_MANY = 6,           // more entries than the caller can take
    LIBRARY_BAD_MEMBER = 7,         // a compressed member that does not inflate to its size
    LIBRARY_BAD_DIRECTORY_SIZE = 8, // a directory whose size is no whole number of entries
};

struct LibraryHeader {
    uint16_t dir_size;        // directory bytes, uncompressed
    uint16_t stored_dir_size; // directory bytes in the file when compressed
    uint8_t dir_compressed;
};

// A directory entry as stored; `offset` counts from the end of the stored directory.
struct LibraryMember {
    char name[LIBRARY_NAME_SIZE];
    uint32_t offset;
    uint32_t size;
    uint32_t stored_size;
    uint8_t compressed;
};

// The header from the first LIBRARY_HEADER_SIZE bytes.
int ParseLibraryHeader(const uint8_t* bytes, size_t size, LibraryHeader* header);
// Bytes of the directory as stored, and where the members' offsets count from.
uint32_t StoredDirectorySize(const LibraryHeader& header);
inline uint64_t MemberDataStart(const LibraryHeader& header) {
    return LIBRARY_HEADER_SIZE + static_cast<uint64_t>(StoredDirectorySize(header));
}
// Bytes a member takes in the file.
inline uint32_t MemberStoredBytes(const LibraryMember& member) {
    return member.compressed ? member.stored_size : member.size;
}
// Decodes the stored directory (StoredDirectorySize bytes) into at most `capacity` members, checking each
// against a library file of `file_size` bytes. On failure nothing useful is left in `members`.
int ParseLibraryDirectory(const LibraryHeader& header, const uint8_t* stored, size_t stored_size,
                          uint64_t file_size, LibraryMember* members, int capacity, int* count);
// Inflates exactly: true only when `source` is one zlib stream whose content is exactly `target_size` bytes.
bool InflateExact(const uint8_t* source, size_t source_size, uint8_t* target, size_t target_size);
// The member's content from its stored bytes (MemberStoredBytes of them) into `target` (member.size bytes).
int DecodeMember(const LibraryMember& member, const uint8_t* stored, uint8_t* target);

// Writing, for the library tool: the header and one directory entry in file layout.
void WriteLibraryHeader(const LibraryHeader& header, uint8_t out[LIBRARY_HEADER_SIZE]);
void WriteLibraryEntry(const LibraryMember& member, uint8_t out[LIBRARY_ENTRY_SIZE]);
