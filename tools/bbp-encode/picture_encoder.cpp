// Pixels with alpha below 128 count as transparent when the picture has no alpha plane. In an alpha
// picture, alpha 0 becomes a skip run (at most 254 pixels per pair; 255 marks the end), 255 an opaque pixel
// and anything between a translucent one. Frame numbers are given counted from 0 and stored counted from 1.
#include "tools/bbp-encode/picture_encoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/runtime/screen.h"
#include "tools/common/asset_input/palette.h"

namespace {

constexpr int TRANSPARENT_BELOW = 128;

// Stores the message and returns false, so a caller can report and leave in one statement.
bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// The colour a pixel is drawn with, or -1 when it is not drawn.
int DrawnColour(const uint8_t* p, const PictureOptions& o) {
    // The result is -1 only here, for alpha 0 in an alpha picture; callers rely on that to tell
    // skipped pixels from drawn ones.
    if (o.alpha) {
        if (p[3] == 0) return -1;
        if (p[3] == 255) return MakeRgb565(p[0], p[1], p[2]);
        // Premultiplied with integer division, e.g. red 200 at alpha 128 gives 200*128/255 = 100;
        // products stay below 65026, so int cannot overflow.
        return MakeRgb565(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255);
    }
    // Without --color-key the alpha channel is ignored and every pixel is drawn with its own
    // colour.
    if (o.color_key && p[3] < TRANSPARENT_BELOW) return COLOR_KEY;
    return MakeRgb565(p[0], p[1], p[2]);
}

// Little-endian, lowest byte first, e.g. 0x00000102 appends 02 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One alpha frame as index and alpha bytes.
void EncodeAlphaFrame(const Raster& f, const PictureOptions& o, const Palette& palette,
                      std::vector<uint8_t>* indices, std::vector<uint8_t>* alphas) {
    // Undrawn pixels counted so far; the count is carried across row ends, so one run can span
    // rows.
    int skip = 0;
    auto flush = [&] {
        // Long runs are cut into pairs of at most MAX_SKIP pixels, and a count of 0 writes
        // nothing. A skip pair has the run length as its index byte and alpha 0, which marks it
        // apart from drawn pixels, whose alpha is 1..255 here.
        while (skip > 0) {
            const int n = skip > MAX_SKIP ? MAX_SKIP : skip;
            indices->push_back(static_cast<uint8_t>(n));
            alphas->push_back(0);
            skip -= n;
        }
    };
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const uint8_t* p = f.At(x, y);
            const int c = DrawnColour(p, o);
            if (c < 0) {
                ++skip;
                continue;
            }
            // Pending skips go out before the drawn pixel so the runs stay in pixel order.
            flush();
            // Expects index_of to hold each colour that was given to ChoosePalette; .at throws
            // otherwise.
            indices->push_back(palette.index_of.at(static_cast<uint16_t>(c)));
            alphas->push_back(p[3]);
        }
    }
    // A skip run still pending at the end is not written; INDEX_END follows the last drawn pixel,
    // paired with alpha 0 so both streams keep the same length.
    indices->push_back(INDEX_END);
    alphas->push_back(0);
}

const char USAGE[] =
    "usage: bbp-encode [options] -o OUT.bbp INPUT...\n"
    "  Makes a .bbp picture from PNG, PGM/PPM or PAM files, one frame per input unless --frames splits\n"
    "  each input into frames side by side.\n"
    "  --frames N            split every input into N frames of equal width\n"
    "  --eight-directions    the frames are eight sets of frames, one per facing, direction 0 first\n"
    "  --alpha               keep per-pixel alpha (stored as runs)\n"
    "  --color-key           pixels with alpha below 128 are transparent (magenta 0xF81F)\n"
    "  --ticks N             ticks per animation frame\n"
    "  --loop FIRST-LAST     animation loop, frames counted from 0 (default: all frames)\n"
    "  --states A,B,C,D,E,F,G,H  the eight state frames, counted from 0\n";

// Accepts only a whole base-10 string within [low, high]: empty text, trailing characters or
// out-of-range values fail, e.g. "12x" or "300" for 0..255, and *value is then left unchanged.
bool Number(const char* text, int low, int high, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || (end && *end) || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

} // namespace

