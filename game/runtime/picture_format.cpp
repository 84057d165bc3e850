// Byte-level reading and writing of .bbp pictures; little-endian throughout. Frame extents are summed in
// 64 bits so that a huge length cannot wrap past the end of the file.
#include "game/runtime/picture_format.h"

#include <cassert>
#include <cstring>

namespace {

// The bytes are read little-endian, low byte first.
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to 32 bits before shifting, so a high byte of 0x80 or more, shifted by 24,
// cannot overflow a signed int.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

// The fields are read from fixed offsets. Header bytes 0x00-0x0F and 0x18-0x21 are never read.
int ParsePictureHeader(const uint8_t* bytes, size_t size, PictureHeader* header) {
    assert(header);
    if (!bytes || size < PICTURE_HEADER_SIZE) return PICTURE_SHORT;
    header->strip_width = Read16(bytes + 0x10);
    header->height = Read16(bytes + 0x12);
    header->frame_count = bytes[0x14];
    header->alpha = bytes[0x15];
    header->color_key = bytes[0x16];
    header->eight_directions = bytes[0x17];
    header->ticks_per_frame = bytes[0x22];
    header->loop_first = bytes[0x23];
    header->loop_last = bytes[0x24];
    std::memcpy(header->state_frames, bytes + 0x25, PICTURE_STATE_FRAMES);
    // The palette holds 256 colours of 2 bytes from 0x2e, ending at 0x22e, the header size.
    for (int i = 0; i < 256; ++i) header->palette[i] = Read16(bytes + PICTURE_PALETTE_OFFSET + 2 * i);
    // The header is filled in even when the frame count is 0; only the result code tells that case
    // apart.
    return header->frame_count == 0 ? PICTURE_NO_FRAMES : PICTURE_OK;
}

int PictureFrameTotal(const PictureHeader& header) {
    // For example, 4 frames with eight directions make 32 frames in the file.
    return header.frame_count * (header.eight_directions ? PICTURE_DIRECTIONS : 1);
}

int PictureFrameWidth(const PictureHeader& header) {
    // For example, a 96-wide strip of 4 frames gives 24; integer division drops any remainder.
    return header.frame_count ? header.strip_width / header.frame_count : 0;
}

int PictureFrameHeight(const PictureHeader& header) {
    // For example, a height of 256 with alpha and eight directions gives 128 and then 16.
    int h = header.height;
    if (header.alpha) h /= 2;
    if (header.eight_directions) h /= PICTURE_DIRECTIONS;
    return h;
}

int LocatePictureFrames(const uint8_t* bytes, size_t size, const PictureHeader& header,
                        PictureFrameSpan* spans) {
    if (header.frame_count == 0) return PICTURE_NO_FRAMES;
    // Width times height is taken in 64 bits, so the product cannot wrap.
    const uint64_t pixels = static_cast<uint64_t>(PictureFrameWidth(header)) * PictureFrameHeight(header);
    const uint64_t planes = header.alpha ? 2 : 1;
    uint64_t pos = PICTURE_HEADER_SIZE;
    for (int i = 0; i < PictureFrameTotal(header); ++i) {
        // The length word itself must lie inside the file.
        if (pos + 4 > size) return PICTURE_BAD_FRAME;
        const uint32_t length = Read32(bytes + pos);
        // With alpha, a frame of length 100 at 0x22e ends at 0x22e + 4 + 200.
        const uint64_t end = pos + 4 + planes * length;
        // Only index frames must cover every pixel. Alpha frames are runs, so no lower bound holds
        // for them.
        if (end > size || (!header.alpha && length < pixels)) return PICTURE_BAD_FRAME;
        spans[i].indices = static_cast<size_t>(pos + 4);
        // This offset is filled in even without alpha, where it lies past the frame and goes
        // unread.
        spans[i].alpha = static_cast<size_t>(pos + 4 + length);
        spans[i].length = length;
        pos = end;
    }
    return PICTURE_OK;
}

void WritePictureHeader(const PictureHeader& header, uint8_t out[PICTURE_HEADER_SIZE]) {
    // Zeroing first leaves every header byte that is not written below as 0.
    std::memset(out, 0, PICTURE_HEADER_SIZE);
    out[0x10] = static_cast<uint8_t>(header.strip_width);
    out[0x11] = static_cast<uint8_t>(header.strip_width >> 8);
    out[0x12] = static_cast<uint8_t>(header.height);
    out[0x13] = static_cast<uint8_t>(header.height >> 8);
    out[0x14] = header.frame_count;
    out[0x15] = header.alpha;
    out[0x16] = header.color_key;
    out[0x17] = header.eight_directions;
    out[0x22] = header.ticks_per_frame;
    out[0x23] = header.loop_first;
    out[0x24] = header.loop_last;
    std::memcpy(out + 0x25, header.state_frames, PICTURE_STATE_FRAMES);
    // The palette is written low byte first, matching Read16.
    for (int i = 0; i < 256; ++i) {
        out[PICTURE_PALETTE_OFFSET + 2 * i] = static_cast<uint8_t>(header.palette[i]);
        out[PICTURE_PALETTE_OFFSET + 2 * i + 1] = static_cast<uint8_t>(header.palette[i] >> 8);
    }
}
