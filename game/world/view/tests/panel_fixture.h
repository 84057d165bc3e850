// A headless mission for the panel and frame tests: the demo types filled by hand (mission_fixture.h), a
// screen, the panel's pictures and the fog tiles written as small solid .bbp files into the test's program
// folder and loaded as the game loads them, icons for the demo types, a painted world picture and minimap,
// and taps injected through the play handlers. The pictures are made here, so the golden hashes depend on
// nothing outside the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/runtime/image.h"
#include "game/runtime/picture_format.h"
#include "game/runtime/tests/screen_fixture.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/rules/fog.h"
#include "game/world/save/settings.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/tests/flow_fixture.h"
#include "game/world/tests/mission_fixture.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/selection.h"
#include "tests/screen_dump.h"

// A .bbp picture of `frames` plain frames of w x h: a frame is filled with its colour inside a 1-pixel
// border of `edge` (frame k takes colours[k % colours.size()]); with `keyed` the palette's entry 0 is the
// colour key and fills the corners.
inline std::vector<uint8_t> SolidPicture(int w, int h, std::vector<uint16_t> colours, uint16_t edge,
                                         int frames = 1, int ticks = 0) {
    PictureHeader header = {};
    header.strip_width = static_cast<uint16_t>(w * frames);
    header.height = static_cast<uint16_t>(h);
    header.frame_count = static_cast<uint8_t>(frames);
    header.ticks_per_frame = static_cast<uint8_t>(ticks);
    header.loop_first = 1;
    header.loop_last = static_cast<uint8_t>(frames);
    header.palette[1] = edge;
    for (size_t k = 0; k < colours.size(); ++k) header.palette[2 + k] = colours[k];
    std::vector<uint8_t> out(PICTURE_HEADER_SIZE);
    WritePictureHeader(header, out.data());
    for (int f = 0; f < frames; ++f) {
        const uint32_t length = static_cast<uint32_t>(w * h);
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(length >> (8 * b)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                out.push_back(static_cast<uint8_t>(border ? 1 : 2 + f % colours.size()));
            }
    }
    return out;
}

// The panel's pictures and the two fog tile pictures, each a bordered block of its own colour.
template <typename Write> void WritePanelPictures(Write write) {
    struct Picture {
        const char* name;
        int w, h;
        std::vector<uint16_t> colours;
        int frames;
    };
    const Picture pictures[] = {
        {"cross", 31, 31, {0xF81F}, 1},
        {"background", 240, 100, {0x2945}, 1},
        {"resource", 22, 12, {0x8400}, 1},
        {"panel.build", 80, 52, {0x3186}, 1},
        {"icon.sd", 16, 9, {0xC000}, 1},
        {"icon.cancel", 40, 14, {0xC300}, 1},
        {"power", 22, 12, {0x0410}, 1},
        {"infobox", 116, 80, {0x18C3}, 1},
        {"button.group1.active", 18, 11, {0x07E0}, 1},
        {"button.group2.active", 17, 11, {0x07E0}, 1},
        {"button.group3.active", 17, 11, {0x07E0}, 1},
        {"button.group4.active", 17, 11, {0x07E0}, 1},
        {"button.group5.active", 17, 11, {0x07E0}, 1},
        {"button.groupassign.active", 12, 21, {0xFFE0}, 1},
        {"button.menu.active", 36, 13, {0x07FF}, 1},
        {"button.next", 14, 13, {0x4208}, 1},
        {"button.next.active", 14, 13, {0x4208}, 1},
        {"button.previous", 14, 13, {0x4208}, 1},
        {"button.previous.active", 14, 13, {0x4208}, 1},
        {"minimap.unpowered", 64, 64, {0x2104, 0x4208}, 2},
        {"fow0", 16, 16, {0x0000}, FOG_TILE_FRAMES},
        {"fow1", 16, 16, {0x0000}, FOG_TILE_FRAMES},
    };
    for (const Picture& p : pictures)
        write(std::string("\\main\\interface\\") + p.name + ".bbp",
              SolidPicture(p.w, p.h, p.colours, 0x8410, p.frames, 4));
}

// The entity becomes the only one selected.
inline void SelectOnly(Entity* e) {
    for (Entity* n = mission.entity_list; n; n = n->next) n->selected = 0;
    e->selected = 1;
    view.selected_count = 1;
}

