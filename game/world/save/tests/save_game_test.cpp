// Save games: a running headless mission saved and loaded again plays on exactly as it would have (hashes of
// the world after the same frames), the file's bytes at the offsets of its layout, a table of damaged files
// that are each refused with the running game untouched, a failed write that keeps the old save, the
// thumbnail of a missing slot and the thumbnail reduction.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/runtime/library_writer.h"
#include "game/world/mission/campaign_lists.h"
#include "game/world/movement/movement.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/fog.h"
#include "game/world/save/save_file.h"
#include "game/world/save/save_game.h"
#include "game/world/save/save_slot_calls.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/run_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/map_pictures.h"
#include "game/world/tests/mission_folder_fixture.h"
#include "game/world/tests/sprite_fixture.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/game_frame.h"
#include "game/world/view/panel_input.h"
#include "game/world/view/selection.h"
#include "tests/folder_entries.h"

namespace {

const char MISSION[] = "\\main\\missions\\saved";

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SAVE_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(SAVE_TEST_SANITIZED)
// Under the sanitizers a load takes ten times as long: the reloads try the entities' numbers only.
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

const char DATA[] =
    "MISSIONBEGIN\n\tname(Save test)\n\tbriefing(Hold on.)\n\tmappos(100,300)\nMISSIONEND\n"
    "TECHLISTBEGIN\n\titem(TROOPER)\n\titem(UPGRADEHEALTH)\nTECHLISTEND\n"
    "FRIENDLYRESOURCE(2000)\nENEMYRESOURCE(3000)\n"
    "ENEMYAIBEGIN\n\tcommandentity(COMMAND)\n\tgatheringentity(BUILDER)\n"
    "\tunittypes(0,TROOPER)\n\tunittypes(1,TANK)\n\tbuildfrequency(20)\nENEMYAIEND\n"
    "ENTITYBEGIN\n\ttype(COMMAND)\n\tside(FRIEND)\n\tname(Home)\n\tpos(200,600)\n"
    "\tcondition(LOSE,DESTROY)\nENTITYEND\n"
    "ENTITYBEGIN\n\ttype(FACTORY)\n\tside(FRIEND)\n\tpos(330,600)\nENTITYEND\n"
    "ENTITYBEGIN\n\ttype(TROOPER)\n\tside(FRIEND)\n\tpos(260,500)\nENTITYEND\n"
    "ENTITYBEGIN\n\ttype(TROOPER)\n\tside(FRIEND)\n\tpos(290,500)\nENTITYEND\n"
    "ENTITYBEGIN\n\ttype(TANK)\n\tside(ENEMY)\n\tpos(700,300)\n\tcondition(WIN,DESTROY)\nENTITYEND\n"
    "ENTITYBEGIN\n\ttype(TANK)\n\tside(ENEMY)\n\tpos(740,300)\nENTITYEND\n"
    "ENTITYBEGIN\n\ttype(COMMAND)\n\tside(ENEMY)\n\tpos(820,200)\nENTITYEND\n"
    "EVENTSBEGIN\n\tevent(0,0,0,TIME,MESSAGE,Hold the bridge,10)\n"
    "\tevent(400,400,0,ANYMOVETO,SPAWN,w,1,TANK,720,260,ENEMY,ATTACKING)\nEVENTSEND\nEND\n";

uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                 static_cast<uint32_t>(b[at + 3]) << 24);
}

