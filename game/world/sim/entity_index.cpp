// The index keeps its bookkeeping in the entity records (a build number, the bucket and the place in it, the
// id it is filed under, the order label and the predecessor), so that every hook is O(1) and an entity that
// never met this build (one the save reader or a test linked) simply does not count as indexed. Labels leave
// gaps of 2^20 between neighbours; an insertion between two labels takes the middle one and, when none is
// left, the whole list is labelled afresh in O(N). Builds with asserts check the whole index against the
// list when the outermost scope ends, so a place that moves an entity without telling the index shows up in
// any test that plays frames.
#include "game/world/sim/entity_index.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <limits>

#include "game/world/sim/entity.h"

bool entity_index_enabled = true;
IndexBuckets* index_buckets = nullptr;

namespace {

constexpr int64_t ORDER_GAP = int64_t{1} << 20;
constexpr uint32_t ID_TABLE_SIZE = 65536;
constexpr int BUCKETS = INDEX_CELLS * INDEX_CELLS;

struct IdSlot {
    Entity* entity; // the one entity with the id when count is 1 and it is known
    uint32_t count;
    uint32_t generation;
};

struct IndexState {
    bool armed = false;
    uint32_t generation = 0;
    uint64_t version = 0;
    Entity* tail = nullptr;
    int max_unit_half = 0, max_building_half = 0;
    std::vector<int> used; // buckets (group * BUCKETS + cell) that received entries in this build, once each
    std::vector<uint8_t> listed; // in `used`
    std::vector<IdSlot> ids;
};

// Outlives the store's teardown at exit; its tables come with the first build.
IndexState& state = *new IndexState;

void MakeTables() {
    if (index_buckets) return;
    index_buckets = new IndexBuckets;
    state.listed.assign(INDEX_GROUPS * BUCKETS, 0);
    state.ids.assign(ID_TABLE_SIZE, IdSlot{nullptr, 0, 0});
}

bool Indexed(const Entity* e) {
    return state.armed && e->index_generation == state.generation;
}

bool InIdTable(uint32_t id) {
    return id != NEUTRAL_ID && id != PROJECTILE_ID && id < ID_TABLE_SIZE;
}

std::vector<Entity*>& BucketAt(int key) {
    return index_buckets->cells[key / BUCKETS][key % BUCKETS];
}

// The bucket's row of filled bits, and its bit there.
uint32_t& FilledRow(int key) {
    return index_buckets->filled[key / BUCKETS][key % BUCKETS / INDEX_CELLS];
}
uint32_t FilledBit(int key) {
    return uint32_t{1} << (key % INDEX_CELLS);
}

// 0 the player's ids, 1 the enemy's, 2 the rest; buildings in the groups 3 to 5.
int GroupOf(const Entity* e) {
    const uint32_t id = e->id;
    const int side = id >= FIRST_FRIENDLY_ID && id < PROJECTILE_ID ? 0 : id > PROJECTILE_ID ? 1 : 2;
    return e->isbuilding ? side + 3 : side;
}

int KeyOf(const Entity* e) {
    return GroupOf(e) * BUCKETS + IndexCellOf(e->y) * INDEX_CELLS + IndexCellOf(e->x);
}

void BucketAdd(Entity* e) {
    const int key = KeyOf(e);
    std::vector<Entity*>& b = BucketAt(key);
    if (!state.listed[key]) {
        state.listed[key] = 1;
        state.used.push_back(key);
    }
    e->index_cell = key;
    e->index_slot = static_cast<int32_t>(b.size());
    b.push_back(e);
    FilledRow(key) |= FilledBit(key);
}

void BucketRemove(Entity* e) {
    std::vector<Entity*>& b = BucketAt(e->index_cell);
    assert(e->index_slot >= 0 && static_cast<size_t>(e->index_slot) < b.size() && b[e->index_slot] == e);
    Entity* last = b.back();
    b[e->index_slot] = last;
    last->index_slot = e->index_slot;
    b.pop_back();
    if (b.empty()) FilledRow(e->index_cell) &= ~FilledBit(e->index_cell);
}

void IdAdd(Entity* e) {
    e->index_id = e->id;
    if (!InIdTable(e->id)) return;
    IdSlot& slot = state.ids[e->id];
    if (slot.generation != state.generation) slot = IdSlot{nullptr, 0, state.generation};
    slot.entity = slot.count == 0 ? e : nullptr;
    ++slot.count;
}

void IdRemove(Entity* e) {
    if (!InIdTable(e->index_id)) return;
    IdSlot& slot = state.ids[e->index_id];
    assert(slot.generation == state.generation && slot.count > 0);
    --slot.count;
    slot.entity = nullptr; // with one left, which one it is is not known here: the list answers
}

void NoteHalf(const Entity* e) {
    int& max = e->isbuilding ? state.max_building_half : state.max_unit_half;
    if (e->size + 5 > max) max = e->size + 5;
}

void Add(Entity* e) {
    BucketAdd(e);
    IdAdd(e);
    NoteHalf(e);
}

void Label() {
    int64_t order = 0;
    for (Entity* e = mission.entity_list; e; e = e->next, order += ORDER_GAP) e->index_order = order;
}

void Rebuild() {
    MakeTables();
    ++state.version;
    if (++state.generation == 0) state.generation = 1;
    for (int key : state.used) {
        BucketAt(key).clear();
        FilledRow(key) = 0;
        state.listed[key] = 0;
    }
    state.used.clear();
    state.tail = nullptr;
    state.max_unit_half = state.max_building_half = 0;
    Entity* prev = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next) {
        e->index_generation = state.generation;
        e->index_prev = prev;
        Add(e);
        prev = e;
    }
    Label();
    state.tail = prev;
}

} // namespace

