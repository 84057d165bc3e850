// The type file reader: the one refusal (a fixed name missing); a table of loose inputs (bad numbers, blanks
// after commas, unlisted references, truncated files, overfull and repeated lists, blocks without a type)
// with the values each gives; every number's extremes held to its range; the notes for the checker; the slot
// and key rules that matter; the loader's pictures and its boxes (a refusal ends the run with status 1); and
// the shipped demo file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/runtime/picture_format.h"
#include "game/runtime/sound.h"
#include "game/world/save/settings.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/tests/flow_fixture.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wav_file.h"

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
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// Line n (1-based) replaced; an empty replacement removes it.
std::string WithLine(int n, const std::string& replacement) {
    std::vector<std::string> lines = GoodLines();
    if (replacement.empty()) {
        lines.erase(lines.begin() + (n - 1));
    } else {
        lines[n - 1] = replacement;
    }
    return Join(lines);
}

struct Parsed {
    bool ok;
    std::string error;
    std::vector<std::string> notes;
};

void CollectNote(void* user, int line, const char* text) {
    static_cast<std::vector<std::string>*>(user)->push_back("line " + std::to_string(line) + ": " + text);
}

Parsed Parse(const std::string& text) {
    Parsed p;
    char error[300] = "unset";
    p.ok = ParseEntityTypesNoted(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error,
                                 sizeof error, CollectNote, &p.notes);
    p.error = error;
    return p;
}

class EntityTypeTest : public ::testing::Test {
protected:
    void TearDown() override { FreeEntityTypes(); }
};

TEST_F(EntityTypeTest, AGoodFileFillsTheTable) {
    const Parsed p = Parse(Join(GoodLines()));
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.notes.empty());
    for (int slot = 0; slot < FIXED_TYPE_SLOTS; ++slot) {
        ASSERT_NE(TypeAt(slot), nullptr);
        EXPECT_STREQ(TypeAt(slot)->list_name, FIXED_TYPE_NAMES[slot]);
        EXPECT_EQ(TypeAt(slot)->index, slot);
    }
    const EntityType* tank = TypeAt(14);
    ASSERT_NE(tank, nullptr);
    EXPECT_STREQ(tank->list_name, "TANK");
    EXPECT_STREQ(tank->name, "Heavy tank");
    EXPECT_EQ(tank->price, 600);
    EXPECT_EQ(tank->base_price, 600);
    EXPECT_EQ(tank->canattack, 1);
    EXPECT_EQ(tank->remains, 15);
    EXPECT_EQ(tank->dieentity, R0EXPLOSION0);
    EXPECT_EQ(tank->particle, -1); // not given: none
    EXPECT_EQ(tank->weapontype, WEAPONHOMINGMISSILE);
    EXPECT_EQ(tank->weapontarget, TARGETGROUND);
    EXPECT_EQ(tank->layerpos, LAYER_MIDDLE);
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
    EXPECT_EQ(TypeAt(16), nullptr);
    EXPECT_EQ(FindEntityType("WRECK"), 15);
    EXPECT_EQ(FindEntityType("wreck"), -1); // exact names
    EXPECT_EQ(FindEntityType(nullptr), -1);
}

TEST_F(EntityTypeTest, EachMissingFixedNameIsRefused) {
    for (int slot = 0; slot < FIXED_TYPE_SLOTS; ++slot) {
        const Parsed p = Parse(WithLine(2 + slot, ""));
        EXPECT_FALSE(p.ok);
        // Found once the whole file is read: its last line (END) moved up to 30.
        EXPECT_EQ(p.error, std::string("line 30: the fixed type '") + FIXED_TYPE_NAMES[slot] +
                               "' is not in the type list");
        for (int s = 0; s < ENTITY_TYPE_SLOTS; ++s)
            EXPECT_EQ(TypeAt(s), nullptr); // a refused file leaves nothing
    }
    // Without a list every fixed type is missing.
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"no list", "ENTITYBEGIN\ntype(TANK)\nENTITYEND\nEND\n",
         "line 4: the fixed type 'R0MISSILE' is not in the type list"},
        {"empty file", "", "line 1: the fixed type 'R0MISSILE' is not in the type list"},
        {"the list after END", "END\n" + Join(GoodLines()),
         "line 1: the fixed type 'R0MISSILE' is not in the type list"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.what;
        EXPECT_EQ(p.error, c.error) << c.what;
    }
}