void SetWord(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the records of a save lie, read from its pointer words and lengths.
struct Layout {
    size_t values = 0, accounts = 0, wreck_word = 0, fog = 0;
    std::vector<size_t> rebuild, entities, queues, paths, wrecks, entries, headers, nodes;
};

Layout Walk(const std::vector<uint8_t>& b) {
    Layout l;
    size_t at = SAVE_REBUILD_OFFSET;
    for (bool more = Word(b, SAVE_AI_OFFSET + 80) != 0; more; at += SAVE_REBUILD_BYTES) {
        l.rebuild.push_back(at);
        more = Word(b, at + 24) != 0;
    }
    l.values = at;
    l.accounts = at + 72 + 6000;
    at = l.accounts + 25;
    for (bool more = true; more;) {
        const size_t e = at;
        l.entities.push_back(e);
        at += SAVE_ENTITY_BYTES;
        if (Word(b, e + 288)) l.queues.push_back(at), at += SAVE_QUEUE_BYTES;
        for (bool node = Word(b, e + 280) != 0; node; at += SAVE_NODE_BYTES) {
            l.paths.push_back(at);
            node = Word(b, at + 12) != 0;
        }
        if (Word(b, e + 132)) at += 4 + Word(b, at);
        more = Word(b, e + 292) != 0;
    }
    l.wreck_word = at;
    const bool wrecks = Word(b, at) != 0;
    at += 4;
    for (bool more = wrecks; more; at += SAVE_NODE_BYTES) {
        l.wrecks.push_back(at);
        more = Word(b, at + 12) != 0;
    }
    for (bool more = true; more;) {
        const size_t q = at;
        l.entries.push_back(q);
        at += SAVE_QUEUE_ENTRY_BYTES;
        if (Word(b, q + 4)) at += 4 + Word(b, at);
        more = Word(b, q + 8) != 0;
    }
    for (int list = 0; list < 3; ++list) {
        l.headers.push_back(at);
        bool more = Word(b, at) != 0;
        at += SAVE_LIST_HEADER_BYTES;
        while (more) {
            const size_t n = at;
            l.nodes.push_back(n);
            at += SAVE_CONDITION_BYTES;
            if (list == 2 && Word(b, n)) at += 4 + Word(b, at);
            more = Word(b, n + 60) != 0;
        }
    }
    l.fog = at;
    return l;
}

// A number of the file: where it lies, whether it is a byte, and the range the reader takes it in (past it,
// within 32 bits or a byte, it is refused); `record` is where the entity record holding it begins (0 for a
// number outside the entities).
struct RangeField {
    std::string what;
    size_t offset;
    bool byte;
    int64_t low, high;
    size_t record = 0;
};

void PutField(std::vector<uint8_t>* b, const RangeField& f, int64_t v) {
    if (f.byte)
        (*b)[f.offset] = static_cast<uint8_t>(v);
    else
        SetWord(b, f.offset, static_cast<uint32_t>(v));
}

// Every number the reader checks, in a save of the busy mission laid out as `l`: the entity's numbers in the
// record at `unit`, its hit points and most hit points in the record at `tank`.
std::vector<RangeField> RangeFields(const Layout& l, size_t unit, size_t tank) {
    const int64_t MIN = INT32_MIN, MAX = INT32_MAX, UMAX = UINT32_MAX, C = 1 << 24, V = (1 << 30) - 1;
    std::vector<RangeField> fields = {
        {"AI unit type", SAVE_AI_OFFSET, false, MIN, MAX},
        {"AI force", SAVE_AI_OFFSET + 40, false, 0, MAX},
        {"AI gatherers wanted", SAVE_AI_OFFSET + 52, false, MIN, MAX},
        {"AI gatherer type", SAVE_AI_OFFSET + 56, false, MIN, MAX},
        {"AI gatherer count", SAVE_AI_OFFSET + 60, false, MIN, MAX},
        {"AI command type", SAVE_AI_OFFSET + 64, false, MIN, MAX},
        {"AI build period", SAVE_AI_OFFSET + 68, false, MIN, MAX},
        {"rebuild type", l.rebuild[0], false, MIN, MAX},
        {"rebuild attempts", l.rebuild[0] + 20, false, MIN, MAX},
        {"camera x", l.values, false, 0, CAMERA_MAX_X},
        {"camera y", l.values + 4, false, 0, CAMERA_MAX_Y},
        {"next enemy id", l.values + 8, false, 0, UMAX},
        {"next friendly id", l.values + 12, false, 0, UMAX},
        {"selected count", l.values + 16, false, -V, V},
        {"elapsed time", l.values + 20, false, 0, UMAX},
        {"group member", l.values + 72, false, 0, UMAX},
        {"enemy Tessarin", l.accounts, false, -V, V},
        {"enemy power", l.accounts + 4, false, -V, V},
        {"player Tessarin", l.accounts + 12, false, -V, V},
        {"player power", l.accounts + 16, false, -V, V},
        {"player radar", l.accounts + 20, true, 0, 255},
        {"radar always on", l.accounts + 24, true, 0, 255},
        {"tank hit points", tank + 116, false, -V, V},
        {"tank most hit points", tank + 124, false, -V, V},
        {"production progress", l.queues[0], false, MIN, MAX},
        {"production time", l.queues[0] + 4, false, MIN, MAX},
        {"production slot type", l.queues[0] + 8, false, MIN, MAX},
        {"production slot price", l.queues[0] + 12, false, -V, V},
        {"path node x", l.paths[0], false, -C, C},
        {"path node y", l.paths[0] + 4, false, -C, C},
        {"path node z", l.paths[0] + 8, false, MIN, MAX},
        {"wreck x", l.wrecks[0], false, -C, C},
        {"wreck y", l.wrecks[0] + 4, false, -C, C},
        {"wreck type", l.wrecks[0] + 8, false, MIN, MAX},
        {"queue entry kind", l.entries.back(), false, MIN, MAX},
        {"countdown end", l.headers[2] + 4, false, MIN, MAX},
        {"countdown result", l.headers[2] + 8, false, MIN, MAX},
        {"fog", l.fog, true, 0, 255},
    };
    for (size_t offset : {44, 48, 72, 76})
        fields.push_back({"AI point", SAVE_AI_OFFSET + offset, false, -C, C});
    for (size_t offset : {4, 8}) fields.push_back({"rebuild place", l.rebuild[0] + offset, false, -C, C});
    for (int i = 0; i < 6; ++i) {
        const size_t at = l.values + 24 + 4 * static_cast<size_t>(i);
        fields.push_back({"level " + std::to_string(i), at, false, 1, UPGRADE_LEVEL_MAX});
        fields.push_back({"reserved " + std::to_string(i), at + 24, false, MIN, MAX});
    }
    for (size_t offset :
         {0, 4, 8, 12, 16, 20, 32, 36, 48, 52, 64, 68, 80, 84, 96, 100, 136, 140, 168, 172, 200})
        fields.push_back({"entity at " + std::to_string(offset), unit + offset, false, -C, C});
    for (size_t offset : {120, 128})
        fields.push_back({"entity value at " + std::to_string(offset), unit + offset, false, -V, V});
    fields.push_back({"damage", unit + 208, false, 0, DAMAGE_MAX});
    fields.push_back({"reload time", unit + 268, false, 0, V});
    fields.push_back({"reload counter", unit + 272, false, 0, V});
    for (size_t offset : {160, 232, 236, 244, 248, 300})
        fields.push_back({"entity index at " + std::to_string(offset), unit + offset, false, MIN, MAX});
    for (size_t offset : {164, 196, 224})
        fields.push_back({"entity word at " + std::to_string(offset), unit + offset, false, 0, UMAX});
    for (size_t offset : {152, 153, 154, 155, 156, 185, 186, 204, 220, 221, 228, 240, 276, 304})
        fields.push_back({"entity byte at " + std::to_string(offset), unit + offset, true, 0, 255});
    fields.push_back({"facing", unit + 188, false, 0, 7});
    fields.push_back({"speed", unit + 192, false, -(1 << 20), 1 << 20});
    fields.push_back({"range", unit + 212, false, 0, TYPE_RANGE_MAX});
    fields.push_back({"sight", unit + 216, false, MIN, 2 * WORLD_SIZE});
    fields.push_back({"muzzle x", unit + 252, false, -WORLD_SIZE, WORLD_SIZE});
    fields.push_back({"muzzle y", unit + 256, false, -WORLD_SIZE, WORLD_SIZE});
    for (size_t offset : {4, 8, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56})
        fields.push_back({"condition at " + std::to_string(offset), l.nodes[0] + offset, false, MIN, MAX});
    fields.push_back({"condition fired", l.nodes[0] + 64, true, 0, 255});
    for (RangeField& f : fields)
        if (f.offset >= unit && f.offset < unit + SAVE_ENTITY_BYTES) f.record = unit;
    return fields;
}

// The counters of the entity pass and the AI's tick that live outside the file, so both runs start alike.
struct LooseCounters {
    int build, attack, wave, unit;
    uint32_t smoke;
    void Take() {
        build = mission.build_counter, attack = mission.attack_counter, wave = mission.wave_counter,
        unit = mission.next_unit_type;
        smoke = mission.smoke_counter;
    }
    void Put() const {
        mission.build_counter = build, mission.attack_counter = attack, mission.wave_counter = wave,
        mission.next_unit_type = unit;
        mission.smoke_counter = smoke;
    }
};

class SaveGameTest : public MissionFolderTest {
protected:
    void SetUp() override {
        MissionFolderTest::SetUp();
        types_[TANK].remains = WRECK;
        types_[WRECK].layerpos = LAYER_LOWER;
        types_[UPGRADEHEALTH].price = 300;
        const std::string m = MISSION;
        WriteFile(m + "\\heightmap.tga", MapTga(256, 256, std::vector<uint8_t>(256 * 256, 40), GreyColour));
        WriteFile(m + "\\texture.tga", MapTga(512, 512, std::vector<uint8_t>(512 * 512, 90), GreyColour));
        std::vector<uint8_t> occupancy(64 * 64, 255);
        for (int x = 20; x < 40; ++x) occupancy[25 * 64 + x] = 0; // a wall to walk around
        WriteFile(m + "\\occupancy.tga", MapTga(64, 64, occupancy, GreyColour));
        WriteFile(m + "\\data.txt", Bytes(DATA));
        GameSeedRandom(5);
        ASSERT_TRUE(LoadMission(MISSION, true));
        std::strcpy(flow.mission_folder, MISSION);
        flow.game_state = STATE_PLAYING;
        for (uint16_t& p : menu_thumbnail) p = 0x1234;
    }
    void TearDown() override {
        InstallSaveSlotCalls(nullptr);
        MissionFolderTest::TearDown();
    }
    Entity* Find(int type, uint32_t id_from, int nth = 0) {
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (e->type == type && (id_from < PROJECTILE_ID ? IsPlayerId(e->id) : IsEnemyId(e->id)) &&
                nth-- == 0)
                return e;
        return nullptr;
    }
    // Units on their way round the wall, a factory queue, an upgrade bought, an enemy site half built, a
    // wreck, a group, the AI's rebuild list, a countdown and fog: then some frames so that paths and
    // production are under way.
    void BusyMission() {
        Entity* a = Find(TROOPER, 1, 0);
        Entity* b = Find(TROOPER, 1, 1);
        ASSERT_TRUE(a && b);
        OrderMove(300, 300, a);
        OrderMove(600, 250, b);
        a->selected = b->selected = 1;
        view.selected_count = 2;
        AssignGroup(2);
        Entity* factory = Find(FACTORY, 1);
        ASSERT_TRUE(factory && factory->production);
        EnqueueProduction(factory->production, TROOPER, 100);
        EnqueueProduction(factory->production, TROOPER, 100);
        Entity* command = Find(COMMAND, 1);
        ASSERT_TRUE(command && command->production);
        EnqueueProduction(command->production, UPGRADEHEALTH, 300);
        types_[UPGRADEHEALTH].base_level = 2;
        types_[UPGRADEHEALTH].price = 400;
        Entity* site = PlaceConstructionSite(TURRET, 760, 420);
        ASSERT_NE(site, nullptr);
        site->hit_points = site->max_hit_points / 2;
        Find(TANK, PROJECTILE_ID + 1, 1)->hit_points = 0;
        AddRebuildEntry(POWERPLANT, 860, 420);
        mission.mission_events.countdown_end = 900;
        mission.mission_events.countdown_result = ACTION_LOSE;
        for (int i = 0; i < 30; ++i) mission.fog_grid[10][i] = i % 2 ? FOG_EXPLORED : FOG_VISIBLE;
        WorldFrames(25);
        ASSERT_NE(mission.wreck_list, nullptr);
        ASSERT_NE(a->coarse_path, nullptr);
    }
    // n frames of the world without the screen: the entities' pass and the enemy's turn, 30 ms apart.
    void WorldFrames(int n) {
        for (int k = 0; k < n; ++k) {
            view.frame_start_tick = GameTicks();
            UpdateEntities();
            TickEnemyAi();
            PlatformAdvanceClock(30);
        }
    }
    // Everything the file holds plus what a load derives (building cells, upgrade prices).
    uint64_t WorldHash() {
        std::vector<uint8_t> bytes;
        EncodeSaveFile(menu_thumbnail, flow.mission_folder, &bytes);
        uint64_t h = Fnv(bytes.data(), bytes.size());
        h = Fnv(terrain.occupancy_grid, sizeof terrain.occupancy_grid, h);
        for (int u : {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR}) {
            const int v[3] = {types_[u].level, types_[u].base_level, types_[u].price};
            h = Fnv(v, sizeof v, h);
        }
        return h;
    }
    std::vector<uint8_t> SlotFile(int slot) {
        char name[SAVE_NAME_SIZE];
        SaveSlotName(slot, name, sizeof name);
        FILE* f = std::fopen(HostPath(name).c_str(), "rb");
        std::vector<uint8_t> out;
        if (!f) return out;
        for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return out;
    }
    void WriteSlot(int slot, const std::vector<uint8_t>& bytes) {
        char name[SAVE_NAME_SIZE];
        SaveSlotName(slot, name, sizeof name);
        WriteFile(name, bytes);
    }
};

TEST_F(SaveGameTest, ALoadedGamePlaysOnAsTheSavedOneWould) {
    BusyMission();
    const uint64_t at_save = WorldHash();
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    const uint32_t clock = GameTicks();
    LooseCounters counters;
    counters.Take();
    GameSeedRandom(99);
    WorldFrames(120);
    const uint64_t played = WorldHash();
    EXPECT_NE(played, at_save);
    // Back to the saved moment, from a mission that has moved on; the same frames give the same world.
    PlatformSetTickCount(clock);
    ASSERT_TRUE(ReadSaveFile(1));
    EXPECT_EQ(flow.game_state, STATE_IDLE);
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        EXPECT_EQ(e->fine_path, nullptr);
        ASSERT_NE(e->anim, nullptr);
    }
    EXPECT_EQ(types_[UPGRADEHEALTH].base_level, 2);
    EXPECT_EQ(types_[UPGRADEHEALTH].price, 400);
    EXPECT_EQ(types_[TROOPER].available, 1); // the briefing part of the mission file
    EXPECT_STREQ(Find(COMMAND, 1)->name, "Home");
    EXPECT_STREQ(mission.mission_events.head->next ? mission.mission_events.head->next->message
                                                   : mission.mission_events.head->message,
                 "Hold the bridge");
    counters.Put();
    GameSeedRandom(99);
    WorldFrames(120);
    EXPECT_EQ(WorldHash(), played);
}

