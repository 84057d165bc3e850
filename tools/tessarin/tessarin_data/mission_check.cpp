// The mission check reads each file with the game's own reader and decoder, so an error here is a refusal or
// a wrong play in the game and a warning what the tolerant reader took loosely; what only the checker asks
// for (a friendly entity, a win condition, free ground under ground entities) is checked on the reader's
// plan, before anything would be placed.
#include "tools/tessarin/tessarin_data/mission_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/runtime/library.h"
#include "game/runtime/tga.h"
#include "game/world/mission/mission_file.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "tools/tessarin/tessarin_data/economy_check.h"
#include "tools/tessarin/tessarin_data/ground_look_check.h"
#include "tools/tessarin/tessarin_data/sight_check.h"

namespace {

// Finds every mission folder and runs the game's own readers over it, reporting through the
// DataFolder. Mission folders come from two places: folders under main and custom on disk that
// hold a data.txt, and library members whose names end in \data.txt. For each folder,
// MissionChecker first reads the three maps, then reads and parses data.txt, then runs its checks
// in a fixed order on the parsed plan. The ground checks run only when all three maps decoded. The
// whole pass is registered as one data check with order 30.
struct MapSpec {
    const char* file;
    int size;
};
// ReadMaps picks the vector to fill by size alone, so the three sizes must differ from one
// another.
const MapSpec MAPS[] = {
    {"heightmap.tga", HEIGHT_CELLS}, {"texture.tga", TEXEL_CELLS}, {"occupancy.tga", GRID_CELLS}};

// False on any stat failure as well as for a non-folder.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Collects the device name of each folder below `host` that holds a file named exactly data.txt,
// so host root/main/m1/data.txt gives "\main\m1". The names are read and the handle closed before
// recursing, so only one directory is open at a time. A folder that cannot be opened is skipped
// without a finding.
void Walk(const std::string& host, const std::string& device, std::vector<std::string>* found) {
    DIR* d = opendir(host.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        const std::string path = host + "/" + name;
        if (IsDirectory(path))
            Walk(path, device + "\\" + name, found);
        else if (name == "data.txt")
            found->push_back(device);
    }
}

int LineOf(const char* error) {
    const char* at = std::strstr(error, "' line ");
    return at ? std::atoi(at + 7) : 0;
}

// The game's entities clamp their positions into the world the same way.
int Clamp(int v) {
    // With 16-px cells, x = 0 becomes 20 and lands in cell 1, and any x at or past WORLD_SIZE
    // becomes 1000.
    return v < 1 ? 20 : v >= WORLD_SIZE ? 1000 : v;
}

bool Flies(int type) {
    const EntityType* t = TypeAt(type);
    return t && t->flying;
}

const char* NameOf(int type) {
    const EntityType* t = TypeAt(type);
    return t && t->list_name ? t->list_name : "?";
}

// Any loaded type counts, whatever its side and whether or not it stands on the map; null slots of
// the table are skipped.
bool Builds(int type) {
    for (const EntityType* t : entity_types)
        for (const BuildListNode* n = t ? t->buildlist : nullptr; n; n = n->next)
            if (n->type == type) return true;
    return false;
}

// Ground entities that start on a building's cells: the game claims the 3x3 block of cells around a building
// when it creates it, so a unit or a field there is shut in, and a building there stands on the other's
// block. Each entity is reported once, at its own line; of two buildings, the one that comes later.
void CheckBuildingCells(DataFolder& folder, const std::string& data, const MissionPlan& plan) {
    const std::vector<MissionEntity>& all = plan.entities;
    for (size_t k = 0; k < all.size(); ++k) {
        const MissionEntity& e = all[k];
        if (Flies(e.type)) continue;
        const bool building = TypeAt(e.type) && TypeAt(e.type)->isbuilding;
        const int cx = Clamp(e.x) / CELL_PIXELS, cy = Clamp(e.y) / CELL_PIXELS;
        // A building is compared only with earlier entries, so of two overlapping buildings only
        // the later one is reported; other entities are compared with all buildings.
        for (size_t b = 0; b < (building ? k : all.size()); ++b) {
            const MissionEntity& owner = all[b];
            if (b == k || !TypeAt(owner.type) || !TypeAt(owner.type)->isbuilding) continue;
            const int bx = Clamp(owner.x) / CELL_PIXELS, by = Clamp(owner.y) / CELL_PIXELS;
            // Within one cell on both axes is the 3x3 block around the building's cell.
            if (std::abs(cx - bx) > 1 || std::abs(cy - by) > 1) continue;
            folder.Report(data, e.line,
                          std::string(NameOf(e.type)) + " at (" + std::to_string(e.x) + ", " +
                              std::to_string(e.y) + ") starts on the cells of the " + NameOf(owner.type) +
                              " of line " + std::to_string(owner.line));
            // Stops at the first owner found, so each entity gives at most one finding.
            break;
        }
    }
}

// One instance per mission folder; Run fills plan_ and the three pixel vectors that the later
// checks read.
class MissionChecker {
public:
    MissionChecker(DataFolder& folder, const std::string& mission)
        : folder_(folder), mission_(mission), data_(mission + "\\data.txt") {}

