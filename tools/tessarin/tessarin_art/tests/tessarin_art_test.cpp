// The art tool's output as the game reads it: every picture decodes with the game's Image and has the
// frames, facings and state frames its users rely on; every name the game loads is there; the fog tiles
// clear toward the right sides; units face the game's directions; the sides differ in colour; the sounds
// parse; and a run of the command writes the same bytes as drawing everything again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "game/runtime/image.h"
#include "platform/sound/wav_file.h"
#include "tests/made_once.h"
#include "tests/temp_folder.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/tessarin_art/interface_art.h"
#include "tools/tessarin/tessarin_art/sprites.h"
#include "tools/tessarin/tessarin_art/tessarin_art.h"

namespace {

using FileMap = std::map<std::string, std::vector<uint8_t>>;

// Each group of files is made once per test executable (kept beside it, tests/made_once.h) and only when a
// test asks for it.
const FileMap& Group(const char* name, bool (*make)(std::vector<ArtFile>*, std::string*)) {
    static std::map<bool (*)(std::vector<ArtFile>*, std::string*), FileMap> made;
    auto it = made.find(make);
    if (it != made.end()) return it->second;
    FileMap& files = made[make];
    // The group as one record: a count, then each file's path and bytes with their lengths.
    auto put = [](std::vector<uint8_t>& out, uint32_t n) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(n >> (8 * b)));
    };
    const std::vector<uint8_t> record = made_once::Bytes(std::string("tessarin-art-") + name, [&] {
        std::vector<ArtFile> list;
        std::string error;
        EXPECT_TRUE(make(&list, &error)) << error;
        std::vector<uint8_t> out;
        put(out, static_cast<uint32_t>(list.size()));
        for (const ArtFile& f : list) {
            put(out, static_cast<uint32_t>(f.path.size()));
            out.insert(out.end(), f.path.begin(), f.path.end());
            put(out, static_cast<uint32_t>(f.bytes.size()));
            out.insert(out.end(), f.bytes.begin(), f.bytes.end());
        }
        return out;
    });
    size_t at = 0;
    auto take = [&](uint32_t* n) {
        if (at + 4 > record.size()) return false;
        *n = 0;
        for (int b = 0; b < 4; ++b) *n |= static_cast<uint32_t>(record[at + b]) << (8 * b);
        at += 4;
        return true;
    };
    uint32_t count = 0;
    EXPECT_TRUE(take(&count));
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t length = 0, size = 0;
        const bool whole = take(&length) && at + length <= record.size();
        const std::string path = whole ? std::string(record.begin() + at, record.begin() + at + length) : "";
        at += length;
        if (!whole || !take(&size) || at + size > record.size()) {
            ADD_FAILURE() << "the record of the " << name << " is damaged";
            break;
        }
        EXPECT_EQ(files.count(path), 0u) << path << " made twice";
        files[path].assign(record.begin() + at, record.begin() + at + size);
        at += size;
    }
    return files;
}

const FileMap& Sprites() {
    return Group("sprites", MakeSpriteFiles);
}
const FileMap& Screens() {
    return Group("screens", MakeScreenFiles);
}
const FileMap& Sounds() {
    return Group("sounds", MakeSoundFiles);
}
FileMap All() {
    FileMap all = Sprites();
    for (const FileMap* group : {&Screens(), &Sounds()})
        for (const auto& [path, bytes] : *group) {
            EXPECT_EQ(all.count(path), 0u) << path << " made twice";
            all[path] = bytes;
        }
    return all;
}

// The picture decoded by the game's reader, or null (with a failure) when it is missing or damaged.
std::unique_ptr<Image> Load(const FileMap& files, const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) {
        ADD_FAILURE() << path << " missing";
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    if (!image->LoadBytes(it->second.data(), it->second.size())) {
        ADD_FAILURE() << path << " does not decode";
        return nullptr;
    }
    return image;
}

