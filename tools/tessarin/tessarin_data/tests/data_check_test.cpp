// The data checker over a folder made like the program folder (the shipped type file and its placeholders):
// clean as made, and a table of damaged folders, each with the finding it must give (file and line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/runtime/library_writer.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/bbp_encode/picture_encoder.h"
#include "tools/tessarin/tessarin_data/data_check.h"
#include "tools/tessarin/tessarin_data/saved_type_order.h"
#include "tools/tessarin/tessarin_placeholders/placeholders.h"

namespace {

// Reads the whole file as bytes, so the CRLF line ends the fixture writes survive for EditType and
// LineAt. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written in binary mode, so every "\r\n" reaches the disk as it is, and the line numbers the
// cases compute match the file the checker reads.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

int LineAt(const std::string& text, size_t pos) {
    int line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

namespace fs = std::filesystem;

// The prefix of every finding against the type file as Findings formats it: the device name, a
// colon, then the line number that the cases append.
const std::string T = "\\main\\entity\\units.txt:";

// Public: the table of damages below works on the fixture from outside.
class DataCheckTest : public RuntimeTest {
public:
    using RuntimeTest::HostPath;
    // The base SetUp comes first, since it provides folder_ and HostPath. The type file must be in
    // place before WritePlaceholders, which writes the files that the type file names.
    void SetUp() override {
        RuntimeTest::SetUp();
        types_path_ = HostPath(TYPE_FILE_NAME);
        // The shipped type file with CRLF line ends, as a checkout writes it (.gitattributes), whatever ends
        // an editor gave the lines it added: the cases below edit it line by line.
        std::string types = ReadText(std::string(TEST_SOURCE_DIR) + "/data/tessarin/main/entity/units.txt");
        std::string crlf;
        // Drops every '\r' and puts one back before each '\n'. Lines already ending in "\r\n" stay
        // as they are (no "\r\r\n"), and lines ending in a bare "\n" get the '\r'.
        for (char c : types) {
            if (c == '\r') continue;
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        // Written under the device name; types_path_ is the host path of the same file, which the
        // cases edit in place.
        WriteFile(TYPE_FILE_NAME, Bytes(crlf));
        // A campaign without episodes (a warning: the types are what this fixture checks).
        WriteFile("\\main\\episodes.txt", Bytes("END\n"));
        PlaceholderReport report;
        std::string error;
        // The count check makes sure the folder really received its placeholder art, so that
        // "clean" below means clean with the files present and not a check that passed over them.
        ASSERT_TRUE(WritePlaceholders(folder_, false, &report, &error)) << error;
        ASSERT_GT(report.written, 20);
    }
    // Frees the type table a test may have loaded (LoadEntityTypes in the first test), so that the
    // next SetUp, which the table-driven tests call again inside their loops, starts from no
    // table.
    void TearDown() override {
        FreeEntityTypes();
        RuntimeTest::TearDown();
    }
    // Every finding as the command prints it.
    std::vector<std::string> Findings() {
        std::vector<std::string> out;
        for (const DataFinding& f : CheckDataFolder(folder_))
            out.push_back(f.file + ":" + std::to_string(f.line) + ": " + (f.warning ? "warning: " : "") +
                          f.text);
        return out;
    }
    // Replaces the first `from` after "type(TYPE)" in the type file; the line it was on.
    int EditType(const std::string& type, const std::string& from, const std::string& to) {
        // Searches for `from` from the start of the type's block onwards, so the first occurrence
        // in that block is replaced, or one in a later block if the block lacks it. Because the
        // text before `at` is left unchanged, LineAt gives the same line before and after the
        // edit.
        std::string text = ReadText(types_path_);
        const size_t block = text.find("type(" + type + ")");
        const size_t at = text.find(from, block);
        EXPECT_NE(block, std::string::npos);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteText(types_path_, text);
        return LineAt(text, at);
    }
    // The line of the first occurrence of `needle` anywhere in the type file as it stands now,
    // after any edits.
    int LineOf(const std::string& needle) {
        const std::string text = ReadText(types_path_);
        return LineAt(text, text.find(needle));
    }
    // Overwrites one byte of a file in place; at() stops the test with an exception if `offset`
    // lies past the file's end.
    void PatchByte(const std::string& device_name, size_t offset, uint8_t value) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(HostPath(device_name), &bytes));
        bytes.at(offset) = value;
        ASSERT_TRUE(WriteWholeFile(HostPath(device_name), bytes));
    }
    std::string types_path_;
};

// The only finding is the warning about the episode list that SetUp writes, so the command exits
// with 0 (warnings alone do not fail it).
TEST_F(DataCheckTest, TheShippedTypeFileWithItsPlaceholdersIsClean) {
    EXPECT_EQ(Findings(),
              std::vector<std::string>{
                  "\\main\\episodes.txt:0: warning: the list holds no episode: New game has none to play"});
    EXPECT_EQ(RunMain(TessarinDataMain, "tessarin-data", {"check", folder_}), 0);
    // The game's loader takes every picture: sprites of eight directions with their construction frames.
    ASSERT_TRUE(LoadEntityTypes());
    // Types whose image is "0" are passed over. Every other type must load a sprite that holds
    // each of its frames in eight directions, and every building must have 5 frames in the
    // SPRITE_SITE_HIGH state.
    for (const EntityType* t : entity_types) {
        if (!t || std::string(t->image) == "0") continue;
        ASSERT_NE(t->sprite, nullptr) << t->list_name;
        EXPECT_EQ(t->sprite->frames_held, 8 * t->sprite->frame_count) << t->list_name;
        EXPECT_EQ(t->sprite->has_alpha, 1) << t->list_name;
        if (t->isbuilding) {
            EXPECT_EQ(t->sprite->state_frames[SPRITE_SITE_HIGH], 5) << t->list_name;
        }
    }
    EXPECT_EQ(TypeAt(FindEntityType("COMMAND"))->icon_image->frame_width, 20);
    // A missing folder argument and a folder that does not exist both give status 2, distinct from
    // the 1 of a folder with errors.
    EXPECT_EQ(RunMain(TessarinDataMain, "tessarin-data", {"check"}), 2);
    EXPECT_EQ(RunMain(TessarinDataMain, "tessarin-data", {"check", folder_ + "/none"}), 2);
}

// The folder as the program ships it: the type file in "\main.blb", an episode's sequence and mission in the
// episode's library; loose files win over members.
TEST_F(DataCheckTest, LibrariesAreReadTheWayTheGameMountsThem) {
    // Packs the members into a library at the given device name. An ASSERT inside this void lambda
    // returns only from the lambda; the test records the failure and goes on.
    auto pack = [&](const std::string& library, const std::vector<LibraryInput>& members) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(PackLibrary(members, PACK_AUTO, PACK_AUTO, &bytes, &error)) << error;
        WriteFile(library, bytes);
    };
    // Reads the loose type file, removes it and packs it into "\main.blb", so the library member
    // is the only copy the checker can find.
    const std::vector<uint8_t> types = Bytes(ReadText(types_path_));
    std::remove(types_path_.c_str());
    pack("\\main.blb", {{TYPE_FILE_NAME, types}});
    // A 40-character title is longer than the 31 characters the expected warning says the game
    // keeps.
    const std::string long_title(40, 'E');
    WriteFile("\\main\\episodes.txt", Bytes("episode(" + long_title + ",\\ep1.blb,\\ep1\\seq.txt)\nEND\n"));
    pack("\\ep1.blb", {{"\\ep1\\seq.txt", Bytes("map(\\ep1\\m1)\ncutscene(\\ep1\\intro.txt)\n")},
                       {"\\ep1\\m1\\data.txt", Bytes("ENTITYBEGIN\ntype(DRAGON)\nENTITYEND\n")}});
    const std::vector<std::string> found = Findings();
    auto has = [&](const std::string& finding) {
        return std::find(found.begin(), found.end(), finding) != found.end();
    };
    EXPECT_TRUE(has("\\main\\episodes.txt:1: warning: the title '" + long_title +
                    "' is cut to its first 31 characters"));
    EXPECT_TRUE(has("\\ep1\\seq.txt:2: the file '\\ep1\\intro.txt' is missing"));
    EXPECT_TRUE(has("\\ep1\\m1\\data.txt:2: Invalid entityname in map"));
    EXPECT_TRUE(has("\\ep1\\m1\\data.txt:0: the file '\\ep1\\m1\\heightmap.tga' is missing"));
    // No finding names units.txt, which shows that the type file was found in "\main.blb".
    for (const std::string& f : found) EXPECT_EQ(f.find("units.txt"), std::string::npos) << f;
    // A loose folder named like a file is passed over, as the game passes it: the member is read in its
    // place, and with no member the file is missing.
    for (const char* name : {"/ep1/m1/data.txt", "/ep1/intro.txt"})
        ASSERT_TRUE(fs::create_directories(folder_ + name)) << name;
    // One folder shadows a file that has a member (data.txt), the other shadows one that has none
    // (intro.txt).
    const std::vector<std::string> folders = Findings();
    auto in_folders = [&](const std::string& finding) {
        return std::find(folders.begin(), folders.end(), finding) != folders.end();
    };
    EXPECT_TRUE(in_folders("\\ep1\\m1\\data.txt:2: Invalid entityname in map"));
    EXPECT_TRUE(in_folders(
        "\\ep1\\seq.txt:1: warning: '\\ep1\\m1\\data.txt' is a folder: the game reads the member of "
        "'\\ep1.blb' instead"));
    EXPECT_TRUE(in_folders(
        "\\ep1\\seq.txt:2: the file '\\ep1\\intro.txt' is missing ('\\ep1\\intro.txt' is a folder)"));
    // The folders are passed over rather than opened, so no finding may report a read failure.
    for (const std::string& f : folders) EXPECT_EQ(f.find("cannot be read"), std::string::npos) << f;
    // Removes the shadowing folders so that the loose-file part below sees only the library.
    fs::remove_all(folder_ + "/ep1");
    // A loose type file wins over the library's.
    WriteFile(TYPE_FILE_NAME, Bytes("ENTITYLISTBEGIN\nENTITYLISTEND\n"));
    const std::vector<std::string> loose = Findings();
    EXPECT_NE(
        std::find(loose.begin(), loose.end(), T + "2: the fixed type 'R0MISSILE' is not in the type list"),
        loose.end());
}

