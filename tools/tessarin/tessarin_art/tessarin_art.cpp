// The contact sheets decode every written picture with the game's own Image and draw it the way the game
// does (alpha pairs over the background, fire effects added to it), so what is looked at is what the files
// hold, palette reduction included. Sprites sit on a ground colour, one row per frame, one column per facing.
#include "tools/tessarin/tessarin_art/tessarin_art.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/runtime/image.h"
#include "game/runtime/screen.h"
#include "platform/graphics/bitmap_font.h"
#include "platform/sound/wav_file.h"
#include "tools/common/asset_input/palette.h"
#include "tools/common/asset_input/png_writer.h"
#include "tools/tessarin/bbp_encode/picture_encoder.h"
#include "tools/tessarin/tessarin_art/interface_art.h"
#include "tools/tessarin/tessarin_art/sounds.h"
#include "tools/tessarin/tessarin_art/sprites.h"

namespace {

const char USAGE[] = "usage: make-tessarin-art [--preview FOLDER] OUT_FOLDER\n";

// Encodes one picture's frames and appends the result, so a failure leaves `files` as it was and
// puts the path before the encoder's reason; the encoder's report is not used.
bool Encode(const PictureSource& p, std::vector<ArtFile>* files, std::string* error) {
    ArtFile f;
    f.path = p.path;
    EncodeReport report;
    std::string why;
    if (!EncodePicture(p.frames, p.options, &f.bytes, &report, &why)) {
        *error = p.path + ": " + why;
        return false;
    }
    files->push_back(std::move(f));
    return true;
}

// Preview drawing.

struct Sheet {
    // `rgb` holds `height` rows of `width` pixels, three bytes (red, green, blue) each, with no
    // padding between rows.
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel
    // Every byte takes the same value, so the whole sheet starts as one grey; 28 gives the dark
    // ground the contact sheets use.
    void Resize(int w, int h, uint8_t grey) {
        width = w;
        height = h;
        rgb.assign(static_cast<size_t>(w) * h * 3, grey);
    }
    // Returns the pixel's first byte without checking bounds, so callers clip first. For example,
    // at width 10 the pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
    uint8_t* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The PNG encoder takes one vector per row, so each run of width * 3 bytes is copied out of the
// flat buffer.
ArtFile SheetPng(const std::string& name, const Sheet& s) {
    std::vector<std::vector<uint8_t>> rows;
    for (int j = 0; j < s.height; ++j)
        rows.emplace_back(s.rgb.begin() + static_cast<size_t>(j) * s.width * 3,
                          s.rgb.begin() + static_cast<size_t>(j + 1) * s.width * 3);
    const PngLayout layout{s.width, s.height, 8, 2, 0, {}, {}};
    return ArtFile{name, EncodePngRows(layout, rows)};
}

// Each character takes a 4x7 cell of the narrow face, so a label is 4 pixels a character. Lit
// glyph pixels become light grey 230, and any that fall off the sheet are dropped. Each byte is
// widened on its own to `wchar_t`.
void Label(Sheet& s, int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 4; ++col)
                if (GlyphPixel(FACE_NARROW, static_cast<wchar_t>(text[i]), col, row)) {
                    const int px = x + static_cast<int>(i) * 4 + col, py = y + row;
                    if (px >= 0 && py >= 0 && px < s.width && py < s.height) {
                        uint8_t* p = s.At(px, py);
                        p[0] = p[1] = p[2] = 230;
                    }
                }
}

// Draws frame `index` of the image at (x, y), each pixel a square of `zoom`.
void DrawFrame(Sheet& s, const Image& image, int index, int x, int y, int zoom, Blending blending) {
    const bool additive = blending == Blending::ADD;
    const ImageFrame* frame = image.FrameAt(index);
    // A frame index the image does not have draws nothing.
    if (!frame) return;
    // Paints one source pixel as a zoom-by-zoom square, clipped to the sheet. Additive blending
    // adds the source to the sheet. Otherwise the result is source + sheet * inverted_alpha / 256,
    // clamped to 255. For example, source 50 over sheet 200 at inverted alpha 128 gives 50 + 100 =
    // 150, and an inverted alpha of 0 lets the source cover the sheet.
    auto put = [&](int c, int r, uint16_t colour, int inverted_alpha) {
        for (int j = 0; j < zoom; ++j)
            for (int i = 0; i < zoom; ++i) {
                const int px = x + c * zoom + i, py = y + r * zoom + j;
                if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
                uint8_t* p = s.At(px, py);
                const int src[3] = {Red8(colour), Green8(colour), Blue8(colour)};
                for (int k = 0; k < 3; ++k) {
                    const int v = additive ? p[k] + src[k] : src[k] + p[k] * inverted_alpha / 256;
                    p[k] = static_cast<uint8_t>(std::min(v, 255));
                }
            }
    };
    const int w = image.frame_width, h = image.frame_height;
    // Without alpha the frame holds one palette index per pixel, row by row. On colour-keyed
    // images the key colour is skipped, which leaves the background showing.
    if (!frame->alpha) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const uint16_t colour = image.palette[frame->indices[r * w + c]];
                if (image.color_keyed && colour == COLOR_KEY) continue;
                put(c, r, colour, 0);
            }
        return;
    }
    // With alpha the frame is a run of (index, alpha) pairs. A pair whose alpha is `ALPHA_CONTROL`
    // either ends the frame (`INDEX_END`) or skips that many transparent pixels. `pos` counts
    // pixels in reading order, so with w 16, pos 37 is column 5, row 2.
    int pos = 0;
    for (uint32_t k = 0; k < frame->length && pos < w * h; ++k) {
        const uint8_t index_byte = frame->indices[k], a = frame->alpha[k];
        if (a == ALPHA_CONTROL) {
            if (index_byte == INDEX_END) break;
            pos += index_byte;
            continue;
        }
        put(pos % w, pos / w, image.palette[index_byte], a);
        ++pos;
    }
}