// One frame as straight RGBA, from the alpha pairs the game walks.
Raster Pixels(const Image& image, int index) {
    Raster r;
    r.width = image.frame_width;
    r.height = image.frame_height;
    r.rgba.assign(static_cast<size_t>(r.width) * r.height * 4, 0);
    const ImageFrame* frame = image.FrameAt(index);
    if (!frame) return r;
    int pos = 0;
    for (uint32_t k = 0; k < frame->length && pos < r.width * r.height; ++k) {
        const uint8_t i = frame->indices[k];
        const int a = frame->alpha ? 255 - frame->alpha[k] : 255;
        if (frame->alpha && a == 0) {
            if (i == INDEX_END) break;
            pos += i;
            continue;
        }
        uint8_t* p = &r.rgba[static_cast<size_t>(pos) * 4];
        const uint16_t c = image.palette[i];
        p[0] = static_cast<uint8_t>((c >> 8) & 0xF8);
        p[1] = static_cast<uint8_t>((c >> 3) & 0xFC);
        p[2] = static_cast<uint8_t>((c & 0x1F) << 3);
        p[3] = static_cast<uint8_t>(a);
        ++pos;
    }
    return r;
}

TEST(TessarinArtTest, EveryNameTheGameLoadsIsMadeAndEveryPictureDecodes) {
    const FileMap files = All();
    const char* names[] = {"main/interface/cross.bbp",
                           "main/interface/background.bbp",
                           "main/interface/resource.bbp",
                           "main/interface/panel.build.bbp",
                           "main/interface/icon.sd.bbp",
                           "main/interface/icon.cancel.bbp",
                           "main/interface/power.bbp",
                           "main/interface/infobox.bbp",
                           "main/interface/button.group1.active.bbp",
                           "main/interface/button.group2.active.bbp",
                           "main/interface/button.group3.active.bbp",
                           "main/interface/button.group4.active.bbp",
                           "main/interface/button.group5.active.bbp",
                           "main/interface/button.groupassign.active.bbp",
                           "main/interface/button.menu.active.bbp",
                           "main/interface/button.next.bbp",
                           "main/interface/button.next.active.bbp",
                           "main/interface/button.previous.bbp",
                           "main/interface/button.previous.active.bbp",
                           "main/interface/minimap.unpowered.bbp",
                           "main/interface/checkbox.bbp",
                           "main/interface/checkbox.checked.bbp",
                           "main/interface/fow0.bbp",
                           "main/interface/fow1.bbp",
                           "main/menu/button.ok.bbp",
                           "main/menu/button.ok.active.bbp",
                           "main/menu/savegameslot.bbp",
                           "main/menu/dialog.bbp",
                           "main/menu/main.back.bbp",
                           "main/sound/bleep.wav",
                           "main/music/theme.wav"};
    for (const char* n : names) EXPECT_EQ(files.count(n), 1u) << n;
    for (const char* b : {"resume", "new", "load", "save", "options", "credits", "quit", "quitmain",
                          "hibernate", "restart"}) {
        EXPECT_EQ(files.count(std::string("main/menu/button.") + b + ".bbp"), 1u) << b;
        EXPECT_EQ(files.count(std::string("main/menu/button.") + b + ".active.bbp"), 1u) << b;
    }
    for (const char* type :
         {"r0missile",  "r0mineral",    "r0mutating",    "r0explosion0", "r0smoke1",   "r0bluelaser",
          "r0redlaser", "r0machinegun", "r0machinegun2", "r0emp",        "r0fireball", "command",
          "powerplant", "factory",      "turret",        "harvester",    "builder",    "trooper",
          "tank",       "gunship",      "wreck"})
        EXPECT_EQ(files.count(std::string("main/entity/") + type + ".bbp"), 1u) << type;
    for (const char* type : {"command", "powerplant", "factory", "turret", "harvester", "builder", "trooper",
                             "tank", "gunship", "upgradehealth", "upgradeair", "upgradeground"})
        EXPECT_EQ(files.count(std::string("main/icons/") + type + ".bbp"), 1u) << type;
    int pictures = 0;
    for (const auto& [path, bytes] : files) {
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".bbp") != 0) continue;
        SCOPED_TRACE(path);
        ++pictures;
        std::unique_ptr<Image> image = Load(files, path);
        ASSERT_TRUE(image);
        EXPECT_GE(image->frame_count, 1);
        EXPECT_LE(image->frame_width, 240);
        EXPECT_LE(image->frame_height, 320);
        // The idle loop stays within the frames, so the animation never runs onto a frame that is not there.
        EXPECT_LE(image->file_loop_first, image->file_loop_last);
        EXPECT_LT(image->file_loop_last, image->frame_count);
        EXPECT_EQ(image->frames_held,
                  image->frame_count * (image->eight_directions ? PICTURE_DIRECTIONS : 1));
    }
    EXPECT_GT(pictures, 90);
}

