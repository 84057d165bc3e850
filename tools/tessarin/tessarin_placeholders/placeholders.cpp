// Stand-in art drawn from a few shapes: a disc or a block in the type's own colour (taken from its list
// name), a light notch pointing along the facing, a brightness step per animation frame, and for a
// building's construction-site frames only part of the block. Few colours, so one palette holds them all.
#include "tools/tessarin/tessarin_placeholders/placeholders.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/world/sim/entity_type.h"
#include "platform/sound/wav_file.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/bbp_encode/picture_encoder.h"
#include "tools/tessarin/wav_write/wav_writer.h"

namespace {

// Used to turn a direction index into the notch angle in SpriteFrame, at 45 degrees per step.
constexpr double PI = 3.14159265358979323846;

struct Rgb {
    int r, g, b;
};

// The shape and frames of a type's sprite.
struct SpriteLayout {
    int side = 24;
    int frames = 4; // per direction
    int loop_first = 0, loop_last = 0;
    int states[PICTURE_STATE_FRAMES] = {};
    int ticks = 3;
    bool block = false; // a square block (buildings) instead of a disc
    int translucent = 255;
};

// 32-bit FNV-1a hash of the list name, so each type gets the same colour on every run. Each
// channel takes 7 bits of the hash plus 64, so it lies in 64..191. The headroom above 191 leaves
// room for SpriteFrame's brightening step, and the floor of 64 keeps the dark border at base/3
// visible.
Rgb ColourOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return Rgb{64 + static_cast<int>(h & 0x7F), 64 + static_cast<int>((h >> 8) & 0x7F),
               64 + static_cast<int>((h >> 16) & 0x7F)};
}

// Branch order matters: a building is tested before an animation, and both before projectiles, the
// mineral and movers. A type that moves or can attack keeps the default four frames, while
// anything else becomes a single-frame picture. States stay all zero unless a branch fills them.
SpriteLayout LayoutOf(const EntityType& t) {
    SpriteLayout l;
    const int slot = t.index;
    if (t.isbuilding) {
        // Idle lights 0-1, moving 0-1, working 2-3, construction site 4 and 5 (the construction site's own
        // picture has the same layout, so that its entities get a building's size).
        l.side = 48;
        l.frames = 6;
        l.loop_last = 1;
        const int states[6] = {0, 1, 2, 3, 4, 5};
        std::memcpy(l.states, states, sizeof states);
        l.block = true;
    } else if (t.isanim) {
        l.side = slot == R0MACHINEGUN ? 8 : 16;
        l.ticks = 2;
        // An effect's frame count comes from its resource value at two ticks a frame, clamped to
        // 1..8. For example, resource 10 gives 5 frames looping 0..4, resource 40 gives 20 and is
        // cut to 8, and resource 1 gives 0 and is raised to 1.
        l.frames = t.resource / l.ticks;
        l.frames = l.frames < 1 ? 1 : l.frames > 8 ? 8 : l.frames;
        l.loop_last = l.frames - 1;
        if (slot == R0SMOKE1) l.translucent = 128;
    } else if (IsProjectileType(slot)) {
        l.side = 8;
        l.frames = 1;
    } else if (slot == R0MINERAL) {
        l.side = 32;
        l.frames = 1;
    } else if (t.speed > 0 || t.canattack) {
        // Moving 0-1, working 2-3, idle 0.
        l.side = t.flying ? 28 : 24;
        const int states[4] = {0, 1, 2, 3};
        std::memcpy(l.states, states, sizeof states);
    } else {
        l.frames = 1;
    }
    return l;
}

// Writes one RGBA pixel and silently drops coordinates outside the raster. This lets the notch
// loop and the shape loops skip their own bounds checks.
void Put(Raster& r, int x, int y, Rgb c, int alpha) {
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
    uint8_t* p = r.At(x, y);
    p[0] = static_cast<uint8_t>(c.r);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.b);
    p[3] = static_cast<uint8_t>(alpha);
}