class PanelWorld : public WorldScreenRuntimeTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
        PlatformSetTickCount(1000000);
        flow.script_queue = &queue_;
        ResetMissionState();
        mission.mission_start_tick = GameTicks();
        flow.game_state = STATE_PLAYING;
        flow.menu_page = MENU_BUTTONS;
        run.settings = GameSettings{1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0};
        WritePictures();
        LoadPanelImages();
        CreateMissionSurfaces();
        PaintWorld();
        GiveIcons();
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        std::memset(terrain.height_map, 0, sizeof terrain.height_map);
        view.camera_x = view.camera_y = 0;
        view.fps = 30;
        view.last_fps_tick = GameTicks();
    }
    void TearDown() override {
        for (auto& node : build_nodes_) node.reset();
        ResetMissionState();
        QueueClear(&queue_);
        flow.script_queue = nullptr;
        flow.game_state = STATE_IDLE;
        flow.menu_page = MENU_BUTTONS;
        WorldScreenRuntimeTest::TearDown();
    }

    void WritePictures() {
        WritePanelPictures(
            [this](const std::string& name, const std::vector<uint8_t>& bytes) { WriteFile(name, bytes); });
    }
    // Terrain in diagonal bands, and the minimap as its cells' corners.
    void PaintWorld() {
        for (int y = 0; y < WORLD_SIZE; ++y)
            for (int x = 0; x < WORLD_SIZE; ++x)
                terrain.world_image[y * WORLD_SIZE + x] = ((x + y) / 64) % 2 ? 0x4A20 : 0x3A00;
        for (int j = 0; j < GRID_CELLS; ++j)
            for (int i = 0; i < GRID_CELLS; ++i)
                terrain.minimap_pixels[j * GRID_CELLS + i] =
                    terrain.world_image[16 * j * WORLD_SIZE + 16 * i];
    }
    // Every demo type an icon of its own colour.
    void GiveIcons() {
        for (int t = 0; t < DEMO_TYPE_END; ++t) {
            const std::vector<uint8_t> bytes =
                SolidPicture(20, 20, {static_cast<uint16_t>(0x1000 + t * 0x0841)}, 0xFFFF);
            icons_[t].reset(new Image);
            icons_[t]->LoadBytes(bytes.data(), bytes.size());
            types_[t].icon_image = icons_[t].get();
        }
    }
    // Gives the type a build list of these types, all of them available.
    void GiveBuildList(int type, std::vector<int> built) {
        BuildListNode* head = nullptr;
        auto& nodes = build_nodes_[type];
        nodes.reset(new BuildListNode[built.size()]);
        for (size_t k = built.size(); k-- > 0;) {
            nodes[k] = BuildListNode{built[k], head};
            head = &nodes[k];
            if (EntityType* t = TypeAt(built[k])) t->available = 1;
        }
        types_[type].buildlist = head;
    }
    Entity* Make(int type, int x, int y, uint32_t id) {
        Entity* e = CreateEntity(&mission.entity_list, type, x, y, id, 0);
        EXPECT_NE(e, nullptr);
        return e;
    }
    // A pen tap: down and up at one point; far in time from the last tap, so it is a single tap.
    void Tap(int x, int y) {
        PlatformAdvanceClock(1000);
        GamePenDown(Pen(x, y));
        GamePenUp(Pen(x, y));
    }
    // Two taps 100 ms apart: an order tap.
    void DoubleTap(int x, int y) {
        Tap(x, y);
        PlatformAdvanceClock(100);
        GamePenDown(Pen(x, y));
        GamePenUp(Pen(x, y));
    }
    static uint32_t Pen(int x, int y) {
        return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x & 0xFFFF);
    }
    std::vector<std::string> Queue() const {
        std::vector<std::string> all;
        for (const QueueEntry* e = queue_.head; e; e = e->next)
            all.push_back(std::to_string(e->kind) + ":" + (e->text ? e->text : "-"));
        return all;
    }
    uint64_t Hash() const { return HashBackBuffer(*screen_); }
    void Dump(const char* name) const { DumpRgb565(screen_->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, name); }

    MissionTypes types_;
    ScriptQueue queue_{nullptr};
    std::unique_ptr<Image> icons_[DEMO_TYPE_END];
    std::unique_ptr<BuildListNode[]> build_nodes_[DEMO_TYPE_END];
};
