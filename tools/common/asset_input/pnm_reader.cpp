// Binary Netpbm pictures: PGM (P5), PPM (P6) and PAM (P7, with or without alpha). Samples of more than
// 8 bits (maxval above 255) are two bytes, most significant first; all are scaled to 0-255.
#include <cstdlib>
#include <cstring>

#include "tools/common/asset_input/raster.h"

namespace {

// Reads the header text in place; pos is the next byte to look at.
struct Cursor {
    const std::vector<uint8_t>& bytes;
    size_t pos;

    bool Space(uint8_t c) const {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    // Skips blanks and comments.
    void SkipBlank() {
        // A comment runs up to its line feed, which the next pass then takes as a blank.
        while (pos < bytes.size()) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (Space(bytes[pos])) {
                ++pos;
            } else {
                break;
            }
        }
    }
    // Unsigned decimal digits after any blanks; false when no digit is there.
    bool Number(long* value) {
        SkipBlank();
        long v = 0;
        const size_t start = pos;
        // No more digits are taken once the value reaches 10000000, so v stays far from overflow;
        // the size and maxval checks below refuse such values.
        while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && v < 10000000)
            v = v * 10 + (bytes[pos++] - '0');
        *value = v;
        return pos > start;
    }
    // A word ends at the first blank; an empty word means the bytes ran out.
    std::string Word() {
        SkipBlank();
        std::string w;
        while (pos < bytes.size() && !Space(bytes[pos])) w += static_cast<char>(bytes[pos++]);
        return w;
    }
};

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

} // namespace

bool DecodePnm(const std::vector<uint8_t>& bytes, Raster* out, std::string* error) {
    // Starts past the two-byte magic; DecodeRaster calls here only when those two bytes are
    // present.
    Cursor c{bytes, 2};
    const char kind = static_cast<char>(bytes[1]);
    // PGM carries one sample per pixel and PPM three; PAM sets its own DEPTH.
    long width = 0, height = 0, depth = kind == '5' ? 1 : 3, maxval = 0;
    // 1. The header.
    if (kind == '7') {
        for (;;) {
            const std::string key = c.Word();
            if (key.empty()) return Fail(error, "PAM header without ENDHDR");
            if (key == "ENDHDR") break;
            // The tuple type's name is skipped; DEPTH alone decides the layout.
            if (key == "TUPLTYPE") {
                c.Word();
                continue;
            }
            long v = 0;
            if (!c.Number(&v)) return Fail(error, "PAM header value missing");
            if (key == "WIDTH")
                width = v;
            else if (key == "HEIGHT")
                height = v;
            else if (key == "DEPTH")
                depth = v;
            else if (key == "MAXVAL")
                maxval = v;
            else
                return Fail(error, "unknown PAM header line " + key);
        }
        // Word stops at the blank after ENDHDR without taking it; that blank must be a line feed,
        // and it is taken so the samples start right after it.
        if (c.pos >= bytes.size() || bytes[c.pos] != '\n')
            return Fail(error, "PAM header not ended by a line feed");
        ++c.pos;
    } else {
        if (!c.Number(&width) || !c.Number(&height) || !c.Number(&maxval))
            return Fail(error, "header incomplete");
        // Exactly one blank is taken after maxval, so the next byte is read as a sample even when
        // its value looks like a blank.
        if (c.pos >= bytes.size() || !c.Space(bytes[c.pos]))
            return Fail(error, "header not followed by a blank");
        ++c.pos;
    }
    if (width <= 0 || height <= 0 || width > MAX_RASTER_SIDE || height > MAX_RASTER_SIDE ||
        static_cast<uint64_t>(width) * height > MAX_RASTER_PIXELS)
        return Fail(error, "picture size out of range");
    if (depth < 1 || depth > 4) return Fail(error, "depth must be 1 to 4");
    if (maxval < 1 || maxval > 65535) return Fail(error, "maxval out of range");
    // 2. The samples.
    const size_t sample_bytes = maxval > 255 ? 2 : 1;
    const size_t need = static_cast<size_t>(width) * height * depth * sample_bytes;
    // c.pos is never past the end here, because each path above checked pos < size before its one
    // increment.
    if (bytes.size() - c.pos < need) return Fail(error, "fewer samples than the header says");
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->grey = depth <= 2;
    // Alpha starts at 255 and keeps that value for the depths without an alpha sample.
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    const uint8_t* p = &bytes[c.pos];
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        int s[4] = {0, 0, 0, 0};
        for (long k = 0; k < depth; ++k) {
            const long v = sample_bytes == 2 ? (p[0] << 8 | p[1]) : p[0];
            p += sample_bytes;
            // Values above maxval are clamped, then scaled with truncation: maxval 65535 and
            // sample 0x8000 give 32768 * 255 / 65535 = 127.
            s[k] = static_cast<int>((v > maxval ? maxval : v) * 255 / maxval);
        }
        uint8_t* o = &out->rgba[i * 4];
        // Depths 1 and 2 are grey, the second sample being alpha; 3 and 4 are RGB, the fourth
        // sample being alpha.
        if (depth <= 2) {
            o[0] = o[1] = o[2] = static_cast<uint8_t>(s[0]);
            if (depth == 2) o[3] = static_cast<uint8_t>(s[1]);
        } else {
            o[0] = static_cast<uint8_t>(s[0]);
            o[1] = static_cast<uint8_t>(s[1]);
            o[2] = static_cast<uint8_t>(s[2]);
            if (depth == 4) o[3] = static_cast<uint8_t>(s[3]);
        }
    }
    return true;
}