// Upgrades bought and taken back through the panel in a random order, with a save and a load now and then:
// the price is always the one it had with as many orders standing, a load leaves price, level and money as
// they were, and with every order taken back the player has the money and the price of the start.
TEST_F(SaveGameTest, UpgradesTakenBackPayNothingAndALoadPricesThemAsTheLiveGame) {
    BuildListNode upgrade{UPGRADEHEALTH, nullptr}, trooper{TROOPER, &upgrade};
    types_[FACTORY].buildlist = &trooper;
    const int entry_x = 84 + 20 + 10, entry_y = 269 + 10; // the second build entry
    auto slot_x = [](int k) { return 177 + 21 * (k % 3) + 10; };
    auto slot_y = [](int k) { return 274 + 23 * (k / 3) + 10; };
    EntityType& up = types_[UPGRADEHEALTH];
    auto factory = [this] { return Find(FACTORY, 1); };
    auto select_factory = [&] {
        for (Entity* e = mission.entity_list; e; e = e->next) e->selected = 0;
        factory()->selected = 1;
        view.selected_count = 1;
    };
    auto standing = [&] {
        int n = 0;
        for (const ProductionSlot& s : factory()->production->slots) n += s.type == UPGRADEHEALTH;
        return n;
    };
    ASSERT_NE(factory(), nullptr);
    select_factory();
    mission.player_account.amount = 100000;
    const int start_money = mission.player_account.amount, start_price = up.price;
    ASSERT_EQ(start_price, 300);
    std::map<int, int> price_with; // orders standing -> the price then
    std::mt19937 random(48);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int n = standing();
        const auto seen = price_with.emplace(n, up.price);
        ASSERT_EQ(up.price, seen.first->second) << n << " orders standing";
        ASSERT_EQ(up.base_level, 1 + n);
        const int pick = static_cast<int>(random() % 10);
        if (pick < 4 && n < PRODUCTION_SLOTS) {
            PanelAction(entry_x, entry_y);
        } else if (pick < 9 && n > 0) {
            const int k = static_cast<int>(random() % static_cast<unsigned>(n));
            PanelAction(slot_x(k), slot_y(k));
        } else if (pick == 9) {
            const int values[3] = {up.price, up.base_level, mission.player_account.amount};
            ASSERT_TRUE(WriteSaveFile(2, menu_thumbnail, flow.mission_folder));
            ASSERT_TRUE(ReadSaveFile(2));
            flow.game_state = STATE_PLAYING;
            const int loaded[3] = {up.price, up.base_level, mission.player_account.amount};
            ASSERT_EQ(std::vector<int>(loaded, loaded + 3), std::vector<int>(values, values + 3));
            select_factory();
        }
    }
    while (const int n = standing()) PanelAction(slot_x(n - 1), slot_y(n - 1));
    EXPECT_EQ(mission.player_account.amount, start_money);
    EXPECT_EQ(up.price, start_price);
    EXPECT_EQ(up.base_level, 1);
    types_[FACTORY].buildlist = nullptr;
}