    void Run() {
        // Only reported; the checks still go on with the full name.
        if (mission_.size() >= static_cast<size_t>(MISSION_FOLDER_SIZE))
            folder_.Report(data_, 0, "the folder's name is longer than the game keeps (149 characters)");
        // The maps are read first, so their findings appear even when data.txt is missing or fails
        // to parse.
        const bool maps = ReadMaps();
        std::vector<uint8_t> bytes;
        if (!folder_.Read(data_, data_, 0, &bytes)) return;
        char error[MISSION_ERROR_SIZE];
        if (!ParseMissionText(bytes.data(), bytes.size(), data_.c_str(), &plan_, error, sizeof error)) {
            // The reader's error may run over several lines; only its first line is kept as the
            // finding.
            folder_.Report(data_, LineOf(error), std::string(error, std::strcspn(error, "\n")));
            return;
        }
        CheckBuildingCells(folder_, data_, plan_);
        CheckRules();
        CheckTexts();
        CheckEnemy();
        CheckMissionSight(folder_, data_, plan_);
        CheckMissionEconomy(folder_, data_, plan_);
        // Without every map, occupancy_ stays zero-filled, and since zero means blocked, every
        // ground entity would be reported.
        if (maps) CheckGround();
    }

private:
    bool ReadMaps() {
        bool all = true;
        for (const MapSpec& m : MAPS) {
            const std::string name = mission_ + "\\" + m.file;
            std::vector<uint8_t> bytes;
            std::vector<uint16_t>& pixels = m.size == GRID_CELLS    ? occupancy_
                                            : m.size == TEXEL_CELLS ? texture_
                                                                    : height_;
            // Zero-filled before the read, so each vector has its full size even when reading or
            // decoding fails.
            pixels.assign(static_cast<size_t>(m.size) * m.size, 0);
            if (!folder_.Read(name, data_, 0, &bytes)) {
                all = false;
                continue;
            }
            // A decode failure is reported as too short; a header that merely disagrees with the
            // expected format is only a warning, since the decode succeeded.
            if (DecodeTga(bytes.data(), bytes.size(), m.size, m.size, pixels.data()) != TGA_OK) {
                folder_.Report(name, 0,
                               "too short for a " + std::to_string(m.size) + "x" + std::to_string(m.size) +
                                   " map as the game reads it");
                all = false;
            } else if (!TgaHeaderAgrees(bytes.data(), bytes.size(), m.size, m.size)) {
                folder_.Warn(name, 0,
                             "the header does not describe a " + std::to_string(m.size) + "x" +
                                 std::to_string(m.size) +
                                 " bottom-up colour-mapped map; the game reads it as one all the same");
            }
        }
        return all;
    }

    void CheckRules() {
        bool friend_found = false, win_found = false;
        for (const MissionEntity& e : plan_.entities) {
            friend_found |= e.side == SIDE_FRIEND;
            win_found |= e.win_destroy || e.win_moveto;
        }
        if (!friend_found) folder_.Report(data_, 0, "the mission has no friendly entity");
        if (!win_found)
            folder_.Report(
                data_, 0,
                "the mission has no win condition on an entity: the game counts it won at its first check");
        // The tolerant reader's notes become warnings at their own lines.
        for (const MissionNote& note : plan_.notes) folder_.Warn(data_, note.line, note.text);
    }

    void CheckTexts() {
        for (const MissionEvent& ev : plan_.events)
            if (ev.node.message && std::strlen(ev.node.message) >= static_cast<size_t>(MESSAGE_TEXT_SIZE))
                folder_.Report(data_, ev.line,
                               "the message is longer than the message line and is cut to 303 characters");
        if (plan_.music) {
            std::vector<uint8_t> bytes;
            // The bytes are discarded; the read is made only for the findings Read reports itself
            // (missing, letter case, unreadable).
            folder_.Read(plan_.music, data_, 0, &bytes);
        }
    }