TEST(TessarinArtTest, SpritesHoldEightFacingsWithMovingFiringAndSiteFrames) {
    const FileMap& files = Sprites();
    for (const SpriteModel& model : SpriteModels())
        for (const char* variant : {"", ".enemy"}) {
            if (variant[0] && !model.sided) continue;
            const std::string path = "main/entity/" + model.name + variant + ".bbp";
            SCOPED_TRACE(path);
            std::unique_ptr<Image> image = Load(files, path);
            ASSERT_TRUE(image);
            EXPECT_TRUE(image->eight_directions);
            EXPECT_TRUE(image->has_alpha);
            EXPECT_EQ(image->frame_count, model.frames);
            EXPECT_EQ(image->frame_width, model.width);
            EXPECT_EQ(image->frame_height, model.height);
            // Moving, attack and (for buildings) construction frames exist and lie in order.
            for (int k = 0; k < 6; ++k) EXPECT_LT(image->state_frames[k], image->frame_count) << k;
            EXPECT_LE(image->state_frames[0], image->state_frames[1]);
            EXPECT_LE(image->state_frames[2], image->state_frames[3]);
        }
    // Units show movement and fire; buildings show two different construction-site frames.
    auto differ = [](const Image& image, int a, int b) {
        return Pixels(image, a).rgba != Pixels(image, b).rgba;
    };
    for (const char* unit : {"trooper", "tank", "harvester", "builder", "gunship"}) {
        std::unique_ptr<Image> image = Load(files, std::string("main/entity/") + unit + ".bbp");
        ASSERT_TRUE(image);
        EXPECT_TRUE(differ(*image, image->state_frames[0], image->state_frames[1])) << unit << " moving";
        EXPECT_TRUE(differ(*image, image->file_loop_first, image->state_frames[2])) << unit << " firing";
    }
    for (const char* building : {"command", "powerplant", "factory", "turret", "r0mutating"}) {
        std::unique_ptr<Image> image = Load(files, std::string("main/entity/") + building + ".bbp");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->state_frames[4], 4) << building;
        EXPECT_EQ(image->state_frames[5], 5) << building;
        EXPECT_TRUE(differ(*image, 4, 5)) << building;
        if (std::string(building) != "r0mutating") {
            EXPECT_TRUE(differ(*image, 0, 4)) << building;
        }
    }
}

// The tank's muzzle flashes lie ahead of its centre in the direction the game means by each facing
// (0 south, 2 east, 4 north, 6 west), and the sides differ in colour.
TEST(TessarinArtTest, UnitsFaceTheGamesDirectionsInTheirSidesColours) {
    const FileMap& files = Sprites();
    std::unique_ptr<Image> image = Load(files, "main/entity/tank.bbp");
    ASSERT_TRUE(image);
    for (int d = 0; d < PICTURE_DIRECTIONS; ++d) {
        const Raster idle = Pixels(*image, d * image->frame_count);
        const Raster firing = Pixels(*image, d * image->frame_count + image->state_frames[2]);
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < firing.height; ++y)
            for (int x = 0; x < firing.width; ++x) {
                const uint8_t* p = firing.At(x, y);
                const uint8_t* q = idle.At(x, y);
                if (p[0] + p[1] + p[2] > q[0] + q[1] + q[2] + 150) {
                    sx += x + 0.5 - firing.width / 2.0;
                    sy += y + 0.5 - firing.height / 2.0;
                    ++n;
                }
            }
        ASSERT_GT(n, 0) << d;
        const double len = std::hypot(sx, sy);
        const double along = (sx * std::sin(d * PI / 4) + sy * std::cos(d * PI / 4)) / len;
        EXPECT_GT(along, 0.9) << "facing " << d;
    }
    // The player's sprites are blue and the enemy's red, measured over their opaque pixels.
    for (const SpriteModel& model : SpriteModels()) {
        if (!model.sided) continue;
        double balance[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            std::unique_ptr<Image> image =
                Load(files, "main/entity/" + model.name + (side ? ".enemy" : "") + ".bbp");
            ASSERT_TRUE(image);
            const Raster r = Pixels(*image, 0);
            for (size_t i = 0; i < r.rgba.size(); i += 4)
                if (r.rgba[i + 3] == 255) balance[side] += r.rgba[i + 2] - r.rgba[i];
        }
        EXPECT_GT(balance[0], 0) << model.name;
        EXPECT_LT(balance[1], 0) << model.name;
    }
}