// The wrecks are stamped into the terrain picture again when a save is loaded: the picture is the one the
// live game had at the save, whatever was stamped in the game that went on meanwhile. (The terrain's
// dither draws random numbers, so the load draws them from the seed the mission's first load had.)
TEST_F(SaveGameTest, ALoadedSaveStampsItsWrecksWhereTheLiveGameHadThem) {
    TestPicture picture;
    for (int k = 0; k < 4; ++k) picture.palette[k] = static_cast<uint16_t>(0x2104 * (k + 3));
    std::vector<uint8_t> pattern(12 * 10);
    for (size_t k = 0; k < pattern.size(); ++k) pattern[k] = static_cast<uint8_t>(k % 4);
    picture.AddPlainFrame(pattern);
    EntitySprite sprite;
    picture.AttachTo(sprite, 12, 10, 1, false);
    types_[WRECK].sprite = &sprite;
    const uint64_t bare = Fnv(terrain.world_image, sizeof terrain.world_image);
    BusyMission();
    const uint64_t live = Fnv(terrain.world_image, sizeof terrain.world_image);
    EXPECT_NE(live, bare); // the killed tank's wreck shows
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    // The game goes on and another tank leaves its wreck elsewhere.
    Entity* tank = Find(TANK, PROJECTILE_ID + 1);
    ASSERT_NE(tank, nullptr);
    tank->hit_points = 0;
    WorldFrames(2);
    ASSERT_NE(Fnv(terrain.world_image, sizeof terrain.world_image), live);
    GameSeedRandom(5);
    ASSERT_TRUE(ReadSaveFile(1));
    EXPECT_EQ(Fnv(terrain.world_image, sizeof terrain.world_image), live);
    size_t wrecks = 0;
    for (const Wreck* w = mission.wreck_list; w; w = w->next) ++wrecks;
    EXPECT_EQ(wrecks, 1u);
    types_[WRECK].sprite = nullptr;
    sprite.frames = nullptr;
    sprite.palette = nullptr;
}

TEST_F(SaveGameTest, TheClockGoesOnFromTheSavedTime) {
    PlatformAdvanceClock(90000);
    ASSERT_TRUE(WriteSaveFile(SAVE_SLOT_AUTO, menu_thumbnail, flow.mission_folder));
    PlatformAdvanceClock(500000);
    ASSERT_TRUE(ReadSaveFile(SAVE_SLOT_AUTO));
    EXPECT_EQ(MissionSeconds(), 90u);
    // Saved from the in-game menu after half a minute in it: the menu's time does not count.
    flow.game_state = STATE_PLAYING;
    PlatformAdvanceClock(10000);
    mission.paused_elapsed = TicksSince(mission.mission_start_tick);
    flow.game_state = STATE_INGAME_MENU;
    PlatformAdvanceClock(30000);
    ASSERT_TRUE(WriteSaveFile(2, menu_thumbnail, flow.mission_folder));
    ASSERT_TRUE(ReadSaveFile(2));
    EXPECT_EQ(MissionSeconds(), 100u);
    // Slots outside 1-6 are the hibernation slot's file.
    char name[SAVE_NAME_SIZE];
    SaveSlotName(0, name, sizeof name);
    EXPECT_STREQ(name, "\\savegames\\save7.sav");
    SaveSlotName(8, name, sizeof name);
    EXPECT_STREQ(name, "\\savegames\\save7.sav");
    SaveSlotName(3, name, sizeof name);
    EXPECT_STREQ(name, "\\savegames\\save3.sav");
}