// One picture placed on a sheet as a grid of cells. `sprite` selects the ground colour and
// direction-major indexing, and `additive` draws it as a fire effect.
struct Item {
    std::string name;
    Image image;
    int columns = 1, rows = 1;
    bool sprite = false, additive = false;
};

ArtFile RenderSheet(const std::string& name, const std::vector<Item*>& items, int zoom, int width) {
    // 1. Flow the items into rows, on a sheet wide enough for its widest item whole (every facing of a
    //    sprite).
    for (const Item* item : items)
        width = std::max(width, item->columns * (item->image.frame_width * zoom + 2) + 8);
    struct Spot {
        int x, y;
    };
    std::vector<Spot> spots;
    int x = 4, y = 4, row_height = 0;
    for (Item* item : items) {
        // An item is as wide as the wider of its cells and its label. It is as tall as its 9-pixel
        // label line plus its rows of cells, each cell with a 2-pixel gap.
        const int w = std::max(item->columns * (item->image.frame_width * zoom + 2),
                               static_cast<int>(item->name.size()) * 4);
        const int h = 9 + item->rows * (item->image.frame_height * zoom + 2);
        // Starts a new row only when the item would pass the right margin and is not already first
        // in its row. An item wider than the sheet therefore gets a row of its own rather than
        // looping forever.
        if (x + w > width - 4 && x > 4) {
            x = 4;
            y += row_height + 6;
            row_height = 0;
        }
        spots.push_back(Spot{x, y});
        x += w + 8;
        row_height = std::max(row_height, h);
    }
    // 2. Draw them.
    Sheet s;
    // Sized to end 4 pixels below the tallest item of the last row.
    s.Resize(width, y + row_height + 4, 28);
    for (size_t n = 0; n < items.size(); ++n) {
        Item& item = *items[n];
        Label(s, spots[n].x, spots[n].y, item.name);
        const int fw = item.image.frame_width * zoom + 2, fh = item.image.frame_height * zoom + 2;
        for (int r = 0; r < item.rows; ++r)
            for (int c = 0; c < item.columns; ++c) {
                const int px = spots[n].x + c * fw, py = spots[n].y + 9 + r * fh;
                // Sprites on a ground colour, other pictures on a checker that shows their transparency.
                for (int j = 0; j < fh - 2; ++j)
                    for (int i = 0; i < fw - 2; ++i) {
                        // Only the right and bottom edges need clipping, because every spot lies
                        // at or right of and below the 4-pixel margin.
                        if (px + i >= s.width || py + j >= s.height) continue;
                        uint8_t* p = s.At(px + i, py + j);
                        if (item.sprite) {
                            p[0] = 96;
                            p[1] = 88;
                            p[2] = 64;
                        } else {
                            // Alternates 8-pixel squares in the two greys, so transparent parts of
                            // a picture show the checker through.
                            const bool dark = ((i / 8) + (j / 8)) % 2;
                            p[0] = p[1] = p[2] = dark ? 70 : 110;
                        }
                    }
                // Sprites: rows are frames, columns facings; others: one frame after another.
                const int index = item.sprite ? c * item.image.frame_count + r : r * item.columns + c;
                // Sprite frames are stored direction-major, so the cell in facing column c and
                // frame row r is frame c * frame_count + r. For example, with 6 frames a facing,
                // column 2 and row 3 give frame 15.
                DrawFrame(s, item.image, index, px, py, zoom,
                          item.additive ? Blending::ADD : Blending::COVER);
            }
    }
    return SheetPng(name, s);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // Compares the last `tail.size()` characters; a string shorter than the tail is never a match.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A mock-up of the game screen at its real size: ground, both sides' units and buildings, effects, fog
// at the edge of sight, the panel with a selected factory, and the read-outs.
ArtFile Mockup(const std::vector<ArtFile>& files) {
    // Keeps every loaded Image alive while the raw pointers handed out are in use. Each lookup
    // decodes anew, even for a path already loaded. If a decode fails, the search goes on through
    // later files, and a failed image stays held.
    std::vector<std::unique_ptr<Image>> held;
    auto image = [&](const std::string& path) -> const Image* {
        for (const ArtFile& f : files)
            if (f.path == path) {
                held.push_back(std::make_unique<Image>());
                if (held.back()->LoadBytes(f.bytes.data(), f.bytes.size())) return held.back().get();
            }
        return nullptr;
    };
    // The mock-up is the game's 240x320 screen drawn at three sheet pixels per screen pixel.
    const int zoom = 3;
    Sheet s;
    s.Resize(240 * zoom, 320 * zoom, 0);
    // 1. Ground.
    for (int y = 0; y < 220 * zoom; ++y)
        for (int x = 0; x < 240 * zoom; ++x) {
            // The ground is worked out per screen pixel rather than per sheet pixel, so each
            // zoomed block is one colour. The hash of the screen coordinates picks n in 0..11,
            // which lightens the brown by n in red and green and n / 2 in blue.
            const int gx = x / zoom, gy = y / zoom;
            const uint32_t h = static_cast<uint32_t>(gx * 73856093u ^ gy * 19349663u);
            const int n = static_cast<int>((h >> 8) % 12);
            uint8_t* p = s.At(x, y);
            p[0] = static_cast<uint8_t>(104 + n);
            p[1] = static_cast<uint8_t>(94 + n);
            p[2] = static_cast<uint8_t>(66 + n / 2);
        }
    // 2. Entities: (file, x, y, facing, frame, additive), drawn centred on the point.
    const struct {
        const char* file;
        int x, y, facing, frame;
        bool additive;
    } things[] = {
        {"r0mineral", 190, 40, 0, 0, false},      {"r0mineral", 214, 62, 0, 2, false},
        {"command", 50, 52, 0, 0, false},         {"powerplant", 108, 34, 0, 2, false},
        {"factory", 50, 120, 0, 2, false},        {"powerplant.enemy", 196, 168, 0, 0, false},
        {"turret.enemy", 206, 124, 6, 3, false},  {"r0mutating", 118, 96, 0, 5, false},
        {"harvester", 168, 52, 2, 3, false},      {"builder", 96, 70, 1, 0, false},
        {"tank", 120, 150, 2, 3, false},          {"tank", 104, 176, 3, 1, false},
        {"trooper", 140, 128, 2, 1, false},       {"trooper", 146, 140, 2, 3, false},
        {"trooper", 134, 142, 3, 0, false},       {"tank.enemy", 180, 130, 6, 3, false},
        {"trooper.enemy", 170, 150, 6, 1, false}, {"wreck", 160, 186, 5, 0, false},
        {"r0smoke1", 160, 176, 0, 2, false},      {"r0smoke1", 163, 168, 0, 4, false},
        {"r0explosion0", 196, 124, 0, 3, true},   {"r0missile", 150, 146, 2, 0, false},
        {"r0machinegun", 180, 128, 6, 0, true},   {"r0redlaser", 140, 100, 1, 0, true},
        {"gunship", 110, 96, 3, 3, false},        {"gunship.enemy", 200, 20, 7, 1, false},
    };
    for (const auto& t : things) {
        // Each lookup decodes the file again; an entity whose file is missing or does not decode
        // is left out.
        const Image* im = image(std::string("main/entity/") + t.file + ".bbp");
        if (!im) continue;
        // Pictures with eight facings hold frame_count frames per facing, so facing 3, frame 1 of
        // a 6-frame sprite is frame 19. Pictures without facings ignore the facing.
        const int index = im->eight_directions ? im->frame_count * t.facing + t.frame : t.frame;
        // The top-left corner is the point minus half the frame, so the sprite sits centred on its
        // point before zooming.
        DrawFrame(s, *im, index, (t.x - im->frame_width / 2) * zoom, (t.y - im->frame_height / 2) * zoom,
                  zoom, t.additive ? Blending::ADD : Blending::COVER);
    }
    // 3. Fog: the shroud over the lower right, unexplored black in the corner.
    const Image* shroud = image("main/interface/fow1.bbp");
    const Image* black = image("main/interface/fow0.bbp");
    // Lays a 15x14 grid of 16-pixel fog tiles, with d = cx + cy running along diagonals toward the
    // lower right. At d 19 an edge tile of shroud is drawn, and from 20 on the full shroud. Black
    // is drawn over it, with its edge tile at 22 and full black beyond.
    for (int cy = 0; cy < 14; ++cy)
        for (int cx = 0; cx < 15; ++cx) {
            const int d = cx + cy;
            if (shroud && d == 19)
                DrawFrame(s, *shroud, 12, cx * 16 * zoom, cy * 16 * zoom, zoom, Blending::COVER);
            if (shroud && d >= 20)
                DrawFrame(s, *shroud, 0, cx * 16 * zoom, cy * 16 * zoom, zoom, Blending::COVER);
            if (black && d == 22)
                DrawFrame(s, *black, 12, cx * 16 * zoom, cy * 16 * zoom, zoom, Blending::COVER);
            if (black && d > 22)
                DrawFrame(s, *black, 0, cx * 16 * zoom, cy * 16 * zoom, zoom, Blending::COVER);
        }
    // 4. The panel with the factory selected, and the read-outs.
    const struct {
        const char* file;
        int x, y;
    } panel[] = {
        {"main/interface/background.bbp", 0, 220},   {"main/interface/button.group2.active.bbp", 21, 223},
        {"main/interface/panel.build.bbp", 78, 264}, {"main/icons/factory.bbp", 78, 241},
        {"main/icons/trooper.bbp", 84, 269},         {"main/icons/tank.bbp", 104, 269},
        {"main/icons/gunship.bbp", 124, 269},        {"main/icons/harvester.bbp", 144, 269},
        {"main/icons/upgradeground.bbp", 84, 289},   {"main/icons/tank.bbp", 177, 274},
        {"main/icons/trooper.bbp", 198, 274},        {"main/interface/icon.sd.bbp", 68, 311},
        {"main/interface/resource.bbp", 0, 0},       {"main/interface/power.bbp", 192, 0},
        {"main/interface/cross.bbp", 85, 115}};
    // Each panel picture is drawn at its screen position using frame 0 only; a missing one is
    // skipped.
    for (const auto& p : panel) {
        const Image* im = image(p.file);
        if (im) DrawFrame(s, *im, 0, p.x * zoom, p.y * zoom, zoom, Blending::COVER);
    }
    return SheetPng("mockup.png", s);
}

} // namespace

