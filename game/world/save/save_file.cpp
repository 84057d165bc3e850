// The save file's layout, written and read one field at a time at the offsets of its records, so the file
// is the same on every machine whatever the size of our pointers and structures. Pointer words are 0 or 1
// and reserved bytes are 0. The reader takes the file as untrusted: a record is only read when the bytes
// are there, every list ends because every element consumes bytes of a bounded file, and every number is
// held to the range its uses can carry, a range that holds whatever the game itself writes there (the
// tables below), so the game loads every save it makes.
#include "game/world/save/save_file.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>

#include "common/byte_order.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/rules/fog.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/view/entity_drawing.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"

namespace {

// ---- Bounds ----
// Each number the reader takes is held to what the arithmetic using it can carry, and every range holds
// whatever the game itself can make of that field (the writers are named beside it), so every save the
// game writes loads. A field whose every use is safe for any value (flags, ids, and type indexes, which
// every user looks up through TypeAt; counters and modes that are only compared) is taken as it stands, as
// the game's own values are.
constexpr int32_t ANY_MIN = INT32_MIN;
constexpr int32_t ANY_MAX = INT32_MAX;
// Positions, way points, destinations, rally, harvest, spawn and deferred points, path nodes, wrecks, the
// enemy's target and defend points and rebuild places: the world is 1024 pixels; orders reach the ground
// height (at most 64) past its edge, a unit steps at most SPEED_LIMIT beyond it before the clamps of the
// entity pass bring it back, and a slide or a clamp moves a way point by 20 at most a frame. 2^24 keeps every
// difference, doubled difference (the line walks of the path search) and free-spot ring inside 32 bits.
// Also the sizes (half a sprite frame, up to 32767, or a type's radius), the height an entity stands at
// (set when it is made, and a smoke puff's starting lift) and the lift, which rises no higher than LIFT_MAX.
constexpr int32_t COORD_LIMIT = 1 << 24;
static_assert(LIFT_MAX <= COORD_LIMIT, "a risen puff is saved as it is read");
// Speeds, as the type file gives them: a step of the fastest type stays far inside COORD_LIMIT.
constexpr int32_t SPEED_LIMIT = 1 << 20;
// Sight (the type file's viewrange): the largest that still means something, the whole world seen from
// anywhere in it; the fog's reveal walks (2 viewrange / 16)^2 cells an entity a frame.
constexpr int32_t VIEWRANGE_MAX = 2 * WORLD_SIZE;
// The offset projectiles start from: 0 from creation, set by nothing else; a laser's line is drawn from it.
constexpr int32_t MUZZLE_LIMIT = WORLD_SIZE;
// Hit points, Tessarin (accounts, loads, prices paid, refunds), damage, build times, reload and repair
// counters and the selection's count: accounts stop at ACCOUNT_MAX and hit points at HIT_POINTS_MAX (10^8
// each, whatever the mission file or a harvest gives; a hit or an upgrade takes a value past it no farther),
// the price of an upgrade stops at UPGRADE_PRICE_MAX (about 10^9, this bound), a load grows by one take
// (at most DAMAGE_MAX) past a full load, the repair counter starts over past its period and the selection's
// count falls no lower than 0 as selected entities die; the sum or difference of two such values (a
// payment, a refund) stays inside 32 bits.
constexpr int32_t VALUE_LIMIT = UPGRADE_PRICE_MAX;
static_assert(VALUE_LIMIT >= ACCOUNT_MAX && VALUE_LIMIT >= HIT_POINTS_MAX, "accounts and hit points fit");

struct Range {
    int32_t low, high;
};
constexpr Range ANY = {ANY_MIN, ANY_MAX};
constexpr Range COORD = {-COORD_LIMIT, COORD_LIMIT};
constexpr Range VALUE = {-VALUE_LIMIT, VALUE_LIMIT};

// The Entity record's 32-bit fields at their offsets, with the range each is read in. The writer uses the
// same table.
struct EntityField {
    size_t offset;
    int32_t Entity::*member;
    Range range;
};
const EntityField ENTITY_FIELDS[] = {
    {0, &Entity::x, COORD},
    {4, &Entity::y, COORD},
    {8, &Entity::z, COORD},     // the ground height / 4, or 64 for flyers
    {12, &Entity::lift, COORD}, // -1, or a smoke puff's height rising a pixel a frame
    {16, &Entity::waypoint_x, COORD},
    {20, &Entity::waypoint_y, COORD},
    {32, &Entity::dest_x, COORD},
    {36, &Entity::dest_y, COORD},
    {48, &Entity::leg_goal_x, COORD},
    {52, &Entity::leg_goal_y, COORD},
    {64, &Entity::prev_x, COORD},
    {68, &Entity::prev_y, COORD},
    {80, &Entity::rally_x, COORD},
    {84, &Entity::rally_y, COORD},
    {96, &Entity::deferred_x, COORD},
    {100, &Entity::deferred_y, COORD},
    {116, &Entity::hit_points, VALUE},
    {120, &Entity::repair_timer, VALUE},
    {124, &Entity::max_hit_points, VALUE},
    {128, &Entity::load, VALUE},
    {136, &Entity::harvest_x, COORD},
    {140, &Entity::harvest_y, COORD},
    {160, &Entity::produce_type, ANY},
    {168, &Entity::spawn_x, COORD},
    {172, &Entity::spawn_y, COORD},
    {188, &Entity::facing, {0, 7}}, // a direction; the sprite's frame is chosen by it
    {192, &Entity::speed, {-SPEED_LIMIT, SPEED_LIMIT}},
    {200, &Entity::size, COORD},
    {208, &Entity::damage, {0, DAMAGE_MAX}},    // as the game works it out; a hit never heals
    {212, &Entity::range, {0, TYPE_RANGE_MAX}}, // the type file's; a gatherer looks for a spot within it
    {216, &Entity::viewrange, {ANY_MIN, VIEWRANGE_MAX}},
    {232, &Entity::particle, ANY},
    {236, &Entity::remains, ANY},
    {244, &Entity::weapontype, ANY},
    {248, &Entity::weapontarget, ANY},
    {252, &Entity::muzzle_x, {-MUZZLE_LIMIT, MUZZLE_LIMIT}},
    {256, &Entity::muzzle_y, {-MUZZLE_LIMIT, MUZZLE_LIMIT}},
    // The type file's reload time, and the counter that runs down from it to 0 as a weapon reloads (or up to
    // it as a gatherer mines, starting over there).
    {268, &Entity::reloadtime, {0, VALUE_LIMIT}},
    {272, &Entity::weapon_timer, {0, VALUE_LIMIT}},
    {300, &Entity::attack_mode, ANY}, // a product's is the low byte of its price: 0-255
};
// The unsigned words (any value) and the bytes (flags, timers and the build order; any value).
struct EntityWord {
    size_t offset;
    uint32_t Entity::*member;
};
const EntityWord ENTITY_WORDS[] = {
    {164, &Entity::stuck_frames}, {196, &Entity::id}, {224, &Entity::target_id}};
struct EntityByte {
    size_t offset;
    uint8_t Entity::*member;
};
const EntityByte ENTITY_BYTES[] = {
    {152, &Entity::cangather},  {153, &Entity::harvesting}, {154, &Entity::isanim},
    {155, &Entity::half_step},  {156, &Entity::ghost_move}, {185, &Entity::selected},
    {186, &Entity::replanned},  {204, &Entity::flying},     {220, &Entity::isbuilding},
    {221, &Entity::canbuild},   {228, &Entity::canattack},  {240, &Entity::hold_target},
    {276, &Entity::smoke_timer}};
// The signed bytes: the type, which must be listed (an entity is only ever made of a listed type), and the
// enemy builder's order (looked up through TypeAt; 0 none).
constexpr size_t ENTITY_TYPE_OFFSET = SAVE_ENTITY_TYPE;
constexpr size_t ENTITY_BUILD_OFFSET = SAVE_ENTITY_BUILD_ORDER;

bool In(int32_t v, Range r) {
    return v >= r.low && v <= r.high;
}

// Whether a condition list's nodes carry message texts (only the events' do).
enum class ConditionTexts { NONE, MESSAGES };

// Texts of the last applied save (entity names, event messages, queue texts): the world refers to them and
// does not own them.
std::deque<std::string> loaded_texts;

// ---- Writing ----

class Writer {
public:
    explicit Writer(std::vector<uint8_t>* out) : out_(out) {}
    void Bytes(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        out_->insert(out_->end(), p, p + size);
    }
    void Word(uint32_t v) {
        uint8_t b[4];
        WriteU32Le(b, v);
        Bytes(b, 4);
    }
    void Pointer(const void* p) { Word(p ? 1 : 0); }
    void Text(const char* text) {
        const size_t length = std::strlen(text) + 1;
        Word(static_cast<uint32_t>(length));
        Bytes(text, length);
    }

private:
    std::vector<uint8_t>* out_;
};

void Put(uint8_t* record, size_t offset, int32_t v) {
    WriteU32Le(record + offset, static_cast<uint32_t>(v));
}

void PutEntity(const Entity& e, bool has_next, uint8_t* r) {
    std::memset(r, 0, SAVE_ENTITY_BYTES);
    for (const EntityField& f : ENTITY_FIELDS) Put(r, f.offset, e.*f.member);
    for (const EntityWord& f : ENTITY_WORDS) Put(r, f.offset, static_cast<int32_t>(e.*f.member));
    for (const EntityByte& f : ENTITY_BYTES) r[f.offset] = e.*f.member;
    r[ENTITY_TYPE_OFFSET] = static_cast<uint8_t>(e.type);
    r[ENTITY_BUILD_OFFSET] = static_cast<uint8_t>(e.pending_build);
    // The pointer words.
    const int32_t pointers[][2] = {
        {SAVE_ENTITY_NAME_WORD, e.name ? 1 : 0},           {SAVE_ENTITY_PATH_WORD, e.coarse_path ? 1 : 0},
        {SAVE_ENTITY_FINE_PATH_WORD, e.fine_path ? 1 : 0}, {SAVE_ENTITY_QUEUE_WORD, e.production ? 1 : 0},
        {SAVE_ENTITY_NEXT_WORD, has_next ? 1 : 0},         {SAVE_ENTITY_ANIM_WORD, e.anim ? 1 : 0}};
    for (const auto& f : pointers) Put(r, static_cast<size_t>(f[0]), f[1]);
}

void WriteConditions(Writer& w, const ConditionList& list, ConditionTexts messages) {
    w.Pointer(list.head);
    w.Word(static_cast<uint32_t>(list.countdown_end));
    w.Word(static_cast<uint32_t>(list.countdown_result));
    for (const ConditionNode* n = list.head; n; n = n->next) {
        uint8_t r[SAVE_CONDITION_BYTES] = {};
        const bool text = messages == ConditionTexts::MESSAGES && n->message;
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
    Reader(const uint8_t* data, size_t size, char* error, size_t error_size)
        : data_(data), size_(size), error_(error), error_size_(error_size) {}
    size_t offset() const { return at_; }
    bool failed() const { return failed_; }
    // The next `size` bytes, null (and the reader failed) when the file ends before them.
    const uint8_t* Take(size_t size, const char* what) {
        if (failed_) return nullptr;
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
        *v = ReadU32Le(p);
        return true;
    }
    // A stored text: its length with the NUL (as long as the rest of the file allows), then the text ending
    // in its only NUL.
    bool Text(std::string* text, const char* what) {
        const size_t start = at_;
        uint32_t length = 0;
        if (!Word(&length, what)) return false;
        if (length < 1) return FailAt(start, "%s has a bad length %u", what, length);
        const uint8_t* p = Take(length, what);
        if (!p) return false;
        if (p[length - 1] != 0 || std::memchr(p, 0, length - 1))
            return FailAt(start, "%s is not one terminated text", what);
        text->assign(reinterpret_cast<const char*>(p), length - 1);
        return true;
    }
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
    void Report(size_t offset, const char* format, va_list args) {
        if (failed_) return;
        failed_ = true;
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

int32_t Field(const uint8_t* record, size_t offset) {
    return static_cast<int32_t>(ReadU32Le(record + offset));
}

bool IsType(int type) {
    return TypeAt(type) != nullptr;
}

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
    ai.rebuild_list = nullptr;
    // The points are orders' goals. The force doubles each wave it completes, which needs at least as many
    // units as it counts (so it never passes twice the number of entities), and the mission file gives no
    // negative one; a negative force would double without end. The types, counts and the period are only
    // compared or looked up.
    const bool ok = In(ai.target_x, COORD) && In(ai.target_y, COORD) && In(ai.defend_x, COORD) &&
                    In(ai.defend_y, COORD) && ai.attack_force_size >= 0;
    if (!ok) return r.FailAt(start, "the enemy's record holds a value out of range");
    // The rebuild list: places the builders are sent to; the type is looked up, the attempts compared.
    bool more = Field(p, 80) != 0;
    while (more) {
        const size_t at = r.offset();
        const uint8_t* q = r.Take(SAVE_REBUILD_BYTES, "a rebuild entry");
        if (!q) return false;
        RebuildEntry e{};
        e.type = Field(q, 0);
        e.x = Field(q, 4);
        e.y = Field(q, 8);
        e.attempts = Field(q, 20);
        if (!In(e.x, COORD) || !In(e.y, COORD)) return r.FailAt(at, "a rebuild entry lies out of range");
        out->rebuild.push_back(e);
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
    for (int i = 0; i < 6; ++i) out->reserved[i] = Field(p, 48 + 4 * static_cast<size_t>(i));
    // The camera stays in its range (the keys, the minimap and the mission's start all clamp it; the
    // minimap's glide adds to it). The id counters hand out ids only inside their side's range, whatever
    // they hold. The selection's count moves by one as selected entities die. The levels start at 1 and rise
    // by one an upgrade, up to UPGRADE_LEVEL_MAX; hit points, damage and prices are computed from them.
    bool ok = In(out->camera_x, {0, CAMERA_MAX_X}) && In(out->camera_y, {0, CAMERA_MAX_Y}) &&
              In(out->selected_count, VALUE);
    for (int32_t level : {out->health_level, out->ground_level, out->air_level, out->enemy_health_level,
                          out->enemy_ground_level, out->enemy_air_level})
        ok = ok && In(level, {1, UPGRADE_LEVEL_MAX});
    if (!ok) return r.FailAt(start, "the mission's values hold one out of range");
    // Groups (ids, only compared), accounts, the radar flag.
    const uint8_t* g = r.Take(SAVE_GROUP_BYTES, "the groups");
    if (!g) return false;
    for (int i = 0; i < GROUP_COUNT; ++i)
        for (int k = 0; k < GROUP_SIZE; ++k)
            out->groups[i][k] = ReadU32Le(g + 4 * (static_cast<size_t>(i) * GROUP_SIZE + k));
    for (ResourceAccount* account : {&out->enemy_account, &out->player_account}) {
        const size_t at = r.offset();
        const uint8_t* a = r.Take(SAVE_ACCOUNT_BYTES, "an account");
        if (!a) return false;
        account->amount = Field(a, 0);
        account->power = Field(a, 4);
        account->has_radar = a[8];
        // Tessarin is paid and refunded, power is the sum of the side's drains.
        if (!In(account->amount, VALUE) || !In(account->power, VALUE))
            return r.FailAt(at, "an account holds a value out of range");
    }
    const uint8_t* radar = r.Take(1, "the radar flag");
    if (!radar) return false;
    out->radar_always_on = *radar;
    return true;
}

// One entity record with what follows it; *more tells whether another entity follows.
bool ReadEntity(Reader& r, SaveContents* out, bool first, bool* more) {
    const size_t start = r.offset();
    const uint8_t* p = r.Take(SAVE_ENTITY_BYTES, "an entity");
    if (!p) return false;
    SavedEntity s;
    Entity& e = s.record;
    e = Entity{};
    bool sound = true;
    for (const EntityField& f : ENTITY_FIELDS) {
        e.*f.member = Field(p, f.offset);
        sound = sound && In(e.*f.member, f.range);
    }
    for (const EntityWord& f : ENTITY_WORDS) e.*f.member = static_cast<uint32_t>(Field(p, f.offset));
    for (const EntityByte& f : ENTITY_BYTES) e.*f.member = p[f.offset];
    e.type = static_cast<int8_t>(p[ENTITY_TYPE_OFFSET]);
    e.pending_build = static_cast<int8_t>(p[ENTITY_BUILD_OFFSET]);
    s.has_name = Field(p, SAVE_ENTITY_NAME_WORD) != 0;
    const bool has_path = Field(p, SAVE_ENTITY_PATH_WORD) != 0;
    s.has_queue = Field(p, SAVE_ENTITY_QUEUE_WORD) != 0;
    *more = Field(p, SAVE_ENTITY_NEXT_WORD) != 0;
    // 1. The marker of an empty list: the only record, with nothing attached.
    if (e.type == SAVE_NO_ENTITY_TYPE && first && !*more && !has_path && !s.has_queue && !s.has_name)
        return true;
    if (!sound || !IsType(e.type)) return r.FailAt(start, "an entity holds a value out of range");
    // 2. Its production queue: the slots' types are looked up, the counters compared; a price paid comes
    //    back when the order is taken out.
    if (s.has_queue) {
        const size_t at = r.offset();
        const uint8_t* q = r.Take(SAVE_QUEUE_BYTES, "a production queue");
        if (!q) return false;
        s.queue.progress = Field(q, 0);
        s.queue.build_time = Field(q, 4);
        bool ok = true;
        for (int i = 0; i < PRODUCTION_SLOTS; ++i) {
            s.queue.slots[i].type = Field(q, 8 + 8 * static_cast<size_t>(i));
            s.queue.slots[i].param = Field(q, 12 + 8 * static_cast<size_t>(i));
            ok = ok && In(s.queue.slots[i].param, VALUE);
        }
        if (!ok) return r.FailAt(at, "a production queue holds a value out of range");
    }
    // 3. Its coarse path, from the top (as long as the file: each node takes its 16 bytes).
    for (bool node = has_path; node;) {
        const size_t at = r.offset();
        const uint8_t* q = r.Take(SAVE_NODE_BYTES, "a path");
        if (!q) return false;
        const Waypoint w{Field(q, 0), Field(q, 4), Field(q, 8), nullptr};
        if (!In(w.x, COORD) || !In(w.y, COORD)) return r.FailAt(at, "a path node lies out of range");
        s.coarse_path.push_back(w);
        node = Field(q, 12) != 0;
    }
    // 4. Its name.
    if (s.has_name && !r.Text(&s.name, "an entity's name")) return false;
    out->entities.push_back(std::move(s));
    return true;
}

bool ReadQueue(Reader& r, SaveContents* out) {
    for (bool first = true, more = true; more; first = false) {
        const size_t start = r.offset();
        const uint8_t* p = r.Take(SAVE_QUEUE_ENTRY_BYTES, "the script queue");
        if (!p) return false;
        SavedQueueEntry q;
        q.kind = Field(p, 0);
        q.has_text = Field(p, 4) != 0;
        more = Field(p, 8) != 0;
        if (q.kind == SAVE_NO_QUEUE_KIND && first && !more && !q.has_text) return true;
        if (q.has_text && !r.Text(&q.text, "a queue entry's text")) return false;
        // Every entry the flow reads a text of is pushed with one, and a folder with a name that fits the
        // mission folder (the sequence's and the command line's are shorter); an entry of another kind is
        // dropped by the flow, an episode's number read as the flow reads any.
        const bool needs_text = q.kind == QUEUE_SCRIPT || q.kind == QUEUE_MISSION ||
                                q.kind == QUEUE_BRIEFING || q.kind == QUEUE_MESSAGE ||
                                q.kind == QUEUE_EPISODE;
        if (needs_text && !q.has_text) return r.FailAt(start, "a queue entry lacks its text");
        const bool folder = q.kind == QUEUE_MISSION || q.kind == QUEUE_BRIEFING ||
                            q.kind == QUEUE_END_MISSION || q.kind == QUEUE_PLAY;
        if (folder && q.text.size() >= static_cast<size_t>(MISSION_FOLDER_SIZE))
            return r.FailAt(start, "a queue entry's folder is too long");
        out->queue.push_back(std::move(q));
    }
    return true;
}

// The rules' values are only compared (the triggers, the countdown in mission seconds), looked up (a
// spawn's type) or handed to CreateEntity, which clamps the position, so they are read as they stand. Win
// and lose nodes carry no message: no text follows them.
bool ReadConditions(Reader& r, SavedConditionList* list, ConditionTexts messages, const char* what) {
    const uint8_t* h = r.Take(SAVE_LIST_HEADER_BYTES, what);
    if (!h) return false;
    list->countdown_end = Field(h, 4);
    list->countdown_result = Field(h, 8);
    for (bool more = Field(h, 0) != 0; more;) {
        const uint8_t* p = r.Take(SAVE_CONDITION_BYTES, what);
        if (!p) return false;
        SavedCondition c;
        ConditionNode& n = c.node;
        n = ConditionNode{};
        c.has_message = messages == ConditionTexts::MESSAGES && Field(p, 0) != 0;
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
        list->nodes.push_back(std::move(c));
    }
    return true;
}

void CountUpgradeOrders(int counts[3]) {
    counts[0] = counts[1] = counts[2] = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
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
    return flow.game_state == STATE_INGAME_MENU ? mission.paused_elapsed
                                                : GameTicks() - mission.mission_start_tick;
}

const char* KeepText(const std::string& text, std::deque<std::string>* store) {
    store->push_back(text);
    return store->back().c_str();
}

// ---- Writing the sections ----

// The thumbnail and the folder (the rest of the folder's bytes zero).
void WriteHead(Writer& w, const uint16_t* thumbnail, const char* folder) {
    for (int i = 0; i < THUMBNAIL_PIXELS; ++i) {
        const uint8_t b[2] = {static_cast<uint8_t>(thumbnail[i]), static_cast<uint8_t>(thumbnail[i] >> 8)};
        w.Bytes(b, 2);
    }
    char name[MISSION_FOLDER_SIZE] = {};
    std::strncpy(name, folder, MISSION_FOLDER_SIZE - 1);
    w.Bytes(name, sizeof name);
}

// The enemy's record and rebuild list.
void WriteEnemyAi(Writer& w) {
    for (int32_t t : mission.enemy_ai.unit_types) w.Word(static_cast<uint32_t>(t));
    for (int32_t v :
         {mission.enemy_ai.attack_force_size, mission.enemy_ai.target_x, mission.enemy_ai.target_y,
          mission.enemy_ai.wanted_gatherers, mission.enemy_ai.gatherer_type, mission.enemy_ai.gatherer_count,
          mission.enemy_ai.command_type, mission.enemy_ai.build_period, mission.enemy_ai.defend_x,
          mission.enemy_ai.defend_y})
        w.Word(static_cast<uint32_t>(v));
    w.Pointer(mission.enemy_ai.rebuild_list);
    for (const RebuildEntry* r = mission.enemy_ai.rebuild_list; r; r = r->next) {
        for (int32_t v : {r->type, r->x, r->y, 0, 0, r->attempts}) w.Word(static_cast<uint32_t>(v));
        w.Pointer(r->next);
    }
}

// The values, groups, accounts and radar flag.
void WriteValues(Writer& w) {
    const EntityType* health = TypeAt(UPGRADEHEALTH);
    const EntityType* ground = TypeAt(UPGRADEGROUND);
    const EntityType* air = TypeAt(UPGRADEAIR);
    const int32_t values[12] = {view.camera_x,
                                view.camera_y,
                                static_cast<int32_t>(mission.next_enemy_id),
                                static_cast<int32_t>(mission.next_friendly_id),
                                view.selected_count,
                                static_cast<int32_t>(MissionElapsed()),
                                health ? health->level : 1,
                                ground ? ground->level : 1,
                                air ? air->level : 1,
                                mission.enemy_health_level,
                                mission.enemy_ground_level,
                                mission.enemy_air_level};
    for (int32_t v : values) w.Word(static_cast<uint32_t>(v));
    for (int32_t v : mission.save_reserved_words) w.Word(static_cast<uint32_t>(v));
    for (const auto& group : view.group_members)
        for (uint32_t id : group) w.Word(id);
    for (const ResourceAccount* a : {&mission.enemy_account, &mission.player_account}) {
        w.Word(static_cast<uint32_t>(a->amount));
        w.Word(static_cast<uint32_t>(a->power));
        const uint8_t radar[4] = {a->has_radar, 0, 0, 0};
        w.Bytes(radar, 4);
    }
    w.Bytes(&mission.radar_always_on, 1);
}

// The entities that stay (a retired site goes at the next frame), or the marker of none.
void WriteEntities(Writer& w) {
    const Entity* kept = mission.entity_list;
    while (kept && kept->retired) kept = kept->next;
    if (!kept) {
        uint8_t r[SAVE_ENTITY_BYTES] = {};
        r[SAVE_ENTITY_TYPE] = static_cast<uint8_t>(SAVE_NO_ENTITY_TYPE);
        w.Bytes(r, sizeof r);
    }
    for (const Entity* e = kept; e;) {
        const Entity* next = e->next;
        while (next && next->retired) next = next->next;
        uint8_t r[SAVE_ENTITY_BYTES];
        PutEntity(*e, next != nullptr, r);
        w.Bytes(r, sizeof r);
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
}

void WriteWrecks(Writer& w) {
    w.Pointer(mission.wreck_list);
    for (const Wreck* k = mission.wreck_list; k; k = k->next) {
        for (int32_t v : {k->x, k->y, k->type}) w.Word(static_cast<uint32_t>(v));
        w.Pointer(k->next);
    }
}

// The script queue, or the marker of an empty one.
void WriteQueue(Writer& w) {
    const QueueEntry* entry = flow.script_queue ? flow.script_queue->head : nullptr;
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
}

} // namespace

void EncodeSaveFile(const uint16_t* thumbnail, const char* folder, std::vector<uint8_t>* out) {
    assert(thumbnail && folder && out);
    out->clear();
    Writer w(out);
    // 1. Thumbnail and folder.
    WriteHead(w, thumbnail, folder);
    // 2. The enemy's record and rebuild list.
    WriteEnemyAi(w);
    // 3. The values, groups, accounts and radar flag.
    WriteValues(w);
    // 4. The entities.
    WriteEntities(w);
    // 5. Wrecks.
    WriteWrecks(w);
    // 6. The script queue.
    WriteQueue(w);
    // 7. The rules; only events carry messages.
    WriteConditions(w, mission.win_conditions, ConditionTexts::NONE);
    WriteConditions(w, mission.lose_conditions, ConditionTexts::NONE);
    WriteConditions(w, mission.mission_events, ConditionTexts::MESSAGES);
    // 8. Fog.
    w.Bytes(mission.fog_grid, SAVE_FOG_BYTES);
}

bool ParseSaveFile(const uint8_t* data, size_t size, SaveContents* out, char* error, size_t error_size) {
    assert(out);
    if (error && error_size) error[0] = '\0';
    Reader r(data, size, error, error_size);
    if (size > SAVE_FILE_MAX) return r.Fail("the file is larger than any save");
    out->rebuild.clear();
    out->entities.clear();
    out->wrecks.clear();
    out->queue.clear();
    out->win = out->lose = out->events = SavedConditionList{};
    // 1. Thumbnail and folder: a name below the program's folder, ending within its bytes.
    const uint8_t* t = r.Take(THUMBNAIL_BYTES, "the thumbnail");
    if (!t) return false;
    for (int i = 0; i < THUMBNAIL_PIXELS; ++i) out->thumbnail[i] = ReadU16Le(t + 2 * i);
    const uint8_t* f = r.Take(MISSION_FOLDER_SIZE, "the mission folder");
    if (!f) return false;
    const void* end = std::memchr(f, 0, MISSION_FOLDER_SIZE);
    if (!end || end == f || f[0] != '\\')
        return r.FailAt(SAVE_FOLDER_OFFSET, "the mission folder is not a terminated name");
    std::memcpy(out->folder, f, MISSION_FOLDER_SIZE);
    // 2.-3. The enemy's record, the values, groups, accounts and the radar flag.
    if (!ReadAi(r, out) || !ReadValues(r, out)) return false;
    // 4. Entities.
    for (bool first = true, more = true; more; first = false)
        if (!ReadEntity(r, out, first, &more)) return false;
    // 5. Wrecks.
    uint32_t word = 0;
    if (!r.Word(&word, "the wrecks")) return false;
    for (bool more = word != 0; more;) {
        const size_t at = r.offset();
        const uint8_t* p = r.Take(SAVE_NODE_BYTES, "a wreck");
        if (!p) return false;
        // The place of a picture stamped into the terrain; its type is looked up.
        const Wreck k{Field(p, 0), Field(p, 4), Field(p, 8), nullptr};
        if (!In(k.x, COORD) || !In(k.y, COORD)) return r.FailAt(at, "a wreck lies out of range");
        out->wrecks.push_back(k);
        more = Field(p, 12) != 0;
    }
    // 6.-7. The script queue and the rules.
    if (!ReadQueue(r, out) || !ReadConditions(r, &out->win, ConditionTexts::NONE, "the win conditions") ||
        !ReadConditions(r, &out->lose, ConditionTexts::NONE, "the lose conditions") ||
        !ReadConditions(r, &out->events, ConditionTexts::MESSAGES, "the events"))
        return false;
    // 8. Fog (each cell only compared with the three values); then nothing more.
    const uint8_t* g = r.Take(SAVE_FOG_BYTES, "the fog");
    if (!g) return false;
    std::memcpy(out->fog, g, SAVE_FOG_BYTES);
    if (r.offset() != size) return r.Fail("bytes follow the end of the save");
    return true;
}

namespace {

// ---- Restoring the sections ----

// The enemy's record and its rebuild list, in file order.
bool RestoreEnemyAi(const SaveContents& c) {
    ResetEnemyAi(&mission.enemy_ai);
    mission.enemy_ai = c.ai;
    mission.enemy_ai.rebuild_list = nullptr;
    RebuildEntry** rebuild_tail = &mission.enemy_ai.rebuild_list;
    for (const RebuildEntry& e : c.rebuild) {
        RebuildEntry* n = new (std::nothrow) RebuildEntry(e);
        if (!n) return false;
        n->next = nullptr;
        *rebuild_tail = n;
        rebuild_tail = &n->next;
    }
    return true;
}

// The values; the clock goes on from the saved time.
void RestoreValues(const SaveContents& c) {
    view.camera_x = c.camera_x;
    view.camera_y = c.camera_y;
    mission.next_enemy_id = c.next_enemy_id;
    mission.next_friendly_id = c.next_friendly_id;
    mission.mission_start_tick = GameTicks() - c.elapsed_ms;
    mission.enemy_health_level = c.enemy_health_level;
    mission.enemy_ground_level = c.enemy_ground_level;
    mission.enemy_air_level = c.enemy_air_level;
    std::memcpy(mission.save_reserved_words, c.reserved, sizeof mission.save_reserved_words);
    std::memcpy(view.group_members.ids, c.groups, sizeof view.group_members.ids);
    mission.enemy_account = c.enemy_account;
    mission.player_account = c.player_account;
    mission.radar_always_on = c.radar_always_on;
}

// Entities in file order, each with a fresh animation, its queue, coarse path and name; buildings
// claim their cells again, since the occupancy grid came fresh from the map (a construction site
// claims none: it was a unit, and its building claims them when it stands).
bool RestoreEntities(const SaveContents& c, std::deque<std::string>* texts) {
    Entity** tail = &mission.entity_list;
    while (*tail) tail = &(*tail)->next;
    for (const SavedEntity& s : c.entities) {
        Entity* e = new (std::nothrow) Entity(s.record);
        if (!e) return false;
        e->next = nullptr;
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
        for (size_t i = s.coarse_path.size(); i-- > 0;) {
            Waypoint* w = new (std::nothrow)
                Waypoint{s.coarse_path[i].x, s.coarse_path[i].y, s.coarse_path[i].z, e->coarse_path};
            if (!w) return false;
            e->coarse_path = w;
        }
        if (s.has_name) e->name = KeepText(s.name, texts);
        const EntityType* t = TypeAt(e->type);
        if (t && t->isbuilding && e->type != R0MUTATING) MarkBuildingCells(e->x, e->y);
    }
    view.selected_count = c.selected_count;
    return true;
}

// Upgrade levels, and the prices of what the player has bought: the orders still queued count as
// bought, as they did when they were paid.
void RestoreUpgrades(const SaveContents& c) {
    int orders[3];
    CountUpgradeOrders(orders);
    const int upgrades[3] = {UPGRADEHEALTH, UPGRADEGROUND, UPGRADEAIR};
    const int levels[3] = {c.health_level, c.ground_level, c.air_level};
    for (int i = 0; i < 3; ++i) {
        EntityType* t = TypeAt(upgrades[i]);
        if (!t) continue;
        t->level = levels[i];
        t->base_level = std::min(levels[i] + orders[i], UPGRADE_LEVEL_MAX);
        t->price = UpgradePrice(t->base_price, t->base_level);
    }
}

// Wrecks, each stamped into the terrain again through a stand-in entity at its place.
bool RestoreWrecks(const SaveContents& c) {
    Wreck** wreck_tail = &mission.wreck_list;
    while (*wreck_tail) wreck_tail = &(*wreck_tail)->next;
    for (const Wreck& k : c.wrecks) {
        Wreck* n = new (std::nothrow) Wreck{k.x, k.y, k.type, nullptr};
        if (!n) return false;
        *wreck_tail = n;
        wreck_tail = &n->next;
        const EntityType* t = TypeAt(k.type);
        if (!t || !t->sprite) continue;
        Entity stand_in{};
        stand_in.x = k.x;
        stand_in.y = k.y;
        stand_in.type = static_cast<int8_t>(k.type);
        t->sprite->BindSpriteEntity(&stand_in);
        ImprintWreck(*t->sprite);
        t->sprite->BindSpriteEntity(nullptr);
    }
    return true;
}

// The script queue.
bool RestoreQueue(const SaveContents& c, std::deque<std::string>* texts) {
    if (flow.script_queue) {
        QueueClear(flow.script_queue);
        for (const SavedQueueEntry& q : c.queue)
            if (!QueuePush(flow.script_queue, q.kind, q.has_text ? KeepText(q.text, texts) : nullptr,
                           QueueEnd::BACK))
                return false;
    }
    return true;
}

// The rules, in file order (head first).
bool RestoreConditions(const SaveContents& c, std::deque<std::string>* texts) {
    struct Target {
        const SavedConditionList* saved;
        ConditionList* list;
    };
    for (Target target : {Target{&c.win, &mission.win_conditions}, Target{&c.lose, &mission.lose_conditions},
                          Target{&c.events, &mission.mission_events}}) {
        ClearConditionList(target.list);
        ConditionNode** node_tail = &target.list->head;
        for (const SavedCondition& s : target.saved->nodes) {
            ConditionNode* n = new (std::nothrow) ConditionNode(s.node);
            if (!n) return false;
            n->next = nullptr;
            n->message = s.has_message ? KeepText(s.message, texts) : nullptr;
            *node_tail = n;
            node_tail = &n->next;
        }
        target.list->countdown_end = target.saved->countdown_end;
        target.list->countdown_result = target.saved->countdown_result;
    }
    return true;
}

} // namespace

bool ApplySaveContents(SaveContents& c) {
    std::deque<std::string> texts;
    // 1. The enemy's record and its rebuild list.
    if (!RestoreEnemyAi(c)) return false;
    // 2. The values; the clock goes on from the saved time.
    RestoreValues(c);
    // 3. Entities, buildings claiming their cells again.
    if (!RestoreEntities(c, &texts)) return false;
    // 4. Upgrade levels and the player's prices.
    RestoreUpgrades(c);
    // 5. Wrecks, stamped into the terrain again.
    if (!RestoreWrecks(c)) return false;
    // 6.-7. The script queue and the rules.
    if (!RestoreQueue(c, &texts) || !RestoreConditions(c, &texts)) return false;
    // 8. Fog; then the new texts replace the last load's (whose users are all gone by now).
    std::memcpy(mission.fog_grid, c.fog, sizeof mission.fog_grid);
    loaded_texts.swap(texts);
    return true;
}
