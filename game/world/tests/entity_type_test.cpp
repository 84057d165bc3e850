// The type file reader: a table of inputs (good, each fixed name missing, bad numbers, blanks after commas,
// unknown keys, unlisted references, truncated files, overfull and repeated lists, blocks without a type)
// with the error each gives; the slot and key rules that matter; the loader's pictures and its boxes; and the
// shipped demo file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../runtime/tests/runtime_fixture.h"
#include "entity_sprite.h"
#include "entity_type.h"
#include "mixer.h"
#include "picture_format.h"
#include "settings.h"
#include "sound.h"
#include "wav_file.h"

namespace {

// A small good file, one line per entry: the fixed types on lines 2-15, TANK 16, WRECK 17, the list's end
// 18, TANK's block 19-30, END 31.
std::vector<std::string> GoodLines() {
    std::vector<std::string> lines = {"ENTITYLISTBEGIN"};
    for (const char* name : FIXED_TYPE_NAMES) lines.push_back(std::string("\titem(") + name + ")");
    const char* rest[] = {"\titem(TANK)",
                          "\titem(WRECK)",
                          "ENTITYLISTEND",
                          "ENTITYBEGIN",
                          "\ttype(TANK)",
                          "\tname(Heavy tank)",
                          "\tprice(600)",
                          "\tcanattack(1)",
                          "\tremains(WRECK)",
                          "\tdieentity(R0EXPLOSION0)",
                          "\tweapontype(WEAPONHOMINGMISSILE)",
                          "\tweapontarget(TARGETGROUND)",
                          "\tlayerpos(MIDDLE)",
                          "\tbuildlist(2,WRECK,TANK)",
                          "ENTITYEND",
                          "END"};
    lines.insert(lines.end(), std::begin(rest), std::end(rest));
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    // Lines end in "\r\n": the carriage return is a separator, and only the newline advances the
    // tokenizer's line count.
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// Line n (1-based) replaced; an empty replacement removes it.
std::string WithLine(int n, const std::string& replacement) {
    std::vector<std::string> lines = GoodLines();
    if (replacement.empty()) {
        lines.erase(lines.begin() + (n - 1));
    } else {
        // A replacement may itself hold "\r\n", adding lines and moving the later ones down.
        lines[n - 1] = replacement;
    }
    return Join(lines);
}

struct Parsed {
    bool ok;
    std::string error;
    std::vector<std::string> notes;
};

// `user` is the vector handed to the parser; each note is kept as "line N: text" so whole lists
// compare exactly.
void CollectNote(void* user, int line, const char* text) {
    static_cast<std::vector<std::string>*>(user)->push_back("line " + std::to_string(line) + ": " + text);
}

Parsed Parse(const std::string& text) {
    Parsed p;
    // Starts as "unset" so a path that leaves the buffer untouched shows; a good file must clear
    // it to "".
    char error[300] = "unset";
    // The length is passed, so the parser gets the string's bytes without its terminating NUL.
    p.ok = ParseEntityTypesNoted(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error,
                                 sizeof error, CollectNote, &p.notes);
    p.error = error;
    return p;
}

class TypeFileTest : public ::testing::Test {
protected:
    // The type table is global, so every test frees it and the next starts with an empty table.
    void TearDown() override { FreeEntityTypes(); }
};

TEST_F(TypeFileTest, AGoodFileFillsTheTable) {
    const Parsed p = Parse(Join(GoodLines()));
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.notes.empty());
    // Each fixed slot holds its own name, and its index equals the slot.
    for (int slot = 0; slot < FIXED_TYPE_SLOTS; ++slot) {
        ASSERT_NE(TypeAt(slot), nullptr);
        EXPECT_STREQ(TypeAt(slot)->list_name, FIXED_TYPE_NAMES[slot]);
        EXPECT_EQ(TypeAt(slot)->index, slot);
    }
    // TANK is the first name after the fixed 14, so it takes slot 14, and WRECK slot 15.
    const EntityType* tank = TypeAt(14);
    ASSERT_NE(tank, nullptr);
    EXPECT_STREQ(tank->list_name, "TANK");
    EXPECT_STREQ(tank->name, "Heavy tank");
    EXPECT_EQ(tank->price, 600);
    EXPECT_EQ(tank->base_price, 600);
    EXPECT_EQ(tank->canattack, 1);
    // remains names WRECK, so it holds WRECK's slot, 15.
    EXPECT_EQ(tank->remains, 15);
    EXPECT_EQ(tank->dieentity, R0EXPLOSION0);
    EXPECT_EQ(tank->particle, -1); // not given: none
    EXPECT_EQ(tank->weapontype, WEAPONHOMINGMISSILE);
    EXPECT_EQ(tank->weapontarget, TARGETGROUND);
    EXPECT_EQ(tank->layerpos, LAYER_MIDDLE);
    // buildlist(2,WRECK,TANK) is a count, then that many names, linked in file order: slot 15,
    // then slot 14.
    ASSERT_NE(tank->buildlist, nullptr);
    EXPECT_EQ(tank->buildlist->type, 15);
    ASSERT_NE(tank->buildlist->next, nullptr);
    EXPECT_EQ(tank->buildlist->next->type, 14);
    EXPECT_EQ(tank->buildlist->next->next, nullptr);
    EXPECT_EQ(TypeLinesAt(14)->block, 19);
    EXPECT_EQ(TypeLinesAt(14)->listed, 16);
    // A listed type without a block keeps the new record's values.
    const EntityType* wreck = TypeAt(15);
    EXPECT_STREQ(wreck->name, "");
    EXPECT_STREQ(wreck->image, "0");
    EXPECT_STREQ(wreck->soundselect, "0");
    EXPECT_EQ(wreck->remains, -1);
    EXPECT_EQ(wreck->resource, 0);
    // Only two names were added, so slot 16 stays empty.
    EXPECT_EQ(TypeAt(16), nullptr);
    EXPECT_EQ(FindEntityType("WRECK"), 15);
    EXPECT_EQ(FindEntityType("wreck"), -1); // exact names
    EXPECT_EQ(FindEntityType(nullptr), -1);
}

TEST_F(TypeFileTest, EachMissingFixedNameIsRefused) {
    for (int slot = 0; slot < FIXED_TYPE_SLOTS; ++slot) {
        const Parsed p = Parse(WithLine(2 + slot, ""));
        EXPECT_FALSE(p.ok);
        // The list's end moved up to line 17.
        EXPECT_EQ(p.error, std::string("line 17: the fixed type '") + FIXED_TYPE_NAMES[slot] +
                               "' is not in the type list");
        // After each refused file every slot reads null.
        for (int s = 0; s < ENTITY_TYPE_SLOTS; ++s)
            EXPECT_EQ(TypeAt(s), nullptr); // a refused file leaves nothing
    }
}

struct RefusedCase {
    const char* what;
    std::string text;
    std::string error;
};

TEST_F(TypeFileTest, DamagedFilesAreRefusedWithTheirLine) {
    const std::string good = Join(GoodLines());
    // 84 more names besides TANK and WRECK fill the table; one more is one too many.
    std::vector<std::string> extra_types = GoodLines();
    for (int i = 0; i < 84; ++i)
        extra_types.insert(extra_types.begin() + 17 + i, "\titem(EXTRA" + std::to_string(i) + ")");
    std::vector<std::string> one_too_many = extra_types;
    one_too_many.insert(one_too_many.begin() + 17 + 84, "\titem(ONEMORE)");
    const RefusedCase cases[] = {
        {"bad number", WithLine(22, "\tprice(abc)"), "line 22: 'price' needs a whole number, not 'abc'"},
        {"number with letters", WithLine(22, "\tprice(60o)"),
         "line 22: 'price' needs a whole number, not '60o'"},
        {"number too big", WithLine(22, "\tprice(4294967296)"),
         "line 22: 'price' needs a whole number, not '4294967296'"},
        {"flag not a number", WithLine(23, "\tcanattack(yes)"),
         "line 23: 'canattack' needs a whole number, not 'yes'"},
        {"blank after a comma in a number", WithLine(22, "\tprice, 600"),
         "line 22: 'price' needs a whole number, not ' 600'"},
        {"blank after a comma in a build list", WithLine(29, "\tbuildlist(2, WRECK,TANK)"),
         "line 29: 'buildlist' names the type ' WRECK', which is not listed"},
        {"blank after a comma in the list", WithLine(16, "\titem, TANK"),
         "line 16: the list name ' TANK' begins or ends with a blank"},
        {"blank after a comma in a type", WithLine(20, "\ttype, TANK"),
         "line 20: the block names the type ' TANK', which is not listed"},
        {"unlisted remains", WithLine(24, "\tremains(BOGUS)"),
         "line 24: 'remains' names the type 'BOGUS', which is not listed"},
        {"unlisted particle", WithLine(24, "\tparticle(R0SMOKE)"),
         "line 24: 'particle' names the type 'R0SMOKE', which is not listed"},
        {"unlisted dieentity", WithLine(25, "\tdieentity(-1)"),
         "line 25: 'dieentity' names the type '-1', which is not listed"},
        {"unlisted build list entry", WithLine(29, "\tbuildlist(2,WRECK,TANKS)"),
         "line 29: 'buildlist' names the type 'TANKS', which is not listed"},
        {"build list count beyond its names", WithLine(29, "\tbuildlist(3,WRECK,TANK)"),
         "line 30: 'buildlist' names the type 'ENTITYEND', which is not listed"},
        {"none in a build list", WithLine(29, "\tbuildlist(1,0)"), "line 29: 'buildlist' cannot hold '0'"},
        {"block naming no listed type", WithLine(20, "\ttype(TANKS)"),
         "line 20: the block names the type 'TANKS', which is not listed"},
        {"block naming no type", WithLine(20, "\tname(x)"),
         "line 30: the block begun at line 19 names no type"},
        {"bad number before the type", WithLine(20, "\tbuildlist(1,TANK)\tprice(x)"),
         "line 20: 'price' needs a whole number, not 'x'"},
        {"missing ENTITYEND", WithLine(30, "ENTITYBEGIN"),
         "line 30: ENTITYBEGIN inside the block begun at line 19 (its ENTITYEND is missing)"},
        {"name listed twice", WithLine(17, "\titem(TANK)"),
         "line 17: 'TANK' is listed twice (first at line 16)"},
        {"fixed name listed twice", WithLine(17, "\titem(R0EMP)"),
         "line 17: 'R0EMP' is listed twice (first at line 14)"},
        {"87 types besides the fixed ones", Join(one_too_many),
         "line 102: 'ONEMORE' is one type too many: the table holds 86 types besides the fixed 14"},
        {"no list", "ENTITYBEGIN\ntype(TANK)\nENTITYEND\nEND\n",
         "line 4: no type list (ENTITYLISTBEGIN) in the file"},
        {"empty file", "", "line 1: no type list (ENTITYLISTBEGIN) in the file"},
        {"truncated in the list", good.substr(0, good.find("item(TANK)")),
         "line 15: the file ends inside the type list begun at line 1"},
        {"truncated after item", good.substr(0, good.find("TANK)")), "line 16: the file ends after 'item'"},
        {"truncated in a block", good.substr(0, good.find("ENTITYEND")),
         "line 29: the file ends inside the block begun at line 19"},
        {"truncated after a key", good.substr(0, good.find("600")),
         "line 22: the file ends after 'price' in the block begun at line 19"},
        {"truncated in a build list", good.substr(0, good.find(",TANK)\r\nENTITYEND")),
         "line 29: the file ends after 'buildlist' in the block begun at line 19"},
    };
    for (const RefusedCase& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.what;
        EXPECT_EQ(p.error, c.error) << c.what;
        // A refused file leaves the table empty; the R0MISSILE slot is checked for it here.
        EXPECT_EQ(TypeAt(R0MISSILE), nullptr) << c.what;
    }
    // 86 types besides the fixed ones fill the table exactly.
    const Parsed full = Parse(Join(extra_types));
    ASSERT_TRUE(full.ok) << full.error;
    ASSERT_NE(TypeAt(99), nullptr);
    EXPECT_STREQ(TypeAt(99)->list_name, "EXTRA83");
}

struct ToleratedCase {
    const char* what;
    std::string text;
    std::vector<std::string> notes;
};

TEST_F(TypeFileTest, SkippedWordsAreToleratedAndNoted) {
    // An unknown key is skipped one token at a time, so its value is then taken as a key and noted
    // too: "armour", then "5". A known key with an unknown word keeps its field. Each note carries
    // its own word's line, so after a replacement holding "\r\n" the second word is a line further
    // down.
    const ToleratedCase cases[] = {
        {"unknown key",
         WithLine(28, "\tarmour(5)"),
         {"line 28: unknown key 'armour' skipped", "line 28: unknown key '5' skipped"}},
        {"misspelt key",
         WithLine(22, "\tpirce(600)"),
         {"line 22: unknown key 'pirce' skipped", "line 22: unknown key '600' skipped"}},
        {"unknown layer",
         WithLine(28, "\tlayerpos(TOP)"),
         {"line 28: 'layerpos' does not know 'TOP'; the value stays as it was"}},
        {"unknown target",
         WithLine(27, "\tweapontarget(ALL)"),
         {"line 27: 'weapontarget' does not know 'ALL'; the value stays as it was"}},
        {"stray word in the list",
         WithLine(17, "\tstray\r\n\titem(WRECK)"),
         {"line 17: 'stray' in the type list skipped"}},
        {"words outside blocks",
         WithLine(31, "trailing words\r\nEND"),
         {"line 31: 'trailing words' outside a block skipped"}},
        {"key before the type",
         WithLine(20, "\tprice(5)\r\n\ttype(TANK)"),
         {"line 20: 'price' before the block's type is ignored"}},
    };
    for (const ToleratedCase& c : cases) {
        const Parsed p = Parse(c.text);
        ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
        // Notes are compared as whole lists, so order and count both matter.
        EXPECT_EQ(p.notes, c.notes) << c.what;
    }
    // What was skipped left the field as it was.
    ASSERT_TRUE(Parse(WithLine(28, "\tlayerpos(TOP)")).ok);
    EXPECT_EQ(TypeAt(14)->layerpos, LAYER_LOWER);
    ASSERT_TRUE(Parse(WithLine(20, "\tprice(5)\r\n\ttype(TANK)")).ok);
    EXPECT_EQ(TypeAt(14)->price, 600);
    // Nothing after END is read.
    ASSERT_TRUE(Parse(Join(GoodLines()) + "ENTITYBEGIN\ttype(BOGUS)\tprice(x)").ok);
}

TEST_F(TypeFileTest, SlotsFlagsPricesAndBuildListsFollowTheRules) {
    // New types listed first take slots 14 and 15; a fixed type listed last keeps its slot.
    std::string text = "ENTITYLISTBEGIN\titem(ALPHA)\titem(BETA)";
    for (const char* name : FIXED_TYPE_NAMES) text += std::string("\titem(") + name + ")";
    text += "\tENTITYLISTEND\n";
    // Parentheses are separators, so "type(ALPHA)canbuild(2)" splits into type, ALPHA, canbuild
    // and 2 with nothing else between keys; buildlist(0) gives no list.
    text += "ENTITYBEGIN\ttype(ALPHA)canbuild(2)isbuilding(1)price(300)buildlist(0)image(0)\tENTITYEND\n";
    // The second buildlist, with a count below 1, replaces the first; remains(0) reads as none,
    // -1.
    text += "ENTITYBEGIN\ttype(BETA)buildlist(1,ALPHA)buildlist(-3)flying(1)remains(0)\tENTITYEND\n";
    // A fixed type may have a block of its own; level sets its base_level.
    text += "ENTITYBEGIN\ttype(UPGRADEGROUND)level(1)\tENTITYEND\n";
    ASSERT_TRUE(Parse(text).ok);
    EXPECT_STREQ(TypeAt(14)->list_name, "ALPHA");
    EXPECT_STREQ(TypeAt(15)->list_name, "BETA");
    EXPECT_STREQ(TypeAt(UPGRADEGROUND)->list_name, "UPGRADEGROUND");
    EXPECT_EQ(TypeAt(UPGRADEGROUND)->base_level, 1);
    EXPECT_EQ(TypeAt(14)->canbuild, 0); // a flag of 2 is 0
    EXPECT_EQ(TypeAt(14)->isbuilding, 1);
    EXPECT_EQ(TypeAt(14)->buildlist, nullptr);
    EXPECT_EQ(TypeAt(15)->buildlist, nullptr); // a later count below 1 replaces the list with an empty one
    EXPECT_EQ(TypeAt(15)->flying, 1);
    EXPECT_EQ(TypeAt(15)->remains, -1);
    // The game changes the current price; the read price stays.
    TypeAt(14)->price = 400;
    EXPECT_EQ(TypeAt(14)->base_price, 300);
    // Slots below 0 or at ENTITY_TYPE_SLOTS and beyond read null.
    EXPECT_EQ(TypeAt(-1), nullptr);
    EXPECT_EQ(TypeAt(ENTITY_TYPE_SLOTS), nullptr);
}

TEST_F(TypeFileTest, TheShippedDemoFileHoldsTheDemoTypesInOrder) {
    // Opened in binary so the file's own line endings reach the parser unchanged.
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/tessarin/main/entity/units.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const Parsed p = Parse(bytes.str());
    ASSERT_TRUE(p.ok) << p.error;
    // The message after << is evaluated only when the expectation fails, so notes[0] is read only
    // when a note exists.
    EXPECT_TRUE(p.notes.empty()) << p.notes[0];
    // The demo types follow the fixed 14 in this order, in slots 14-23.
    const char* demo[] = {"COMMAND", "POWERPLANT", "FACTORY", "TURRET",  "HARVESTER",
                          "BUILDER", "TROOPER",    "TANK",    "GUNSHIP", "WRECK"};
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(TypeAt(14 + i), nullptr);
        EXPECT_STREQ(TypeAt(14 + i)->list_name, demo[i]);
    }
    for (int slot : {R0MISSILE, R0BLUELASER, R0REDLASER, R0EMP, R0FIREBALL})
        EXPECT_EQ(TypeAt(slot)->weapontarget, TARGETALL) << slot;
    EXPECT_EQ(TypeAt(FindEntityType("HARVESTER"))->weapontarget, TARGETALL);
    EXPECT_EQ(TypeAt(FindEntityType("HARVESTER"))->cangather, 1);
    EXPECT_EQ(TypeAt(FindEntityType("COMMAND"))->canrefine, 1);
    // TANK's remains resolves to WRECK's slot in the demo file too.
    EXPECT_EQ(TypeAt(FindEntityType("TANK"))->remains, FindEntityType("WRECK"));
}