// Writes each model's player file, followed by its enemy file when the model belongs to a side. It
// stops at the first failure, and the files already made stay in the list.
bool MakeSpriteFiles(std::vector<ArtFile>* files, std::string* error) {
    // Sprites in the player's colours; the side-owned ones again in the enemy's.
    for (const SpriteModel& m : SpriteModels()) {
        PictureSource p{"main/entity/" + m.name + ".bbp", RenderSprite(m, PlayerColours()), m.options};
        if (!Encode(p, files, error)) return false;
        if (!m.sided) continue;
        PictureSource e{"main/entity/" + m.name + ".enemy.bbp", RenderSprite(m, EnemyColours()), m.options};
        if (!Encode(e, files, error)) return false;
    }
    return true;
}

bool MakeScreenFiles(std::vector<ArtFile>* files, std::string* error) {
    // Each group of pictures is encoded in the order listed, and the first failure ends the whole
    // run.
    for (auto make : {IconPictures, FogPictures, PanelPictures, MenuPictures, CutscenePictures})
        for (const PictureSource& p : make())
            if (!Encode(p, files, error)) return false;
    return true;
}

bool MakeSoundFiles(std::vector<ArtFile>* files, std::string* error) {
    std::vector<SoundFile> sounds;
    if (!MakeSounds(&sounds, error)) return false;
    // Each synthesised sound becomes a 16-bit WAV file at `SOUND_RATE`, under its own path.
    for (const SoundFile& s : sounds) files->push_back(ArtFile{s.path, BuildWav16(SOUND_RATE, s.samples)});
    return true;
}