Raster SpriteFrame(const SpriteLayout& l, Rgb base, int direction, int frame) {
    Raster r;
    r.width = r.height = l.side;
    r.rgba.assign(static_cast<size_t>(l.side) * l.side * 4, 0);
    // Each animation frame is 12 levels brighter than the previous one, capped at 255. For
    // example, frame 3 adds 36, so a base of 191 becomes 227.
    const int step = frame * 12;
    const Rgb body{std::min(255, base.r + step), std::min(255, base.g + step), std::min(255, base.b + step)};
    const Rgb edge{base.r / 3, base.g / 3, base.b / 3};
    // The centre c and the radius both sit on half pixels, so the disc is symmetric. For side 24,
    // c = 11.5 and radius = 11.5. The border is the ring where the squared distance exceeds
    // (radius - 1.5)², about the outer 1.5 pixels.
    const double c = (l.side - 1) / 2.0;
    const double radius = l.side / 2.0 - 0.5;
    // A construction site shows the lower quarter or half of the block.
    const bool site_low = l.block && frame == 4, site_high = l.block && frame == 5;
    for (int y = 0; y < l.side; ++y) {
        for (int x = 0; x < l.side; ++x) {
            const double dx = x - c, dy = y - c;
            const bool inside = l.block ? true : dx * dx + dy * dy <= radius * radius;
            if (!inside) continue;
            const bool border = l.block ? (x == 0 || y == 0 || x == l.side - 1 || y == l.side - 1)
                                        : dx * dx + dy * dy > (radius - 1.5) * (radius - 1.5);
            if (site_low || site_high) {
                // For a 48-pixel building, the low site fills rows 36..47 and the high site fills
                // rows 24..47. The border and every pixel with (x+y) a multiple of 6 take the edge
                // colour, which draws diagonal lines over the site.
                const int filled_from = site_low ? l.side * 3 / 4 : l.side / 2;
                if (border || (x + y) % 6 == 0)
                    Put(r, x, y, edge, 255);
                else if (y >= filled_from)
                    Put(r, x, y, body, 255);
                continue;
            }
            Put(r, x, y, border ? edge : body, l.translucent);
        }
    }
    // Sprites smaller than 16 pixels (projectiles and the 8-pixel effect) and both site frames get
    // no notch.
    if (l.side >= 16 && !site_low && !site_high) {
        // The notch along the facing (direction 0 up, then clockwise).
        const double a = direction * PI / 4;
        // The notch is side/3 pixels long from the centre, for example 8 pixels for a 24-pixel
        // unit. Direction 2 gives sin 1 and cos 0, so the pixels run to the right. Y is subtracted
        // because raster rows grow downward.
        for (int k = 0; k < l.side / 3; ++k) {
            const int x = static_cast<int>(std::lround(c + std::sin(a) * k));
            const int y = static_cast<int>(std::lround(c - std::cos(a) * k));
            Put(r, x, y, Rgb{240, 240, 240}, 255);
        }
    }
    return r;
}

Raster IconFrame(Rgb base) {
    constexpr int SIDE = 20;
    Raster r;
    r.width = r.height = SIDE;
    // Starting at 255 sets every alpha byte to opaque. The loop below then overwrites each pixel
    // anyway.
    r.rgba.assign(SIDE * SIDE * 4, 255);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const bool border = x == 0 || y == 0 || x == SIDE - 1 || y == SIDE - 1;
            // The icon has a 1-pixel frame, then the full base colour in the 10x10 square at
            // 5..14. The ring between them is at half brightness.
            const bool inner = x >= 5 && x < 15 && y >= 5 && y < 15;
            Put(r, x, y,
                border  ? Rgb{20, 60, 90}
                : inner ? base
                        : Rgb{base.r / 2, base.g / 2, base.b / 2},
                255);
        }
    return r;
}

