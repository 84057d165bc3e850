// BMP: a 14-byte file header ("BM", size, pixel offset), a 40-byte information header (width, height,
// planes 1, 8 bits, no compression, colours used), the palette as blue-green-red-zero quadruples, and rows
// padded to four bytes, bottom row first (a negative height means top row first).
#include "tools/common/rescompile/bmp_file.h"

#include <cstdio>

#include "common/byte_order.h"

namespace {

// Converts between an IndexedImage and the bytes of an uncompressed 8-bit BMP, and moves whole
// files to and from disk. EncodeBmp writes the file header, the 40-byte information header, the
// palette and the padded rows, bottom row first. DecodeBmp checks each header field and every size
// and offset against the buffer before copying anything. It builds the picture in a local image,
// so the caller's image changes only on success. WriteFileBytes goes through a temporary file, and
// ReadFileBytes refuses anything past 64 MiB.
constexpr size_t FILE_HEADER = 14;
constexpr size_t INFO_HEADER = 40;

// Returns false so callers can write "return Fail(...)"; error may be null, and then the reason is
// dropped.
bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

} // namespace

std::vector<uint8_t> EncodeBmp(const IndexedImage& image) {
    std::vector<uint8_t> b;
    // An empty vector is the refusal: a side outside 1..MAX_IMAGE_SIDE, an empty or over-256
    // palette, or an index count other than width times height. With sides capped at 4096, every
    // size below fits in 32 bits.
    if (image.width <= 0 || image.height <= 0 || image.width > MAX_IMAGE_SIDE ||
        image.height > MAX_IMAGE_SIDE || image.palette.empty() || image.palette.size() > 256 ||
        image.indices.size() != static_cast<size_t>(image.width) * image.height)
        return b;
    // Rows are rounded up to a multiple of four bytes; width 5 gives (5 + 3) & ~3 = 8, so three
    // pad bytes follow each row.
    const uint32_t stride = (static_cast<uint32_t>(image.width) + 3) & ~3u;
    // Pixels start after both headers and four bytes per colour: 16 colours give 14 + 40 + 64 =
    // 118, and with width 5 and height 3 the size is 118 + 8 * 3 = 142.
    const uint32_t offset = FILE_HEADER + INFO_HEADER + 4 * static_cast<uint32_t>(image.palette.size());
    const uint32_t size = offset + stride * static_cast<uint32_t>(image.height);
    b.push_back('B');
    b.push_back('M');
    AppendU32Le(&b, size);
    AppendU32Le(&b, 0);
    AppendU32Le(&b, offset);
    AppendU32Le(&b, INFO_HEADER);
    AppendU32Le(&b, static_cast<uint32_t>(image.width));
    // The height is stored positive, which obliges the pixel loop below to write the bottom row
    // first.
    AppendU32Le(&b, static_cast<uint32_t>(image.height));
    AppendU16Le(&b, 1);
    AppendU16Le(&b, 8);
    // Compression 0, then the pixel byte count.
    AppendU32Le(&b, 0);
    AppendU32Le(&b, stride * static_cast<uint32_t>(image.height));
    AppendU32Le(&b, 2835); // 72 dots an inch
    AppendU32Le(&b, 2835);
    // The colours-used field is the palette size; DecodeBmp reads it back at offset 46.
    AppendU32Le(&b, static_cast<uint32_t>(image.palette.size()));
    AppendU32Le(&b, 0);
    // Entries are 0x00RRGGBB, so the low byte is blue, giving blue, green, red, zero in file
    // order.
    for (uint32_t c : image.palette) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c >> 16));
        b.push_back(0);
    }
    // The last index row is the picture's bottom row, and a positive height puts it first in the
    // file.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x)
            b.push_back(image.indices[static_cast<size_t>(y) * image.width + x]);
        for (uint32_t pad = static_cast<uint32_t>(image.width); pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

bool DecodeBmp(const std::vector<uint8_t>& b, IndexedImage* image, std::string* error) {
    // 1. Headers.
    if (b.size() < FILE_HEADER + INFO_HEADER || b[0] != 'B' || b[1] != 'M')
        return Fail(error, "not a BMP file");
    const uint32_t offset = ReadU32Le(b.data() + 10);
    const uint32_t info_size = ReadU32Le(b.data() + 14);
    // A longer information header is accepted, and the palette is read wherever it ends. Bounding
    // info_size by the buffer keeps palette_at within the buffer's size.
    if (info_size < INFO_HEADER || info_size > b.size() - FILE_HEADER)
        return Fail(error, "bad information header");
    const int32_t width = static_cast<int32_t>(ReadU32Le(b.data() + 18));
    const int32_t stored_height = static_cast<int32_t>(ReadU32Le(b.data() + 22));
    const bool top_down = stored_height < 0;
    // The negation is done in 64 bits so the lowest 32-bit value still negates; its size is then
    // refused by the side check.
    const int64_t height = top_down ? -static_cast<int64_t>(stored_height) : stored_height;
    if (ReadU16Le(b.data() + 26) != 1) return Fail(error, "bad plane count");
    if (ReadU16Le(b.data() + 28) != 8) return Fail(error, "only 8-bit pictures are taken");
    if (ReadU32Le(b.data() + 30) != 0) return Fail(error, "compressed pictures are not taken");
    if (width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
        return Fail(error, "bad picture size");
    uint32_t colours = ReadU32Le(b.data() + 46);
    // A zero count means the full 256 colours.
    if (colours == 0) colours = 256;
    if (colours > 256) return Fail(error, "too many palette colours");
    // 2. Palette, then the rows, each inside the file.
    const size_t palette_at = FILE_HEADER + info_size;
    if (palette_at + 4 * static_cast<size_t>(colours) > b.size()) return Fail(error, "palette past the end");
    const size_t stride = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    // The pixels must begin past the palette. The length test is written as a subtraction from the
    // remaining bytes, so it cannot overflow.
    if (offset < palette_at + 4 * static_cast<size_t>(colours) || offset > b.size() ||
        stride * static_cast<size_t>(height) > b.size() - offset)
        return Fail(error, "pixels past the end");
    IndexedImage out;
    out.width = width;
    out.height = static_cast<int>(height);
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t at = palette_at + 4 * i;
        out.palette.push_back(static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 1]) << 8 |
                              b[at]);
    }
    out.indices.resize(static_cast<size_t>(width) * out.height);
    for (int row = 0; row < out.height; ++row) {
        // The output is always top row first; for a bottom-up file, output row 0 is read from the
        // last stored row.
        const size_t from = offset + stride * static_cast<size_t>(top_down ? row : out.height - 1 - row);
        for (int x = 0; x < width; ++x) {
            const uint8_t index = b[from + static_cast<size_t>(x)];
            // A single index past the palette refuses the whole file instead of being clamped.
            if (index >= colours) return Fail(error, "pixel outside the palette");
            out.indices[static_cast<size_t>(row) * width + x] = index;
        }
    }
    *image = out;
    return true;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // The vector is cleared only once the file has opened; on a later failure it may hold a
    // partial read.
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + n);
        if (bytes->size() > (64u << 20)) break; // no picture or script of ours is this large
    }
    // A file over 64 MiB reports false even though its first part was read into bytes.
    const bool ok = !std::ferror(f) && bytes->size() <= (64u << 20);
    std::fclose(f);
    return ok;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The fclose result counts because buffered data may only be flushed at close.
    const bool closed = std::fclose(f) == 0;
    // The rename happens only after the write and close both succeed; otherwise the temporary file
    // is removed and the target is left as it was.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