// Fog tiles: 16 frames of 16x16; frame 0 covers the whole tile, and the others clear toward the sides
// and corners whose neighbours are seen.
TEST(TessarinArtTest, FogTilesClearTowardTheirSeenSides) {
    const FileMap& files = Screens();
    for (const char* name : {"main/interface/fow0.bbp", "main/interface/fow1.bbp"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Image> fog = Load(files, name);
        ASSERT_TRUE(fog);
        EXPECT_EQ(fog->frame_count, FOG_TILES);
        EXPECT_EQ(fog->frame_width, 16);
        EXPECT_EQ(fog->frame_height, 16);
        EXPECT_TRUE(fog->has_alpha);
        EXPECT_FALSE(fog->eight_directions);
        auto alpha = [&](int frame, int x, int y) { return Pixels(*fog, frame).At(x, y)[3]; };
        const Raster full = Pixels(*fog, 0);
        for (size_t i = 3; i < full.rgba.size(); i += 4) EXPECT_EQ(full.rgba[i], full.rgba[3]);
        EXPECT_GT(full.rgba[3], 100);
        // (frame, a point near the seen side, a point far from it)
        const struct {
            int frame, cx, cy, fx, fy;
        } cases[] = {{1, 8, 0, 8, 15},  {2, 8, 15, 8, 0},    {3, 0, 8, 15, 8},   {4, 15, 8, 0, 8},
                     {5, 15, 15, 0, 0}, {6, 0, 15, 15, 0},   {7, 15, 0, 0, 15},  {8, 0, 0, 15, 15},
                     {9, 15, 15, 0, 0}, {10, 0, 15, 15, 0},  {11, 15, 0, 0, 15}, {12, 0, 0, 15, 15},
                     {13, 0, 8, 8, 8},  {14, 15, 15, 0, 15}, {15, 15, 0, 15, 15}};
        for (const auto& c : cases)
            EXPECT_LT(alpha(c.frame, c.cx, c.cy) + 40, alpha(c.frame, c.fx, c.fy)) << "frame " << c.frame;
        // Tiles meet their full neighbours at full fog: the side away from the seen one is full.
        EXPECT_EQ(alpha(1, 8, 15), full.rgba[3]);
        EXPECT_EQ(alpha(4, 0, 8), full.rgba[3]);
    }
}

TEST(TessarinArtTest, PanelPicturesFitWhereTheGameDrawsThem) {
    const FileMap& files = Screens();
    // (file, width, height): the areas the panel's taps test and its positions on the screen.
    const struct {
        const char* file;
        int w, h;
    } sizes[] = {{"main/interface/background.bbp", 240, 100},
                 {"main/interface/panel.build.bbp", 162, 56},
                 {"main/interface/button.group1.active.bbp", 18, 11},
                 {"main/interface/button.group2.active.bbp", 17, 11},
                 {"main/interface/button.groupassign.active.bbp", 12, 21},
                 {"main/interface/button.menu.active.bbp", 36, 13},
                 {"main/interface/icon.sd.bbp", 18, 9},
                 {"main/interface/minimap.unpowered.bbp", 64, 64},
                 {"main/icons/tank.bbp", ICON_SIZE, ICON_SIZE},
                 {"main/menu/button.new.bbp", 104, 20},
                 {"main/menu/savegameslot.bbp", 54, 50},
                 {"main/menu/main.back.bbp", 240, 320},
                 {"main/interface/checkbox.bbp", 11, 11}};
    for (const auto& s : sizes) {
        std::unique_ptr<Image> image = Load(files, s.file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->frame_width, s.w) << s.file;
        EXPECT_EQ(image->frame_height, s.h) << s.file;
    }
    // The active forms differ from the resting buttons the background shows at the same spot.
    std::unique_ptr<Image> background = Load(files, "main/interface/background.bbp");
    std::unique_ptr<Image> pressed = Load(files, "main/interface/button.group1.active.bbp");
    ASSERT_TRUE(background && pressed);
    const Raster b = Pixels(*background, 0), p = Pixels(*pressed, 0);
    int differing = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (std::memcmp(b.At(3 + x, 3 + y), p.At(x, y), 3) != 0) ++differing;
    EXPECT_GT(differing, p.width * p.height / 2);
}

// Where the game draws over our pictures (positions the game's menus and pages have, the scripts' own
// positions read from the shipped scripts), the pictures give it room: the title logo lies centred, the
// title column holds every page of the title menu down to its OK button, the in-game briefing's texts lie on
// its dark glass, and the self-destruct icon shows its whole rim on the screen's last nine rows.
TEST(TessarinArtTest, PicturesGiveTheGameRoomWhereItDrawsOverThem) {
    const FileMap& files = Screens();
    auto luminance = [](const uint8_t* p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; };
    // 1. The logo, at the x the title script puts it.
    std::ifstream script(std::string(TEST_SOURCE_DIR) + "/data/tessarin/main/cutscene/title/script.txt");
    std::stringstream text;
    text << script.rdbuf();
    std::smatch at;
    const std::string title = text.str();
    ASSERT_TRUE(std::regex_search(title, at, std::regex(R"(imagetransition\(0,(\d+),)")));
    const int logo_x = std::stoi(at[1]);
    std::unique_ptr<Image> logo = Load(files, "main/cutscene/title/logo.bbp");
    ASSERT_TRUE(logo);
    const Raster l = Pixels(*logo, 0);
    int left = l.width, right = -1;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
            if (l.At(x, y)[3] > 128) left = std::min(left, x), right = std::max(right, x);
    EXPECT_LE(std::abs(logo_x + left + logo_x + right + 1 - 240), 2) << left << ".." << right;
    // 2. The title column: the menus' x 120 (buttons 104 wide), the pages' tops 114 and 100, the OK button
    //    168 below the top and 20 high.
    std::unique_ptr<Image> main_back = Load(files, "main/menu/main.back.bbp");
    ASSERT_TRUE(main_back);
    const Raster m = Pixels(*main_back, 0);
    for (int y = 100; y < 114 + 168 + 20; ++y)
        for (int x = 118; x < 120 + 104 + 2; ++x) ASSERT_LT(luminance(m.At(x, y)), 90) << x << "," << y;
    // 3. The in-game briefing: the name's line from (60, 10) and the briefing from (60, 50) to the right edge
    //    and down to the hint above the bottom, on a ground dark and nearly opaque whatever the map below.
    std::unique_ptr<Image> briefing = Load(files, "main/menu/ingame.briefing.back.bbp");
    ASSERT_TRUE(briefing);
    const Raster b = Pixels(*briefing, 0);
    for (int y = 10; y < 290; ++y)
        for (int x = 60; x < 234; ++x) {
            if (y >= 22 && y < 50) continue;
            ASSERT_GT(b.At(x, y)[3], 240) << x << "," << y;
            ASSERT_LT(luminance(b.At(x, y)), 60) << x << "," << y;
        }
    // 4. The self-destruct icon at (68, 311): a dark rim on all four sides of its 18x9, the red face within.
    std::unique_ptr<Image> sd = Load(files, "main/interface/icon.sd.bbp");
    ASSERT_TRUE(sd);
    const Raster d = Pixels(*sd, 0);
    ASSERT_EQ(d.height, 320 - 311);
    auto red = [](const uint8_t* p) { return p[0] > 90 && p[0] > p[1] + 60 && p[0] > p[2] + 60; };
    for (int x = 0; x < d.width; ++x) EXPECT_FALSE(red(d.At(x, 0)) || red(d.At(x, d.height - 1))) << x;
    for (int y = 0; y < d.height; ++y) EXPECT_FALSE(red(d.At(0, y)) || red(d.At(d.width - 1, y))) << y;
    for (const int x : {2, 3, 4, 13, 14, 15})
        for (int y = 1; y < d.height - 1; ++y) EXPECT_TRUE(red(d.At(x, y))) << "face at " << x << "," << y;
}

// A contact sheet shows every facing of its widest sprite, three screen pixels a pixel.
TEST(TessarinArtTest, ContactSheetsShowEveryFacingOfTheirSprites) {
    const SpriteModel* widest = nullptr;
    for (const SpriteModel& model : SpriteModels())
        if (!widest || model.width > widest->width) widest = &model;
    ASSERT_TRUE(widest);
    const std::string path = "main/entity/" + widest->name + ".bbp";
    const std::vector<ArtFile> sheets = ContactSheets({ArtFile{path, Sprites().at(path)}});
    int sprite_sheets = 0;
    for (const ArtFile& sheet : sheets) {
        if (sheet.path.rfind("entities-", 0) != 0) continue;
        ++sprite_sheets;
        Raster decoded;
        std::string error;
        ASSERT_TRUE(DecodePng(sheet.bytes, &decoded, &error)) << error;
        EXPECT_GE(decoded.width, PICTURE_DIRECTIONS * (widest->width * 3 + 2)) << widest->name;
    }
    EXPECT_EQ(sprite_sheets, 1);
}

TEST(TessarinArtTest, SoundsAreMonoPcmAndTheMusicLoopsOnABar) {
    const FileMap& files = Sounds();
    int sounds = 0;
    for (const auto& [path, bytes] : files) {
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".wav") != 0) continue;
        SCOPED_TRACE(path);
        ++sounds;
        WavInfo info;
        ASSERT_EQ(ParseWav(bytes.data(), bytes.size(), &info), WAV_OK);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.rate, 22050);
        EXPECT_GT(info.frames, 500u);
        if (path == "main/music/theme.wav") {
            EXPECT_EQ(info.frames, 4u * 1920 * 22050 / 1000); // four bars at 125 beats a minute
            // Quiet at the seam, so the loop does not click.
            EXPECT_LT(std::abs(WavMonoFrame(info, 0)), 500);
            EXPECT_LT(std::abs(WavMonoFrame(info, info.frames - 1)), 500);
        } else {
            EXPECT_LT(info.frames, 22050u);
        }
    }
    EXPECT_GE(sounds, 9);
}