bool SplitFrames(const Raster& strip, int count, std::vector<Raster>* frames, std::string* error) {
    // A count below 1 is refused before the division; a width that does not divide evenly fails,
    // e.g. 96 wide splits into 4 frames of 24 but not into 5.
    if (count < 1 || strip.width % count != 0)
        return Fail(error, "the width does not split into that many frames");
    const int w = strip.width / count;
    // Appends, so frames from several inputs collect in input order.
    for (int i = 0; i < count; ++i) frames->push_back(Crop(strip, i * w, 0, w, strip.height));
    return true;
}

bool EncodePicture(const std::vector<Raster>& frames, const PictureOptions& o, std::vector<uint8_t>* out,
                   EncodeReport* report, std::string* error) {
    // 1. Counts and sizes that fit the header.
    if (frames.empty()) return Fail(error, "no frames");
    const int total = static_cast<int>(frames.size());
    // E.g. 24 frames give 3 per direction; the header's frame_count holds the per-direction count,
    // so it is capped at 255 to fit a byte.
    if (o.eight_directions && total % PICTURE_DIRECTIONS != 0)
        return Fail(error, "eight directions need a multiple of 8 frames");
    const int per_direction = o.eight_directions ? total / PICTURE_DIRECTIONS : total;
    if (per_direction > 255) return Fail(error, "more than 255 frames per direction");
    const int w = frames[0].width, h = frames[0].height;
    // Only frames[0]'s size goes into the header, so every frame must match it.
    for (const Raster& f : frames)
        if (f.width != w || f.height != h) return Fail(error, "the frames differ in size");
    // One direction's frames sit side by side in the strip; height stacks the directions and
    // doubles for alpha. E.g. 32x40 frames, 4 per direction, eight directions, alpha: strip 128,
    // height 40*2*8 = 640. long keeps the products from overflowing before the 0xFFFF check.
    const long strip = static_cast<long>(w) * per_direction;
    const long height =
        static_cast<long>(h) * (o.alpha ? 2 : 1) * (o.eight_directions ? PICTURE_DIRECTIONS : 1);
    if (strip > 0xFFFF || height > 0xFFFF) return Fail(error, "the picture is too large for the header");
    // A loop_last of -1 selects the last frame of each direction.
    const int last = o.loop_last < 0 ? per_direction - 1 : o.loop_last;
    // 2. One palette for every drawn pixel of every frame.
    std::vector<uint16_t> colours;
    for (const Raster& f : frames)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int c = DrawnColour(f.At(x, y), o);
                // One entry per drawn pixel, duplicates included; skipped pixels add nothing.
                if (c >= 0) colours.push_back(static_cast<uint16_t>(c));
            }
    // COLOR_KEY is reserved only for colour-key pictures without alpha; with --alpha and
    // --color-key together, DrawnColour never returns COLOR_KEY.
    const Palette palette = ChoosePalette(colours, o.color_key && !o.alpha ? COLOR_KEY : NO_RESERVED_COLOUR);
    report->colours = static_cast<int>(palette.index_of.size());
    report->exact = palette.exact;
    // 3. The header.
    PictureHeader header = {};
    header.strip_width = static_cast<uint16_t>(strip);
    header.height = static_cast<uint16_t>(height);
    header.frame_count = static_cast<uint8_t>(per_direction);
    header.alpha = o.alpha ? 1 : 0;
    header.color_key = o.color_key ? 1 : 0;
    header.eight_directions = o.eight_directions ? 1 : 0;
    header.ticks_per_frame = static_cast<uint8_t>(o.ticks_per_frame);
    // Stored counted from 1, e.g. --loop 0-3 writes 1 and 4; the upper bound 254 on parsed values
    // keeps value+1 within a byte.
    header.loop_first = static_cast<uint8_t>(o.loop_first + 1);
    header.loop_last = static_cast<uint8_t>(last + 1);
    for (int k = 0; k < PICTURE_STATE_FRAMES; ++k)
        header.state_frames[k] = static_cast<uint8_t>(o.state_frames[k] + 1);
    for (size_t i = 0; i < palette.colours.size(); ++i) header.palette[i] = palette.colours[i];
    // The buffer starts as PICTURE_HEADER_SIZE zero bytes that WritePictureHeader fills; frame
    // data is appended after it.
    out->assign(PICTURE_HEADER_SIZE, 0);
    WritePictureHeader(header, out->data());
    // 4. The frames.
    for (const Raster& f : frames) {
        std::vector<uint8_t> indices, alphas;
        if (o.alpha) {
            EncodeAlphaFrame(f, o, palette, &indices, &alphas);
        } else {
            // One index per pixel, row by row, w*h bytes; DrawnColour cannot return -1 here
            // because alpha is off.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    indices.push_back(palette.index_of.at(static_cast<uint16_t>(DrawnColour(f.At(x, y), o))));
        }
        Put32(*out, static_cast<uint32_t>(indices.size()));
        out->insert(out->end(), indices.begin(), indices.end());
        out->insert(out->end(), alphas.begin(), alphas.end());
    }
    return true;
}

