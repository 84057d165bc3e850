// Every number of a save at the ends of the range the reader holds it to, one past refused, a game loaded
// with all of them at once plays on, and one loaded with any of them is saved again as a file the reader
// takes.
#include <gtest/gtest.h>

#include "game/world/save/tests/save_fixture.h"
#include "tests/sanitized_build.h"

namespace {

using namespace save_test;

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
        {"AI force", SAVE_AI_OFFSET + SAVE_AI_FORCE, false, 0, MAX},
        {"AI gatherers wanted", SAVE_AI_OFFSET + SAVE_AI_WANTED_GATHERERS, false, MIN, MAX},
        {"AI gatherer type", SAVE_AI_OFFSET + SAVE_AI_GATHERER_TYPE, false, MIN, MAX},
        {"AI gatherer count", SAVE_AI_OFFSET + SAVE_AI_GATHERER_COUNT, false, MIN, MAX},
        {"AI command type", SAVE_AI_OFFSET + SAVE_AI_COMMAND_TYPE, false, MIN, MAX},
        {"AI build period", SAVE_AI_OFFSET + SAVE_AI_BUILD_PERIOD, false, MIN, MAX},
        {"rebuild type", l.rebuild[0] + SAVE_REBUILD_TYPE, false, MIN, MAX},
        {"rebuild attempts", l.rebuild[0] + SAVE_REBUILD_ATTEMPTS, false, MIN, MAX},
        {"camera x", l.values + SAVE_VALUE_CAMERA_X, false, 0, CAMERA_MAX_X},
        {"camera y", l.values + SAVE_VALUE_CAMERA_Y, false, 0, CAMERA_MAX_Y},
        {"next enemy id", l.values + SAVE_VALUE_NEXT_ENEMY_ID, false, 0, UMAX},
        {"next friendly id", l.values + SAVE_VALUE_NEXT_FRIENDLY_ID, false, 0, UMAX},
        {"selected count", l.values + SAVE_VALUE_SELECTED_COUNT, false, -V, V},
        {"elapsed time", l.values + SAVE_VALUE_ELAPSED, false, 0, UMAX},
        {"group member", l.values + SAVE_VALUE_WORDS * 4, false, 0, UMAX},
        {"enemy Tessarin", l.accounts + SAVE_ACCOUNT_AMOUNT, false, -V, V},
        {"enemy power", l.accounts + SAVE_ACCOUNT_POWER, false, -V, V},
        {"player Tessarin", l.accounts + SAVE_ACCOUNT_BYTES + SAVE_ACCOUNT_AMOUNT, false, -V, V},
        {"player power", l.accounts + SAVE_ACCOUNT_BYTES + SAVE_ACCOUNT_POWER, false, -V, V},
        {"player radar", l.accounts + SAVE_ACCOUNT_BYTES + SAVE_ACCOUNT_RADAR, true, 0, 255},
        {"radar always on", l.accounts + 2 * SAVE_ACCOUNT_BYTES, true, 0, 255},
        {"tank hit points", tank + SAVE_ENTITY_HIT_POINTS, false, -V, V},
        {"tank most hit points", tank + SAVE_ENTITY_MAX_HIT_POINTS, false, -V, V},
        {"production progress", l.queues[0] + SAVE_QUEUE_PROGRESS, false, MIN, MAX},
        {"production time", l.queues[0] + SAVE_QUEUE_BUILD_TIME, false, MIN, MAX},
        {"production slot type", l.queues[0] + SAVE_QUEUE_SLOTS, false, MIN, MAX},
        {"production slot price", l.queues[0] + SAVE_QUEUE_SLOTS + 4, false, -V, V},
        {"path node x", l.paths[0] + SAVE_NODE_X, false, -C, C},
        {"path node y", l.paths[0] + SAVE_NODE_Y, false, -C, C},
        {"path node z", l.paths[0] + SAVE_NODE_Z, false, MIN, MAX},
        {"wreck x", l.wrecks[0] + SAVE_NODE_X, false, -C, C},
        {"wreck y", l.wrecks[0] + SAVE_NODE_Y, false, -C, C},
        {"wreck type", l.wrecks[0] + SAVE_WRECK_TYPE, false, MIN, MAX},
        {"queue entry kind", l.entries.back() + SAVE_ENTRY_KIND, false, MIN, MAX},
        {"countdown end", l.headers[2] + SAVE_LIST_COUNTDOWN_END, false, MIN, MAX},
        {"countdown result", l.headers[2] + SAVE_LIST_COUNTDOWN_RESULT, false, MIN, MAX},
        {"fog", l.fog, true, 0, 255},
    };
    for (size_t offset : {SAVE_AI_TARGET_X, SAVE_AI_TARGET_Y, SAVE_AI_DEFEND_X, SAVE_AI_DEFEND_Y})
        fields.push_back({"AI point", SAVE_AI_OFFSET + offset, false, -C, C});
    for (size_t offset : {SAVE_REBUILD_X, SAVE_REBUILD_Y})
        fields.push_back({"rebuild place", l.rebuild[0] + offset, false, -C, C});
    for (int i = 0; i < 6; ++i) {
        const size_t at = l.values + SAVE_VALUE_LEVELS + 4 * static_cast<size_t>(i);
        fields.push_back({"level " + std::to_string(i), at, false, 1, UPGRADE_LEVEL_MAX});
        fields.push_back(
            {"reserved " + std::to_string(i), at + SAVE_VALUE_RESERVED - SAVE_VALUE_LEVELS, false, MIN, MAX});
    }
    for (size_t offset :
         {0, 4, 8, 12, 16, 20, 32, 36, 48, 52, 64, 68, 80, 84, 96, 100, 136, 140, 168, 172, 200})
        fields.push_back({"entity at " + std::to_string(offset), unit + offset, false, -C, C});
    for (size_t offset : {120, 128})
        fields.push_back({"entity value at " + std::to_string(offset), unit + offset, false, -V, V});
    fields.push_back({"damage", unit + SAVE_ENTITY_DAMAGE, false, 0, DAMAGE_MAX});
    fields.push_back({"reload time", unit + SAVE_ENTITY_RELOAD_TIME, false, 0, V});
    fields.push_back({"reload counter", unit + SAVE_ENTITY_RELOAD_COUNTER, false, 0, V});
    for (size_t offset : {160, 232, 236, 244, 248, 300})
        fields.push_back({"entity index at " + std::to_string(offset), unit + offset, false, MIN, MAX});
    for (size_t offset : {164, 196, 224})
        fields.push_back({"entity word at " + std::to_string(offset), unit + offset, false, 0, UMAX});
    for (size_t offset : {152, 153, 154, 155, 156, 185, 186, 204, 220, 221, 228, 240, 276, 304})
        fields.push_back({"entity byte at " + std::to_string(offset), unit + offset, true, 0, 255});
    fields.push_back({"facing", unit + SAVE_ENTITY_FACING, false, 0, 7});
    fields.push_back({"speed", unit + SAVE_ENTITY_SPEED, false, -(1 << 20), 1 << 20});
    fields.push_back({"range", unit + SAVE_ENTITY_RANGE, false, 0, TYPE_RANGE_MAX});
    fields.push_back({"sight", unit + SAVE_ENTITY_SIGHT, false, MIN, 2 * WORLD_SIZE});
    fields.push_back({"muzzle x", unit + SAVE_ENTITY_MUZZLE_X, false, -WORLD_SIZE, WORLD_SIZE});
    fields.push_back({"muzzle y", unit + SAVE_ENTITY_MUZZLE_Y, false, -WORLD_SIZE, WORLD_SIZE});
    for (size_t offset : {4, 8, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56})
        fields.push_back({"condition at " + std::to_string(offset), l.nodes[0] + offset, false, MIN, MAX});
    fields.push_back({"condition fired", l.nodes[0] + SAVE_CONDITION_FIRED, true, 0, 255});
    for (RangeField& f : fields)
        if (f.offset >= unit && f.offset < unit + SAVE_ENTITY_BYTES) f.record = unit;
    return fields;
}