// The loader: the file through LoadFile, then shared pictures; a refused file or a damaged picture gives a
// box and false for the caller to decide on.
class TypeLoaderTest : public RuntimeTest {
protected:
    void TearDown() override {
        FreeEntityTypes();
        RuntimeTest::TearDown();
        game_state = STATE_IDLE; // as the program starts; the fixture set another
    }
    // A minimal picture: 2 rows for one direction; for eight directions 16 rows and eight frame
    // records instead of one.
    static std::vector<uint8_t> Picture(bool eight_directions) {
        PictureHeader h = {};
        h.strip_width = 2;
        h.height = eight_directions ? 16 : 2;
        h.frame_count = 1;
        h.eight_directions = eight_directions ? 1 : 0;
        h.loop_first = h.loop_last = 1;
        std::vector<uint8_t> bytes(PICTURE_HEADER_SIZE);
        WritePictureHeader(h, bytes.data());
        for (int f = 0; f < (eight_directions ? 8 : 1); ++f) {
            const uint8_t frame[] = {4, 0, 0, 0, 1, 2, 3, 4};
            bytes.insert(bytes.end(), frame, frame + sizeof frame);
        }
        return bytes;
    }
    // The picture cache lives for the run: each test names pictures of its own.
    void WriteTypes(const std::string& tank_keys,
                    const std::string& wreck_image = "\\main\\entity\\tank.bbp") {
        std::vector<std::string> lines = GoodLines();
        lines[20] = tank_keys;
        lines.insert(lines.begin() + 28, "\ttype(WRECK)\timage(" + wreck_image + ")");
        lines.insert(lines.begin() + 28, "ENTITYEND\r\nENTITYBEGIN");
        WriteFile(TYPE_FILE_NAME, Bytes(Join(lines)));
    }
};

