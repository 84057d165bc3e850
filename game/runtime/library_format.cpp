// Byte-level reading and writing of resource libraries. All numbers are little-endian; member offsets are
// checked in 64 bits so that no sum of 32-bit fields can wrap past the end of the file.
#include "game/runtime/library_format.h"

#include <zlib.h>

#include <cassert>
#include <cstring>
#include <new>

#include "common/byte_order.h"
const char LIBRARY_MAGIC[16] = "BREVANT LIBRARY";

namespace {

// One entry from its 80 bytes; false when the name is not a terminated, non-empty text.
bool ReadEntry(const uint8_t* p, LibraryMember* m) {
    if (p[0] == 0 || !std::memchr(p, 0, LIBRARY_NAME_SIZE)) return false;
    std::memcpy(m->name, p, LIBRARY_NAME_SIZE);
    m->offset = ReadU32Le(p + 64);
    m->size = ReadU32Le(p + 68);
    m->stored_size = ReadU32Le(p + 72);
    m->compressed = p[76] ? 1 : 0;
    return true;
}

} // namespace

int ParseLibraryHeader(const uint8_t* bytes, size_t size, LibraryHeader* header) {
    assert(header);
    if (!bytes || size < static_cast<size_t>(LIBRARY_HEADER_SIZE)) return LIBRARY_SHORT;
    if (std::memcmp(bytes, LIBRARY_MAGIC, sizeof LIBRARY_MAGIC) != 0) return LIBRARY_BAD_MAGIC;
    header->dir_size = ReadU16Le(bytes + 16);
    header->stored_dir_size = ReadU16Le(bytes + 18);
    header->dir_compressed = bytes[20] ? 1 : 0;
    return LIBRARY_OK;
}

uint32_t StoredDirectorySize(const LibraryHeader& header) {
    return header.dir_compressed ? header.stored_dir_size : header.dir_size;
}

bool InflateExact(const uint8_t* source, size_t source_size, uint8_t* target, size_t target_size) {
    if (!source || source_size == 0 || source_size > 0xFFFFFFFFu || target_size > 0xFFFFFFFFu) return false;
    // uncompress wants somewhere to write even for an empty result.
    uint8_t spare = 0;
    uLongf length = static_cast<uLongf>(target_size);
    const int result =
        uncompress(target_size ? target : &spare, &length, source, static_cast<uLong>(source_size));
    return result == Z_OK && length == target_size;
}

int ParseLibraryDirectory(const LibraryHeader& header, const uint8_t* stored, size_t stored_size,
                          uint64_t file_size, LibraryMember* members, int capacity, int* count) {
    assert(count && (members || capacity == 0));
    *count = 0;
    // 1. The directory bytes, inflated when stored compressed; whole entries only (our writer makes no
    //    other), since a part of an entry names no member.
    if (stored_size < StoredDirectorySize(header) || (StoredDirectorySize(header) > 0 && !stored))
        return LIBRARY_SHORT;
    if (header.dir_size % LIBRARY_ENTRY_SIZE != 0) return LIBRARY_BAD_DIRECTORY_SIZE;
    const uint8_t* directory = stored;
    uint8_t* inflated = nullptr;
    if (header.dir_compressed) {
        inflated = new (std::nothrow) uint8_t[header.dir_size + 1u];
        if (!inflated || !InflateExact(stored, header.stored_dir_size, inflated, header.dir_size)) {
            delete[] inflated;
            return LIBRARY_BAD_DIRECTORY;
        }
        directory = inflated;
    }
    // 2. Every entry: a proper name and data inside the file.
    const int n = header.dir_size / LIBRARY_ENTRY_SIZE;
    const uint64_t data_start = MemberDataStart(header);
    int result = n > capacity ? LIBRARY_TOO_MANY : LIBRARY_OK;
    for (int i = 0; i < n && result == LIBRARY_OK; ++i) {
        LibraryMember& m = members[i];
        if (!ReadEntry(directory + i * LIBRARY_ENTRY_SIZE, &m)) {
            result = LIBRARY_BAD_NAME;
        } else if (data_start + m.offset + MemberStoredBytes(m) > file_size ||
                   (m.compressed && (m.stored_size == 0 || m.size > m.stored_size * ZLIB_MAX_RATIO))) {
            result = LIBRARY_BAD_EXTENT;
        }
    }
    delete[] inflated;
    if (result == LIBRARY_OK) *count = n;
    return result;
}

int DecodeMember(const LibraryMember& member, const uint8_t* stored, uint8_t* target) {
    if (!member.compressed) {
        if (member.size) std::memcpy(target, stored, member.size);
        return LIBRARY_OK;
    }
    return InflateExact(stored, member.stored_size, target, member.size) ? LIBRARY_OK : LIBRARY_BAD_MEMBER;
}

void WriteLibraryHeader(const LibraryHeader& header, uint8_t out[LIBRARY_HEADER_SIZE]) {
    std::memset(out, 0, LIBRARY_HEADER_SIZE);
    std::memcpy(out, LIBRARY_MAGIC, sizeof LIBRARY_MAGIC);
    out[16] = static_cast<uint8_t>(header.dir_size);
    out[17] = static_cast<uint8_t>(header.dir_size >> 8);
    out[18] = static_cast<uint8_t>(header.stored_dir_size);
    out[19] = static_cast<uint8_t>(header.stored_dir_size >> 8);
    out[20] = header.dir_compressed;
}

void WriteLibraryEntry(const LibraryMember& member, uint8_t out[LIBRARY_ENTRY_SIZE]) {
    std::memset(out, 0, LIBRARY_ENTRY_SIZE);
    std::memcpy(out, member.name, LIBRARY_NAME_SIZE);
    out[LIBRARY_NAME_SIZE - 1] = 0;
    WriteU32Le(out + 64, member.offset);
    WriteU32Le(out + 68, member.size);
    WriteU32Le(out + 72, member.stored_size);
    out[76] = member.compressed;
}
