// The .bbp picture file: a fixed header with a 256-colour RGB565 palette, then the frames, each a 32-bit
// length L, L palette-index bytes and, when the picture has alpha, L alpha bytes. Without alpha a frame is
// its frame_width x frame_height indices row by row; with alpha the index and alpha bytes pair up into runs
// (alpha 0 with index 255 ends the frame, alpha 0 with index n skips n pixels, other alphas draw a pixel).
// These routines only check and locate bytes, shared by the game's Image, the picture encoder and the fuzz
// tests. A file with no frames, with frames running past its end, or with index frames shorter than their
// size is refused, so that drawing can never read past a frame.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t PICTURE_HEADER_SIZE = 0x22e;
constexpr size_t PICTURE_PALETTE_OFFSET = 0x2e;
constexpr int PICTURE_DIRECTIONS = 8;
constexpr int PICTURE_STATE_FRAMES = 8;
// Stored alpha (after inversion) of a control pair, and the index of the end pair.
constexpr uint8_t ALPHA_CONTROL = 255;
constexpr uint8_t INDEX_END = 255;
constexpr uint8_t MAX_SKIP = 254;

enum PictureError {
    PICTURE_OK = 0,
    PICTURE_SHORT = 1,     // shorter than the header
    PICTURE_NO_FRAMES = 2, // frame count 0
    PICTURE_BAD_FRAME = 3, // a frame past the end of the file, or fewer indices than its pixels
};

// The header fields, as stored (the loop and state frames counted from 1).
struct PictureHeader {
    uint16_t strip_width;
    uint16_t height;
    uint8_t frame_count;
    uint8_t alpha;
    uint8_t color_key;
    uint8_t eight_directions;
    uint8_t ticks_per_frame;
    uint8_t loop_first;
    uint8_t loop_last;
    uint8_t state_frames[PICTURE_STATE_FRAMES];
    uint16_t palette[256];
};

// Where one frame's bytes lie in the file.
struct PictureFrameSpan {
    size_t indices;  // offset of the L index bytes
    size_t alpha;    // offset of the L alpha bytes (when the picture has alpha)
    uint32_t length; // L
};

int ParsePictureHeader(const uint8_t* bytes, size_t size, PictureHeader* header);
int PictureFrameTotal(const PictureHeader& header);
int PictureFrameWidth(const PictureHeader& header);
int PictureFrameHeight(const PictureHeader& header);
// Locates and checks all PictureFrameTotal frames; `spans` has room for that many.
int LocatePictureFrames(const uint8_t* bytes, size_t size, const PictureHeader& header,
                        PictureFrameSpan* spans);

// The header in file layout, for the encoder.
void WritePictureHeader(const PictureHeader& header, uint8_t out[PICTURE_HEADER_SIZE]);