TEST_F(TypeLoaderTest, LoadsSharedIconsAndSpritesSetUpForTheMapView) {
    WriteFile("\\main\\entity\\tank.bbp", Picture(true));
    WriteFile("\\main\\icons\\tank.bbp", Picture(false));
    WriteTypes("\tname(Tank)\timage(\\main\\entity\\tank.bbp)\ticon(\\main\\icons\\tank.bbp)");
    ASSERT_TRUE(LoadEntityTypes());
    const EntityType* tank = TypeAt(14);
    ASSERT_NE(tank->sprite, nullptr);
    ASSERT_NE(tank->icon_image, nullptr);
    // The sprite's clip is the 240 x 220 view.
    EXPECT_EQ(tank->sprite->clip_width, 240);
    EXPECT_EQ(tank->sprite->clip_height, 220);
    EXPECT_EQ(tank->sprite->eight_directions, 1);
    EXPECT_EQ(tank->sprite->shaded, 1);
    EXPECT_EQ(tank->sprite->entity, nullptr);
    EXPECT_EQ(tank->icon_image->frame_width, 2);
    // The wreck names the same picture: one decoded copy for both.
    ASSERT_NE(TypeAt(15)->sprite, nullptr);
    // Both types name tank.bbp, so their sprites share one frames pointer.
    EXPECT_EQ(TypeAt(15)->sprite->frames, tank->sprite->frames);
    // Types without pictures have none.
    EXPECT_EQ(TypeAt(R0MISSILE)->sprite, nullptr);
    EXPECT_EQ(TypeAt(R0MISSILE)->icon_image, nullptr);
    // A clean load shows no box.
    EXPECT_TRUE(PlatformMessageBoxes().empty());
}