bool IndexMatchesList() {
    if (!state.armed) return true;
    size_t count = 0;
    const Entity* prev = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next) {
        // Linked through the store, in order, in the bucket of its place, under its id, inside the boxes.
        if (e->index_generation != state.generation || e->index_prev != prev) return false;
        if (prev && prev->index_order >= e->index_order) return false;
        if (e->index_cell != KeyOf(e) || e->index_slot < 0) return false;
        const std::vector<Entity*>& bucket = BucketAt(e->index_cell);
        if (static_cast<size_t>(e->index_slot) >= bucket.size() || bucket[e->index_slot] != e) return false;
        if (e->index_id != e->id) return false;
        if (e->size + 5 > (e->isbuilding ? state.max_building_half : state.max_unit_half)) return false;
        if (InIdTable(e->id)) {
            const IdSlot& slot = state.ids[e->id];
            if (slot.generation != state.generation || slot.count == 0) return false;
            if (slot.entity && (slot.entity != e || slot.count != 1)) return false;
        }
        prev = e;
        ++count;
    }
    size_t held = 0;
    for (int key : state.used) {
        held += BucketAt(key).size();
        if (((FilledRow(key) & FilledBit(key)) != 0) == BucketAt(key).empty()) return false;
    }
    return state.tail == prev && held == count;
}

IndexScope::IndexScope() : outer_(entity_index_enabled && !state.armed) {
    if (!outer_) return;
    Rebuild();
    state.armed = true;
}

IndexScope::~IndexScope() {
    if (!outer_) return;
    // A place that moves, relinks or renames an entity without telling the index shows up here in every
    // test that plays frames (not while an exception unwinds the scope: then the game stopped halfway).
    assert(std::uncaught_exceptions() || IndexMatchesList());
    state.armed = false;
}

bool IndexArmed() {
    return state.armed;
}

void IndexLinked(Entity* e, Entity* prev) {
    if (!state.armed) return;
    ++state.version;
    e->index_generation = state.generation;
    e->index_prev = prev;
    Entity* next = e->next;
    if (next)
        next->index_prev = e;
    else
        state.tail = e;
    if (!prev) {
        if (next && next->index_order < std::numeric_limits<int64_t>::min() + 2 * ORDER_GAP)
            Label();
        else
            e->index_order = next ? next->index_order - ORDER_GAP : 0;
    } else if (!next) {
        if (prev->index_order > std::numeric_limits<int64_t>::max() - 2 * ORDER_GAP)
            Label();
        else
            e->index_order = prev->index_order + ORDER_GAP;
    } else if (next->index_order - prev->index_order >= 2) {
        e->index_order = prev->index_order + (next->index_order - prev->index_order) / 2;
    } else {
        Label();
    }
    Add(e);
}

bool IndexUnlinking(Entity* e, Entity** prev) {
    if (!Indexed(e)) return false;
    ++state.version;
    *prev = e->index_prev;
    if (e->next) e->next->index_prev = e->index_prev;
    if (state.tail == e) state.tail = e->index_prev;
    BucketRemove(e);
    IdRemove(e);
    e->index_generation = 0;
    return true;
}

void IndexCleared() {
    if (state.armed) Rebuild();
}

void IndexMoved(Entity* e) {
    if (!Indexed(e)) return;
    ++state.version;
    if (KeyOf(e) != e->index_cell) {
        BucketRemove(e);
        BucketAdd(e);
    }
    if (e->id != e->index_id) {
        IdRemove(e);
        IdAdd(e);
    }
    NoteHalf(e);
}

Entity* IndexTail() {
    return state.tail;
}

int IndexMaxUnitHalf() {
    return state.max_unit_half;
}

int IndexMaxBuildingHalf() {
    return state.max_building_half;
}

int IndexMaxHalf() {
    return std::max(state.max_unit_half, state.max_building_half);
}

Entity* IndexEntityWithId(uint32_t id, bool* known) {
    if (!InIdTable(id)) {
        *known = false;
        return nullptr;
    }
    const IdSlot& slot = state.ids[id];
    if (slot.generation != state.generation || slot.count == 0) {
        *known = true;
        return nullptr;
    }
    *known = slot.entity != nullptr;
    return slot.entity;
}

uint64_t IndexVersion() {
    return state.version;
}

bool IndexBefore(const Entity* a, const Entity* b) {
    return a->index_order < b->index_order;
}
