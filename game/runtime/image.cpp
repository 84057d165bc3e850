// Decoding copies each frame out of the file so the file can be freed at once; shared pictures then belong
// to the cache for the run. An image remembers how many frames it decoded (frames_held), so that releasing
// a private picture frees exactly those even after the game has changed frame_count, and so that drawing
// an index that is not a frame draws nothing. Raw and paletted pictures are drawn over row spans clipped
// once per call; alpha frames walk their run pairs.
#include "game/runtime/image.h"

#include <cassert>
#include <cstring>
#include <new>

#include "game/runtime/library.h"
#include "game/runtime/screen.h"

uint8_t clamp_table[512];

namespace {

bool clamp_table_built = false;
ImageCacheEntry* image_cache = nullptr;
ImageCacheEntry* image_cache_tail = nullptr;

int Max(int a, int b) {
    return a > b ? a : b;
}
int Min(int a, int b) {
    return a < b ? a : b;
}

// Channels on the 8-bit scale.
int Red(int c) {
    return (c >> 8) & 0xF8;
}
int Green(int c) {
    return (c >> 3) & 0xFC;
}
int Blue(int c) {
    return (c & 0x1F) << 3;
}

// Division by 256 rounding toward minus infinity.
int FloorDiv256(int v) {
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

ImageCacheEntry* FindCached(const char* name) {
    for (ImageCacheEntry* e = image_cache; e; e = e->next)
        if (std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}

void FreeFrames(ImageFrame* frames, int count) {
    if (!frames) return;
    for (int i = 0; i < count; ++i) {
        delete[] frames[i].indices;
        delete[] frames[i].alpha;
    }
    delete[] frames;
}

} // namespace

Image::Image() {
    if (!clamp_table_built) {
        for (int i = 0; i < 512; ++i) clamp_table[i] = static_cast<uint8_t>(i < 255 ? i : 255);
        clamp_table_built = true;
    }
}

Image::~Image() {
    Release();
    delete[] pixels;
}

void Image::Release() {
    if (owns_data) {
        FreeFrames(frames, frames_held);
        delete[] palette;
        frames = nullptr;
        palette = nullptr;
        frames_held = 0;
    }
    owns_data = 0;
}

bool Image::Load(const char* name, ImageCopy taken) {
    if (!name) name = "";
    // 1. A shared picture of that name.
    if (ImageCacheEntry* e = FindCached(name)) {
        Release();
        frame_count = e->frame_count;
        frame_height = e->frame_height;
        frame_width = e->frame_width;
        current_frame = 0;
        tick_count = e->tick_count;
        ticks_per_frame = e->ticks_per_frame;
        file_loop_first = loop_first = e->file_loop_first;
        file_loop_last = loop_last = e->file_loop_last;
        std::memcpy(state_frames, e->state_frames, sizeof state_frames);
        color_keyed = e->color_keyed;
        has_alpha = e->has_alpha;
        eight_directions = e->eight_directions;
        palette = e->palette;
        frames = e->frames;
        frames_held = e->frames_held;
        owns_data = 0;
        return true;
    }
    // 2. Read and decode the file.
    Clear();
    LoadedFile file = LoadFile(name);
    file_data = file.data;
    const bool ok = Decode(file.data, file.size);
    file_data = nullptr;
    FreeFile(file);
    if (!ok) {
        ReportDamagedFile("picture", name);
        return false;
    }
    // 3. Shared: into the cache, which owns it from now on.
    if (taken == ImageCopy::PRIVATE) return true;
    ImageCacheEntry* e = new (std::nothrow) ImageCacheEntry();
    char* copy = new (std::nothrow) char[std::strlen(name) + 1];
    if (!e || !copy) {
        // Not cached: the image keeps it as its own.
        delete e;
        delete[] copy;
        return true;
    }
    std::strcpy(copy, name);
    *e = ImageCacheEntry{copy,       frame_count,     frame_height,    frame_width,
                         tick_count, ticks_per_frame, file_loop_first, file_loop_last,
                         {},         color_keyed,     has_alpha,       eight_directions,
                         palette,    frames,          frames_held,     nullptr};
    std::memcpy(e->state_frames, state_frames, sizeof state_frames);
    if (image_cache_tail)
        image_cache_tail->next = e;
    else
        image_cache = e;
    image_cache_tail = e;
    owns_data = 0;
    return true;
}

ImageCacheList TakeImageCache() {
    const ImageCacheList taken = {image_cache, image_cache_tail};
    image_cache = image_cache_tail = nullptr;
    return taken;
}

void RestoreImageCache(ImageCacheList list) {
    image_cache = list.head;
    image_cache_tail = list.tail;
}

bool Image::LoadBytes(const uint8_t* bytes, size_t size) {
    Clear();
    return Decode(bytes, size);
}

void Image::Clear() {
    Release();
    delete[] pixels;
    pixels = nullptr;
    current_frame = tick_count = 0;
    frame_count = frame_width = frame_height = 1;
    ticks_per_frame = 0;
    color_keyed = has_alpha = eight_directions = 0;
    palette = nullptr;
    frames = nullptr;
    frames_held = 0;
}

bool Image::Decode(const uint8_t* bytes, size_t size) {
    // 1. Checked whole before anything is taken from it.
    PictureHeader header;
    PictureFrameSpan* spans = nullptr;
    bool ok = ParsePictureHeader(bytes, size, &header) == PICTURE_OK;
    const int total = ok ? PictureFrameTotal(header) : 0;
    if (ok) {
        spans = new (std::nothrow) PictureFrameSpan[total];
        ok = spans && LocatePictureFrames(bytes, size, header, spans) == PICTURE_OK;
    }
    // 2. Palette and frames copied out of the file.
    uint16_t* new_palette = ok ? new (std::nothrow) uint16_t[256] : nullptr;
    ImageFrame* new_frames = ok ? new (std::nothrow) ImageFrame[total]() : nullptr;
    ok = ok && new_palette && new_frames;
    for (int i = 0; ok && i < total; ++i) {
        const uint32_t n = spans[i].length;
        ImageFrame& f = new_frames[i];
        f.length = n;
        f.indices = new (std::nothrow) uint8_t[n ? n : 1];
        if (header.alpha) f.alpha = new (std::nothrow) uint8_t[n ? n : 1];
        ok = f.indices && (!header.alpha || f.alpha);
        if (!ok) break;
        std::memcpy(f.indices, bytes + spans[i].indices, n);
        if (f.alpha)
            for (uint32_t k = 0; k < n; ++k)
                f.alpha[k] = static_cast<uint8_t>(255 - bytes[spans[i].alpha + k]);
    }
    delete[] spans;
    if (!ok) {
        FreeFrames(new_frames, total);
        delete[] new_palette;
        return false;
    }
    // 3. The header's fields.
    frame_count = header.frame_count;
    has_alpha = header.alpha ? 1 : 0;
    color_keyed = header.color_key ? 1 : 0;
    eight_directions = header.eight_directions ? 1 : 0;
    frame_width = PictureFrameWidth(header);
    frame_height = PictureFrameHeight(header);
    std::memcpy(new_palette, header.palette, sizeof header.palette);
    palette = new_palette;
    ticks_per_frame = header.ticks_per_frame;
    // Counted from 1 in the file, from 0 here; 0 becomes 255.
    file_loop_first = static_cast<uint8_t>(header.loop_first - 1);
    file_loop_last = static_cast<uint8_t>(header.loop_last - 1);
    loop_first = file_loop_first;
    loop_last = file_loop_last;
    for (int k = 0; k < PICTURE_STATE_FRAMES; ++k)
        state_frames[k] = static_cast<uint8_t>(header.state_frames[k] - 1);
    frames = new_frames;
    frames_held = total;
    owns_data = 1;
    return true;
}

void Image::AttachPixels(uint16_t* new_pixels) {
    Release();
    if (pixels && pixels != new_pixels) delete[] pixels;
    pixels = new_pixels;
    has_alpha = 0;
    current_frame = 0;
    loop_first = 0;
    frame_count = 1;
}

void Image::Animate() {
    if (tick_count >= ticks_per_frame) {
        ++current_frame;
        tick_count = 0;
    }
    if (current_frame < loop_first) current_frame = loop_first;
    if (current_frame >= frame_count || current_frame > loop_last) current_frame = loop_first;
    ++tick_count;
}

void Image::Draw() {
    if (!main_screen) return;
    const int x = pos_x, y = pos_y;
    // 1. Wholly outside the clip rectangle.
    if (x < clip_left - frame_width || x > clip_left + clip_width || y < clip_top - frame_height ||
        y > clip_top + clip_height)
        return;
    // 2. The picture's rows and columns inside the clip and the back buffer.
    const int r0 = Max(Max(0, clip_top - y), -y);
    const int r1 = Min(Min(frame_height, clip_top + clip_height - y), SCREEN_HEIGHT - y);
    const int c0 = Max(Max(0, clip_left - x), -x);
    const int c1 = Min(Min(frame_width, clip_left + clip_width - x), SCREEN_WIDTH - x);
    // 3. A raw picture wins over frames.
    if (pixels) {
        DrawPixels(r0, r1, c0, c1);
        return;
    }
    // 4. The current frame, when there is one.
    const ImageFrame* frame = FrameAt(current_frame);
    if (!frame || !palette) return;
    if (has_alpha)
        DrawAlpha(*frame);
    else
        DrawPaletted(*frame, r0, r1, c0, c1);
}

void Image::DrawPixels(int r0, int r1, int c0, int c1) {
    uint16_t* back = main_screen->back_buffer;
    for (int r = r0; r < r1; ++r) {
        const uint16_t* src = pixels + static_cast<long>(r) * frame_width;
        uint16_t* dest = back + (pos_y + r) * SCREEN_WIDTH + pos_x;
        if (!color_keyed) {
            if (c1 > c0) std::memcpy(dest + c0, src + c0, sizeof(uint16_t) * static_cast<size_t>(c1 - c0));
            continue;
        }
        for (int c = c0; c < c1; ++c)
            if (src[c] != COLOR_KEY) dest[c] = src[c];
    }
}

void Image::DrawPaletted(const ImageFrame& frame, int r0, int r1, int c0, int c1) {
    // Never past the frame's indices, whatever size the game set since.
    if (frame_width > 0) r1 = Min(r1, static_cast<int>(frame.length / static_cast<uint32_t>(frame_width)));
    uint16_t* back = main_screen->back_buffer;
    // Single precision, as the blend level has always been computed: 50 gives 127, 20 gives 50.
    const int level = static_cast<int>(static_cast<float>(opacity) * 0.01f * 255.0f);
    for (int r = r0; r < r1; ++r) {
        const uint8_t* src = frame.indices + static_cast<long>(r) * frame_width;
        uint16_t* dest = back + (pos_y + r) * SCREEN_WIDTH + pos_x;
        for (int c = c0; c < c1; ++c) {
            const uint16_t s = palette[src[c]];
            if (color_keyed && s == COLOR_KEY) continue;
            if (opacity >= 100) {
                dest[c] = s;
                continue;
            }
            const uint16_t d = dest[c];
            dest[c] = MakeRgb565(Red(d) + FloorDiv256((Red(s) - Red(d)) * level),
                                 Green(d) + FloorDiv256((Green(s) - Green(d)) * level),
                                 Blue(d) + FloorDiv256((Blue(s) - Blue(d)) * level));
        }
    }
}

void Image::DrawAlpha(const ImageFrame& frame) {
    if (frame_width <= 0 || frame_height <= 0) return;
    uint16_t* back = main_screen->back_buffer;
    const long pixels_in_frame = static_cast<long>(frame_width) * frame_height;
    // Strictly inside the clip rectangle, and inside the back buffer.
    const int left = Max(clip_left + 1, 0), right = Min(clip_left + clip_width, SCREEN_WIDTH);
    const int top = Max(clip_top + 1, 0), bottom = Min(clip_top + clip_height, SCREEN_HEIGHT);
    long p = 0;
    for (uint32_t k = 0; k < frame.length && p < pixels_in_frame; ++k) {
        const uint8_t a = frame.alpha[k];
        const uint8_t index = frame.indices[k];
        if (a == ALPHA_CONTROL) {
            if (index == INDEX_END) break;
            p += index;
            continue;
        }
        const int sx = pos_x + static_cast<int>(p % frame_width);
        const int sy = pos_y + static_cast<int>(p / frame_width);
        ++p;
        if (sx < left || sx >= right || sy < top || sy >= bottom) continue;
        const uint16_t s = palette[index];
        uint16_t& d = back[sy * SCREEN_WIDTH + sx];
        if (a == 0) {
            d = s;
            continue;
        }
        // The palette colour is already weighted by its alpha; the background adds a'/256 of itself.
        d = MakeRgb565((Red(s) + Red(d) * a / 256) & 0xFF, (Green(s) + Green(d) * a / 256) & 0xFF,
                       (Blue(s) + Blue(d) * a / 256) & 0xFF);
    }
}
