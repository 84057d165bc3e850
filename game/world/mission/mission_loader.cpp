// The loader runs its steps in a fixed order because each builds on the last: the mission state is built
// afresh before the maps are decoded into it (a mission that cannot be read leaves that clean state behind
// on its way to the title menu), the heights are converted before the shading, the shading before the
// pre-render, and the mission file is read last, onto terrain that stands. The working pictures are the only
// large allocations; when they fail the player sees a retry count before the game gives up.
#include "game/world/mission/mission_loader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/runtime/image.h"
#include "game/runtime/main_window.h"
#include "game/runtime/screen.h"
#include "game/runtime/sound.h"
#include "game/world/mission/mission_file.h"
#include "game/world/movement/movement.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/rules/fog.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/run_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"
#include "game/world/view/selection.h"
#include "game/world/view/terrain_render.h"
#include "platform/handheld.h"

const char LOADING_BACKGROUND[] = "\\main\\menu\\main.back.bbp";
const char OUT_OF_MEMORY_TEXT[] = "Sorry buddy, not enough memory available. The game will now exit.";

namespace {

constexpr int NAME_SIZE = MISSION_FOLDER_SIZE + 16;

uint16_t* HeapPixels(size_t pixels) {
    return new (std::nothrow) uint16_t[pixels];
}

// The allocator a test installs for the run (SetMissionBufferAllocator), and the load's two working pictures:
// scratch that a load allocates and frees again, null between loads.
MissionBufferAllocator allocate_pixels = HeapPixels;
uint16_t* occupancy_pixels = nullptr;
uint16_t* texture_pixels = nullptr;

void FreeWorkingPictures() {
    delete[] occupancy_pixels;
    occupancy_pixels = nullptr;
    delete[] texture_pixels;
    texture_pixels = nullptr;
}

void Present() {
    if (main_screen) main_screen->Present();
}

void Text(const char* text, int x, int y, int colour) {
    if (main_screen) main_screen->DrawText(text, x, y, colour);
}

// Both working pictures, retrying while memory is short; a picture got in an earlier attempt is kept.
void AllocateWorkingPictures() {
    for (int attempt = 1;; ++attempt) {
        if (!occupancy_pixels) occupancy_pixels = allocate_pixels(OCCUPANCY_PICTURE_PIXELS);
        if (!texture_pixels) texture_pixels = allocate_pixels(TEXTURE_PICTURE_PIXELS);
        if (occupancy_pixels && texture_pixels) return;
        if (attempt == MEMORY_ATTEMPTS) {
            FreeWorkingPictures();
            flow.game_state = STATE_IDLE;
            QueueClear(flow.script_queue);
            ShowMissionBox(OUT_OF_MEMORY_TEXT, L"Error");
            QuitGame(1);
        }
        Text("Memory short, trying to allocate...", 10, 200, 0xFFFF);
        Text("The system may crash, if it does, reset it and manually allocate more program memory.\nTo do "
             "this tap start menu and click Settings. Go to the system tab and then tap the memory icon",
             10, 220, 0xFFFF);
        char retry[32];
        std::snprintf(retry, sizeof retry, "retry: %d / 4", attempt);
        Text(retry, 100, 20 + 10 * attempt, 0x1D3B);
        Present();
        const uint32_t start = GameTicks();
        while (TicksSince(start) < MEMORY_RETRY_MS) Sleep(50);
    }
}

// The bad mission is gone and the queue leads to the title menu.
bool Abandon() {
    FreeWorkingPictures();
    ResetMissionState();
    if (main_screen) main_screen->SetViewport(0, SCREEN_HEIGHT);
    QueueClear(flow.script_queue);
    QueuePush(flow.script_queue, QUEUE_SCRIPT, TITLE_MENU_SCRIPT, QueueEnd::BACK);
    QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    flow.menu_page = MENU_BUTTONS;
    flow.game_state = STATE_NEXT;
    return false;
}

bool MapsRead(const char* height_name, const char* texture_name, const char* occupancy_name) {
    if (!main_screen) return false;
    const char* bad = nullptr;
    if (!main_screen->LoadTga(height_name, HEIGHT_CELLS, HEIGHT_CELLS, &terrain.height_map[0][0]))
        bad = height_name;
    else if (!main_screen->LoadTga(texture_name, TEXEL_CELLS, TEXEL_CELLS, texture_pixels))
        bad = texture_name;
    else if (!main_screen->LoadTga(occupancy_name, GRID_CELLS, GRID_CELLS, occupancy_pixels))
        bad = occupancy_name;
    if (!bad) return true;
    char text[NAME_SIZE + 64];
    std::snprintf(text, sizeof text, "Could not read the map picture\n'%s'", bad);
    ShowMissionBox(text, L"File damaged");
    return false;
}

} // namespace

