// The hands of a scripted player: the game driver (tests/game_driver.h) with the input a player at the
// screen gives, and nothing else. Taps and drags of the stylus on the map, taps on the minimap to look
// somewhere, the panel's buttons and build icons, the action key; the points to tap are found on the screen
// as the player sees it (an entity no other covers, open ground). A fixture layer over the driver, so that
// a fixture names the program folder it plays in (ShippedGame<PlayerHands>); the players hold it and the
// cases call it alike, so what it offers is public.
#pragma once

#include <cstdint>

#include "game/runtime/main_window.h"
#include "game/world/sim/entity.h"
#include "tests/game_driver.h"

namespace players {

constexpr int TICKS_PER_SECOND = 1000 / GAME_TICK_MS;
constexpr int FRAMES_PER_MINUTE = 60000 / GAME_TICK_MS;

class PlayerHands : public GameDriverTest {
public:
    using GameDriverTest::SkipScriptsUntil;
    using GameDriverTest::ticks_;

    // The driver's timer period, with what the player earned in it counted (the player's sense of its
    // income; the traces print it).
    void Tick() override;

    // 1. The stylus. A tap is pen down and up at once; the next drawn frame applies it.
    void PenTap(int x, int y);
    // A single tap: a player who means one waits until it cannot be taken for the second tap of an order.
    void Tap(int x, int y);
    // Two taps in one place: an order to what lies there.
    void DoubleTap(int x, int y);
    // A tap with the action key (Z, the handheld's A) held: an order at once.
    void ActionTap(int x, int y);
    // A drag of the stylus over the map, held long enough to count as a rectangle.
    void Drag(int x0, int y0, int x1, int y1);

    // 2. Looking and pointing. The view moves by a tap on the minimap, which centres it on that point.
    void Look(int x, int y);
    static bool OnView(int sx, int sy);
    static bool InBox(const Entity& e, int x, int y, int widen);
    // A screen point on the entity that no entity drawn after it covers (the game takes the last one under
    // the pen), as near its middle as can be; false when it is covered or off the view.
    static bool PointOn(const Entity& target, int* sx, int* sy, bool on_view = true);
    // A screen point of open ground near a world point (drawn height taken off), clear of every entity by a
    // few pixels so that a first tap there selects nothing.
    static bool GroundPoint(int x, int y, int* sx, int* sy);
    // The view moved onto the entity, and the screen point where a tap takes it.
    bool Aim(uint32_t id, int* sx, int* sy);

    // 3. Orders. Selects the one entity by a tap on it; true when it is then the only selected one.
    bool Select(uint32_t id);
    // The selection ordered onto an entity (attack) by two taps on it.
    bool OrderOnto(uint32_t id);
    // The selection ordered onto the Tessarin field at a point (fields have no id of their own).
    bool OrderOntoField(int x, int y);
    // The selection sent to a world point by two taps on the ground there.
    bool OrderTo(int x, int y);
    // Every unit of the player's in the box around a world point, by a drag over it; the number selected.
    int DragAround(int x, int y, int half_x, int half_y);
    void AssignToGroup(int group);
    int RecallGroup(int group);
    // Buys one item at a building: select it, then two taps on the build icon (or one with the action key
    // held). True when the building's queue took it.
    bool Buy(uint32_t building, int type, bool with_key = false);
    bool SetRally(uint32_t building, int x, int y);

    // 4. The mission's clock. Straight into a mission, as a loaded game would go on, the clock started. The
    // enemy's random choices: those of the seed given, else (GAME_SEED) of CAMPAIGN_SEED=N where it is set
    // (for tuning the missions), else the game's own.
    static constexpr uint32_t GAME_SEED = 0;
    void StartMission(const char* mission, uint32_t seed = GAME_SEED);
    long GameSeconds() const;

    long income_ = 0; // Tessarin the player has earned (traces)
    long mission_start_ticks_ = 0;
    bool map_only_ = false; // the stylus is only used on the map and the panel

private:
    long last_tap_ticks_ = -1000;
    int last_tap_x_ = -100, last_tap_y_ = -100;
};

} // namespace players