// Every number of the file at the extremes of the range the reader holds it to: each extreme alone is
// read, one past it is refused, and the game loads and plays on from a save with all of them at once (the
// sanitizers' build catches any overflow on the way). Fields that every use takes whole are tried at the
// ends of 32 bits.
TEST_F(SaveGameTest, EachNumberIsReadToTheEndsOfItsRangeAndNotPast) {
    const std::vector<uint8_t> good = BusySave();
    ASSERT_FALSE(good.empty());
    const Layout l = Walk(good);
    ASSERT_EQ(l.fog + SAVE_FOG_BYTES, good.size());
    ASSERT_FALSE(l.rebuild.empty() || l.queues.empty() || l.paths.empty() || l.wrecks.empty() ||
                 l.nodes.empty());
    // The numbers of an entity go into a selected trooper on its way (its panel is drawn); its hit points,
    // which would end it at once, into an enemy tank's record.
    size_t unit = 0, tank = 0;
    for (size_t e : l.entities) {
        if (good[e + SAVE_ENTITY_TYPE] == TROOPER && good[e + SAVE_ENTITY_SELECTED] &&
            Word(good, e + SAVE_ENTITY_PATH_WORD))
            unit = e;
        if (good[e + SAVE_ENTITY_TYPE] == TANK && Word(good, e + SAVE_ENTITY_ID) > PROJECTILE_ID) tank = e;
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
        const uint8_t type = good[e + SAVE_ENTITY_TYPE];
        const bool enemy = Word(good, e + SAVE_ENTITY_ID) > PROJECTILE_ID;
        if (type == TROOPER && good[e + SAVE_ENTITY_SELECTED] && Word(good, e + SAVE_ENTITY_PATH_WORD))
            unit = e;
        if (type == TANK && enemy) tank = e;
        if (type == COMMAND && enemy) command = e;
        if (type == HARVESTER) gatherer = e;
        if (type == TANK && Word(good, e + SAVE_ENTITY_ID) == shooter->id) fighter = e;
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

} // namespace