// The layout at the offsets of its records, for a fixed mission.
TEST_F(SaveGameTest, TheFileHasItsLayout) {
    while (RebuildEntry* r = mission.enemy_ai.rebuild_list) { // the mission's own entries
        mission.enemy_ai.rebuild_list = r->next;
        delete r;
    }
    AddRebuildEntry(POWERPLANT, 860, 420);
    mission.enemy_ai.rebuild_list->attempts = 3;
    Entity* command = Find(COMMAND, 1);
    EnqueueProduction(command->production, UPGRADEHEALTH, 300);
    OrderMove(300, 300, Find(TROOPER, 1));
    mission.fog_grid[0][1] = FOG_EXPLORED;
    mission.mission_events.countdown_end = 900;
    mission.mission_events.countdown_result = ACTION_WIN;
    std::vector<uint8_t> b;
    EncodeSaveFile(menu_thumbnail, flow.mission_folder, &b);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[4224]), MISSION);
    for (size_t i = 4224 + sizeof MISSION; i < 4374; ++i) ASSERT_EQ(b[i], 0) << i;
    // The enemy's record and its one rebuild entry.
    EXPECT_EQ(Word(b, 4374), static_cast<uint32_t>(TROOPER));
    EXPECT_EQ(Word(b, 4374 + 4), static_cast<uint32_t>(TANK));
    EXPECT_EQ(Word(b, 4374 + 56), static_cast<uint32_t>(BUILDER));
    EXPECT_EQ(Word(b, 4374 + 64), static_cast<uint32_t>(COMMAND));
    EXPECT_EQ(Word(b, 4374 + 68), 20u);
    EXPECT_EQ(Word(b, 4374 + 80), 1u);
    EXPECT_EQ(Word(b, 4458), static_cast<uint32_t>(POWERPLANT));
    EXPECT_EQ(Word(b, 4458 + 4), 860u);
    EXPECT_EQ(Word(b, 4458 + 8), 420u);
    EXPECT_EQ(Word(b, 4458 + 12), 0u);
    EXPECT_EQ(Word(b, 4458 + 16), 0u);
    EXPECT_EQ(Word(b, 4458 + 20), 3u);
    EXPECT_EQ(Word(b, 4458 + 24), 0u);
    // The values, groups, accounts and radar flag.
    const size_t v = 4458 + 28;
    EXPECT_EQ(Word(b, v), static_cast<uint32_t>(view.camera_x));
    EXPECT_EQ(Word(b, v + 8), mission.next_enemy_id);
    EXPECT_EQ(Word(b, v + 12), mission.next_friendly_id);
    EXPECT_EQ(Word(b, v + 24), 1u); // health level
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Word(b, v + 48 + 4 * i), i < 3 ? 1u : 0u);
    const size_t groups = v + 72;
    EXPECT_EQ(Word(b, groups), PROJECTILE_ID);
    const size_t accounts = groups + 6000;
    EXPECT_EQ(Word(b, accounts), 3000u);
    EXPECT_EQ(Word(b, accounts + 12), static_cast<uint32_t>(mission.player_account.amount));
    EXPECT_EQ(Word(b, accounts + 20) & 0xFFFFFF00u, 0u); // reserved bytes after has_radar
    EXPECT_EQ(b[accounts + 24], 0);
    // The first entity: the wreck layer is empty, so the list starts with the friendly command building
    // (the first in the file), its queue following.
    const size_t e = accounts + 25;
    const Entity* first = mission.entity_list;
    EXPECT_EQ(Word(b, e), static_cast<uint32_t>(first->x));
    EXPECT_EQ(Word(b, e + 4), static_cast<uint32_t>(first->y));
    EXPECT_EQ(b[e + 184], static_cast<uint8_t>(first->type));
    EXPECT_EQ(Word(b, e + 196), first->id);
    EXPECT_EQ(Word(b, e + 132), first->name ? 1u : 0u);
    EXPECT_EQ(Word(b, e + 288), first->production ? 1u : 0u);
    EXPECT_EQ(Word(b, e + 292), 1u);
    EXPECT_EQ(Word(b, e + 296), 1u);
    for (size_t r : {24, 28, 40, 44, 56, 60, 72, 76, 88, 92, 104, 108, 112, 144, 148, 176, 180, 260, 264})
        EXPECT_EQ(Word(b, e + r), 0u) << r;
    ASSERT_EQ(first, command);
    EXPECT_EQ(Word(b, e + 308 + 8), static_cast<uint32_t>(UPGRADEHEALTH));
    EXPECT_EQ(Word(b, e + 308 + 12), 300u);
    EXPECT_EQ(Word(b, e + 308 + 16), 0xFFFFFFFFu);
    EXPECT_EQ(Word(b, e + 308 + 56), 5u); // the name's length with its NUL
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[e + 308 + 60]), "Home");
    // The events' header with its countdown, its two nodes and the message; the fog closes the file.
    const size_t events = b.size() - 4096 - 12 - 2 * 68 - 20;
    EXPECT_EQ(Word(b, events), 1u);
    EXPECT_EQ(Word(b, events + 4), 900u);
    EXPECT_EQ(Word(b, events + 8), static_cast<uint32_t>(ACTION_WIN));
    EXPECT_EQ(Word(b, events + 12 + 32), static_cast<uint32_t>(TRIGGER_ANYMOVETO));
    EXPECT_EQ(Word(b, events + 12 + 60), 1u);
    EXPECT_EQ(Word(b, events + 12 + 68 + 36), static_cast<uint32_t>(ACTION_MESSAGE));
    EXPECT_EQ(Word(b, events + 12 + 68 + 60), 0u);
    EXPECT_EQ(Word(b, events + 12 + 136), 16u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[events + 12 + 140]), "Hold the bridge");
    EXPECT_EQ(b[b.size() - 4096 + 1], FOG_EXPLORED);
    // The whole file, as the golden bytes of this mission.
    EXPECT_EQ(b.size(), 17388u);
    EXPECT_EQ(Fnv(b.data(), b.size()), 17425127771890315424ull);
    // And it reads back into the same.
    SaveContents c;
    char error[300];
    ASSERT_TRUE(ParseSaveFile(b.data(), b.size(), &c, error, sizeof error)) << error;
    EXPECT_EQ(c.entities.size(), 7u);
    EXPECT_EQ(c.rebuild.size(), 1u);
}