// The host path of a device name below the folder.
std::string PathOf(const std::string& folder, const std::string& device_name) {
    std::string path = folder;
    for (char ch : device_name) path += ch == '\\' ? '/' : ch;
    return path;
}

// The same, with the folders on the way made.
std::string HostPath(const std::string& folder, const std::string& device_name) {
    const std::string path = PathOf(folder, device_name);
    // The search starts one past the folder's own length, so the slash right after the folder does
    // not lead to a mkdir of the folder itself. For "out/main/interface/fow0.bbp" the slashes at 8
    // and 18 create "out/main" and then "out/main/interface". Failures, such as a directory
    // already existing, are ignored.
    for (size_t slash = folder.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
        mkdir(path.substr(0, slash).c_str(), 0755);
    return path;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The tone of a sound by its file name.
std::vector<std::string> SoundSegments(const std::string& device_name) {
    // The words are tried in this order and the first one found wins. A name containing both
    // "explode" and "fire" therefore gets the explode segment, and a name with none of the words
    // gets the final default. The segment strings are read by Synthesize.
    const auto has = [&](const char* word) { return device_name.find(word) != std::string::npos; };
    if (has("select")) return {"tone:880:60:60"};
    if (has("move")) return {"tone:440:80:60"};
    if (has("laser")) return {"sweep:2000:400:120:60"};
    if (has("explode")) return {"noise:300:80"};
    if (has("fire")) return {"noise:60:70"};
    if (has("build")) return {"tone:660:60:60", "tone:990:60:60"};
    return {"tone:600:100:60"};
}

// Collects the files for one folder. Every write goes through Write, which counts kept or written
// files in the shared report and leaves a message in the shared error string on failure.
class Writer {
public:
    Writer(const std::string& folder, bool overwrite, PlaceholderReport* report, std::string* error)
        : folder_(folder), overwrite_(overwrite), report_(report), error_(error) {}

    // True when the file is there already (and kept) or `bytes` were made and written.
    template <typename Make> bool Write(const std::string& device_name, Make make) {
        const std::string path = HostPath(folder_, device_name);
        // When a file is kept, `make` is never called, so nothing is encoded for it.
        if (!overwrite_ && FileExists(path)) {
            ++report_->kept;
            return true;
        }
        std::vector<uint8_t> bytes;
        // A failing `make` has already set the error itself.
        if (!make(&bytes)) return false;
        if (!WriteWholeFile(path, bytes)) {
            *error_ = "cannot write " + path;
            return false;
        }
        ++report_->written;
        return true;
    }

    bool Sprite(const EntityType& t) {
        return Write(t.image, [&](std::vector<uint8_t>* out) {
            const SpriteLayout l = LayoutOf(t);
            std::vector<Raster> frames;
            // Frames are stored direction by direction: all of direction 0's frames, then
            // direction 1's, and so on. This gives PICTURE_DIRECTIONS × l.frames rasters in total.
            for (int d = 0; d < PICTURE_DIRECTIONS; ++d)
                for (int f = 0; f < l.frames; ++f)
                    frames.push_back(SpriteFrame(l, ColourOf(t.list_name), d, f));
            PictureOptions o;
            o.alpha = true;
            o.eight_directions = true;
            o.ticks_per_frame = l.ticks;
            o.loop_first = l.loop_first;
            o.loop_last = l.loop_last;
            // Copies as many state entries as the options hold from the layout's
            // PICTURE_STATE_FRAMES array.
            std::memcpy(o.state_frames, l.states, sizeof o.state_frames);
            return Encode(frames, o, t.image, out);
        });
    }

    bool Icon(const EntityType& t) {
        return Write(t.icon, [&](std::vector<uint8_t>* out) {
            PictureOptions o;
            // A single frame with default options, so no alpha and no directions.
            return Encode({IconFrame(ColourOf(t.list_name))}, o, t.icon, out);
        });
    }

    // A fog tile picture: 16 frames of 16x16 with alpha; frame 0 is the full tile, the edge and corner
    // variants stand in as the same tile lighter.
    bool FogTiles(const char* name, Rgb colour, int alpha) {
        return Write(name, [&](std::vector<uint8_t>* out) {
            std::vector<Raster> frames;
            for (int f = 0; f < 16; ++f) {
                Raster r;
                r.width = r.height = 16;
                r.rgba.assign(16 * 16 * 4, 0);
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) Put(r, x, y, colour, f == 0 ? alpha : alpha * 2 / 3);
                frames.push_back(r);
            }
            PictureOptions o;
            o.alpha = true;
            o.loop_last = 15;
            return Encode(frames, o, name, out);
        });
    }

    bool Sound(const char* name) {
        // A null name or "0" means the type has no such sound. It counts as done without touching
        // the report.
        if (!name || std::strcmp(name, "0") == 0) return true;
        return Write(name, [&](std::vector<uint8_t>* out) {
            std::vector<int16_t> samples;
            std::string why;
            if (!Synthesize(SoundSegments(name), 22050, 5, &samples, &why)) {
                *error_ = std::string(name) + ": " + why;
                return false;
            }
            std::vector<uint8_t> pcm;
            // The arithmetic shift keeps the top byte as -128..127, and adding 128 makes the
            // unsigned 8-bit PCM the WAV uses. For example, -32768 becomes 0, 0 becomes 128, and
            // 32767 becomes 255.
            for (int16_t s : samples) pcm.push_back(static_cast<uint8_t>((s >> 8) + 128));
            *out = BuildWav(22050, 8, 1, pcm);
            return true;
        });
    }

private:
    // The encoder's report is not used here, and only the failure message is passed on, prefixed
    // with the picture's name.
    bool Encode(const std::vector<Raster>& frames, const PictureOptions& o, const char* name,
                std::vector<uint8_t>* out) {
        EncodeReport r;
        std::string why;
        if (!EncodePicture(frames, o, out, &r, &why)) {
            *error_ = std::string(name) + ": " + why;
            return false;
        }
        return true;
    }

    std::string folder_;
    bool overwrite_;
    PlaceholderReport* report_;
    std::string* error_;
};

} // namespace