std::vector<int> BuildList(const EntityType* t) {
    std::vector<int> types;
    for (const BuildListNode* n = t ? t->buildlist : nullptr; n; n = n->next) types.push_back(n->type);
    return types;
}

// Damaged or loose files the reader takes the tolerant way, each with the values the records then hold.
TEST_F(EntityTypeTest, LooseFilesLoadWithTheValuesTheFormatGives) {
    std::vector<std::string> extra_types = GoodLines();
    for (int i = 0; i < 84; ++i)
        extra_types.insert(extra_types.begin() + 17 + i, "\titem(EXTRA" + std::to_string(i) + ")");
    std::vector<std::string> one_too_many = extra_types;
    one_too_many.insert(one_too_many.begin() + 17 + 84, "\titem(ONEMORE)");
    const std::string good = Join(GoodLines());
    auto tank = [] { return TypeAt(14); };
    const struct {
        const char* what;
        std::string text;
        std::function<void()> check;
    } cases[] = {
        // Numbers as atoi reads them; flags 1 only for the number 1.
        {"not a number", WithLine(22, "\tprice(abc)"), [&] { EXPECT_EQ(tank()->price, 0); }},
        {"number with letters", WithLine(22, "\tprice(60o)"), [&] { EXPECT_EQ(tank()->price, 60); }},
        {"blank after a comma in a number", WithLine(22, "\tprice, 600"),
         [&] {
             EXPECT_EQ(tank()->price, 600);
             EXPECT_EQ(tank()->base_price, 600);
         }},
        {"flag not a number", WithLine(23, "\tcanattack(yes)"), [&] { EXPECT_EQ(tank()->canattack, 0); }},
        {"flag with a blank", WithLine(23, "\tcanattack( 1)"), [&] { EXPECT_EQ(tank()->canattack, 1); }},
        // References the list lacks are -1.
        {"unlisted remains", WithLine(24, "\tremains(BOGUS)"), [&] { EXPECT_EQ(tank()->remains, -1); }},
        {"unlisted particle", WithLine(24, "\tparticle(R0SMOKE)"), [&] { EXPECT_EQ(tank()->particle, -1); }},
        {"unlisted dieentity", WithLine(25, "\tdieentity(-1)"), [&] { EXPECT_EQ(tank()->dieentity, -1); }},
        {"unlisted build list entries", WithLine(29, "\tbuildlist(3, WRECK,TANKS,0)"),
         [&] {
             EXPECT_EQ(BuildList(tank()), (std::vector<int>{-1, -1, -1}));
         }},
        // Names with blanks are names of their own.
        {"blank after a comma in the list", WithLine(16, "\titem, TANK"),
         [&] {
             EXPECT_STREQ(tank()->list_name, " TANK");
             EXPECT_EQ(tank()->price, 0); // its block names TANK, which is not listed
         }},
        {"blank after a comma in a type", WithLine(20, "\ttype, TANK"), [&] { EXPECT_EQ(tank()->price, 0); }},
        {"block naming no listed type", WithLine(20, "\ttype(TANKS)"), [&] { EXPECT_EQ(tank()->price, 0); }},
        {"block naming no type", WithLine(20, "\tname(x)"),
         [&] {
             EXPECT_STREQ(tank()->name, "");
             EXPECT_EQ(tank()->price, 0);
         }},
        // Repeated and surplus names.
        {"name listed twice", WithLine(17, "\titem(TANK)"),
         [&] {
             EXPECT_EQ(FindEntityType("TANK"), 14);
             ASSERT_NE(TypeAt(15), nullptr); // a slot no name finds
             EXPECT_EQ(TypeAt(15)->price, 0);
             EXPECT_EQ(tank()->remains, -1); // WRECK is no longer listed
         }},
        {"fixed name listed twice", WithLine(17, "\titem(R0EMP)"),
         [&] {
             EXPECT_EQ(FindEntityType("R0EMP"), R0EMP);
             EXPECT_EQ(TypeAt(15), nullptr);
         }},
        {"87 types besides the fixed ones", Join(one_too_many),
         [&] {
             EXPECT_EQ(FindEntityType("ONEMORE"), -1);
             EXPECT_STREQ(TypeAt(99)->list_name, "EXTRA83");
         }},
        // The text may end without END, after its last block.
        {"no END", good.substr(0, good.rfind("END")), [&] { EXPECT_EQ(tank()->price, 600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = Parse(c.text);
        ASSERT_TRUE(p.ok) << p.error;
        c.check();
    }
}

// A text that ends inside the type list or a block (a BEGIN without its END: a cut file, whose lost blocks
// would leave types without their values) is damaged: the parse fails with the line, and the table is empty.
TEST_F(EntityTypeTest, ATextThatEndsInsideTheListOrABlockIsDamaged) {
    const std::string good = Join(GoodLines());
    const struct {
        const char* what;
        std::string text, error;
    } cases[] = {
        {"in the list", good.substr(0, good.find("item(TANK)")),
         "line 15: the file ends inside the type list begun at line 1"},
        {"after an item", good.substr(0, good.find("TANK)")),
         "line 16: the file ends after 'item' in the type list begun at line 1"},
        {"in a block", good.substr(0, good.find("ENTITYEND")),
         "line 29: the file ends inside the block begun at line 19"},
        {"after a key", good.substr(0, good.find("600")),
         "line 22: the file ends after 'price' in the block begun at line 19"},
        {"ENTITYEND missing", WithLine(30, "ENTITYBEGIN"),
         "line 31: the file ends inside the block begun at line 19"},
        // ENTITYEND is read as the build list's third name; the block then runs to the end of the text.
        {"build list count beyond its names", WithLine(29, "\tbuildlist(3,WRECK,TANK)"),
         "line 31: the file ends inside the block begun at line 19"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.what;
        EXPECT_EQ(p.error, c.error) << c.what;
        EXPECT_EQ(TypeAt(R0MISSILE), nullptr) << c.what;
    }
}

// Every number at the 32-bit extremes, and just past each range, is held to the range its arithmetic carries.
TEST_F(EntityTypeTest, NumbersAreHeldToTheirRanges) {
    const struct {
        const char* key;
        int EntityType::*field;
        int low, high;
    } fields[] = {
        {"price", &EntityType::price, 0, TYPE_PRICE_MAX},
        {"level", &EntityType::level, 0, TYPE_LEVEL_MAX},
        {"powerdrain", &EntityType::powerdrain, -TYPE_POWERDRAIN_MAX, TYPE_POWERDRAIN_MAX},
        {"damage", &EntityType::damage, 0, TYPE_DAMAGE_MAX},
        {"firerange", &EntityType::firerange, 0, TYPE_RANGE_MAX},
        {"radius", &EntityType::radius, 0, TYPE_RADIUS_MAX},
        {"range", &EntityType::range, 0, TYPE_RANGE_MAX},
        {"viewrange", &EntityType::viewrange, 0, TYPE_RANGE_MAX},
        {"reloadtime", &EntityType::reloadtime, 0, TYPE_RELOAD_MAX},
        {"resource", &EntityType::resource, 0, TYPE_RESOURCE_MAX},
        {"speed", &EntityType::speed, 0, TYPE_SPEED_MAX},
    };
    for (const auto& f : fields) {
        const struct {
            std::string value;
            int expected;
        } values[] = {
            {"2147483647", f.high},           {"-2147483648", f.low},
            {"99999999999999", f.high},       {"-99999999999999", f.low},
            {std::to_string(f.high), f.high}, {std::to_string(f.high + 1), f.high},
            {std::to_string(f.low), f.low},
        };
        for (const auto& v : values) {
            ASSERT_TRUE(Parse(WithLine(22, std::string("\t") + f.key + "(" + v.value + ")")).ok);
            EXPECT_EQ(TypeAt(14)->*f.field, v.expected) << f.key << " " << v.value;
        }
    }
    ASSERT_TRUE(Parse(WithLine(22, "\tprice(2147483647)\tlevel(2147483647)")).ok);
    EXPECT_EQ(TypeAt(14)->base_price, TYPE_PRICE_MAX);
    EXPECT_EQ(TypeAt(14)->base_level, TYPE_LEVEL_MAX);
}

struct ToleratedCase {
    const char* what;
    std::string text;
    std::vector<std::string> notes;
};

TEST_F(EntityTypeTest, SkippedWordsAreToleratedAndNoted) {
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
         {"line 31: 'trailing words' outside the list and the blocks skipped"}},
        {"key before the type",
         WithLine(20, "\tprice(5)\r\n\ttype(TANK)"),
         {"line 20: 'price' without a listed type is ignored"}},
        {"numbers read loosely and held",
         WithLine(22, "\tprice( 600)\tspeed(9999)"),
         {"line 22: 'price' reads ' 600' as 600", "line 22: 'speed' of 9999 is held to 255 (0 to 255)"}},
        {"unlisted reference",
         WithLine(24, "\tremains(WRECKED)"),
         {"line 24: 'remains' names the type 'WRECKED', which is not listed: none"}},
    };
    for (const ToleratedCase& c : cases) {
        const Parsed p = Parse(c.text);
        ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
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

TEST_F(EntityTypeTest, SlotsFlagsPricesAndBuildListsFollowTheRules) {
    // New types listed first take slots 14 and 15; a fixed type listed last keeps its slot.
    std::string text = "ENTITYLISTBEGIN\titem(ALPHA)\titem(BETA)";
    for (const char* name : FIXED_TYPE_NAMES) text += std::string("\titem(") + name + ")";
    text += "\tENTITYLISTEND\n";
    text += "ENTITYBEGIN\ttype(ALPHA)canbuild(2)isbuilding(1)price(300)buildlist(0)image(0)\tENTITYEND\n";
    text += "ENTITYBEGIN\ttype(BETA)buildlist(1,ALPHA)buildlist(-3)flying(1)remains(0)\tENTITYEND\n";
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
    EXPECT_EQ(TypeAt(-1), nullptr);
    EXPECT_EQ(TypeAt(ENTITY_TYPE_SLOTS), nullptr);
}

TEST_F(EntityTypeTest, TheShippedDemoFileKeepsTheSavedTypeOrder) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/tessarin/main/entity/units.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const Parsed p = Parse(bytes.str());
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.notes.empty()) << p.notes[0];
    // The list as the saves made so far know it: saves store an entity's type as its slot, so the shipped
    // list is that one with new types appended, never one put in before another.
    const std::string order_file = "tools/tessarin/tessarin_data/saved_type_order.txt";
    std::ifstream order(std::string(TEST_SOURCE_DIR) + "/" + order_file);
    ASSERT_TRUE(order) << order_file;
    int slot = 0;
    for (std::string name; std::getline(order, name);) {
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name.empty() || name[0] == '#') continue;
        ASSERT_NE(TypeAt(slot), nullptr)
            << "slot " << slot << " (" << name << " in " << order_file << ") is empty";
        EXPECT_EQ(TypeAt(slot)->list_name, name)
            << "units.txt lists " << TypeAt(slot)->list_name << " in slot " << slot << " where saves hold "
            << name
            << ": a save stores each entity's type as its slot in the list, so a type put before another (or "
               "one "
               "taken out) makes every earlier save load the wrong types. Append new types at the end of the "
               "list (docs/adding_a_unit_type.md).";
        ++slot;
    }
    EXPECT_GE(slot, FIXED_TYPE_SLOTS + 10) << order_file;
    for (int slot : {R0MISSILE, R0BLUELASER, R0REDLASER, R0EMP, R0FIREBALL})
        EXPECT_EQ(TypeAt(slot)->weapontarget, TARGETALL) << slot;
    EXPECT_EQ(TypeAt(FindEntityType("HARVESTER"))->weapontarget, TARGETALL);
    EXPECT_EQ(TypeAt(FindEntityType("HARVESTER"))->cangather, 1);
    EXPECT_EQ(TypeAt(FindEntityType("COMMAND"))->canrefine, 1);
    EXPECT_EQ(TypeAt(FindEntityType("TANK"))->remains, FindEntityType("WRECK"));
}

// The loader: the file through LoadFile, then shared pictures; a refused file or a damaged picture gives a
// box and false for the caller to decide on.
class EntityTypeLoaderTest : public WorldRuntimeTest {
protected:
    void TearDown() override {
        FreeEntityTypes();
        WorldRuntimeTest::TearDown();
        flow.game_state = STATE_IDLE; // as the program starts; the fixture set another
    }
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

TEST_F(EntityTypeLoaderTest, LoadsSharedIconsAndSpritesSetUpForTheMapView) {
    WriteFile("\\main\\entity\\tank.bbp", Picture(true));
    WriteFile("\\main\\icons\\tank.bbp", Picture(false));
    WriteTypes("\tname(Tank)\timage(\\main\\entity\\tank.bbp)\ticon(\\main\\icons\\tank.bbp)");
    ASSERT_TRUE(LoadEntityTypes());
    const EntityType* tank = TypeAt(14);
    ASSERT_NE(tank->sprite, nullptr);
    ASSERT_NE(tank->icon_image, nullptr);
    EXPECT_EQ(tank->sprite->clip_width, 240);
    EXPECT_EQ(tank->sprite->clip_height, 220);
    EXPECT_EQ(tank->sprite->eight_directions, 1);
    EXPECT_EQ(tank->sprite->shaded, 1);
    EXPECT_EQ(tank->sprite->entity, nullptr);
    EXPECT_EQ(tank->icon_image->frame_width, 2);
    // The wreck names the same picture: one decoded copy for both.
    ASSERT_NE(TypeAt(15)->sprite, nullptr);
    EXPECT_EQ(TypeAt(15)->sprite->frames, tank->sprite->frames);
    // Types without pictures have none.
    EXPECT_EQ(TypeAt(R0MISSILE)->sprite, nullptr);
    EXPECT_EQ(TypeAt(R0MISSILE)->icon_image, nullptr);
    EXPECT_TRUE(PlatformMessageBoxes().empty());
}

TEST_F(EntityTypeLoaderTest, ARefusedFileOrADamagedPictureEndsTheRunWithItsBox) {
    std::vector<std::string> lines = GoodLines();
    lines.erase(lines.begin() + 1); // R0MISSILE
    WriteFile(TYPE_FILE_NAME, Bytes(Join(lines)));
    int code = -1;
    try {
        LoadEntityTypes();
    } catch (const RunEnded& ended) {
        code = ended.code;
    }
    EXPECT_EQ(code, 1);
    ExpectFatalBox(
        [] { LoadEntityTypes(); },
        "Could not read the file\n'\\main\\entity\\units.txt'\nline 30: the fixed type 'R0MISSILE' "
        "is not in the type list",
        "File damaged");
    EXPECT_EQ(TypeAt(R0MINERAL), nullptr);
    // So does a file cut inside a block.
    const std::string whole = Join(GoodLines());
    WriteFile(TYPE_FILE_NAME, Bytes(whole.substr(0, whole.find("\tprice"))));
    ExpectFatalBox(
        [] { LoadEntityTypes(); },
        "Could not read the file\n'\\main\\entity\\units.txt'\nline 21: the file ends inside the block "
        "begun at line 19",
        "File damaged");
    EXPECT_EQ(TypeAt(R0MINERAL), nullptr);

    WriteFile("\\main\\entity\\broken.bbp", Bytes("not a picture"));
    WriteTypes("\tname(Tank)", "\\main\\entity\\broken.bbp");
    ExpectFatalBox([] { LoadEntityTypes(); },
                   "The picture '\\main\\entity\\broken.bbp' (\\main\\entity\\units.txt, line 31) is damaged",
                   "File damaged");
    EXPECT_EQ(TypeAt(0), nullptr);
}

TEST_F(EntityTypeLoaderTest, AMissingTypeFileEndsTheRunInsideLoadFile) {
    ExpectFatalBox([] { LoadEntityTypes(); }, "Could not find the file\n'\\main\\entity\\units.txt'",
                   "File not found");
}

TEST_F(EntityTypeLoaderTest, TypeSoundsPlayByEventUnlessEffectsAreOff) {
    WriteFile("\\main\\sound\\move.wav", BuildWav16(22050, std::vector<int16_t>(2000, 500)));
    const std::string text =
        WithLine(21, "\tsoundmove(\\main\\sound\\move.wav)\tsoundspawn(\\main\\sound\\move.wav)");
    ASSERT_TRUE(ParseEntityTypes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr, 0));
    InitSound();
    LoadTypeSounds();
    const EntityType* tank = TypeAt(14);
    EXPECT_NE(tank->move_sample, NO_SAMPLE);
    EXPECT_EQ(tank->spawn_sample, tank->move_sample); // one sample, shared by name
    EXPECT_EQ(tank->select_sample, NO_SAMPLE);
    EXPECT_EQ(TypeAt(15)->die_sample, NO_SAMPLE);
    const uint8_t effects = run.settings.effects;
    run.settings.effects = 0;
    PlayTypeSound(14, SOUND_MOVE, 200);
    EXPECT_FALSE(MixerIsPlaying(1));
    run.settings.effects = 1;
    for (int event : {int(SOUND_SELECT), int(SOUND_ATTACK), int(SOUND_DIE), -1, 5})
        PlayTypeSound(14, event, 200);
    PlayTypeSound(15, SOUND_MOVE, 200);
    PlayTypeSound(ENTITY_TYPE_SLOTS, SOUND_MOVE, 200);
    EXPECT_FALSE(MixerIsPlaying(1));
    PlayTypeSound(14, SOUND_MOVE, 200);
    EXPECT_TRUE(MixerIsPlaying(1));
    run.settings.effects = effects;
    InitSound();
}

} // namespace