TEST_F(SaveGameTest, DamagedFilesAreRefusedAndTheGameGoesOn) {
    BusyMission();
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> good = SlotFile(1);
    ASSERT_FALSE(good.empty());
    SaveContents c;
    char error[300];
    ASSERT_TRUE(ParseSaveFile(good.data(), good.size(), &c, error, sizeof error)) << error;
    // 1. Cut anywhere: refused by the reader, never read past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        ASSERT_FALSE(ParseSaveFile(cut.data(), cut.size(), &c, error, sizeof error)) << n;
    }
    // 2. Changed values, each refused through the slot with the running game as it was.
    const size_t ai = SAVE_AI_OFFSET;
    ASSERT_GE(c.rebuild.size(), 1u);
    const size_t values = SAVE_REBUILD_OFFSET + SAVE_REBUILD_BYTES * c.rebuild.size();
    const size_t first = values + 72 + 6000 + 25;
    // The friendly command building's record, found by its name after its queue.
    const uint8_t home[] = {5, 0, 0, 0, 'H', 'o', 'm', 'e', 0};
    const auto found = std::search(good.begin(), good.end(), std::begin(home), std::end(home));
    ASSERT_NE(found, good.end());
    const size_t command = static_cast<size_t>(found - good.begin()) - SAVE_QUEUE_BYTES - SAVE_ENTITY_BYTES;
    struct Damage {
        const char* what;
        size_t offset;
        uint32_t value;
        bool byte;
    };
    const Damage table[] = {
        {"folder not a name", SAVE_FOLDER_OFFSET, 'm', true},
        {"target beyond the reach of orders", ai + 44, 1u << 25, false},
        {"a force that would double without end", ai + 40, 0xFFFFFFFFu, false},
        {"rebuild list runs on", values - 4, 1, false},
        {"camera", values, 5000, false},
        {"level", values + 24, 0, false},
        {"entity type", first + 184, 99, true},
        {"entity type negative", first + 184, 0x80, true},
        {"entity position", first, 0x7FFFFFFF, false},
        {"entity facing", first + 188, 8, false},
        {"name length too large", command + 308 + 56, 0xFFFFFFF0u, false},
        {"name length zero", command + 308 + 56, 0, false},
        {"name without its end", command + 308 + 60 + 4, 'x', true},
    };
    const uint64_t before = WorldHash();
    for (const Damage& d : table) {
        std::vector<uint8_t> bad = good;
        if (d.byte)
            bad[d.offset] = static_cast<uint8_t>(d.value);
        else
            SetWord(&bad, d.offset, d.value);
        EXPECT_FALSE(ParseSaveFile(bad.data(), bad.size(), &c, error, sizeof error)) << d.what;
        WriteSlot(2, bad);
        PlatformClearMessageBoxes();
        EXPECT_FALSE(ReadSaveFile(2)) << d.what;
        EXPECT_EQ(WorldHash(), before) << d.what;
        EXPECT_EQ(PlatformMessageBoxes().size(), 1u) << d.what;
    }
    // 3. A list whose every record says that another follows (the first entity, its queue and its name,
    //    again and again to the end of the file); a folder without its end; a file with bytes after its end;
    //    a thumbnail alone.
    ASSERT_EQ(Word(good, command + 292), 1u);
    const size_t blob = SAVE_ENTITY_BYTES + SAVE_QUEUE_BYTES + sizeof home;
    std::vector<uint8_t> runs(good.begin(), good.begin() + static_cast<long>(first));
    for (int k = 0; k < 1000; ++k)
        runs.insert(runs.end(), good.begin() + static_cast<long>(command),
                    good.begin() + static_cast<long>(command + blob));
    std::vector<uint8_t> unterminated = good;
    std::memset(&unterminated[SAVE_FOLDER_OFFSET], 'x', MISSION_FOLDER_SIZE);
    unterminated[SAVE_FOLDER_OFFSET] = '\\';
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> thumbnail(good.begin(), good.begin() + THUMBNAIL_BYTES);
    for (const std::vector<uint8_t>* bad : {&runs, &unterminated, &longer, &thumbnail}) {
        WriteSlot(2, *bad);
        EXPECT_FALSE(ReadSaveFile(2));
        EXPECT_EQ(WorldHash(), before);
    }
    // The thumbnail alone is still shown on the slot pages.
    uint16_t pixels[THUMBNAIL_PIXELS];
    EXPECT_TRUE(ReadSlotThumbnailInto(2, pixels));
    EXPECT_EQ(pixels[0], 0x1234);
    // 4. A missing slot: nothing changes and nothing is said. A damaged hibernation slot read at start-up
    //    says nothing either (the title follows).
    PlatformClearMessageBoxes();
    EXPECT_FALSE(ReadSaveFile(4));
    EXPECT_FALSE(ReadSaveFileQuietly(SAVE_SLOT_HIBERNATE));
    WriteSlot(SAVE_SLOT_HIBERNATE, thumbnail);
    EXPECT_FALSE(ReadSaveFileQuietly(SAVE_SLOT_HIBERNATE));
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    EXPECT_EQ(WorldHash(), before);
    // 5. A save whose mission folder has gone.
    std::vector<uint8_t> gone = good;
    std::memcpy(&gone[SAVE_FOLDER_OFFSET], "\\main\\missions\\gone", 20);
    WriteSlot(2, gone);
    EXPECT_FALSE(ReadSaveFile(2));
    EXPECT_EQ(WorldHash(), before);
}

// Every number of the file at the extremes of the range the reader holds it to: each extreme alone is
// read, one past it is refused, and the game loads and plays on from a save with all of them at once (the
// sanitizers' build catches any overflow on the way). Fields that every use takes whole are tried at the
// ends of 32 bits.
TEST_F(SaveGameTest, EachNumberIsReadToTheEndsOfItsRangeAndNotPast) {
    BusyMission();
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> good = SlotFile(1);
    const Layout l = Walk(good);
    ASSERT_EQ(l.fog + SAVE_FOG_BYTES, good.size());
    ASSERT_FALSE(l.rebuild.empty() || l.queues.empty() || l.paths.empty() || l.wrecks.empty() ||
                 l.nodes.empty());
    // The numbers of an entity go into a selected trooper on its way (its panel is drawn); its hit points,
    // which would end it at once, into an enemy tank's record.
    size_t unit = 0, tank = 0;
    for (size_t e : l.entities) {
        if (good[e + 184] == TROOPER && good[e + 185] && Word(good, e + 280)) unit = e;
        if (good[e + 184] == TANK && Word(good, e + 196) > PROJECTILE_ID) tank = e;
    }
    ASSERT_TRUE(unit && tank);
    const std::vector<RangeField> fields = RangeFields(l, unit, tank);
    const int64_t MIN = INT32_MIN, MAX = INT32_MAX;
    SaveContents c;
    char error[300];
    for (const RangeField& f : fields) {
        const bool word =
            !f.byte && f.high <= MAX; // a signed word: past its ends is refused where there is room
        for (const int64_t v : {f.low, f.high}) {
            std::vector<uint8_t> b = good;
            PutField(&b, f, v);
            EXPECT_TRUE(ParseSaveFile(b.data(), b.size(), &c, error, sizeof error)) << f.what << " " << v;
            const int64_t past = v == f.low ? v - 1 : v + 1;
            const bool room = f.byte ? past >= 0 && past <= 255 : word && past >= MIN && past <= MAX;
            if (!room) continue;
            PutField(&b, f, past);
            EXPECT_FALSE(ParseSaveFile(b.data(), b.size(), &c, error, sizeof error)) << f.what << " " << past;
        }
    }
    // All at once, loaded and played on, drawn and with the panel of the selected unit (which, with every
    // byte at its highest, is also a building as large as the map).
    for (const bool high : {false, true}) {
        std::vector<uint8_t> b = good;
        for (const RangeField& f : fields) PutField(&b, f, high ? f.high : f.low);
        WriteSlot(2, b);
        ASSERT_TRUE(ReadSaveFile(2)) << (high ? "high" : "low");
        flow.game_state = STATE_PLAYING;
        // The player orders the selection somewhere: a path is planned around every building there is.
        for (Entity* e = mission.entity_list; e; e = e->next)
            if (e->selected) OrderMove(500, 500, e);
        for (int i = 0; i < 60 && flow.game_state == STATE_PLAYING; ++i) {
            RunGameFrame();
            PlatformAdvanceClock(30);
        }
        EXPECT_NE(mission.entity_list, nullptr);
    }
}

