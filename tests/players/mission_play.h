// A mission played by a scripted player until it is over: every frame the player's look (Frame), each
// second of the mission's clock its decision (Step), as long as the game shows the map. With
// CAMPAIGN_TRACE=1 it prints the state of play every 15 s of game time (the player's summary and what the
// enemy has) and, with DUMP_DIR set, takes a picture every 30 s of where the soldiers away from the rally
// point are. Every frame it also looks for units held by the ground (ground_holds.h). One play may go on over
// several calls (a mission held for a while, then played on).
#pragma once

#include <string>

#include "tests/players/ground_holds.h"
#include "tests/players/player_hands.h"
#include "tests/players/scripted_player.h"

namespace players {

// The state of play in one line, as the traces print it and as a failed case says it, so that a mission
// maker sees why without playing it again: the player's own summary, then the enemy's Tessarin, its army
// (units waiting for its next attack out of the force it wants, units attacking), the unit it is saving
// for and its price, its gatherers against those it wants, its buildings, and the Tessarin left in the
// fields.
std::string StateOfPlay(const std::string& player_summary);

class MissionPlay {
public:
    MissionPlay(PlayerHands& hands, ScriptedPlayer& player) : hands_(hands), player_(player) {}

    // Frames of play, at most `frames`, until the game leaves the map; whether it has (the mission is won,
    // lost, or its game otherwise over).
    bool UntilOver(int frames);
    // The longest ground holds of each side so far (looked at every frame of the play).
    const GroundHolds& Holds() const { return holds_; }

private:
    // One frame's turn of the player and the traces; whether the game has left the map.
    bool Turn();
    // The trace's picture of the soldiers away from home: the camera moved onto them for the next frame to
    // draw, then the picture taken and the camera put back before the player looks again.
    void AimTracePicture();
    void TakeTracePicture();
    void TraceLine() const;

    PlayerHands& hands_;
    ScriptedPlayer& player_;
    GroundHolds holds_;
    bool picture_due_ = false;
    int kept_camera_x_ = 0, kept_camera_y_ = 0;
    long traced_at_ = 0, pictured_at_ = 0; // game seconds
};

} // namespace players