TEST_F(TypeLoaderTest, ARefusedFileOrADamagedPictureGivesABoxAndFalse) {
    WriteTypes("\tprice(lots)");
    // Earlier boxes are cleared so this load's boxes can be counted alone.
    PlatformClearMessageBoxes();
    EXPECT_FALSE(LoadEntityTypes());
    std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Could not read the file\n'\\main\\entity\\units.txt'\nline 21: 'price' needs a whole "
              "number, not 'lots'");
    EXPECT_EQ(boxes[0].caption, "File damaged");
    // After a refused load the table is empty.
    EXPECT_EQ(TypeAt(0), nullptr);

    WriteFile("\\main\\entity\\broken.bbp", Bytes("not a picture"));
    WriteTypes("\tname(Tank)", "\\main\\entity\\broken.bbp");
    PlatformClearMessageBoxes();
    EXPECT_FALSE(LoadEntityTypes());
    boxes = PlatformMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The picture '\\main\\entity\\broken.bbp' (\\main\\entity\\units.txt, line 31) is damaged");
    EXPECT_EQ(TypeAt(0), nullptr);
}

TEST_F(TypeLoaderTest, AMissingTypeFileEndsTheRunInsideLoadFile) {
    // The missing file is reported inside LoadFile, which ends the run; ExpectFatalBox checks its
    // text and caption.
    ExpectFatalBox([] { LoadEntityTypes(); }, "Could not find the file\n'\\main\\entity\\units.txt'",
                   "File not found");
}