// The command writes every file, byte for byte what drawing everything again gives, and the preview's
// contact sheets are PNG files our reader takes.
TEST(TessarinArtTest, TheCommandWritesTheSameFilesEveryRun) {
    const FileMap files = All();
    const std::string folder = MakeTempFolder("tessarin-art");
    ASSERT_FALSE(folder.empty());
    const std::string out = folder + "/out", preview = folder + "/preview";
    const char* args[] = {"make-tessarin-art", "--preview", preview.c_str(), out.c_str()};
    ASSERT_EQ(TessarinArtMain(4, const_cast<char**>(args)), 0);
    for (const auto& [path, bytes] : files) {
        std::vector<uint8_t> written;
        ASSERT_TRUE(ReadWholeFile(out + "/" + path, &written)) << path;
        EXPECT_TRUE(written == bytes) << path << " differs between runs";
    }
    std::vector<uint8_t> sheet;
    ASSERT_TRUE(ReadWholeFile(preview + "/mockup.png", &sheet));
    Raster decoded;
    std::string error;
    EXPECT_TRUE(DecodePng(sheet, &decoded, &error)) << error;
    EXPECT_EQ(decoded.width % 240, 0);
    const char* bad[] = {"make-tessarin-art"};
    EXPECT_EQ(TessarinArtMain(1, const_cast<char**>(bad)), 2);
    ASSERT_TRUE(RemoveTempFolder(folder));
}

} // namespace