// What the reader takes, the game keeps: a save with any one of its numbers at either end of the range it is
// read in, loaded and played on for 30 frames (a second; the damaged building smokes by then), is saved
// again as a file the reader takes (under the sanitizers, which also catch any overflow on the way, for the
// entities' numbers). An entity's numbers go at once into a trooper on its way, the enemy's
// command centre (damaged, so it smokes), a harvester mining a field and an enemy tank shooting a selected
// trooper dead.
TEST_F(SaveGameTest, EveryLoadedSaveIsSavedAgainAsOneTheReaderTakes) {
    types_[COMMAND].cansmoke = 1;
    types_[HARVESTER].cangather = 1;
    types_[HARVESTER].weapontarget = TARGETALL;
    types_[HARVESTER].range = 40;
    types_[HARVESTER].damage = 5;
    types_[HARVESTER].reloadtime = 3;
    types_[TANK].weapontarget = TARGETALL;
    types_[TANK].weapontype = WEAPONMACHINEGUN;
    types_[TANK].range = types_[TANK].firerange = 120;
    types_[TANK].damage = 1;
    types_[TANK].reloadtime = 4;
    run.settings.smoke = run.settings.auto_frameskip = 1;
    BusyMission();
    Entity* field = CreateEntity(&mission.entity_list, R0MINERAL, 420, 520, NEUTRAL_ID, 0);
    Entity* harvester = CreateEntity(&mission.entity_list, HARVESTER, 400, 560, TakeFriendlyId(), 0);
    Entity* shooter = CreateEntity(&mission.entity_list, TANK, 560, 700, TakeEnemyId(), 0);
    Entity* target = CreateEntity(&mission.entity_list, TROOPER, 600, 700, TakeFriendlyId(), 0);
    Entity* enemy_command = Find(COMMAND, PROJECTILE_ID + 1);
    ASSERT_TRUE(field && harvester && shooter && target && enemy_command);
    harvester->harvest_x = field->x;
    harvester->harvest_y = field->y;
    harvester->harvesting = 1;
    harvester->load = -1;
    target->hit_points = target->max_hit_points = 1000000;
    enemy_command->hit_points = enemy_command->max_hit_points / 3;
    WorldFrames(40);
    // Each is at work: the field is mined, the trooper hit.
    ASSERT_LT(field->hit_points, field->max_hit_points);
    ASSERT_LT(target->hit_points, target->max_hit_points);
    // The trooper, selected now, falls soon after the load.
    target->hit_points = 3;
    target->selected = 1;
    ++view.selected_count;
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> good = SlotFile(1);
    const Layout l = Walk(good);
    size_t unit = 0, tank = 0, command = 0, gatherer = 0, fighter = 0;
    for (size_t e : l.entities) {
        const bool enemy = Word(good, e + 196) > PROJECTILE_ID;
        if (good[e + 184] == TROOPER && good[e + 185] && Word(good, e + 280)) unit = e;
        if (good[e + 184] == TANK && enemy) tank = e;
        if (good[e + 184] == COMMAND && enemy) command = e;
        if (good[e + 184] == HARVESTER) gatherer = e;
        if (good[e + 184] == TANK && Word(good, e + 196) == shooter->id) fighter = e;
    }
    ASSERT_TRUE(unit && tank && command && gatherer && fighter);
    SaveContents c;
    char error[300];
    std::vector<uint8_t> again;
    for (const RangeField& f : RangeFields(l, unit, tank))
        for (const int64_t v : {f.low, f.high}) {
            if (SANITIZED_BUILD && !f.record) continue;
            // An entity's number goes into all four records at once.
            std::vector<uint8_t> b = good;
            PutField(&b, f, v);
            for (size_t other : {command, gatherer, fighter}) {
                if (!f.record) break;
                RangeField g = f;
                g.offset = f.offset - f.record + other;
                PutField(&b, g, v);
            }
            WriteSlot(2, b);
            ASSERT_TRUE(ReadSaveFile(2)) << f.what << " " << v;
            flow.game_state = STATE_PLAYING;
            for (int i = 0; i < 30 && flow.game_state == STATE_PLAYING; ++i) {
                RunGameFrame();
                PlatformAdvanceClock(30);
            }
            EncodeSaveFile(menu_thumbnail, flow.mission_folder, &again);
            EXPECT_TRUE(ParseSaveFile(again.data(), again.size(), &c, error, sizeof error))
                << f.what << " at " << v << ", saved again: " << error;
        }
}

// Lists of hundreds of thousands of records (a queue, wrecks, entities) load in one pass over the file:
// appending to each list is one step, so the load takes as long as the file is (quadratic appends would take
// minutes here).
TEST_F(SaveGameTest, ASaveWithHundredsOfThousandsOfRecordsLoads) {
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> good = SlotFile(1);
    const Layout l = Walk(good);
    constexpr int ENTITIES = 20000, WRECKS = 100000, ENTRIES = 200000;
    // 1. The entities, then a plain record (nothing attached) again and again, each saying another follows.
    std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<long>(l.wreck_word));
    SetWord(&b, l.entities.back() + 292, 1);
    std::vector<uint8_t> plain;
    for (size_t e : l.entities)
        if (plain.empty() && !(Word(good, e + 288) | Word(good, e + 280) | Word(good, e + 132)))
            plain.assign(good.begin() + static_cast<long>(e),
                         good.begin() + static_cast<long>(e + SAVE_ENTITY_BYTES));
    ASSERT_FALSE(plain.empty());
    for (int i = 0; i < ENTITIES; ++i) {
        SetWord(&plain, 292, i + 1 < ENTITIES ? 1 : 0);
        b.insert(b.end(), plain.begin(), plain.end());
    }
    // 2. Wrecks, then queue entries (a menu entry needs no text), then the rules and the fog as they were.
    auto word = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    word(1);
    for (int i = 0; i < WRECKS; ++i) {
        word(100 + i % 800), word(100 + i / 800), word(WRECK), word(i + 1 < WRECKS ? 1 : 0);
    }
    for (int i = 0; i < ENTRIES; ++i) word(QUEUE_MENU), word(0), word(i + 1 < ENTRIES ? 1 : 0);
    b.insert(b.end(), good.begin() + static_cast<long>(l.headers[0]), good.end());
    ASSERT_LE(b.size(), SAVE_FILE_MAX);
    WriteSlot(2, b);
    ASSERT_TRUE(ReadSaveFile(2));
    size_t entities = 0, wrecks = 0, entries = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) ++entities;
    for (const Wreck* w = mission.wreck_list; w; w = w->next) ++wrecks;
    for (const QueueEntry* q = flow.script_queue->head; q; q = q->next) ++entries;
    EXPECT_EQ(entities, l.entities.size() + ENTITIES);
    EXPECT_EQ(wrecks, static_cast<size_t>(WRECKS));
    EXPECT_EQ(entries, static_cast<size_t>(ENTRIES));
    EXPECT_EQ(flow.script_queue->tail->next, nullptr);
}