namespace {

// The folder's type file into the type table, by the game's reader.
bool ReadTypeFile(const std::string& folder, std::string* error) {
    // On success the parsed types stay loaded in the game's type table. Both callers must call
    // FreeEntityTypes once they are done with them.
    std::vector<uint8_t> bytes;
    const std::string type_file = PathOf(folder, TYPE_FILE_NAME);
    if (!ReadWholeFile(type_file, &bytes)) {
        *error = "cannot read " + type_file;
        return false;
    }
    // ParseEntityTypes writes its refusal message into this buffer, limited to its 300 bytes.
    char refused[300];
    if (!ParseEntityTypes(bytes.data(), bytes.size(), refused, sizeof refused)) {
        *error = type_file + ": " + refused;
        return false;
    }
    return true;
}

} // namespace

bool ListMissingFiles(const std::string& folder, std::vector<std::string>* missing, std::string* error) {
    if (!ReadTypeFile(folder, error)) return false;
    // Empty slots are skipped. TypeLinesAt supplies the type file line of each name, so every
    // finding points at the line to edit.
    for (int slot = 0; slot < ENTITY_TYPE_SLOTS; ++slot) {
        const EntityType* t = TypeAt(slot);
        if (!t) continue;
        const TypeFileLines& lines = *TypeLinesAt(slot);
        const struct {
            const char* what;
            const char* name;
            int line;
        } files[] = {{"sprite", t->image, lines.image},          {"icon", t->icon, lines.icon},
                     {"sound", t->soundselect, lines.sounds[0]}, {"sound", t->soundmove, lines.sounds[1]},
                     {"sound", t->soundattack, lines.sounds[2]}, {"sound", t->sounddie, lines.sounds[3]},
                     {"sound", t->soundspawn, lines.sounds[4]}};
        // Names of "0" or null are not files. Returns true even when names are missing; the caller
        // judges the list.
        for (const auto& f : files)
            if (f.name && std::strcmp(f.name, "0") != 0 && !FileExists(PathOf(folder, f.name)))
                missing->push_back(std::string(TYPE_FILE_NAME) + ":" + std::to_string(f.line) + ": the " +
                                   f.what + " '" + f.name + "' of " + t->list_name + " is missing");
    }
    FreeEntityTypes();
    return true;
}