// An episode whose sequence names no mission (empty, only words the reader skips, or cut before its first
// map) is an error: New game would play its cutscenes and return to the title.
TEST_F(DataCheckTest, AnEpisodeWhoseSequenceNamesNoMissionIsAnError) {
    // The one finding this test expects, or expects to be absent, depending on the case.
    const std::string no_mission =
        "\\ep1\\seq.txt:0: the sequence of the episode 'Veyra' names no mission: New "
        "game plays its cutscenes and returns to the title";
    WriteFile("\\main\\episodes.txt", Bytes("episode(Veyra,\\ep1.blb,\\ep1\\seq.txt)\nEND\n"));
    // A loose intro.txt, so that the cutscene in the last case resolves and cannot add a finding
    // of its own.
    WriteFile("\\ep1\\intro.txt", Bytes("END\n"));
    struct Case {
        const char* sequence;
        bool names_a_mission;
    } cases[] = {
        {"", false},
        {"# the missions come later\n", false},
        {"cutscene(\\ep1\\intro.txt)\nma", false},
        {"cutscene(\\ep1\\intro.txt)\nmap(\\ep1\\m1)\n", true},
    };
    // Each case repacks "\ep1.blb" with its own sequence, replacing the previous library. The "ma"
    // case is cut in the middle of its first word, and the comment-only case holds nothing the
    // reader keeps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        std::vector<uint8_t> library;
        std::string error;
        ASSERT_TRUE(
            PackLibrary({{"\\ep1\\seq.txt", Bytes(c.sequence)}}, PACK_AUTO, PACK_AUTO, &library, &error))
            << error;
        WriteFile("\\ep1.blb", library);
        const std::vector<std::string> found = Findings();
        EXPECT_EQ(std::find(found.begin(), found.end(), no_mission) != found.end(), !c.names_a_mission);
    }
}