bool MakeTessarinArt(std::vector<ArtFile>* files, std::string* error) {
    // Short-circuits, so after a failure the later groups are not made and the files from earlier
    // groups remain.
    return MakeSpriteFiles(files, error) && MakeScreenFiles(files, error) && MakeSoundFiles(files, error);
}

std::vector<ArtFile> ContactSheets(const std::vector<ArtFile>& files) {
    std::vector<std::unique_ptr<Item>> items;
    std::vector<Item*> entities, interface, menus;
    for (const ArtFile& f : files) {
        // Sounds and any picture that does not decode are left off the sheets without a message.
        if (!EndsWith(f.path, ".bbp")) continue;
        auto item = std::make_unique<Item>();
        if (!item->image.LoadBytes(f.bytes.data(), f.bytes.size())) continue;
        const size_t slash = f.path.find_last_of('/');
        // Drops the folder and the four characters of ".bbp". For example,
        // "main/entity/tank.enemy.bbp" (26 characters, last slash at 11) gives substr(12, 10),
        // which is "tank.enemy".
        item->name = f.path.substr(slash + 1, f.path.size() - slash - 5);
        // `rfind` from position 0 can only match at the start, so this is a prefix test.
        const bool entity = f.path.rfind("main/entity/", 0) == 0;
        if (entity) {
            item->sprite = true;
            item->columns = item->image.eight_directions ? PICTURE_DIRECTIONS : 1;
            item->rows = item->image.frame_count;
            // The type is the name before its first dot, so an enemy variant finds the same model
            // and gets the same `fire` flag.
            std::string type = item->name.substr(0, item->name.find('.'));
            const SpriteModel* model = FindSpriteModel(type);
            item->additive = model && model->fire;
            entities.push_back(item.get());
        } else {
            const int frames = item->image.frame_count;
            // Other pictures are laid out at most four frames a row, with rows rounded up. For
            // example, 16 fog frames make a 4x4 grid, and 5 frames make 4 columns and 2 rows.
            item->columns = frames > 4 ? 4 : frames;
            item->rows = (frames + item->columns - 1) / item->columns;
            // Pictures taller than 100 pixels go to the screens sheets, which are drawn at zoom 1.
            const bool big = item->image.frame_height > 100;
            (big ? menus : interface).push_back(item.get());
        }
        items.push_back(std::move(item));
    }
    // Sheets of a size one can look at whole: a new one whenever the pictures would run too long.
    std::vector<ArtFile> sheets = {Mockup(files)};
    // Fills a sheet until the summed cell area of the next item would pass `limit`, then starts
    // another. An item alone on a sheet is always taken, even past the limit. Names use the count
    // of all sheets so far, so numbers run on from group to group.
    auto add = [&](const std::string& base, const std::vector<Item*>& group, int zoom, int width, int limit) {
        std::vector<Item*> part;
        int area = 0;
        for (Item* item : group) {
            const int a = item->columns * (item->image.frame_width * zoom + 2) * item->rows *
                          (item->image.frame_height * zoom + 2);
            if (!part.empty() && area + a > limit) {
                sheets.push_back(
                    RenderSheet(base + std::to_string(sheets.size() + 1) + ".png", part, zoom, width));
                part.clear();
                area = 0;
            }
            part.push_back(item);
            area += a;
        }
        if (!part.empty())
            sheets.push_back(
                RenderSheet(base + std::to_string(sheets.size() + 1) + ".png", part, zoom, width));
    };
    // Entity sheets are at least 1100 pixels wide, but RenderSheet widens a sheet further for a
    // wider sprite.
    add("entities-", entities, 3, 1100, 700000);
    add("interface-", interface, 3, 1000, 800000);
    add("screens-", menus, 1, 1000, 800000);
    return sheets;
}