bool WritePlaceholders(const std::string& folder, bool overwrite, PlaceholderReport* report,
                       std::string* error) {
    // 1. The type file.
    if (!ReadTypeFile(folder, error)) return false;
    // 2. Every picture and sound it names.
    Writer writer(folder, overwrite, report, error);
    bool ok = true;
    // After the first failure the remaining types are skipped, and the short-circuit `ok &&` also
    // stops any further write within the current type. The table is still freed below.
    for (const EntityType* t : entity_types) {
        if (!t || !ok) continue;
        if (std::strcmp(t->image, "0") != 0) ok = ok && writer.Sprite(*t);
        if (std::strcmp(t->icon, "0") != 0) ok = ok && writer.Icon(*t);
        for (const char* s : {t->soundselect, t->soundmove, t->soundattack, t->sounddie, t->soundspawn})
            ok = ok && writer.Sound(s);
    }
    FreeEntityTypes();
    // 3. The fog tiles the world's surfaces load by their fixed names.
    ok = ok && writer.FogTiles("\\main\\interface\\fow0.bbp", Rgb{0, 0, 0}, 255);
    ok = ok && writer.FogTiles("\\main\\interface\\fow1.bbp", Rgb{0, 0, 0}, 128);
    return ok;
}

namespace {

// --missing FOLDER: the names without a file, one a line; status 1 when there is any.
int PrintMissingFiles(const std::string& folder) {
    std::vector<std::string> missing;
    std::string error;
    if (!ListMissingFiles(folder, &missing, &error)) {
        std::fprintf(stderr, "tessarin-placeholders: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& line : missing) std::printf("%s\n", line.c_str());
    // Exit status 0 means nothing is missing. Status 1 covers both a type file that could not be
    // read and any missing name.
    return missing.empty() ? 0 : 1;
}

} // namespace

int TessarinPlaceholdersMain(int argc, char** argv) {
    bool overwrite = false;
    bool list_missing = false;
    int i = 1;
    // Only one option is accepted, and only as the first argument. "--force --missing X" leaves
    // two arguments after it and ends in the usage message.
    if (i < argc && std::strcmp(argv[i], "--force") == 0) {
        overwrite = true;
        ++i;
    } else if (i < argc && std::strcmp(argv[i], "--missing") == 0) {
        list_missing = true;
        ++i;
    }
    // Exactly one folder must follow the optional flag. Usage errors exit 2, failures exit 1, and
    // success exits 0.
    if (i + 1 != argc) {
        std::fprintf(stderr,
                     "usage: tessarin-placeholders [--force|--missing] FOLDER\n"
                     "  Writes a stand-in picture or sound for every name of FOLDER/main/entity/units.txt\n"
                     "  that FOLDER lacks (--force: for every name). --missing writes nothing: it lists\n"
                     "  each name FOLDER lacks as FILE:LINE: finding and exits 1 when there is one.\n");
        return 2;
    }
    if (list_missing) return PrintMissingFiles(argv[i]);
    PlaceholderReport report;
    std::string error;
    if (!WritePlaceholders(argv[i], overwrite, &report, &error)) {
        std::fprintf(stderr, "tessarin-placeholders: %s\n", error.c_str());
        return 1;
    }
    std::printf("tessarin-placeholders: %d written, %d kept\n", report.written, report.kept);
    return 0;
}
