// A small world for the entity, movement and path tests: entity types filled by hand (the fourteen fixed
// slots and a few test types), the occupancy grid drawn as ASCII art in the top-left corner of the map
// (everything outside the drawing is blocked terrain), flat ground, and a fresh entity store. Letters in a
// drawing are free cells whose centres the test can ask for.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/world/mission/mission_loader.h"
#include "game/world/movement/movement.h"
#include "game/world/movement/pathfinding.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"

// Test type slots past the fixed ones.
enum TestType { UNIT = 14, GATHERER = 15, FACTORY = 16, FLYER = 17, RADAR = 18, SLOW = 19, TEST_TYPES = 20 };

class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(saved_types_, entity_types, sizeof saved_types_);
        for (auto& slot : entity_types) slot = nullptr;
        for (int i = 0; i < TEST_TYPES; ++i) {
            types_[i].index = i;
            types_[i].level = 1;
            types_[i].remains = -1;
            types_[i].particle = -1;
            types_[i].dieentity = -1;
            types_[i].layerpos = LAYER_MIDDLE;
            entity_types[i] = &types_[i];
        }
        for (int i = R0EXPLOSION0; i < FIXED_TYPE_SLOTS; ++i) types_[i].isanim = 1;
        types_[UPGRADEHEALTH].isanim = types_[UPGRADEAIR].isanim = types_[UPGRADEGROUND].isanim = 0;
        types_[R0MISSILE].layerpos = LAYER_HIGHER;
        types_[R0MINERAL].layerpos = LAYER_LOWER;
        types_[R0MINERAL].resource = 5000;
        types_[UNIT].speed = 2;
        types_[UNIT].resource = 100;
        types_[UNIT].damage = 12;
        types_[GATHERER].speed = 2;
        types_[GATHERER].cangather = 1;
        types_[GATHERER].resource = 80;
        types_[GATHERER].powerdrain = -2;
        types_[SLOW].speed = 1;
        types_[FACTORY].isbuilding = types_[FACTORY].canbuild = 1;
        types_[FACTORY].resource = 500;
        types_[FACTORY].price = 300;
        types_[FACTORY].powerdrain = -10;
        types_[FLYER].flying = 1;
        types_[FLYER].speed = 3;
        types_[FLYER].layerpos = LAYER_HIGHER;
        types_[RADAR].isbuilding = types_[RADAR].isradar = 1;
        types_[RADAR].powerdrain = 25;
        types_[R0MUTATING].powerdrain = -1;
        // Units are 10 pixels wide (size 5), buildings 32 (size 16).
        SetSpriteWidth(UNIT, 10);
        SetSpriteWidth(GATHERER, 10);
        SetSpriteWidth(SLOW, 10);
        SetSpriteWidth(FLYER, 10);
        SetSpriteWidth(FACTORY, 32);
        SetSpriteWidth(RADAR, 32);
        ResetMissionState();
        std::memset(terrain.height_map, 0, sizeof terrain.height_map);
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
    }
    void TearDown() override {
        ResetEntityStore();
        ResetEnemyAi(&mission.enemy_ai);
        std::memcpy(entity_types, saved_types_, sizeof saved_types_);
    }

    void SetSpriteWidth(int type, int width) {
        sprites_.push_back(std::make_unique<EntitySprite>());
        sprites_.back()->frame_width = width;
        types_[type].sprite = sprites_.back().get();
    }

    // Rows of cells from the map's top-left corner: '#' blocked, 'b' building cell, anything else free
    // (letters mark points); the rest of the map is blocked.
    void DrawMap(const std::vector<std::string>& rows) {
        std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
        marks_.clear();
        for (size_t cy = 0; cy < rows.size(); ++cy) {
            for (size_t cx = 0; cx < rows[cy].size(); ++cx) {
                const char c = rows[cy][cx];
                terrain.occupancy_grid[cy][cx] = c == '#'   ? CELL_BLOCKED
                                                 : c == 'b' ? CELL_BUILDING
                                                            : CELL_FREE;
                if (c != '#' && c != '.' && c != 'b') marks_[c] = {int(cx), int(cy)};
            }
        }
    }
    // The centre of the cell marked with a letter.
    int MarkX(char c) { return 16 * marks_.at(c).x + 8; }
    int MarkY(char c) { return 16 * marks_.at(c).y + 8; }

    Entity* Create(int type, int x, int y, uint32_t id) {
        Entity* e = CreateEntity(&mission.entity_list, type, x, y, id, ATTACK_MODE_NONE);
        EXPECT_NE(e, nullptr);
        return e;
    }

    EntityType types_[TEST_TYPES];

private:
    EntityType* saved_types_[ENTITY_TYPE_SLOTS];
    std::vector<std::unique_ptr<EntitySprite>> sprites_;
    std::map<char, PathPoint> marks_;
};

// The points of a waypoint stack from the top.
inline std::vector<std::pair<int, int>> StackPoints(const Waypoint* w) {
    std::vector<std::pair<int, int>> points;
    for (; w; w = w->next) points.emplace_back(w->x, w->y);
    return points;
}
