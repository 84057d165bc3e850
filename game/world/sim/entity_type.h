// Entity types: the 100-slot table filled once from "\main\entity\units.txt". The first fourteen slots have
// fixed meanings the code names directly; other listed types follow from slot 14 in list order. Texts point
// into the type file's text, which the loader keeps for the whole run. The slots are part of the save format
// (a save stores each entity's type as its slot), so the shipped list only ever grows at its end:
// tools/tessarin/tessarin_data/saved_type_order.txt holds the order earlier saves know.
//
// The reader is as tolerant as the file format: a word that is not a keyword is skipped, a number is read as
// atoi reads it (" 100" is 100, "abc" is 0), a flag is 1 only for the number 1, a reference (particle,
// remains, dieentity, a build-list entry) naming a type that is not listed is -1, a block naming no listed
// type has its keys ignored, names past the table's 86 free slots are skipped, and a text ending inside the
// list or a block is read up to its end. Only a file that lacks one of the fixed types is refused: the game
// names those slots and cannot run without them. Everything skipped or read loosely is reported to a note
// callback for the data checker.
//
// Every number is held to the range below, which is what the arithmetic using it carries (hit points and
// damage are scaled by upgrade levels, prices and power are summed into 32-bit accounts, ranges and sight
// are added to positions and squared): a value outside is held to the nearer end. These are the values
// entities can hold, so the save reader's bounds follow them.
//
//   field        range                 field        range
//   price        0 .. 1,000,000        range        0 .. 2,048
//   level        0 .. 64               firerange    0 .. 2,048
//   powerdrain   -10,000 .. 10,000     viewrange    0 .. 2,048
//   damage       0 .. 10,000           radius       0 .. 512
//   resource     0 .. 1,000,000        reloadtime   0 .. 100,000
//   speed        0 .. 255
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/runtime/sound.h" // NO_SAMPLE

class EntitySprite;
class Image;

constexpr int ENTITY_TYPE_SLOTS = 100;
constexpr int TYPE_PRICE_MAX = 1000000;
constexpr int TYPE_LEVEL_MAX = 64;
constexpr int TYPE_POWERDRAIN_MAX = 10000;
constexpr int TYPE_DAMAGE_MAX = 10000;
constexpr int TYPE_RESOURCE_MAX = 1000000;
constexpr int TYPE_SPEED_MAX = 255;
constexpr int TYPE_RANGE_MAX = 2048; // range, firerange and viewrange: past the world's diagonal
constexpr int TYPE_RADIUS_MAX = 512;
constexpr int TYPE_RELOAD_MAX = 100000;
constexpr int FIXED_TYPE_SLOTS = 14;

enum FixedType {
    R0MISSILE = 0,
    R0MINERAL = 1,
    R0MUTATING = 2, // construction site
    R0EXPLOSION0 = 3,
    R0SMOKE1 = 4,
    R0BLUELASER = 5,
    R0REDLASER = 6,
    UPGRADEHEALTH = 7,
    UPGRADEAIR = 8,
    UPGRADEGROUND = 9,
    R0MACHINEGUN = 10,
    R0MACHINEGUN2 = 11,
    R0EMP = 12,
    R0FIREBALL = 13,
};

enum Layer { LAYER_LOWER = 0, LAYER_MIDDLE = 1, LAYER_HIGHER = 2 };
enum WeaponTarget { TARGETAIR = 0, TARGETGROUND = 1, TARGETALL = 2 };
enum WeaponType {
    WEAPONNONE = 0,
    WEAPONMACHINEGUN = 1,
    WEAPONHOMINGMISSILE = 2,
    WEAPONHOMINGBLUELASER = 3,
    WEAPONHOMINGEMP = 4,
    WEAPONHOMINGFIREBALL = 5,
    WEAPONHOWITZER = 6,
    WEAPONHOMINGREDLASER = 7,
    WEAPONDUALMISSILE = 8,
    WEAPONLASER = 9,
    WEAPONDUALLASER = 10,
    WEAPONMACHINEGUN2 = 11,
};
// Events of PlayTypeSound.
enum TypeSoundEvent { SOUND_MOVE = 0, SOUND_ATTACK = 1, SOUND_DIE = 2, SOUND_SPAWN = 3, SOUND_SELECT = 4 };