    void CheckEnemy() {
        if (plan_.gatherer_type.set) {
            const EntityType* t = TypeAt(plan_.gatherer_type.value);
            // An unknown type gives a null entry and is not reported here.
            if (t && !t->cangather)
                folder_.Report(data_, 0,
                               std::string("the enemy's gatheringentity ") +
                                   NameOf(plan_.gatherer_type.value) + " does not gather");
        }
        for (const MissionSetting& u : plan_.unit_types)
            if (u.set && !Builds(u.value))
                folder_.Report(data_, 0,
                               std::string("no type builds the enemy's unit type ") + NameOf(u.value) +
                                   ": the enemy never produces it");
    }

    bool Blocked(int x, int y) const {
        const int cx = Clamp(x) / CELL_PIXELS, cy = Clamp(y) / CELL_PIXELS;
        // Occupancy pixel 0 means blocked; coordinates go through Clamp, just as entity positions
        // do.
        return occupancy_[static_cast<size_t>(cy) * GRID_CELLS + cx] == 0;
    }

    void CheckGround() {
        for (const MissionEntity& e : plan_.entities) {
            if (Flies(e.type)) continue;
            if (Blocked(e.x, e.y))
                folder_.Report(data_, e.line,
                               std::string(NameOf(e.type)) + " at (" + std::to_string(e.x) + ", " +
                                   std::to_string(e.y) + ") stands on a blocked cell");
            if (e.win_moveto && Blocked(e.win_x, e.win_y))
                folder_.Report(data_, e.line,
                               std::string("the goal of ") + NameOf(e.type) + " lies on a blocked cell");
        }
        for (const MissionEvent& ev : plan_.events) {
            const ConditionNode& n = ev.node;
            // For a spawn, p1 is the type and (p2, p3) the position.
            if (n.action == ACTION_SPAWN && !Flies(n.p1) && Blocked(n.p2, n.p3))
                folder_.Report(data_, ev.line,
                               std::string("the spawn of ") + NameOf(n.p1) + " lies on a blocked cell");
        }
        // Ground the pre-render could paint in the white that marks unpainted pixels.
        int white = 0;
        // In RGB565, red is 31, green at least 62 of 63 and blue 31, so 0xFFFF and 0xFFDF both
        // count.
        for (uint16_t p : texture_) white += (p >> 11) == 31 && ((p >> 5) & 0x3F) >= 62 && (p & 0x1F) == 31;
        if (white)
            folder_.Report(mission_ + "\\texture.tga", 0,
                           std::to_string(white) +
                               " texels are so near white that the world picture may show holes");
        // Ground drawn otherwise than units can walk it.
        CheckDrawnGround(folder_, mission_ + "\\texture.tga", texture_, occupancy_);
    }

    DataFolder& folder_;
    std::string mission_;
    std::string data_;
    MissionPlan plan_;
    std::vector<uint16_t> height_, texture_, occupancy_;
};

void CheckMissions(DataFolder& folder) {
    // The registered entry point: one MissionChecker pass per folder found.
    for (const std::string& mission : FindMissionFolders(folder.Root())) CheckMissionFolder(folder, mission);
}

} // namespace

// Disk folders come first, then library members; sorting and removing duplicates drops a folder
// found in both places only when both are spelled exactly alike.
std::vector<std::string> FindMissionFolders(const std::string& host_root) {
    std::vector<std::string> found;
    for (const char* top : {"main", "custom"}) Walk(host_root + "/" + top, std::string("\\") + top, &found);
    // The members "<folder>\data.txt" of the opened libraries (names ignore letter case, as the game's).
    static const char DATA[] = "\\data.txt";
    // Nine characters, the length of "\data.txt"; a name no longer than that has no folder part
    // and is skipped.
    const size_t tail = sizeof DATA - 1;
    for (int i = 0; i < library_entry_count; ++i) {
        const std::string name = library_entries[i].name;
        if (name.size() <= tail) continue;
        std::string end = name.substr(name.size() - tail);
        for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the tail is lowered for the comparison; the folder part keeps its letter case.
        if (end == DATA) found.push_back(name.substr(0, name.size() - tail));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void CheckMissionFolder(DataFolder& folder, const std::string& mission) {
    MissionChecker(folder, mission).Run();
}

// RegisteredDataChecks sorts stably by this order, so checks that share the same order value run
// in registration order.
DATA_CHECK(missions, 30, CheckMissions);