int TessarinArtMain(int argc, char** argv) {
    std::string out, preview;
    // `--preview` takes the argument after it; the first argument not starting with '-' is the
    // output folder. A second folder, a lone `--preview`, an empty argument or any other flag
    // prints the usage and returns 2.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            out = a;
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::vector<ArtFile> files;
    std::string error;
    // Every file is made in memory before anything is written, so a failure here writes nothing.
    if (!MakeTessarinArt(&files, &error)) {
        std::fprintf(stderr, "make-tessarin-art: %s\n", error.c_str());
        return 1;
    }
    // Puts the file's forward-slash path below the folder and creates the parent folders first. A
    // failure to create them or to write the file is reported and returns false.
    auto write = [](const std::string& folder, const ArtFile& f) {
        const std::filesystem::path path = std::filesystem::path(folder) / f.path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec || !WriteWholeFile(path.string(), f.bytes)) {
            std::fprintf(stderr, "make-tessarin-art: cannot write %s\n", path.string().c_str());
            return false;
        }
        return true;
    };
    // Stops at the first file that cannot be written and returns 1. Previews are written only
    // after all the art is in place.
    for (const ArtFile& f : files)
        if (!write(out, f)) return 1;
    if (!preview.empty())
        for (const ArtFile& f : ContactSheets(files))
            if (!write(preview, f)) return 1;
    std::printf("make-tessarin-art: %zu files in %s\n", files.size(), out.c_str());
    return 0;
}