int BbpEncodeMain(int argc, char** argv) {
    PictureOptions o;
    // Frames per input file; 1 unless --frames is given.
    int split = 1;
    std::string output;
    std::vector<std::string> inputs;
    // 1. Arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value option with no following argument, or with a bad number, fails its test and
        // falls through to the usage branch, since it starts with '-'.
        const bool has_value = i + 1 < argc;
        if (a == "--alpha") {
            o.alpha = true;
        } else if (a == "--color-key") {
            o.color_key = true;
        } else if (a == "--eight-directions") {
            o.eight_directions = true;
        } else if (a == "--frames" && has_value && Number(argv[i + 1], 1, 255, &split)) {
            ++i;
        } else if (a == "--ticks" && has_value && Number(argv[i + 1], 0, 255, &o.ticks_per_frame)) {
            ++i;
        } else if (a == "--loop" && has_value) {
            // The split is at the first '-', so negative values cannot be given; e.g. "2-5" sets
            // the loop to frames 2..5 counted from 0.
            const std::string v = argv[++i];
            const size_t dash = v.find('-');
            if (dash == std::string::npos || !Number(v.substr(0, dash).c_str(), 0, 254, &o.loop_first) ||
                !Number(v.substr(dash + 1).c_str(), 0, 254, &o.loop_last)) {
                std::fputs(USAGE, stderr);
                return 2;
            }
        } else if (a == "--states" && has_value) {
            // The added comma makes every value end in one, e.g. "0,1,2,3,4,5,6,7" parses each
            // value and leaves v empty; too few values fail at a missing comma, too many leave
            // text in v.
            std::string v = std::string(argv[++i]) + ",";
            for (int k = 0; k < PICTURE_STATE_FRAMES; ++k) {
                const size_t comma = v.find(',');
                if (comma == std::string::npos ||
                    !Number(v.substr(0, comma).c_str(), 0, 254, &o.state_frames[k])) {
                    std::fputs(USAGE, stderr);
                    return 2;
                }
                v.erase(0, comma + 1);
            }
            if (!v.empty()) {
                std::fputs(USAGE, stderr);
                return 2;
            }
        } else if (a == "-o" && has_value) {
            output = argv[++i];
        } else if (!a.empty() && a[0] != '-') {
            inputs.push_back(a);
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    // Exit code 2 means a usage error; 1 means a read, split, encode or write failure.
    if (output.empty() || inputs.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // 2. Frames from the inputs, in order.
    std::vector<Raster> frames;
    std::string error;
    for (const std::string& path : inputs) {
        Raster r;
        // Inputs are read and split one at a time, and the first failure stops the run.
        if (!ReadRaster(path, &r, &error) || !SplitFrames(r, split, &frames, &error)) {
            std::fprintf(stderr, "bbp-encode: %s\n", error.c_str());
            return 1;
        }
    }
    // 3. The picture.
    std::vector<uint8_t> bytes;
    EncodeReport report;
    if (!EncodePicture(frames, o, &bytes, &report, &error)) {
        std::fprintf(stderr, "bbp-encode: %s\n", error.c_str());
        return 1;
    }
    if (!WriteWholeFile(output, bytes)) {
        std::fprintf(stderr, "bbp-encode: cannot write %s\n", output.c_str());
        return 1;
    }
    // frames is non-empty here, because EncodePicture refuses an empty list.
    std::printf("%s: %d frames of %dx%d, %d colours%s\n", output.c_str(), static_cast<int>(frames.size()),
                frames[0].width, frames[0].height, report.colours,
                report.exact ? "" : " (palette reduced to 256)");
    return 0;
}