struct BuildListNode {
    int type; // type index
    BuildListNode* next;
};

struct EntityType {
    const char* name = "";
    const char* description = "";
    int price = 0;
    int base_price = 0;
    int powerdrain = 0;
    int level = 0;
    int base_level = 0;
    const char* image = "0";
    const char* icon = "0";
    int select_sample = NO_SAMPLE, move_sample = NO_SAMPLE, attack_sample = NO_SAMPLE, die_sample = NO_SAMPLE,
        spawn_sample = NO_SAMPLE;
    int remains = -1;
    const char* soundselect = "0";
    const char* soundmove = "0";
    const char* soundattack = "0";
    const char* sounddie = "0";
    const char* soundspawn = "0";
    EntitySprite* sprite = nullptr;
    Image* icon_image = nullptr;
    int dieentity = -1;
    int index = 0;
    const char* list_name = nullptr;
    int layerpos = 0;
    uint8_t available = 0;
    uint8_t canrefine = 0;
    uint8_t isradar = 0;
    uint8_t cansmoke = 0;
    uint8_t canattack = 0;
    uint8_t canbuild = 0;
    int particle = -1;
    uint8_t cangather = 0;
    int damage = 0;
    int firerange = 0;
    uint8_t flying = 0;
    uint8_t isanim = 0;
    uint8_t isfireeffect = 0;
    uint8_t isbuilding = 0;
    int radius = 0;
    int range = 0;
    int viewrange = 0;
    int reloadtime = 0;
    int resource = 0;
    int speed = 0;
    int weapontarget = 0;
    int weapontype = 0;
    BuildListNode* buildlist = nullptr;
};

extern EntityType* entity_types[ENTITY_TYPE_SLOTS];

constexpr char TYPE_FILE_NAME[] = "\\main\\entity\\units.txt";
// The list names of the fixed slots, in slot order.
extern const char* const FIXED_TYPE_NAMES[FIXED_TYPE_SLOTS];

// The fixed projectile types weapons fire: R0MISSILE, R0BLUELASER, R0REDLASER, R0EMP, R0FIREBALL.
bool IsProjectileType(int index);
// The type at an index, null for an index outside the table or an empty slot.
EntityType* TypeAt(int index);

// Frees an earlier load, empties the table, reads and parses "\main\entity\units.txt", then loads every
// type's icon and sprite as shared pictures. A refused file or a damaged picture ends the run with a message
// box naming the file and line and exit status 1 (so does a missing file, inside LoadFile); true otherwise.
bool LoadEntityTypes();
// Parses type-file text into the table (the loader's core, also used by the data checker and tests; it loads
// no pictures). On failure (a fixed type missing, or the text ending inside the list or a block) `error`
// holds the message with its line ("line 12: ...") and the table is empty.
bool ParseEntityTypes(const uint8_t* data, size_t size, char* error, size_t error_size);
// ParseEntityTypes that also reports every word it skips (line, text) to `note` (which may be null).
using TypeFileNote = void (*)(void* user, int line, const char* text);
bool ParseEntityTypesNoted(const uint8_t* data, size_t size, char* error, size_t error_size,
                           TypeFileNote note, void* user);
// Where the last parse found a slot's block and keys, 0 for what it did not find (the data checker's lines).
struct TypeFileLines {
    int listed;
    int block;
    int image;
    int icon;
    int resource;
    int weapontarget;
    int sounds[5]; // select, move, attack, die, spawn
};
const TypeFileLines* TypeLinesAt(int index);
// Frees the records, build lists, sprites, icons and text of the last load and empties the table.
void FreeEntityTypes();
// The lowest slot whose list name equals `list_name`, -1 when none.
int FindEntityType(const char* list_name);
void LoadTypeSounds();
// volume 0-255.
void PlayTypeSound(int type, int event, int volume);