struct BadCase {
    const char* what;
    // Damages the folder; returns the finding expected (one of those reported).
    std::function<std::string(DataCheckTest&)> damage;
};

// Each case runs on a freshly set-up folder and is torn down after it. The SetUp after the loop
// leaves the fixture set up for the TearDown that gtest runs after the test body.
TEST_F(DataCheckTest, EachDamageGivesItsFindingWithFileAndLine) {
    const BadCase cases[] = {
        {"missing picture",
         [](DataCheckTest& f) {
             std::remove(f.HostPath("\\main\\entity\\tank.bbp").c_str());
             return T + std::to_string(f.LineOf("image(\\main\\entity\\tank.bbp)")) +
                    ": the file '\\main\\entity\\tank.bbp' is missing";
         }},
        {"name in another letter case",
         [](DataCheckTest& f) {
             std::rename(f.HostPath("\\main\\icons\\tank.bbp").c_str(),
                         f.HostPath("\\main\\icons\\Tank.bbp").c_str());
             return T + std::to_string(f.LineOf("icon(\\main\\icons\\tank.bbp)")) +
                    ": the file '\\main\\icons\\tank.bbp' is on disk as '\\main\\icons\\Tank.bbp' (differs "
                    "in letter "
                    "case only)";
         }},
        {"folder in another letter case",
         [](DataCheckTest& f) {
             std::rename(f.HostPath("\\main\\sound").c_str(), f.HostPath("\\main\\Sound").c_str());
             return T + std::to_string(f.LineOf("\\main\\sound\\fire.wav")) +
                    ": the file '\\main\\sound\\fire.wav' is on disk as '\\main\\Sound\\fire.wav' (differs "
                    "in letter "
                    "case only)";
         }},
        {"missing type file",
         [](DataCheckTest& f) {
             std::remove(f.types_path_.c_str());
             return T + "0: the file '\\main\\entity\\units.txt' is missing";
         }},
        {"fixed name missing",
         [](DataCheckTest& f) {
             std::string text = ReadText(f.types_path_);
             // 14 is the length of "\titem(R0EMP)\r\n": tab 1, "item(" 5, "R0EMP" 5, ")" 1, CRLF
             // 2.
             text.erase(text.find("\titem(R0EMP)\r\n"), 14);
             WriteText(f.types_path_, text);
             // Found when the whole file is read: at its END.
             return T + std::to_string(LineAt(text, text.rfind("\nEND") + 1)) +
                    ": the fixed type 'R0EMP' is not in the type list";
         }},
        // What the tolerant reader accepts is a warning.
        {"type used but not listed",
         [](DataCheckTest& f) {
             const int line = f.EditType("TANK", "remains(WRECK)", "remains(WRECKED)");
             return T + std::to_string(line) +
                    ": warning: 'remains' names the type 'WRECKED', which is not listed: none";
         }},
        {"build list naming an unlisted type",
         [](DataCheckTest& f) {
             const int line = f.EditType("FACTORY", "GUNSHIP", "HELICOPTER");
             return T + std::to_string(line) +
                    ": warning: 'buildlist' names the type 'HELICOPTER', which is not listed: none";
         }},
        {"unknown key",
         [](DataCheckTest& f) {
             const int line = f.EditType("TANK", "speed(2)", "sped(2)");
             return T + std::to_string(line) + ": warning: unknown key 'sped' skipped";
         }},
        {"number held to its range",
         [](DataCheckTest& f) {
             const int line = f.EditType("TANK", "speed(2)", "speed(2147483647)");
             // 2147483647 is beyond the key's range of 0 to 255, so the expected warning says the
             // reader holds it to 255.
             return T + std::to_string(line) + ": warning: 'speed' of 2147483647 is held to 255 (0 to 255)";
         }},
        {"sprite without alpha",
         [](DataCheckTest& f) {
             // Eight copies of one 4x4 raster whose 64 channel bytes, alpha included, are all 200,
             // encoded as a sprite of eight directions.
             Raster r;
             r.width = r.height = 4;
             r.rgba.assign(64, 200);
             PictureOptions o;
             o.eight_directions = true;
             std::vector<uint8_t> bytes;
             EncodeReport report;
             std::string error;
             EXPECT_TRUE(EncodePicture(std::vector<Raster>(8, r), o, &bytes, &report, &error)) << error;
             EXPECT_TRUE(WriteWholeFile(f.HostPath("\\main\\entity\\trooper.bbp"), bytes));
             return T + std::to_string(f.LineOf("image(\\main\\entity\\trooper.bbp)")) +
                    ": the sprite '\\main\\entity\\trooper.bbp' of TROOPER has no alpha";
         }},
        {"loop frame 0",
         [](DataCheckTest& f) {
             f.PatchByte("\\main\\entity\\gunship.bbp", 0x24, 0);
             return T + std::to_string(f.LineOf("image(\\main\\entity\\gunship.bbp)")) +
                    ": the sprite '\\main\\entity\\gunship.bbp' of GUNSHIP has a loop frame of 0";
         }},
        {"state frame 0",
         [](DataCheckTest& f) {
             f.PatchByte("\\main\\entity\\factory.bbp", 0x25 + 5, 0);
             return T + std::to_string(f.LineOf("image(\\main\\entity\\factory.bbp)")) +
                    ": the sprite '\\main\\entity\\factory.bbp' of FACTORY has state frame 5 of 0";
         }},
        {"damaged picture",
         [](DataCheckTest& f) {
             // Three bytes, which the checker must reject as a picture the game reads.
             EXPECT_TRUE(WriteWholeFile(f.HostPath("\\main\\icons\\builder.bbp"), {1, 2, 3}));
             return T + std::to_string(f.LineOf("icon(\\main\\icons\\builder.bbp)")) +
                    ": the icon '\\main\\icons\\builder.bbp' is not a picture the game reads";
         }},
        {"damaged sound",
         [](DataCheckTest& f) {
             // Only the four bytes "RIFF", which the checker must reject as a sound the game
             // plays.
             EXPECT_TRUE(WriteWholeFile(f.HostPath("\\main\\sound\\laser.wav"), {'R', 'I', 'F', 'F'}));
             return T + std::to_string(f.LineOf("\\main\\sound\\laser.wav")) +
                    ": the sound '\\main\\sound\\laser.wav' is not a sound the game plays";
         }},
        {"resource 0 where it divides",
         [](DataCheckTest& f) {
             const int line = f.EditType("TANK", "resource(400)", "resource(0)");
             return T + std::to_string(line) + ": TANK has resource 0, which the game divides by";
         }},
        {"gatherer not TARGETALL",
         [](DataCheckTest& f) {
             const int line = f.EditType("HARVESTER", "TARGETALL", "TARGETGROUND");
             return T + std::to_string(line) + ": HARVESTER gathers but is not TARGETALL (it could not mine)";
         }},
        {"projectile not TARGETALL",
         [](DataCheckTest& f) {
             const int line = f.EditType("R0EMP", "TARGETALL", "TARGETAIR");
             return T + std::to_string(line) +
                    ": R0EMP is a projectile but not TARGETALL (it would never hit)";
         }},
        {"damage beyond 8 bits",
         [](DataCheckTest& f) {
             f.EditType("TANK", "damage(30)", "damage(200)");
             // The damage finding is expected on the line before type(TANK), not on the edited
             // damage line, so EditType's returned line is not used.
             return T + std::to_string(f.LineOf("type(TANK)") - 1) +
                    ": TANK has damage 200, beyond the game's 8-bit damage";
         }},
    };
    for (const BadCase& c : cases) {
        SetUp();
        const std::string expected = c.damage(*this);
        const std::vector<std::string> found = Findings();
        bool seen = false;
        // A case passes when any one finding equals the expected text; on failure only the first
        // finding found is printed beside it.
        for (const std::string& f : found) seen = seen || f == expected;
        EXPECT_TRUE(seen) << c.what << "\nexpected: " << expected << "\nfound:\n"
                          << (found.empty() ? std::string("(none)") : found[0]);
        const bool warning = expected.find(": warning: ") != std::string::npos;
        // The status follows the expected finding: 0 when it is a warning, 1 when it is an error.
        EXPECT_EQ(RunMain(TessarinDataMain, "tessarin-data", {"check", folder_}), warning ? 0 : 1) << c.what;
        TearDown();
    }
    SetUp();
}