void SetMissionBufferAllocator(MissionBufferAllocator allocator) {
    allocate_pixels = allocator ? allocator : HeapPixels;
}

bool LoadMission(const char* folder, MissionRead read) {
    // 1. Nothing runs while the mission loads.
    flow.game_state = STATE_IDLE;
    StopMusic();
    // 2. The loading background.
    {
        Image background;
        background.Load(LOADING_BACKGROUND, ImageCopy::SHARED);
        background.Draw();
    }
    // 3. The four file names.
    if (!folder || std::strlen(folder) >= static_cast<size_t>(MISSION_FOLDER_SIZE)) {
        ShowMissionBox("The mission folder's name is too long", L"Error");
        return Abandon();
    }
    char height_name[NAME_SIZE], texture_name[NAME_SIZE], occupancy_name[NAME_SIZE], data_name[NAME_SIZE];
    std::snprintf(height_name, sizeof height_name, "%s\\heightmap.tga", folder);
    std::snprintf(texture_name, sizeof texture_name, "%s\\texture.tga", folder);
    std::snprintf(occupancy_name, sizeof occupancy_name, "%s\\occupancy.tga", folder);
    std::snprintf(data_name, sizeof data_name, "%s\\data.txt", folder);
    Text("loading...", 97, 150, 0xFFFF);
    Present();
    // 4. Working pictures.
    AllocateWorkingPictures();
    // 5. A clean world, then the maps, each at the size the game knows (the heights straight into it).
    ResetMissionState();
    if (!MapsRead(height_name, texture_name, occupancy_name)) return Abandon();
    // 6.-8. The passability grid and the heights.
    FillOccupancyGrid(occupancy_pixels);
    delete[] occupancy_pixels;
    occupancy_pixels = nullptr;
    ConvertHeights();
    // 9.-11. Shadows, the pre-rendered world and the minimap.
    ShadeTexture(texture_pixels);
    Present();
    PreRenderWorld(texture_pixels);
    delete[] texture_pixels;
    texture_pixels = nullptr;
    BuildMinimap();
    // 12. The mission file.
    if (!(read == MissionRead::WHOLE ? ParseMissionFile(data_name) : ParseMissionBriefing(data_name)))
        return Abandon();
    // 13. The view, the defend point, the message line and the clock start afresh.
    if (main_screen) main_screen->SetViewport(0, SCREEN_HEIGHT);
    ClearDefendPoint();
    view.message_text[0] = '\0';
    mission.mission_start_tick = GameTicks();
    // 14. The map view and the minimap show the new pictures.
    world_view.AttachPixels(terrain.world_image);
    minimap_view.AttachPixels(terrain.minimap_pixels);
    // 15. The mission's music.
    if (run.settings.music) PlayMusic();
    return true;
}

void ResetMissionState() {
    // 1. Upgrade levels and prices, technology: the types outlive the mission, these values of theirs do not.
    for (int upgrade : {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR})
        if (EntityType* type = TypeAt(upgrade)) {
            type->price = type->base_price;
            type->level = type->base_level = 1;
        }
    for (EntityType* type : entity_types)
        if (type) type->available = 0;
    // 2. What the mission's lists own: the entities with their index, the wrecks, the enemy's rebuild list,
    //    the rules' nodes.
    ResetEntityStore();
    ResetEnemyAi(&mission.enemy_ai);
    ClearMissionRules();
    // 3. The mission and the view built afresh: every value as a new process has it (a mission begun after
    //    another starts as one begun alone), and the panel's animation from its first frame.
    Reconstruct(mission);
    Reconstruct(terrain);
    Reconstruct(view);
    RestartPanelAnimation();
}
