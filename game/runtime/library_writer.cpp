// Packing is the reverse of the reader in library_format: members laid out one after another from offset 0
// behind the stored directory. zlib at its best level; in PACK_AUTO a member or directory is stored raw
// when compression would not make it smaller.
#include "game/runtime/library_writer.h"

#include <zlib.h>

#include <cstring>

#include "game/runtime/library.h"
#include "game/runtime/library_format.h"

namespace {

std::string Fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return folded;
}

// One deflate state for a whole library: setting it up for every member would cost more than compressing.
class Deflater {
public:
    // When deflateInit fails, ready_ stays false and every later Run returns false, so each Store
    // except PACK_RAW fails and PackLibrary reports that nothing can be stored.
    Deflater() { ready_ = deflateInit(&stream_, Z_BEST_COMPRESSION) == Z_OK; }
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    // deflateReset reuses the state and keeps the level. The output is sized to deflateBound, so
    // one Z_FINISH call ends the stream. After the reset, total_out counts only this stream's
    // bytes, which gives the output its final length.
    bool Run(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
        out->resize(deflateBound(&stream_, static_cast<uLong>(in.size())));
        stream_.next_in = const_cast<Bytef*>(in.data());
        stream_.avail_in = static_cast<uInt>(in.size());
        stream_.next_out = out->data();
        stream_.avail_out = static_cast<uInt>(out->size());
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
        out->resize(stream_.total_out);
        return true;
    }

private:
    // A zeroed z_stream leaves zalloc, zfree and opaque null, which tells zlib to use its own
    // allocator.
    z_stream stream_ = {};
    bool ready_ = false;
};

// The stored form of some bytes under the mode; *compressed tells which was taken.
bool Store(Deflater& deflater, const std::vector<uint8_t>& in, int mode, std::vector<uint8_t>* out,
           bool* compressed) {
    *compressed = false;
    // PACK_RAW copies the bytes without running the deflater at all.
    if (mode == PACK_RAW) {
        *out = in;
        return true;
    }
    std::vector<uint8_t> packed;
    if (!deflater.Run(in, &packed)) return false;
    // In PACK_AUTO a tie is stored raw: 100 bytes that deflate to 100 stay raw. PACK_ZLIB keeps
    // the deflated form even when it is larger.
    if (mode == PACK_AUTO && packed.size() >= in.size()) {
        *out = in;
        return true;
    }
    *out = std::move(packed);
    *compressed = true;
    return true;
}

} // namespace

// The limit of 63 characters leaves room for a terminating zero in the 64-byte entry name. Bytes
// outside 0x20-0x7E are refused whether char is signed or unsigned.
std::string CheckMemberName(const std::string& name) {
    if (name.empty() || name[0] != '\\') return "does not begin with a backslash";
    if (name.size() >= static_cast<size_t>(LIBRARY_NAME_SIZE)) return "is longer than 63 characters";
    for (char c : name)
        if (c < 0x20 || c > 0x7E || c == '/') return "holds a character that is not allowed";
    // Parts are cut between backslashes after the leading one. "\a\\b" yields an empty part and so
    // does a trailing backslash, because the last substr starts at the end of the name.
    size_t start = 1;
    for (;;) {
        const size_t end = name.find('\\', start);
        const std::string part =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return "has an empty, \".\" or \"..\" part";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::string();
}

bool PackLibrary(const std::vector<LibraryInput>& members, int directory_mode, int member_mode,
                 std::vector<uint8_t>* out, std::string* error) {
    // 1. Names and limits.
    if (members.size() > static_cast<size_t>(MAX_LIBRARY_ENTRIES)) {
        *error = "more than " + std::to_string(MAX_LIBRARY_ENTRIES) + " members";
        return false;
    }
    // Names are compared after folding, so "\Map" and "\MAP" clash. Each name is checked against
    // every earlier one.
    std::vector<std::string> seen;
    for (const LibraryInput& m : members) {
        const std::string why = CheckMemberName(m.name);
        if (!why.empty()) {
            *error = "member name '" + m.name + "' " + why;
            return false;
        }
        for (const std::string& s : seen) {
            if (s == Fold(m.name)) {
                *error = "member name '" + m.name + "' is given twice (letter case is not told apart)";
                return false;
            }
        }
        seen.push_back(Fold(m.name));
    }
    // 2. Members stored, directory entries made.
    Deflater deflater;
    std::vector<uint8_t> data;
    // The directory buffer is sized up front, and each entry is written into its own 80-byte slot.
    std::vector<uint8_t> directory(members.size() * LIBRARY_ENTRY_SIZE);
    for (size_t i = 0; i < members.size(); ++i) {
        const LibraryInput& m = members[i];
        std::vector<uint8_t> stored;
        bool compressed = false;
        // A member over 32 bits is refused before its size is cast into the 32-bit entry fields.
        if (m.data.size() > 0xFFFFFFFFu || !Store(deflater, m.data, member_mode, &stored, &compressed)) {
            *error = "member '" + m.name + "' cannot be stored";
            return false;
        }
        // The check comes before appending, so the data never grows past the limit.
        if (data.size() + stored.size() > LIBRARY_MAX_DATA_BYTES) {
            *error = "the library would pass 4 GiB";
            return false;
        }
        LibraryMember entry = {};
        // The entry is zeroed and the name is at most 63 bytes, so the copy without a terminator
        // still leaves a zero after it.
        std::memcpy(entry.name, m.name.c_str(), m.name.size());
        // The offset counts from the end of the stored directory, which is where the data begins.
        entry.offset = static_cast<uint32_t>(data.size());
        entry.size = static_cast<uint32_t>(m.data.size());
        entry.stored_size = static_cast<uint32_t>(stored.size());
        entry.compressed = compressed ? 1 : 0;
        WriteLibraryEntry(entry, directory.data() + i * LIBRARY_ENTRY_SIZE);
        data.insert(data.end(), stored.begin(), stored.end());
    }
    // 3. The directory, compressed only when its stored size fits the 16-bit field.
    std::vector<uint8_t> stored_directory;
    bool directory_compressed = false;
    // A raw directory must also fit in 0xFFFF bytes.
    if (!Store(deflater, directory, directory_mode, &stored_directory, &directory_compressed) ||
        stored_directory.size() > 0xFFFF) {
        *error = "the directory cannot be stored";
        return false;
    }
    LibraryHeader header = {};
    header.dir_size = static_cast<uint16_t>(directory.size());
    // This field is 0 for a raw directory, whose stored length is dir_size itself.
    header.stored_dir_size = static_cast<uint16_t>(directory_compressed ? stored_directory.size() : 0);
    header.dir_compressed = directory_compressed ? 1 : 0;
    // The header, the stored directory and the data follow one another in the order the reader's
    // MemberDataStart assumes.
    out->assign(LIBRARY_HEADER_SIZE, 0);
    WriteLibraryHeader(header, out->data());
    out->insert(out->end(), stored_directory.begin(), stored_directory.end());
    out->insert(out->end(), data.begin(), data.end());
    return true;
}
