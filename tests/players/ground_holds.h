// The longest time a ground unit of each side stood held by the ground in one game: held still with a way
// ahead, its next step (toward its waypoint, as the movement step takes it) refused by rock, water or a
// building, and no unit in the way. Such a unit waits for nothing that will move; the movement rules plan
// it round the ground soon, so a long hold is a unit left behind. The watcher looks once a frame and only
// reads the world.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct Entity;

namespace players {

class GroundHolds {
public:
    // Frames beyond which a hold counts as a unit left behind.
    static constexpr int LONGEST_ALLOWED = 300;

    // One look at the world, once a frame.
    void Look();
    // The longest hold so far of a side's unit, in frames, and what it was (the unit, where it stood, its
    // waypoint and destination); 0 and "" when none of that side's was held.
    int Longest(bool enemy) const { return longest_[enemy].frames; }
    const std::string& Worst(bool enemy) const { return longest_[enemy].what; }
    // "ground holds: player N frames, enemy M frames", and the worst unit of a side over LONGEST_ALLOWED.
    std::string Report() const;

private:
    struct Hold {
        int x = 0, y = 0, frames = 0;
    };
    struct Record {
        int frames = 0;
        std::string what;
    };
    static bool HeldByGround(const Entity& e);
    void Note(const Entity& e, int frames);

    std::unordered_map<uint32_t, Hold> holds_; // by id, the units held at the last look
    Record longest_[2];                        // the player's, the enemy's
};

} // namespace players