// A save that fails on a full disk keeps the slot's old save, and an empty slot stays empty; the box says
// which.
TEST_F(SaveGameTest, AFailedWriteKeepsTheOldSave) {
    ASSERT_TRUE(WriteSaveFile(3, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> old = SlotFile(3);
    ASSERT_TRUE(SlotFile(4).empty());
    BusyMission();
    for (const int slot : {3, 4}) {
        SCOPED_TRACE(slot);
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 8000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        PlatformClearMessageBoxes();
        const bool written = WriteSaveFile(slot, menu_thumbnail, flow.mission_folder);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        signal(SIGXFSZ, SIG_DFL);
        EXPECT_FALSE(written);
        EXPECT_EQ(SlotFile(slot), slot == 3 ? old : std::vector<uint8_t>());
        ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
        EXPECT_EQ(PlatformMessageBoxes()[0].text, slot == 3 ? SAVE_FAILED_TEXT : SAVE_FAILED_EMPTY_TEXT);
        char name[SAVE_NAME_SIZE];
        SaveSlotName(slot, name, sizeof name);
        EXPECT_TRUE(folder_entries::TemporariesBeside(HostPath(name)).empty());
    }
}

// The size bound is one the writer keeps too: a game too big to load is not written (its box says so and
// the old save stays), and a file past it gets the box of a save that cannot be loaded.
TEST_F(SaveGameTest, NoSaveIsWrittenThatTheReaderWouldRefuseForItsSize) {
    ASSERT_TRUE(WriteSaveFile(3, menu_thumbnail, flow.mission_folder));
    const std::vector<uint8_t> old = SlotFile(3);
    const std::string huge(SAVE_FILE_MAX, 'n');
    Find(COMMAND, 1)->name = huge.c_str();
    PlatformClearMessageBoxes();
    EXPECT_FALSE(WriteSaveFile(3, menu_thumbnail, flow.mission_folder));
    Find(COMMAND, 1)->name = nullptr;
    EXPECT_EQ(SlotFile(3), old);
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformMessageBoxes()[0].text, SAVE_FAILED_TEXT);
    std::vector<uint8_t> large = old;
    large.resize(SAVE_FILE_MAX + 1);
    WriteSlot(4, large);
    const uint64_t before = WorldHash();
    PlatformClearMessageBoxes();
    EXPECT_FALSE(ReadSaveFile(4));
    ASSERT_EQ(PlatformMessageBoxes().size(), 1u);
    EXPECT_EQ(PlatformMessageBoxes()[0].text, LOAD_FAILED_TEXT);
    EXPECT_EQ(WorldHash(), before);
}

// A save whose mission lies in an episode library that does not open, missing or damaged, names that library
// and changes nothing; with the library there, the load opens it and the save loads.
TEST_F(SaveGameTest, ASaveWhoseEpisodeLibraryDoesNotOpenNamesTheLibrary) {
    struct RunKept {
        RunState kept = run;
        ~RunKept() { run = kept; }
    } run_kept;
    const char FOLDER[] = "\\episode1\\saved";
    std::vector<LibraryInput> members;
    for (const char* file : {"heightmap.tga", "texture.tga", "occupancy.tga", "data.txt"}) {
        FILE* f = std::fopen(HostPath(std::string(MISSION) + "\\" + file).c_str(), "rb");
        ASSERT_NE(f, nullptr) << file;
        std::vector<uint8_t> bytes;
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        members.push_back({std::string(FOLDER) + "\\" + file, bytes});
    }
    std::vector<uint8_t> library;
    std::string error;
    ASSERT_TRUE(PackLibrary(members, PACK_AUTO, PACK_AUTO, &library, &error)) << error;
    ASSERT_TRUE(WriteSaveFile(1, menu_thumbnail, FOLDER));
    run.episode_count = 1;
    run.episodes[0] = Episode{};
    std::strcpy(run.episodes[0].library, "\\episode1.blb");
    char missing_text[LIBRARY_MESSAGE_SIZE];
    FormatLibraryMessage("\\episode1.blb", false, missing_text, sizeof missing_text);
    const std::vector<uint8_t> damaged(library.begin(), library.begin() + 30);
    const struct {
        const char* what;
        const std::vector<uint8_t>* bytes;
        std::string box;
    } cases[] = {
        {"missing", nullptr, std::string("Library not found|") + missing_text},
        {"damaged", &damaged, "File damaged|Could not read the library\n'\\episode1.blb'"},
    };
    for (const auto& c : cases) {
        std::remove(HostPath("\\episode1.blb").c_str());
        if (c.bytes) WriteFile("\\episode1.blb", *c.bytes);
        const uint64_t before = WorldHash();
        PlatformClearMessageBoxes();
        EXPECT_FALSE(ReadSaveFile(1)) << c.what;
        const std::vector<MessageBoxRecord> boxes = PlatformMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption + "|" + boxes[0].text, c.box) << c.what;
        EXPECT_EQ(WorldHash(), before) << c.what;
    }
    WriteFile("\\episode1.blb", library);
    PlatformClearMessageBoxes();
    ASSERT_TRUE(ReadSaveFile(1));
    EXPECT_TRUE(PlatformMessageBoxes().empty());
    EXPECT_EQ(run.episodes[0].present, 1);
    EXPECT_STREQ(flow.mission_folder, FOLDER);
}

// The AUTO slot holds the game in progress from a save into it until a saved game is loaded.
TEST_F(SaveGameTest, TheAutoSlotIsCurrentFromItsSaveToTheNextLoad) {
    run.auto_slot_current = false;
    ASSERT_TRUE(WriteSaveFile(2, menu_thumbnail, flow.mission_folder));
    EXPECT_FALSE(run.auto_slot_current);
    ASSERT_TRUE(WriteSaveFile(SAVE_SLOT_AUTO, menu_thumbnail, flow.mission_folder));
    EXPECT_TRUE(run.auto_slot_current);
    ASSERT_TRUE(ReadSaveFile(2));
    EXPECT_FALSE(run.auto_slot_current);
}

TEST_F(SaveGameTest, ThumbnailsOfSlotsAndOfTheView) {
    uint16_t* missing = ReadSlotThumbnail(5);
    ASSERT_NE(missing, nullptr);
    for (int i = 0; i < THUMBNAIL_PIXELS; ++i) ASSERT_EQ(missing[i], COLOR_KEY);
    delete[] missing;
    // Five pixels averaged per component, every fifth row.
    uint16_t* back = main_screen->GetBackBuffer();
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) back[i] = 0;
    const uint16_t row[5] = {0xF800, 0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int k = 0; k < 5; ++k) back[5 * SCREEN_WIDTH + 5 + k] = row[k];
    MakeThumbnail();
    // r (248 + 248 + 0 + 0 + 248) / 5 = 148, g (0 + 0 + 252 + 0 + 252) / 5 = 100, b (0 + 0 + 0 + 248 + 248) /
    // 5 = 99.
    EXPECT_EQ(menu_thumbnail[1 * THUMBNAIL_WIDTH + 1], (148 & 0xF8) << 8 | (100 & 0xFC) << 3 | 99 >> 3);
    EXPECT_EQ(menu_thumbnail[0], 0);
    // Through the menus' calls: a save, its thumbnail, a load.
    InstallSaveGames();
    ASSERT_TRUE(SlotWriteSave(4, flow.mission_folder));
    uint16_t pixels[SLOT_THUMBNAIL_PIXELS];
    SlotReadThumbnail(4, pixels);
    EXPECT_EQ(pixels[1 * THUMBNAIL_WIDTH + 1], menu_thumbnail[1 * THUMBNAIL_WIDTH + 1]);
    EXPECT_TRUE(SlotReadSave(4));
}

} // namespace