// The shipped data's build stops where the art lacks a file the type file names: each missing sprite, icon
// and sound is listed with the line naming it, nothing is written, and the command's status is 1.
TEST_F(DataCheckTest, EveryFileTheTypesNameThatTheFolderLacksIsListedWithItsLine) {
    std::vector<std::string> missing;
    std::string error;
    ASSERT_TRUE(ListMissingFiles(folder_, &missing, &error)) << error;
    // The folder as the fixture makes it lacks nothing, so "--missing" exits with 0.
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(RunMain(TessarinPlaceholdersMain, "tessarin-placeholders", {"--missing", folder_}), 0);
    for (const char* file :
         {"\\main\\entity\\tank.bbp", "\\main\\icons\\tank.bbp", "\\main\\sound\\laser.wav"})
        std::remove(HostPath(file).c_str());
    ASSERT_TRUE(ListMissingFiles(folder_, &missing, &error)) << error;
    // The line of `needle` in the block of `type`.
    const auto at = [&](const std::string& type, const std::string& needle) {
        const std::string text = ReadText(types_path_);
        return T + std::to_string(LineAt(text, text.find(needle, text.find("type(" + type + ")")))) + ": ";
    };
    std::vector<std::string> tank, laser;
    for (const std::string& m : missing)
        (m.find("laser.wav") != std::string::npos ? laser : tank).push_back(m);
    const std::string icon = "icon(\\main\\icons\\tank.bbp)";
    // ETANK shares TANK's icon, so a single missing icon file gives one finding for each type that
    // names it, each at the line of that type's block, in the order of the file.
    EXPECT_EQ(tank, (std::vector<std::string>{
                        at("TANK", "image(") + "the sprite '\\main\\entity\\tank.bbp' of TANK is missing",
                        at("TANK", icon) + "the icon '\\main\\icons\\tank.bbp' of TANK is missing",
                        at("ETANK", icon) + "the icon '\\main\\icons\\tank.bbp' of ETANK is missing"}));
    ASSERT_FALSE(laser.empty());
    // Only the first laser.wav finding is checked; other types may name the same sound.
    EXPECT_EQ(laser[0], at("R0BLUELASER", "laser.wav") +
                            "the sound '\\main\\sound\\laser.wav' of R0BLUELASER is missing");
    // Listing the missing files writes nothing: the removed icon is still absent.
    EXPECT_FALSE(std::ifstream(HostPath("\\main\\icons\\tank.bbp")).good()); // nothing written
    EXPECT_EQ(RunMain(TessarinPlaceholdersMain, "tessarin-placeholders", {"--missing", folder_}), 1);
    std::remove(types_path_.c_str());
    // Without the type file there is nothing to list, and ListMissingFiles fails.
    EXPECT_FALSE(ListMissingFiles(folder_, &missing, &error));
}

