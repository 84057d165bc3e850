// What the save game tests share: a small mission of their own (two sides, a wall to walk round, events), a
// fixture that loads it and can make it busy (paths, production, a site, a wreck, groups, fog), a hash of
// everything a save holds, the slot files, and a walk over a save's records that finds where each lies by
// its pointer words and lengths, with the offsets named as save_file.h lays the records out.
#pragma once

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

namespace save_test {

inline constexpr char MISSION[] = "\\main\\missions\\saved";

inline constexpr char DATA[] =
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

inline uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

inline uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                 static_cast<uint32_t>(b[at + 3]) << 24);
}

inline void SetWord(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The entities follow the two accounts and the radar flag's byte.
inline constexpr size_t SAVE_ENTITIES_FROM_ACCOUNTS = 2 * SAVE_ACCOUNT_BYTES + 1;

// Where the records of a save lie, read from its pointer words and lengths.
struct Layout {
    size_t values = 0, accounts = 0, wreck_word = 0, fog = 0;
    std::vector<size_t> rebuild, entities, queues, paths, wrecks, entries, headers, nodes;
};

inline Layout Walk(const std::vector<uint8_t>& b) {
    Layout l;
    size_t at = SAVE_REBUILD_OFFSET;
    for (bool more = Word(b, SAVE_AI_OFFSET + SAVE_AI_REBUILD_WORD) != 0; more; at += SAVE_REBUILD_BYTES) {
        l.rebuild.push_back(at);
        more = Word(b, at + SAVE_REBUILD_NEXT_WORD) != 0;
    }
    l.values = at;
    l.accounts = at + SAVE_VALUE_WORDS * 4 + SAVE_GROUP_BYTES;
    at = l.accounts + SAVE_ENTITIES_FROM_ACCOUNTS;
    for (bool more = true; more;) {
        const size_t e = at;
        l.entities.push_back(e);
        at += SAVE_ENTITY_BYTES;
        if (Word(b, e + SAVE_ENTITY_QUEUE_WORD)) l.queues.push_back(at), at += SAVE_QUEUE_BYTES;
        for (bool node = Word(b, e + SAVE_ENTITY_PATH_WORD) != 0; node; at += SAVE_NODE_BYTES) {
            l.paths.push_back(at);
            node = Word(b, at + SAVE_NODE_NEXT_WORD) != 0;
        }
        if (Word(b, e + SAVE_ENTITY_NAME_WORD)) at += 4 + Word(b, at);
        more = Word(b, e + SAVE_ENTITY_NEXT_WORD) != 0;
    }
    l.wreck_word = at;
    const bool wrecks = Word(b, at) != 0;
    at += 4;
    for (bool more = wrecks; more; at += SAVE_NODE_BYTES) {
        l.wrecks.push_back(at);
        more = Word(b, at + SAVE_NODE_NEXT_WORD) != 0;
    }
    for (bool more = true; more;) {
        const size_t q = at;
        l.entries.push_back(q);
        at += SAVE_QUEUE_ENTRY_BYTES;
        if (Word(b, q + SAVE_ENTRY_TEXT_WORD)) at += 4 + Word(b, at);
        more = Word(b, q + SAVE_ENTRY_NEXT_WORD) != 0;
    }
    for (int list = 0; list < 3; ++list) {
        l.headers.push_back(at);
        bool more = Word(b, at + SAVE_LIST_NODES_WORD) != 0;
        at += SAVE_LIST_HEADER_BYTES;
        while (more) {
            const size_t n = at;
            l.nodes.push_back(n);
            at += SAVE_CONDITION_BYTES;
            if (list == 2 && Word(b, n)) at += 4 + Word(b, at);
            more = Word(b, n + SAVE_CONDITION_NEXT_WORD) != 0;
        }
    }
    l.fog = at;
    return l;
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
        ASSERT_TRUE(LoadMission(MISSION, MissionRead::WHOLE));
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
    // The busy mission saved into slot 1: the file's bytes.
    std::vector<uint8_t> BusySave() {
        BusyMission();
        EXPECT_TRUE(WriteSaveFile(1, menu_thumbnail, flow.mission_folder));
        return SlotFile(1);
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

} // namespace save_test