TEST_F(TypeLoaderTest, TypeSoundsPlayByEventUnlessEffectsAreOff) {
    WriteFile("\\main\\sound\\move.wav", BuildWav16(22050, std::vector<int16_t>(2000, 500)));
    const std::string text =
        WithLine(21, "\tsoundmove(\\main\\sound\\move.wav)\tsoundspawn(\\main\\sound\\move.wav)");
    // No error buffer: null with size 0.
    ASSERT_TRUE(ParseEntityTypes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr, 0));
    // The sound system is set up before the type sounds are loaded.
    InitSound();
    LoadTypeSounds();
    const EntityType* tank = TypeAt(14);
    EXPECT_NE(tank->move_sample, NO_SAMPLE);
    // Both events name one file and share one sample.
    EXPECT_EQ(tank->spawn_sample, tank->move_sample); // one sample, shared by name
    EXPECT_EQ(tank->select_sample, NO_SAMPLE);
    EXPECT_EQ(TypeAt(15)->die_sample, NO_SAMPLE);
    // settings is global, so the flag is saved here and put back at the end.
    const uint8_t effects = settings.effects;
    settings.effects = 0;
    // With effects off even a loaded sample does not play.
    PlayTypeSound(14, SOUND_MOVE, 200);
    EXPECT_FALSE(MixerIsPlaying(1));
    settings.effects = 1;
    // TANK has no select, attack or die sample, and events -1 and 5 play nothing either.
    for (int event : {int(SOUND_SELECT), int(SOUND_ATTACK), int(SOUND_DIE), -1, 5})
        PlayTypeSound(14, event, 200);
    // WRECK has no sounds, and slot ENTITY_TYPE_SLOTS lies past the table.
    PlayTypeSound(15, SOUND_MOVE, 200);
    PlayTypeSound(ENTITY_TYPE_SLOTS, SOUND_MOVE, 200);
    EXPECT_FALSE(MixerIsPlaying(1));
    // Effects on and a loaded sample: channel 1 plays.
    PlayTypeSound(14, SOUND_MOVE, 200);
    EXPECT_TRUE(MixerIsPlaying(1));
    settings.effects = effects;
    InitSound();
}

} // namespace