// The type list against the one the saves know: the shipped list is that one, a type appended is clean, and
// a type put in before another, a type taken out or two swapped are each warned of at the first slot that
// moved, with the reason; the check does not fail for it.
TEST_F(DataCheckTest, ATypeListDepartingFromTheSavedOrderIsWarnedOfWhereItFirstDeparts) {
    const std::vector<std::string> saved = SavedTypeOrder();
    // Slot 0 and slot 23 pin the start of the shipped order; the cases below rely on TANK at 21,
    // GUNSHIP at 22 and WRECK at 23.
    ASSERT_GE(saved.size(), 33u); // the fixed types, the demo's and the enemy's; new ones may follow
    EXPECT_EQ(saved[0], "R0MISSILE");
    EXPECT_EQ(saved[23], "WRECK");
    // The '#' comment, the blank line and the trailing blank of "B " are dropped, and CRLF ends
    // are read like LF.
    EXPECT_EQ(ParseTypeOrder("# a comment\r\nA\r\n\nB \n"), (std::vector<std::string>{"A", "B"}));
    // The reason that ends every order warning, after the file that holds the saved list.
    const std::string why = std::string(" (") + SAVED_TYPE_ORDER_FILE +
                            "): a save stores each entity's type as its slot in this list, so a save made "
                            "earlier would not load as it was made; a new type goes at the end of the list";
    struct OrderCase {
        const char* what;
        std::function<void(std::string&)> edit;
        std::string needle; // the line the warning names, "" for none expected
        std::string text;
    };
    // Replaces the first occurrence only.
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    // A new type listed between the two lines given, with a block of its own.
    const auto add_type = [&](std::string& text, const std::string& before, const std::string& after) {
        replace(text, before + after, before + "\titem(ADDED)\r\n" + after);
        text.insert(text.rfind("\nEND") + 1,
                    "ENTITYBEGIN\r\n\ttype(ADDED)\r\n\tname(Added)\r\nENTITYEND\r\n");
    };
    // The list line of the last saved type, used both to append after it and to take it out.
    const std::string last = "\titem(" + saved.back() + ")\r\n";
    const size_t end = saved.size() - 1;
    // Putting ADDED before WRECK makes it slot 23. Swapping puts GUNSHIP at 21, where the saves
    // hold TANK. Taking the last type out reports the slot saved.size() - 1 at the line of the
    // item before it.
    const std::vector<OrderCase> cases = {
        {"as shipped", [](std::string&) {}, "", ""},
        {"a type appended", [&](std::string& t) { add_type(t, last, "ENTITYLISTEND"); }, "", ""},
        {"a type put before WRECK",
         [&](std::string& t) { add_type(t, "\titem(GUNSHIP)\r\n", "\titem(WRECK)"); }, "item(ADDED)",
         "slot 23 holds ADDED where the saves made so far hold WRECK"},
        {"the last type taken out", [&](std::string& t) { replace(t, last, ""); },
         "item(" + saved[end - 1] + ")",
         "the type list ends before slot " + std::to_string(end) + ", which holds " + saved.back() +
             " in the saves made so far"},
        {"two types swapped",
         [&](std::string& t) {
             replace(t, "item(TANK)\r\n\titem(GUNSHIP)", "item(GUNSHIP)\r\n\titem(TANK)");
         },
         "item(GUNSHIP)", "slot 21 holds GUNSHIP where the saves made so far hold TANK"},
    };
    for (const OrderCase& c : cases) {
        SetUp();
        std::string text = ReadText(types_path_);
        c.edit(text);
        WriteText(types_path_, text);
        std::vector<std::string> order;
        // Only the findings about the saved order are compared; the edits may give others, such as
        // an unused type.
        for (const std::string& f : Findings())
            if (f.find("saves made so far") != std::string::npos) order.push_back(f);
        const std::vector<std::string> expected =
            c.needle.empty() ? std::vector<std::string>{}
                             : std::vector<std::string>{T + std::to_string(LineOf(c.needle)) +
                                                        ": warning: " + c.text + why};
        EXPECT_EQ(order, expected) << c.what;
        // Departing from the saved order is only a warning, so every case still exits with 0.
        EXPECT_EQ(RunMain(TessarinDataMain, "tessarin-data", {"check", folder_}), 0) << c.what;
        TearDown();
    }
    SetUp();
}

} // namespace
