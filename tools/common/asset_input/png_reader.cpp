// PNG decoding through libpng: every colour type at every bit depth the format allows, palette and tRNS
// transparency, every chunk's CRC checked and every fault of the file (benign ones too) an error.
// Interlaced pictures are refused (the tools' inputs need not be interlaced). 16-bit samples keep their
// high byte, grey levels below 8 bits are scaled up. Palette indices are looked up here, so that an index
// past the palette is refused rather than drawn black.
//
// libpng reports an error by a long jump back to where ReadPng set it up: everything the jump passes over is
// C, and every object that changes after that point lives in DecodePng, the caller, so none is skipped and
// none is left in doubt.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tools/common/asset_input/raster.h"

namespace {

// What libpng's callbacks see: the file's bytes, how far it has read, and the text of its error.
struct PngSource {
    const std::vector<uint8_t>* bytes;
    size_t at;
    char message[160];
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes->size() - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->bytes->data() + source->at, count);
    source->at += count;
}

void OnError(png_structp png, png_const_charp message) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Step 2: the transformations that make every colour type but the palette 8-bit RGBA; a palette picture
// is read as one byte per index. Returns the bytes of a row as read.
size_t SetUpTransforms(png_structp png, png_infop info, int colour, int depth) {
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
    } else {
        if (depth == 16) png_set_strip_16(png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        if (keyed) png_set_tRNS_to_alpha(png);
        if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (!keyed && (colour & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info);
}

// Step 4: palette indices to RGBA, with the tRNS entries as alpha (255 past them); false for an index
// past the palette.
bool LookUpPalette(png_structp png, png_infop info, const std::vector<uint8_t>& indices, Raster* out) {
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) == 0) return false;
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    for (size_t i = 0; i < indices.size(); ++i) {
        const int index = indices[i];
        if (index >= entries) return false;
        uint8_t* p = &out->rgba[i * 4];
        p[0] = palette[index].red;
        p[1] = palette[index].green;
        p[2] = palette[index].blue;
        p[3] = index < alphas ? alpha[index] : 255;
    }
    return true;
}

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// What the reading makes: the read structures (freed whatever way the reading ends), a palette picture's
// indices and the rows libpng fills.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool palette = false;
    std::vector<uint8_t> indices;
    std::vector<png_bytep> rows;
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Steps 1 to 3, under libpng's error jump.
bool ReadPng(PngSource* source, PngRead* read, Raster* out, std::string* error) {
    // 1. The reader, strict about CRCs and benign faults; a long jump lands here.
    read->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, OnError, OnWarning);
    if (read->png == nullptr) return Fail(error, "cannot start the PNG reader");
    read->info = png_create_info_struct(read->png);
    if (read->info == nullptr) return Fail(error, "cannot start the PNG reader");
    if (setjmp(png_jmpbuf(read->png))) return Fail(error, source->message);
    png_set_read_fn(read->png, source, ReadBytes);
    png_set_crc_action(read->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(read->png, 0);
    png_set_user_limits(read->png, MAX_RASTER_SIDE, MAX_RASTER_SIDE);
    png_read_info(read->png, read->info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(read->png, read->info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE) return Fail(error, "interlaced PNG pictures are not supported");
    if (width == 0 || height == 0 || width > MAX_RASTER_SIDE || height > MAX_RASTER_SIDE ||
        static_cast<uint64_t>(width) * height > MAX_RASTER_PIXELS)
        return Fail(error, "picture size out of range");
    // 2. The transformations.
    read->palette = colour == PNG_COLOR_TYPE_PALETTE;
    const size_t row_bytes = SetUpTransforms(read->png, read->info, colour, depth);
    if (row_bytes != static_cast<size_t>(width) * (read->palette ? 1 : 4))
        return Fail(error, "unexpected row layout");
    // 3. The rows, then the chunks after them up to IEND.
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->grey = colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA;
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (read->palette) read->indices.assign(static_cast<size_t>(width) * height, 0);
    uint8_t* target = read->palette ? read->indices.data() : out->rgba.data();
    read->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) read->rows[y] = target + static_cast<size_t>(y) * row_bytes;
    png_read_image(read->png, read->rows.data());
    png_read_end(read->png, nullptr);
    return true;
}

} // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, Raster* out, std::string* error) {
    PngSource source{&bytes, 0, ""};
    PngRead read;
    if (!ReadPng(&source, &read, out, error)) return false;
    // 4. Palette pictures.
    if (read.palette && !LookUpPalette(read.png, read.info, read.indices, out))
        return Fail(error, "palette index out of range");
    return true;
}
