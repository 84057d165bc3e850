// The game's picture object. An Image shows either a raw RGB565 picture handed to it (AttachPixels) or a
// .bbp picture: palette indices with a 256-colour palette, animation frames (optionally eight sets, one per
// facing) and optionally per-pixel alpha stored as runs. Pictures loaded by name are decoded once and shared
// through a cache that lives for the whole run, unless the caller asks for a private copy. Drawing goes into
// the back buffer of main_screen with a clip rectangle, a colour key, an opacity for paletted frames and
// per-pixel alpha. Fields are public because the entity sprite extends Image and draws its frames itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/runtime/picture_format.h"

// One decoded frame: its L index bytes and, for alpha pictures, its L alpha bytes stored inverted
// (255 - alpha, so 255 marks a control pair and 0 an opaque pixel).
// How Image::Load takes a picture: shared through the cache (decoded once for every image of that name), or
// as a private copy that the image owns alone.
enum class ImageCopy { SHARED, PRIVATE };
// Whether an image's colour-key pixels are drawn or skipped.
enum class ColorKey { OFF, ON };

struct ImageFrame {
    uint8_t* indices;
    uint8_t* alpha;
    uint32_t length;
};

// Entry i is min(i, 255): saturates added 8-bit channels. Built by the first Image.
extern uint8_t clamp_table[512];

class Image {
public:
    Image();
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Frees the frames and palette when this image owns them (a private load); a shared picture stays in
    // the cache. Either way the image no longer owns anything.
    void Release();
    // Loads a .bbp picture by name: from the cache when it was loaded shared before, else decoded (and
    // cached unless private). A missing file ends the game inside LoadFile; a damaged one leaves the image
    // empty and returns false.
    bool Load(const char* name, ImageCopy taken);
    // Decodes a picture from memory as a private copy (the bytes are not kept); false when damaged.
    bool LoadBytes(const uint8_t* bytes, size_t size);
    // Takes ownership of a raw RGB565 picture allocated with new[]; its size comes from SetSize. The old
    // raw picture, when different, is freed.
    void AttachPixels(uint16_t* new_pixels);
    void SetPosition(int x, int y) {
        pos_x = x;
        pos_y = y;
    }
    void SetColorKey(ColorKey key) { color_keyed = key == ColorKey::ON ? 1 : 0; }
    void SetOpacity(int percent) { opacity = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
    void SetSize(int width, int height) {
        frame_width = width;
        frame_height = height;
    }
    void SetFrameCount(int count) { frame_count = count; }
    void SetFrame(int index) { current_frame = index; }
    void SetClip(int left, int top, int width, int height) {
        clip_left = left;
        clip_top = top;
        clip_width = width;
        clip_height = height;
    }
    void SetLoopRange(int first, int last) {
        loop_first = first;
        loop_last = last;
    }
    int GetFrame() const { return current_frame; }
    uint16_t* GetPixels() const { return pixels; }
    // The frame at an index of `frames`, or null when the image holds no such frame.
    const ImageFrame* FrameAt(int index) const {
        return frames && index >= 0 && index < frames_held ? &frames[index] : nullptr;
    }
    // One animation tick: the frame advances every ticks_per_frame calls and cycles through the loop range.
    void Animate();
    // Draws the current frame (or the raw picture) at (pos_x, pos_y) into main_screen's back buffer.
    void Draw();

    int frame_count = 1;
    int current_frame = 0;
    int frame_height = 1;
    int tick_count = 0;
    int clip_top = 0;
    int clip_left = 0;
    int clip_width = 240;
    int clip_height = 320;
    int loop_first = 0;
    int loop_last = 100;
    int pos_x = 0;
    int pos_y = 0;
    uint8_t ticks_per_frame = 0;
    uint8_t file_loop_first = 0;
    uint8_t file_loop_last = 0;
    uint8_t state_frames[PICTURE_STATE_FRAMES] = {};
    int opacity = 100;
    uint8_t color_keyed = 0;
    uint8_t has_alpha = 0;
    uint8_t eight_directions = 0;
    uint8_t owns_data = 0;
    uint16_t* palette = nullptr;
    uint16_t* pixels = nullptr;
    const uint8_t* file_data = nullptr;
    ImageFrame* frames = nullptr;
    int frame_width = 1;
    // Entries of `frames`: frame_count x 8 or frame_count as decoded (frame_count may be changed later).
    int frames_held = 0;

private:
    // Releases everything and returns to an empty picture.
    void Clear();
    // Takes the picture from the bytes (owning it); on failure the image stays empty.
    bool Decode(const uint8_t* bytes, size_t size);
    void DrawPixels(int r0, int r1, int c0, int c1);
    void DrawPaletted(const ImageFrame& frame, int r0, int r1, int c0, int c1);
    void DrawAlpha(const ImageFrame& frame);
};

// Shared pictures by name, appended at the tail and never freed.
struct ImageCacheEntry {
    char* name;
    int frame_count;
    int frame_height;
    int frame_width;
    int tick_count;
    uint8_t ticks_per_frame;
    uint8_t file_loop_first;
    uint8_t file_loop_last;
    uint8_t state_frames[PICTURE_STATE_FRAMES];
    uint8_t color_keyed;
    uint8_t has_alpha;
    uint8_t eight_directions;
    uint16_t* palette;
    ImageFrame* frames;
    int frames_held;
    ImageCacheEntry* next;
};

// The cache's whole list, for a test that must load pictures whose names earlier tests of its process
// cached with other bytes: TakeImageCache empties the cache and hands over its list, RestoreImageCache makes
// a list the cache again. The caller keeps what it takes (the images point into it).
struct ImageCacheList {
    ImageCacheEntry* head;
    ImageCacheEntry* tail;
};
ImageCacheList TakeImageCache();
void RestoreImageCache(ImageCacheList list);
