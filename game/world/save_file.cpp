// The save file's layout, written and read one field at a time at the offsets of its records, so the file
// is the same on every machine whatever the size of our pointers and structures. Pointer words are 0 or 1
// and reserved bytes are 0. The reader takes the file as untrusted: a record is only read when the bytes
// are there, every list ends because every element consumes bytes of a bounded file, and every value that
// indexes a table, names a type or a side, or places something on the map is checked before it is kept.
#include "save_file.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>

#include "entity_drawing.h"
#include "entity_sprite.h"
#include "entity_type.h"
#include "entity_update.h"
#include "flow_state.h"
#include "fog.h"
#include "frame_state.h"
#include "game_clock.h"
#include "interface_panel.h"
#include "mission_loader.h"

namespace {

// Coordinates kept by entities, paths and the AI: the world and as far again around it (-1 marks none).
constexpr int32_t COORD_MIN = -WORLD_SIZE;
// IsCoord accepts everything from COORD_MIN to COORD_MAX inclusive. That covers the world plus one
// world's width on every side, so the -1 meaning "none" passes without a special case.
constexpr int32_t COORD_MAX = 2 * WORLD_SIZE;
// Hit points, damage, loads, timers and Tessarin: far above anything the game reaches, far below overflow.
constexpr int32_t VALUE_LIMIT = 1 << 28;
// ReadQueue accepts kinds 0 through this value only. A queue kind numbered above QUEUE_EPISODE
// would be written but refused when the save is loaded.
constexpr int QUEUE_KIND_LAST = QUEUE_EPISODE;
// An episode queue entry's text must be one digit from '0' to '0' + EPISODE_LAST. With 9 that is
// '0' to '9', so "10" is refused for its length.
constexpr int EPISODE_LAST = 9;

// Texts of the last applied save (entity names, event messages, queue texts): the world refers to them and
// does not own them.
std::deque<std::string> loaded_texts;

// ---- Writing ----

class Writer {
public:
    // The writer only appends to the caller's vector and never clears it; EncodeSaveFile clears it
    // first. The vector stays owned by the caller.
    explicit Writer(std::vector<uint8_t>* out) : out_(out) {}
    // Copies bytes as they lie in memory. It is used only for byte arrays (pixels already split,
    // the folder, small flag arrays, fog), whose layout does not depend on the machine.
    void Bytes(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        out_->insert(out_->end(), p, p + size);
    }
    // Always little-endian, whatever the host's order: 0x01020304 is written as 04 03 02 01.
    void Word(uint32_t v) {
        uint8_t b[4];
        Put32(b, v);
        Bytes(b, 4);
    }
    // Only whether the pointer is set is stored, as 0 or 1. The reader treats any nonzero word as
    // "present" and rebuilds the link itself.
    void Pointer(const void* p) { Word(p ? 1 : 0); }
    // The length word counts the NUL: "ab" becomes the word 3, then 'a', 'b', 0. Reader::Text
    // accepts exactly this shape and nothing looser.
    void Text(const char* text) {
        const size_t length = std::strlen(text) + 1;
        Word(static_cast<uint32_t>(length));
        Bytes(text, length);
    }
    // Static so that Put can fill a fixed-size record in place before the whole record is
    // appended.
    static void Put32(uint8_t* at, uint32_t v) {
        at[0] = static_cast<uint8_t>(v);
        at[1] = static_cast<uint8_t>(v >> 8);
        at[2] = static_cast<uint8_t>(v >> 16);
        at[3] = static_cast<uint8_t>(v >> 24);
    }

private:
    // Not owned; it must outlive the writer.
    std::vector<uint8_t>* out_;
};

// A signed value is stored through its unsigned two's-complement form, so -1 becomes FF FF FF FF,
// and Field turns it back into -1.
void Put(uint8_t* record, size_t offset, int32_t v) {
    Writer::Put32(record + offset, static_cast<uint32_t>(v));
}

// The offsets here are the same ones ReadEntity reads, so the two must change together. Byte-wide
// fields keep only their low 8 bits, and every offset not listed stays zero as a reserved byte.
void PutEntity(const Entity& e, bool has_next, uint8_t* r) {
    // Zeroing first keeps the gaps between fields (for example bytes 24 to 31) at 0, so the same
    // world always gives the same file.
    std::memset(r, 0, SAVE_ENTITY_BYTES);
    const int32_t fields[][2] = {
        {0, e.x},
        {4, e.y},
        {8, e.z},
        {12, e.lift},
        {16, e.waypoint_x},
        {20, e.waypoint_y},
        {32, e.dest_x},
        {36, e.dest_y},
        {48, e.leg_goal_x},
        {52, e.leg_goal_y},
        {64, e.prev_x},
        {68, e.prev_y},
        {80, e.rally_x},
        {84, e.rally_y},
        {96, e.deferred_x},
        {100, e.deferred_y},
        {116, e.hit_points},
        {120, e.repair_timer},
        {124, e.max_hit_points},
        {128, e.load},
        {132, e.name ? 1 : 0},
        {136, e.harvest_x},
        {140, e.harvest_y},
        {160, e.produce_type},
        {164, static_cast<int32_t>(e.stuck_frames)},
        {168, e.spawn_x},
        {172, e.spawn_y},
        {188, e.facing},
        {192, e.speed},
        {196, static_cast<int32_t>(e.id)},
        {200, e.size},
        {208, e.damage},
        {212, e.range},
        {216, e.viewrange},
        {224, static_cast<int32_t>(e.target_id)},
        {232, e.particle},
        {236, e.remains},
        {244, e.weapontype},
        {248, e.weapontarget},
        {252, e.muzzle_x},
        {256, e.muzzle_y},
        {268, e.reloadtime},
        {272, e.weapon_timer},
        {280, e.coarse_path ? 1 : 0},
        {284, e.fine_path ? 1 : 0},
        {288, e.production ? 1 : 0},
        {292, has_next ? 1 : 0},
        {296, e.anim ? 1 : 0},
        {300, e.attack_mode},
    };
    // Each pair is {byte offset, value}, written as one little-endian word.
    for (const auto& f : fields) Put(r, static_cast<size_t>(f[0]), f[1]);
    r[152] = e.cangather;
    r[153] = e.harvesting;
    r[154] = e.isanim;
    r[155] = e.half_step;
    r[156] = e.ghost_move;
    // The type is one byte; ReadEntity reads it back through int8_t, so a stored 0xFF becomes type
    // -1.
    r[184] = static_cast<uint8_t>(e.type);
    r[185] = e.selected;
    r[186] = e.replanned;
    r[204] = e.flying;
    r[220] = e.isbuilding;
    r[221] = e.canbuild;
    r[228] = e.canattack;
    r[240] = e.hold_target;
    r[276] = e.smoke_timer;
    r[304] = static_cast<uint8_t>(e.pending_build);
}

// Writes a header (presence word, countdown end, countdown result), then one fixed record per node
// in list order. A node's message follows its record only when messages is set and the node has
// one. With messages false, the text flag stays 0 even for a node that holds a message, which
// matches ReadConditions ignoring that flag for the win and lose lists.
void WriteConditions(Writer& w, const ConditionList& list, bool messages) {
    w.Pointer(list.head);
    w.Word(static_cast<uint32_t>(list.countdown_end));
    w.Word(static_cast<uint32_t>(list.countdown_result));
    for (const ConditionNode* n = list.head; n; n = n->next) {
        // Zero-initialised so the unlisted bytes 12 to 19 and the bytes after 64 stay 0.
        uint8_t r[SAVE_CONDITION_BYTES] = {};
        const bool text = messages && n->message;
        const int32_t fields[][2] = {
            {0, text ? 1 : 0}, {4, n->x},        {8, n->y},       {20, n->threshold},   {24, n->count},
            {28, n->subject},  {32, n->trigger}, {36, n->action}, {40, n->p1},          {44, n->p2},
            {48, n->p3},       {52, n->p4},      {56, n->p5},     {60, n->next ? 1 : 0}};
        for (const auto& f : fields) Put(r, static_cast<size_t>(f[0]), f[1]);
        r[64] = n->fired;
        w.Bytes(r, sizeof r);
        if (text) w.Text(n->message);
    }
}

// ---- Reading ----

class Reader {
public:
    // The reader is a forward cursor over a buffer the caller owns. The error buffer may be null
    // or of size 0: the reader still fails, it just reports nothing.
    Reader(const uint8_t* data, size_t size, char* error, size_t error_size)
        : data_(data), size_(size), error_(error), error_size_(error_size) {}
    size_t offset() const { return at_; }
    bool failed() const { return failed_; }
    // The next `size` bytes, null (and the reader failed) when the file ends before them.
    const uint8_t* Take(size_t size, const char* what) {
        // Once failed, every later Take returns null. A chain of reads therefore stops at the
        // first problem, and that problem's message is the one kept.
        if (failed_) return nullptr;
        // Compared as size > size_ - at_ rather than at_ + size > size_. Since at_ never passes
        // size_, the subtraction cannot wrap, and a huge size from the file cannot wrap the sum
        // either.
        if (size > size_ - at_) {
            Fail("the file ends inside %s", what);
            return nullptr;
        }
        const uint8_t* p = data_ + at_;
        at_ += size;
        return p;
    }
    bool Word(uint32_t* v, const char* what) {
        const uint8_t* p = Take(4, what);
        if (!p) return false;
        *v = Get32(p);
        return true;
    }
    // A stored text: its length with the NUL, bounded, then the text ending in its only NUL.
    bool Text(std::string* text, const char* what) {
        // Kept so that an error points at the length word that began the text, not at the bytes
        // after it.
        const size_t start = at_;
        uint32_t length = 0;
        if (!Word(&length, what)) return false;
        // A length of 0 cannot hold the NUL. The upper bound caps one text at SAVE_TEXT_MAX bytes,
        // whatever the file's size.
        if (length < 1 || length > SAVE_TEXT_MAX)
            return FailAt(start, "%s has a bad length %u", what, length);
        const uint8_t* p = Take(length, what);
        if (!p) return false;
        // Refuses an embedded NUL: "a\0b\0" with length 4 fails. The kept string and its c_str()
        // therefore always say the same thing.
        if (p[length - 1] != 0 || std::memchr(p, 0, length - 1))
            return FailAt(start, "%s is not one terminated text", what);
        // length - 1 drops the stored NUL; std::string adds its own.
        text->assign(reinterpret_cast<const char*>(p), length - 1);
        return true;
    }
    // Little-endian assembly: the bytes 04 03 02 01 give 0x01020304. It is the inverse of
    // Writer::Put32.
    static uint32_t Get32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    // Reports at the current offset, which is just past whatever was taken last. FailAt names an
    // earlier offset instead. Both return false so callers can write "return r.Fail(...)".
    bool Fail(const char* format, ...) {
        va_list args;
        va_start(args, format);
        Report(at_, format, args);
        va_end(args);
        return false;
    }
    bool FailAt(size_t offset, const char* format, ...) {
        va_list args;
        va_start(args, format);
        Report(offset, format, args);
        va_end(args);
        return false;
    }

private:
    // Only the first failure is recorded; later reports return early. The message is "offset N:
    // what", with the detail cut to 200 bytes and the whole to error_size_.
    void Report(size_t offset, const char* format, va_list args) {
        if (failed_) return;
        failed_ = true;
        // failed_ is already set here, so a reader without an error buffer still stops every later
        // read.
        if (!error_ || !error_size_) return;
        char what[200];
        std::vsnprintf(what, sizeof what, format, args);
        std::snprintf(error_, error_size_, "offset %zu: %s", offset, what);
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    char* error_;
    size_t error_size_;
    bool failed_ = false;
};

// Reinterprets the unsigned word as signed: 0xFFFFFFFF gives -1, which is how "none" values come
// back.
int32_t Field(const uint8_t* record, size_t offset) {
    return static_cast<int32_t>(Reader::Get32(record + offset));
}

// Validity of a type is whatever TypeAt finds in the loaded type table, so the accepted range
// follows that table rather than a constant.
bool IsType(int type) {
    return TypeAt(type) != nullptr;
}
// -1 is the stored "none" for optional type fields such as produce_type or the AI's gatherer type.
bool IsTypeOrNone(int type) {
    return type == -1 || IsType(type);
}
bool IsCoord(int32_t v) {
    return v >= COORD_MIN && v <= COORD_MAX;
}
bool IsValue(int32_t v) {
    return v >= -VALUE_LIMIT && v <= VALUE_LIMIT;
}
bool InRange(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

// The fixed offsets from 40 onward assume the unit types fill the first 40 bytes; the rebuild
// presence word sits at 80. Every value is checked before anything else is read, and rebuild
// entries are collected in out->rebuild, to be linked only when applied.
bool ReadAi(Reader& r, SaveContents* out) {
    const size_t start = r.offset();
    const uint8_t* p = r.Take(SAVE_AI_BYTES, "the enemy's record");
    if (!p) return false;
    EnemyAi& ai = out->ai;
    for (int i = 0; i < AI_UNIT_TYPES; ++i) ai.unit_types[i] = Field(p, 4 * static_cast<size_t>(i));
    ai.attack_force_size = Field(p, 40);
    ai.target_x = Field(p, 44);
    ai.target_y = Field(p, 48);
    ai.wanted_gatherers = Field(p, 52);
    ai.gatherer_type = Field(p, 56);
    ai.gatherer_count = Field(p, 60);
    ai.command_type = Field(p, 64);
    ai.build_period = Field(p, 68);
    ai.defend_x = Field(p, 72);
    ai.defend_y = Field(p, 76);
    // The pointer in the record read from the file is never trusted; the list is rebuilt from
    // out->rebuild by ApplySaveContents.
    ai.rebuild_list = nullptr;
    bool ok = IsTypeOrNone(ai.gatherer_type) && IsTypeOrNone(ai.command_type) && IsCoord(ai.target_x) &&
              IsCoord(ai.target_y) && IsCoord(ai.defend_x) && IsCoord(ai.defend_y) &&
              InRange(ai.attack_force_size, 0, VALUE_LIMIT) && InRange(ai.wanted_gatherers, 0, VALUE_LIMIT) &&
              InRange(ai.gatherer_count, 0, VALUE_LIMIT) && InRange(ai.build_period, 0, VALUE_LIMIT);
    // Chained with ok && so a single bad unit type keeps the whole record refused.
    for (int32_t t : ai.unit_types) ok = ok && IsTypeOrNone(t);
    if (!ok) return r.FailAt(start, "the enemy's record holds a value out of range");
    // The rebuild list.
    bool more = Field(p, 80) != 0;
    // Each entry consumes SAVE_REBUILD_BYTES of a bounded file, so a chain of "more" flags cannot
    // loop forever; it ends in a failed Take at worst.
    while (more) {
        const size_t at = r.offset();
        const uint8_t* q = r.Take(SAVE_REBUILD_BYTES, "a rebuild entry");
        if (!q) return false;
        RebuildEntry e{};
        e.type = Field(q, 0);
        e.x = Field(q, 4);
        e.y = Field(q, 8);
        // Offsets 12 and 16 hold the two zero words the writer puts in each entry; the reader
        // skips them.
        e.attempts = Field(q, 20);
        if (!IsType(e.type) || !IsCoord(e.x) || !IsCoord(e.y) || !InRange(e.attempts, 0, VALUE_LIMIT))
            return r.FailAt(at, "a rebuild entry holds a value out of range");
        out->rebuild.push_back(e);
        // An entry is six words (type, x, y, two zeros, attempts), and its next flag is at byte
        // 24.
        more = Field(q, 24) != 0;
    }
    return true;
}

bool ReadValues(Reader& r, SaveContents* out) {
    const size_t start = r.offset();
    const uint8_t* p = r.Take(SAVE_VALUE_WORDS * 4, "the mission's values");
    if (!p) return false;
    out->camera_x = Field(p, 0);
    out->camera_y = Field(p, 4);
    // Id counters are read as unsigned. The checks below allow a counter to sit at the very end of
    // its range, as a counter that has run out does.
    out->next_enemy_id = static_cast<uint32_t>(Field(p, 8));
    out->next_friendly_id = static_cast<uint32_t>(Field(p, 12));
    out->selected_count = Field(p, 16);
    out->elapsed_ms = static_cast<uint32_t>(Field(p, 20));
    out->health_level = Field(p, 24);
    out->ground_level = Field(p, 28);
    out->air_level = Field(p, 32);
    out->enemy_health_level = Field(p, 36);
    out->enemy_ground_level = Field(p, 40);
    out->enemy_air_level = Field(p, 44);
    // The reserved words are not checked; they are carried through and written back unchanged.
    for (int i = 0; i < 6; ++i) out->reserved[i] = Field(p, 48 + 4 * static_cast<size_t>(i));
    // Ids may have run out (a counter stops at the end of its range).
    bool ok = InRange(out->camera_x, 0, CAMERA_MAX_X) && InRange(out->camera_y, 0, CAMERA_MAX_Y) &&
              out->next_friendly_id >= FIRST_FRIENDLY_ID && out->next_friendly_id <= PROJECTILE_ID &&
              out->next_enemy_id >= PROJECTILE_ID && out->next_enemy_id <= FIRST_ENEMY_ID &&
              InRange(out->selected_count, 0, VALUE_LIMIT);
    // Every upgrade level, the player's and the enemy's, must be from 1 to SAVE_LEVEL_MAX. The
    // writer stores 1 when an upgrade type is missing.
    for (int32_t level : {out->health_level, out->ground_level, out->air_level, out->enemy_health_level,
                          out->enemy_ground_level, out->enemy_air_level})
        ok = ok && InRange(level, 1, SAVE_LEVEL_MAX);
    if (!ok) return r.FailAt(start, "the mission's values hold one out of range");
    // Groups, accounts, the radar flag.
    const uint8_t* g = r.Take(SAVE_GROUP_BYTES, "the groups");
    if (!g) return false;
    // Group members are kept as raw ids, without checking that an entity with that id exists.
    for (int i = 0; i < GROUP_COUNT; ++i)
        for (int k = 0; k < GROUP_SIZE; ++k)
            out->groups[i][k] = Reader::Get32(g + 4 * (static_cast<size_t>(i) * GROUP_SIZE + k));
    // The enemy's account comes first, as EncodeSaveFile writes them.
    for (ResourceAccount* account : {&out->enemy_account, &out->player_account}) {
        const size_t at = r.offset();
        const uint8_t* a = r.Take(SAVE_ACCOUNT_BYTES, "an account");
        if (!a) return false;
        account->amount = Field(a, 0);
        account->power = Field(a, 4);
        // The radar flag is byte 8 of a 4-byte padded word; bytes 9 to 11 are written as 0 and
        // never read.
        account->has_radar = a[8];
        if (!IsValue(account->amount) || !IsValue(account->power) || account->has_radar > 1)
            return r.FailAt(at, "an account holds a value out of range");
    }
    const uint8_t* radar = r.Take(1, "the radar flag");
    if (!radar) return false;
    out->radar_always_on = *radar;
    // Fail rather than FailAt, so the offset named is the one just after the radar byte.
    if (*radar > 1) return r.Fail("the radar flag is neither on nor off");
    return true;
}

// Checks every coordinate, every bounded value and every enum-like field of a decoded entity
// before it is kept. Note that pending_build uses 0, not -1, for "none".
bool EntityIsSound(const Entity& e) {
    for (int32_t c : {e.x,       e.y,       e.z,          e.lift,       e.waypoint_x, e.waypoint_y,
                      e.dest_x,  e.dest_y,  e.leg_goal_x, e.leg_goal_y, e.prev_x,     e.prev_y,
                      e.rally_x, e.rally_y, e.deferred_x, e.deferred_y, e.harvest_x,  e.harvest_y,
                      e.spawn_x, e.spawn_y, e.muzzle_x,   e.muzzle_y})
        if (!IsCoord(c)) return false;
    for (int32_t v :
         {e.hit_points, e.repair_timer, e.max_hit_points, e.load, e.damage, e.reloadtime, e.weapon_timer})
        if (!IsValue(v)) return false;
    return IsType(e.type) && IsTypeOrNone(e.produce_type) && IsTypeOrNone(e.particle) &&
           IsTypeOrNone(e.remains) && (e.pending_build == 0 || IsType(e.pending_build)) &&
           InRange(e.facing, 0, 7) && InRange(e.speed, 0, WORLD_SIZE) && InRange(e.size, 0, WORLD_SIZE) &&
           InRange(e.range, 0, COORD_MAX) && InRange(e.viewrange, 0, COORD_MAX) &&
           InRange(e.weapontype, WEAPONNONE, WEAPONMACHINEGUN2) &&
           InRange(e.weapontarget, TARGETAIR, TARGETALL) &&
           InRange(e.attack_mode, ATTACK_MODE_NONE, ATTACK_MODE_ATTACKING) && e.id <= FIRST_ENEMY_ID &&
           e.stuck_frames <= static_cast<uint32_t>(VALUE_LIMIT);
}

// One entity record with what follows it; *more tells whether another entity follows.
bool ReadEntity(Reader& r, SaveContents* out, bool first, bool* more) {
    // Kept so that range errors point at the start of the entity record.
    const size_t start = r.offset();
    const uint8_t* p = r.Take(SAVE_ENTITY_BYTES, "an entity");
    if (!p) return false;
    SavedEntity s;
    Entity& e = s.record;
    // Starts from a default Entity, so every field the record does not carry (pointers, runtime
    // state) has its default value rather than leftovers.
    e = Entity{};
    e.x = Field(p, 0);
    e.y = Field(p, 4);
    e.z = Field(p, 8);
    e.lift = Field(p, 12);
    e.waypoint_x = Field(p, 16);
    e.waypoint_y = Field(p, 20);
    e.dest_x = Field(p, 32);
    e.dest_y = Field(p, 36);
    e.leg_goal_x = Field(p, 48);
    e.leg_goal_y = Field(p, 52);
    e.prev_x = Field(p, 64);
    e.prev_y = Field(p, 68);
    e.rally_x = Field(p, 80);
    e.rally_y = Field(p, 84);
    e.deferred_x = Field(p, 96);
    e.deferred_y = Field(p, 100);
    e.hit_points = Field(p, 116);
    e.repair_timer = Field(p, 120);
    e.max_hit_points = Field(p, 124);
    e.load = Field(p, 128);
    s.has_name = Field(p, 132) != 0;
    e.harvest_x = Field(p, 136);
    e.harvest_y = Field(p, 140);
    e.cangather = p[152];
    e.harvesting = p[153];
    e.isanim = p[154];
    e.half_step = p[155];
    e.ghost_move = p[156];
    e.produce_type = Field(p, 160);
    e.stuck_frames = static_cast<uint32_t>(Field(p, 164));
    e.spawn_x = Field(p, 168);
    e.spawn_y = Field(p, 172);
    // Read as int8_t to match the one-byte type written by PutEntity.
    e.type = static_cast<int8_t>(p[184]);
    e.selected = p[185];
    e.replanned = p[186];
    e.facing = Field(p, 188);
    e.speed = Field(p, 192);
    e.id = static_cast<uint32_t>(Field(p, 196));
    e.size = Field(p, 200);
    e.flying = p[204];
    e.damage = Field(p, 208);
    e.range = Field(p, 212);
    e.viewrange = Field(p, 216);
    e.isbuilding = p[220];
    e.canbuild = p[221];
    e.target_id = static_cast<uint32_t>(Field(p, 224));
    e.canattack = p[228];
    e.particle = Field(p, 232);
    e.remains = Field(p, 236);
    e.hold_target = p[240];
    e.weapontype = Field(p, 244);
    e.weapontarget = Field(p, 248);
    e.muzzle_x = Field(p, 252);
    e.muzzle_y = Field(p, 256);
    e.reloadtime = Field(p, 268);
    e.weapon_timer = Field(p, 272);
    e.smoke_timer = p[276];
    // Only the coarse path flag is read. The fine path and animation flags (284 and 296) are not
    // read: the load leaves fine_path null and gives every entity a new animation.
    const bool has_path = Field(p, 280) != 0;
    s.has_queue = Field(p, 288) != 0;
    *more = Field(p, 292) != 0;
    e.attack_mode = Field(p, 300);
    e.pending_build = static_cast<int8_t>(p[304]);
    // 1. The marker of an empty list: the only record, with nothing attached.
    if (e.type == SAVE_NO_ENTITY_TYPE && first && !*more && !has_path && !s.has_queue && !s.has_name)
        return true;
    // A record that is the empty-list marker returned above without being added. Any other record,
    // including one with the marker's type that is not first or has things attached, must pass
    // every check.
    if (!EntityIsSound(e)) return r.FailAt(start, "an entity holds a value out of range");
    // 2. Its production queue.
    if (s.has_queue) {
        const size_t at = r.offset();
        const uint8_t* q = r.Take(SAVE_QUEUE_BYTES, "a production queue");
        if (!q) return false;
        s.queue.progress = Field(q, 0);
        s.queue.build_time = Field(q, 4);
        bool ok = InRange(s.queue.progress, 0, VALUE_LIMIT) && InRange(s.queue.build_time, 0, VALUE_LIMIT);
        for (int i = 0; i < PRODUCTION_SLOTS; ++i) {
            // Slot i is two words at 8 + 8i (type, -1 for empty) and 12 + 8i (param).
            s.queue.slots[i].type = Field(q, 8 + 8 * static_cast<size_t>(i));
            s.queue.slots[i].param = Field(q, 12 + 8 * static_cast<size_t>(i));
            ok = ok && IsTypeOrNone(s.queue.slots[i].type) && IsValue(s.queue.slots[i].param);
        }
        if (!ok) return r.FailAt(at, "a production queue holds a value out of range");
    }
    // 3. Its coarse path, from the top.
    for (bool node = has_path; node;) {
        const size_t at = r.offset();
        const uint8_t* q = r.Take(SAVE_NODE_BYTES, "a path");
        if (!q) return false;
        // The link is left null here; ApplySaveContents links the nodes in file order.
        const Waypoint w{Field(q, 0), Field(q, 4), Field(q, 8), nullptr};
        if (!IsCoord(w.x) || !IsCoord(w.y) || !IsCoord(w.z))
            return r.FailAt(at, "a path node lies out of range");
        // Caps the nodes of one path at SAVE_PATH_MAX, whatever the file holds.
        if (s.coarse_path.size() == SAVE_PATH_MAX)
            return r.FailAt(at, "a path is longer than the map allows");
        s.coarse_path.push_back(w);
        // A node is 16 bytes, with its next flag at 12; the wreck records use the same size.
        node = Field(q, 12) != 0;
    }
    // 4. Its name.
    if (s.has_name && !r.Text(&s.name, "an entity's name")) return false;
    // Moved, so a long path or name is not copied again.
    out->entities.push_back(std::move(s));
    return true;
}

// Each entry is three words (kind, text flag, next flag), followed by its text when it has one. A
// lone first entry of kind SAVE_NO_QUEUE_KIND with no text and no next is the writer's marker for
// an empty queue.
bool ReadQueue(Reader& r, SaveContents* out) {
    for (bool first = true, more = true; more; first = false) {
        const size_t start = r.offset();
        const uint8_t* p = r.Take(SAVE_QUEUE_ENTRY_BYTES, "the script queue");
        if (!p) return false;
        SavedQueueEntry q;
        q.kind = Field(p, 0);
        q.has_text = Field(p, 4) != 0;
        more = Field(p, 8) != 0;
        // The marker adds nothing, so out->queue stays empty.
        if (q.kind == SAVE_NO_QUEUE_KIND && first && !more && !q.has_text) return true;
        if (!InRange(q.kind, 0, QUEUE_KIND_LAST)) return r.FailAt(start, "a queue entry of unknown kind");
        if (q.has_text && !r.Text(&q.text, "a queue entry's text")) return false;
        // The kinds the flow reads a text of must have one; a folder must fit its buffer, an episode be one.
        const bool needs_text = q.kind == QUEUE_SCRIPT || q.kind == QUEUE_MISSION ||
                                q.kind == QUEUE_BRIEFING || q.kind == QUEUE_MESSAGE ||
                                q.kind == QUEUE_EPISODE;
        // Kinds whose text the flow reads cannot be stored without one. Other kinds may have a
        // text or not.
        if (needs_text && !q.has_text) return r.FailAt(start, "a queue entry lacks its text");
        const bool folder = q.kind == QUEUE_MISSION || q.kind == QUEUE_BRIEFING ||
                            q.kind == QUEUE_END_MISSION || q.kind == QUEUE_PLAY;
        // The text must be shorter than MISSION_FOLDER_SIZE, so that a folder of
        // MISSION_FOLDER_SIZE - 1 characters still fits with its NUL.
        if (folder && q.text.size() >= static_cast<size_t>(MISSION_FOLDER_SIZE))
            return r.FailAt(start, "a queue entry's folder is too long");
        // Exactly one character, a digit up to EPISODE_LAST.
        if (q.kind == QUEUE_EPISODE &&
            (q.text.size() != 1 || q.text[0] < '0' || q.text[0] > static_cast<char>('0' + EPISODE_LAST)))
            return r.FailAt(start, "a queue entry names no episode");
        out->queue.push_back(std::move(q));
    }
    return true;
}

// The header is three words: presence of a first node at 0, countdown end at 4, countdown result
// at 8. Each node is a fixed record, followed by its message when messages is set and the node's
// flag says so.
bool ReadConditions(Reader& r, SavedConditionList* list, bool messages, const char* what) {
    const size_t start = r.offset();
    const uint8_t* h = r.Take(SAVE_LIST_HEADER_BYTES, what);
    if (!h) return false;
    list->countdown_end = Field(h, 4);
    list->countdown_result = Field(h, 8);
    // A countdown is either COUNTDOWN_OFF or a bounded value, and it ends in nothing, a win or a
    // loss.
    if (!InRange(list->countdown_end, COUNTDOWN_OFF, VALUE_LIMIT) ||
        !(list->countdown_result == 0 || list->countdown_result == ACTION_WIN ||
          list->countdown_result == ACTION_LOSE))
        return r.FailAt(start, "%s has a bad countdown", what);
    for (bool more = Field(h, 0) != 0; more;) {
        const size_t at = r.offset();
        const uint8_t* p = r.Take(SAVE_CONDITION_BYTES, what);
        if (!p) return false;
        SavedCondition c;
        ConditionNode& n = c.node;
        n = ConditionNode{};
        // With messages false the text flag is ignored, so a win or lose record never takes a text
        // from the file, as the writer never gives one.
        c.has_message = messages && Field(p, 0) != 0;
        n.x = Field(p, 4);
        n.y = Field(p, 8);
        n.threshold = Field(p, 20);
        n.count = Field(p, 24);
        n.subject = Field(p, 28);
        n.trigger = Field(p, 32);
        n.action = Field(p, 36);
        n.p1 = Field(p, 40);
        n.p2 = Field(p, 44);
        n.p3 = Field(p, 48);
        n.p4 = Field(p, 52);
        n.p5 = Field(p, 56);
        more = Field(p, 60) != 0;
        n.fired = p[64];
        if (c.has_message && !r.Text(&c.message, "an event's message")) return false;
        // The rules' own test, with a stand-in for the text it will point to; the win and lose lists hold
        // conditions only.
        n.message = c.has_message ? c.message.c_str() : nullptr;
        // The message pointer briefly points at this record's own string, so the rules' test sees
        // a message exactly where one will be. Win and lose nodes must have no action, a count
        // trigger must name a real type, and a spawn must place within coordinates.
        const bool sound = ConditionNodeIsSound(n) && n.fired <= 1 && IsCoord(n.x) && IsCoord(n.y) &&
                           (messages || n.action == ACTION_NONE) &&
                           (n.trigger != TRIGGER_TYPECOUNT || IsType(n.subject)) &&
                           (n.action != ACTION_SPAWN || (IsCoord(n.p2) && IsCoord(n.p3)));
        // Cleared before the move, so no pointer into this temporary string survives into the
        // list.
        n.message = nullptr;
        if (!sound) return r.FailAt(at, "%s holds a condition that cannot be acted on", what);
        list->nodes.push_back(std::move(c));
    }
    return true;
}

// Counts queued health, ground and air upgrades across the production queues of player entities in
// the live entity_list. It must run after the loaded entities are linked in: a player factory with
// two health orders gives counts[0] = 2.
void CountUpgradeOrders(int counts[3]) {
    counts[0] = counts[1] = counts[2] = 0;
    for (const Entity* e = entity_list; e; e = e->next) {
        if (!e->production || !IsPlayerId(e->id)) continue;
        for (const ProductionSlot& s : e->production->slots) {
            if (s.type == UPGRADEHEALTH) ++counts[0];
            if (s.type == UPGRADEGROUND) ++counts[1];
            if (s.type == UPGRADEAIR) ++counts[2];
        }
    }
}

// The mission's time: while the in-game menu is open the clock stands at the moment it opened, as resuming
// will have it.
uint32_t MissionElapsed() {
    // Playing with GameTicks() at 100000 and a start tick of 10000 gives 90000 ms. With the menu
    // open, paused_elapsed is returned, so half a minute spent in the menu adds nothing.
    return game_state == STATE_INGAME_MENU ? paused_elapsed : GameTicks() - mission_start_tick;
}

// A deque never moves its elements on push_back, so every pointer returned here stays valid while
// the store grows.
const char* KeepText(const std::string& text, std::deque<std::string>* store) {
    store->push_back(text);
    return store->back().c_str();
}

} // namespace

// Sections are written in the order ParseSaveFile reads them: thumbnail, folder, enemy, values,
// entities, wrecks, queue, rules, fog. A change to either side must be mirrored in the other.
void EncodeSaveFile(const uint16_t* thumbnail, const char* folder, std::vector<uint8_t>* out) {
    assert(thumbnail && folder && out);
    out->clear();
    Writer w(out);
    // 1. Thumbnail and folder (the rest of the folder's bytes zero).
    for (int i = 0; i < THUMBNAIL_PIXELS; ++i) {
        // Each pixel is low byte first, regardless of the host's order.
        const uint8_t b[2] = {static_cast<uint8_t>(thumbnail[i]), static_cast<uint8_t>(thumbnail[i] >> 8)};
        w.Bytes(b, 2);
    }
    char name[MISSION_FOLDER_SIZE] = {};
    // The array is zeroed and at most MISSION_FOLDER_SIZE - 1 characters are copied, so the name
    // always ends within its bytes and the rest stays 0.
    std::strncpy(name, folder, MISSION_FOLDER_SIZE - 1);
    w.Bytes(name, sizeof name);
    // 2. The enemy's record and rebuild list.
    for (int32_t t : enemy_ai.unit_types) w.Word(static_cast<uint32_t>(t));
    for (int32_t v : {enemy_ai.attack_force_size, enemy_ai.target_x, enemy_ai.target_y,
                      enemy_ai.wanted_gatherers, enemy_ai.gatherer_type, enemy_ai.gatherer_count,
                      enemy_ai.command_type, enemy_ai.build_period, enemy_ai.defend_x, enemy_ai.defend_y})
        w.Word(static_cast<uint32_t>(v));
    // A rebuild entry is six words (the two zeros reserved) and its next flag, as ReadAi expects.
    w.Pointer(enemy_ai.rebuild_list);
    for (const RebuildEntry* r = enemy_ai.rebuild_list; r; r = r->next) {
        for (int32_t v : {r->type, r->x, r->y, 0, 0, r->attempts}) w.Word(static_cast<uint32_t>(v));
        w.Pointer(r->next);
    }
    // 3. The values, groups, accounts and radar flag.
    const EntityType* health = TypeAt(UPGRADEHEALTH);
    const EntityType* ground = TypeAt(UPGRADEGROUND);
    const EntityType* air = TypeAt(UPGRADEAIR);
    // A missing upgrade type is written as level 1, the lowest level ReadValues accepts.
    const int32_t values[12] = {camera_x,
                                camera_y,
                                static_cast<int32_t>(next_enemy_id),
                                static_cast<int32_t>(next_friendly_id),
                                selected_count,
                                static_cast<int32_t>(MissionElapsed()),
                                health ? health->level : 1,
                                ground ? ground->level : 1,
                                air ? air->level : 1,
                                enemy_health_level,
                                enemy_ground_level,
                                enemy_air_level};
    for (int32_t v : values) w.Word(static_cast<uint32_t>(v));
    // Written back as they were loaded, untouched.
    for (int32_t v : save_reserved_words) w.Word(static_cast<uint32_t>(v));
    for (const auto& group : group_members)
        for (uint32_t id : group) w.Word(id);
    for (const ResourceAccount* a : {&enemy_account, &player_account}) {
        w.Word(static_cast<uint32_t>(a->amount));
        w.Word(static_cast<uint32_t>(a->power));
        // The flag is padded to four bytes, with zeros.
        const uint8_t radar[4] = {a->has_radar, 0, 0, 0};
        w.Bytes(radar, 4);
    }
    w.Bytes(&radar_always_on, 1);
    // 4. The entities that stay (a retired site goes at the next frame), or the marker of none.
    const Entity* kept = entity_list;
    while (kept && kept->retired) kept = kept->next;
    // When every entity is retired or the list is empty, a single zeroed record with the marker
    // type is written, which ReadEntity recognises as "no entities".
    if (!kept) {
        uint8_t r[SAVE_ENTITY_BYTES] = {};
        r[184] = static_cast<uint8_t>(SAVE_NO_ENTITY_TYPE);
        w.Bytes(r, sizeof r);
    }
    // The next kept entity is found first, so the last one kept is written with has_next 0 even
    // when retired entities follow it. With A and a retired B, A alone is written, as the last.
    for (const Entity* e = kept; e;) {
        const Entity* next = e->next;
        while (next && next->retired) next = next->next;
        uint8_t r[SAVE_ENTITY_BYTES];
        PutEntity(*e, next != nullptr, r);
        w.Bytes(r, sizeof r);
        // The queue, then the path, then the name follow their entity's record, in the order
        // ReadEntity reads them.
        if (const ProductionQueue* q = e->production) {
            w.Word(static_cast<uint32_t>(q->progress));
            w.Word(static_cast<uint32_t>(q->build_time));
            for (const ProductionSlot& s : q->slots) {
                w.Word(static_cast<uint32_t>(s.type));
                w.Word(static_cast<uint32_t>(s.param));
            }
        }
        for (const Waypoint* p = e->coarse_path; p; p = p->next) {
            for (int32_t v : {p->x, p->y, p->z}) w.Word(static_cast<uint32_t>(v));
            w.Pointer(p->next);
        }
        if (e->name) w.Text(e->name);
        e = next;
    }
    // 5. Wrecks.
    w.Pointer(wreck_list);
    for (const Wreck* k = wreck_list; k; k = k->next) {
        for (int32_t v : {k->x, k->y, k->type}) w.Word(static_cast<uint32_t>(v));
        w.Pointer(k->next);
    }
    // 6. The script queue, or the marker of an empty one.
    const QueueEntry* entry = script_queue ? script_queue->head : nullptr;
    // The empty-queue marker: kind SAVE_NO_QUEUE_KIND, no text, no next.
    if (!entry) {
        w.Word(static_cast<uint32_t>(SAVE_NO_QUEUE_KIND));
        w.Word(0);
        w.Word(0);
    }
    for (; entry; entry = entry->next) {
        w.Word(static_cast<uint32_t>(entry->kind));
        w.Pointer(entry->text);
        w.Pointer(entry->next);
        if (entry->text) w.Text(entry->text);
    }
    // 7. The rules; only events carry messages.
    WriteConditions(w, win_conditions, false);
    // Win and lose conditions are written without messages; only the events below carry them.
    WriteConditions(w, lose_conditions, false);
    WriteConditions(w, mission_events, true);
    // 8. Fog.
    w.Bytes(fog_grid, SAVE_FOG_BYTES);
}

// Only decodes and checks into *out; the world is touched later, by ApplySaveContents. On failure
// it returns false, and error holds "offset N: reason" for the first problem found.
bool ParseSaveFile(const uint8_t* data, size_t size, SaveContents* out, char* error, size_t error_size) {
    assert(out);
    // Cleared so that a successful parse leaves an empty message.
    if (error && error_size) error[0] = '\0';
    Reader r(data, size, error, error_size);
    // Checked before any read, so a file over the bound is refused at offset 0 without being
    // walked.
    if (size > SAVE_FILE_MAX) return r.Fail("the file is larger than any save");
    // Cleared so that a reused SaveContents keeps nothing from an earlier parse.
    out->rebuild.clear();
    out->entities.clear();
    out->wrecks.clear();
    out->queue.clear();
    out->win = out->lose = out->events = SavedConditionList{};
    // 1. Thumbnail and folder: a name below the program's folder, ending within its bytes.
    const uint8_t* t = r.Take(THUMBNAIL_BYTES, "the thumbnail");
    if (!t) return false;
    for (int i = 0; i < THUMBNAIL_PIXELS; ++i)
        out->thumbnail[i] = static_cast<uint16_t>(t[2 * i] | t[2 * i + 1] << 8);
    const uint8_t* f = r.Take(MISSION_FOLDER_SIZE, "the mission folder");
    if (!f) return false;
    // The folder must end within its bytes, not be empty, and begin with a backslash.
    const void* end = std::memchr(f, 0, MISSION_FOLDER_SIZE);
    if (!end || end == f || f[0] != '\\')
        return r.FailAt(SAVE_FOLDER_OFFSET, "the mission folder is not a terminated name");
    // All the bytes are copied, including the zeros after the name.
    std::memcpy(out->folder, f, MISSION_FOLDER_SIZE);
    // 2.-3. The enemy's record, the values, groups, accounts and the radar flag.
    if (!ReadAi(r, out) || !ReadValues(r, out)) return false;
    // 4. Entities.
    for (bool first = true, more = true; more; first = false)
        if (!ReadEntity(r, out, first, &more)) return false;
    // After the empty-list marker there are no entities, so selected_count must then be 0.
    if (static_cast<size_t>(out->selected_count) > out->entities.size())
        return r.Fail("more entities are selected than there are");
    // 5. Wrecks.
    uint32_t word = 0;
    if (!r.Word(&word, "the wrecks")) return false;
    // Each wreck consumes 16 bytes of the bounded file, so the chain ends.
    for (bool more = word != 0; more;) {
        const size_t at = r.offset();
        const uint8_t* p = r.Take(SAVE_NODE_BYTES, "a wreck");
        if (!p) return false;
        const Wreck k{Field(p, 0), Field(p, 4), Field(p, 8), nullptr};
        if (!IsCoord(k.x) || !IsCoord(k.y) || !IsType(k.type))
            return r.FailAt(at, "a wreck holds a bad value");
        out->wrecks.push_back(k);
        more = Field(p, 12) != 0;
    }
    // 6.-7. The script queue and the rules.
    if (!ReadQueue(r, out) || !ReadConditions(r, &out->win, false, "the win conditions") ||
        !ReadConditions(r, &out->lose, false, "the lose conditions") ||
        !ReadConditions(r, &out->events, true, "the events"))
        return false;
    // 8. Fog, each cell one of its three values; then nothing more.
    const size_t fog_at = r.offset();
    const uint8_t* g = r.Take(SAVE_FOG_BYTES, "the fog");
    if (!g) return false;
    for (size_t i = 0; i < SAVE_FOG_BYTES; ++i)
        if (g[i] != FOG_UNEXPLORED && g[i] != FOG_EXPLORED && g[i] != FOG_VISIBLE)
            return r.FailAt(fog_at + i, "a fog cell holds an unknown value");
    std::memcpy(out->fog, g, SAVE_FOG_BYTES);
    // The file must end exactly after the fog; trailing bytes are refused.
    if (r.offset() != size) return r.Fail("bytes follow the end of the save");
    return true;
}

// Puts parsed contents into the world's globals. Lists are appended through tail pointers, so each
// element costs one step. Texts the world points to are collected in a local deque and take the
// place of the previous load's texts only at the end.
bool ApplySaveContents(SaveContents& c) {
    std::deque<std::string> texts;
    // 1. The enemy's record and its rebuild list, in file order.
    ResetEnemyAi(&enemy_ai);
    enemy_ai = c.ai;
    enemy_ai.rebuild_list = nullptr;
    // A tail pointer appends each entry in file order without walking the list again.
    RebuildEntry** rebuild_tail = &enemy_ai.rebuild_list;
    for (const RebuildEntry& e : c.rebuild) {
        RebuildEntry* n = new (std::nothrow) RebuildEntry(e);
        if (!n) return false;
        n->next = nullptr;
        *rebuild_tail = n;
        rebuild_tail = &n->next;
    }
    // 2. The values; the clock goes on from the saved time.
    camera_x = c.camera_x;
    camera_y = c.camera_y;
    next_enemy_id = c.next_enemy_id;
    next_friendly_id = c.next_friendly_id;
    // The start tick is set back by the saved elapsed time, so MissionElapsed gives the saved
    // value at once. Saved at 90000 ms, the mission reads 90 seconds after the load, whatever the
    // clock says.
    mission_start_tick = GameTicks() - c.elapsed_ms;
    enemy_health_level = c.enemy_health_level;
    enemy_ground_level = c.enemy_ground_level;
    enemy_air_level = c.enemy_air_level;
    std::memcpy(save_reserved_words, c.reserved, sizeof save_reserved_words);
    std::memcpy(group_members, c.groups, sizeof group_members);
    enemy_account = c.enemy_account;
    player_account = c.player_account;
    radar_always_on = c.radar_always_on;
    // 3. Entities in file order, each with a fresh animation, its queue, coarse path and name; buildings
    //    claim their cells again, since the occupancy grid came fresh from the map.
    Entity** tail = &entity_list;
    while (*tail) tail = &(*tail)->next;
    // The walk above reaches the end of whatever entity_list already holds, once; the saved
    // entities are appended after it.
    for (SavedEntity& s : c.entities) {
        Entity* e = new (std::nothrow) Entity(s.record);
        if (!e) return false;
        e->next = nullptr;
        // The copied record's pointers are cleared, so the new entity shares nothing with the
        // parsed record.
        e->coarse_path = e->fine_path = nullptr;
        e->production = nullptr;
        e->name = nullptr;
        *tail = e;
        tail = &e->next;
        e->anim = new (std::nothrow) AnimState{0, 0, 0};
        if (!e->anim) return false;
        if (s.has_queue) {
            e->production = new (std::nothrow) ProductionQueue(s.queue);
            if (!e->production) return false;
        }
        // Built back to front by prepending, so the head ends up as the file's first node, each
        // step in constant time.
        for (size_t i = s.coarse_path.size(); i-- > 0;) {
            Waypoint* w = new (std::nothrow)
                Waypoint{s.coarse_path[i].x, s.coarse_path[i].y, s.coarse_path[i].z, e->coarse_path};
            if (!w) return false;
            e->coarse_path = w;
        }
        // The name points into the texts collected for this load, which outlive the function once
        // swapped in.
        if (s.has_name) e->name = KeepText(s.name, &texts);
        const EntityType* t = TypeAt(e->type);
        if (t && t->isbuilding) MarkBuildingCells(e->x, e->y);
    }
    selected_count = c.selected_count;
    // 4. Upgrade levels, and the prices of what the player has bought: the orders still queued count as
    //    bought, as they did when they were paid.
    int orders[3];
    // Counted only now, since it walks the entity_list just filled.
    CountUpgradeOrders(orders);
    const int upgrades[3] = {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR};
    const int levels[3] = {c.health_level, c.ground_level, c.air_level};
    for (int i = 0; i < 3; ++i) {
        EntityType* t = TypeAt(upgrades[i]);
        if (!t) continue;
        t->level = levels[i];
        // The base level counts queued orders as already bought. With level 1 and one health order
        // queued, base_level is 2, and the price follows from it through UpgradePrice.
        t->base_level = levels[i] + orders[i];
        t->price = UpgradePrice(t->base_price, t->base_level);
    }
    // 5. Wrecks, each stamped into the terrain again through a stand-in entity at its place.
    Wreck** wreck_tail = &wreck_list;
    while (*wreck_tail) wreck_tail = &(*wreck_tail)->next;
    // Wrecks are appended after any already in wreck_list, in file order.
    for (const Wreck& k : c.wrecks) {
        Wreck* n = new (std::nothrow) Wreck{k.x, k.y, k.type, nullptr};
        if (!n) return false;
        *wreck_tail = n;
        wreck_tail = &n->next;
        const EntityType* t = TypeAt(k.type);
        if (!t || !t->sprite) continue;
        // A temporary entity on the stack carries the wreck's place and type. The sprite is bound
        // to it only while the wreck is stamped into the terrain, and unbound right after, so the
        // sprite keeps no pointer to it.
        Entity stand_in{};
        stand_in.x = k.x;
        stand_in.y = k.y;
        stand_in.type = static_cast<int8_t>(k.type);
        t->sprite->BindSpriteEntity(&stand_in);
        ImprintWreck(*t->sprite);
        t->sprite->BindSpriteEntity(nullptr);
    }
    // 6. The script queue.
    if (script_queue) {
        // Without a script_queue the saved entries are not applied. Otherwise the queue is
        // emptied, then refilled in file order, and a failed push ends the load with false.
        QueueClear(script_queue);
        for (const SavedQueueEntry& q : c.queue)
            if (!QueuePush(script_queue, q.kind, q.has_text ? KeepText(q.text, &texts) : nullptr, false))
                return false;
    }
    // 7. The rules, in file order (head first).
    struct Target {
        SavedConditionList* saved;
        ConditionList* list;
    };
    for (Target target : {Target{&c.win, &win_conditions}, Target{&c.lose, &lose_conditions},
                          Target{&c.events, &mission_events}}) {
        // Each list is emptied, then rebuilt head first through a tail pointer, then given its
        // saved countdown.
        ClearConditionList(target.list);
        ConditionNode** node_tail = &target.list->head;
        for (const SavedCondition& s : target.saved->nodes) {
            ConditionNode* n = new (std::nothrow) ConditionNode(s.node);
            if (!n) return false;
            n->next = nullptr;
            n->message = s.has_message ? KeepText(s.message, &texts) : nullptr;
            *node_tail = n;
            node_tail = &n->next;
        }
        target.list->countdown_end = target.saved->countdown_end;
        target.list->countdown_result = target.saved->countdown_result;
    }
    // 8. Fog; then the new texts replace the last load's (whose users are all gone by now).
    std::memcpy(fog_grid, c.fog, sizeof fog_grid);
    // The swap puts this load's texts in place. The previous ones move into the local deque and
    // are destroyed when the function returns.
    loaded_texts.swap(texts);
    return true;
}
