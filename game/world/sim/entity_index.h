// The entity store's index: buckets of 32x32 world pixels for each side (the player's ids, the enemy's, and
// the rest: neutral objects, effects and projectiles), buildings apart from the rest, a label per entity
// that orders entity_list, each entity's predecessor and the list's tail, and a table from id to entity. With
// it the tests that used to walk the whole list for every unit (the step test, the place tests, the combat
// visit) look only at the buckets their box covers, and inserting at the tail or deleting no longer walks the
// list.
//
// The index answers exactly what the list walk answers: a bucket holds every entity whose position lies in
// it, a query tests the same conditions on the same fields, and "the first in list order" is the candidate
// with the smallest label. It is trusted only while armed: the outermost IndexScope rebuilds it from
// entity_list in O(N), and the game code inside the scope keeps it current: the store links, unlinks and
// clears through it, and whatever moves an entity, changes its id, its size or its building flag calls
// IndexMoved. Outside a
// scope (tests that set positions by hand, the loaders) every query walks the list, and so does everything
// while entity_index_enabled is false, which is the reference the replay test compares the index with.
#pragma once

#include <cstdint>
#include <vector>

struct Entity;

extern bool entity_index_enabled;

class IndexScope {
public:
    IndexScope();
    ~IndexScope();
    IndexScope(const IndexScope&) = delete;
    IndexScope& operator=(const IndexScope&) = delete;

private:
    bool outer_;
};

bool IndexArmed();

// The store's hooks; each does nothing while the index is not armed. `e` was just linked into entity_list
// after `prev` (null: at the head).
void IndexLinked(Entity* e, Entity* prev);
// `e` is about to leave entity_list: false when it is not indexed (the caller finds its predecessor by
// walking the list), else true with its predecessor (null at the head) in *prev.
bool IndexUnlinking(Entity* e, Entity** prev);
// entity_list was emptied.
void IndexCleared();
// The entity's position, id, size or building flag may have changed.
void IndexMoved(Entity* e);

// The last entity of entity_list (armed only).
Entity* IndexTail();

// Groups of the buckets, as a mask: by side (ids 1 to 31999, above 32000, and the rest) and by the building
// flag ("units" are all the others: units, fields, effects, projectiles).
enum IndexGroups {
    PLAYER_UNITS = 1,
    ENEMY_UNITS = 2,
    OTHER_UNITS = 4,
    PLAYER_BUILDINGS = 8,
    ENEMY_BUILDINGS = 16,
    OTHER_BUILDINGS = 32,
    SIDED_UNITS = PLAYER_UNITS | ENEMY_UNITS,
    SIDED_GROUPS = SIDED_UNITS | PLAYER_BUILDINGS | ENEMY_BUILDINGS,
    ALL_BUILDINGS = PLAYER_BUILDINGS | ENEMY_BUILDINGS | OTHER_BUILDINGS,
    ALL_GROUPS = 63,
};

// The largest half box (size + 5) of the indexed units, of the buildings, and of both: every box any test
// looks at lies within this much of its entity's position.
int IndexMaxUnitHalf();
int IndexMaxBuildingHalf();
int IndexMaxHalf();

// Calls visit(entity) for every indexed entity of the sides whose position may lie in [x0, x1] x [y0, y1]
// (whole buckets: the caller tests the positions), until visit returns true. The visit must not create,
// delete or move entities.
template <class Visit>
bool IndexVisit(int sides, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visit visit);

// The entity with this id when exactly one has it; null with *known false when the table cannot tell (ids
// 0 and PROJECTILE_ID, which many share, ids past the table, or a second entity with the id), so the caller
// walks the list; null with *known true when none has it.
Entity* IndexEntityWithId(uint32_t id, bool* known);

// A count that changes whenever the armed index does (an entity linked, unlinked, moved, resized, renamed, or
// a new build): a search may keep what it found while the count stands.
uint64_t IndexVersion();

// List order of two indexed entities.
bool IndexBefore(const Entity* a, const Entity* b);

// True when the armed index holds exactly entity_list, in its order, by places, ids and sizes (and when it
// is not armed); the outermost scope asserts it as it ends.
bool IndexMatchesList();

// ---- the buckets, for IndexVisit

constexpr int INDEX_CELL_SHIFT = 5; // 32-pixel buckets
constexpr int INDEX_CELLS = 32;     // per axis
constexpr int INDEX_GROUPS = 6;

// Made at the first build (a program or test that never arms the index never pays for it). Beside the
// buckets, a bit per bucket, row by row, says which hold anything: a visit passes over the empty ones by
// the row.
struct IndexBuckets {
    std::vector<Entity*> cells[INDEX_GROUPS][INDEX_CELLS * INDEX_CELLS];
    uint32_t filled[INDEX_GROUPS][INDEX_CELLS] = {}; // bit cx of row cy: cells[group][cy * INDEX_CELLS + cx]
};
static_assert(INDEX_CELLS <= 32, "a row of buckets is one 32-bit mask");
extern IndexBuckets* index_buckets;

inline int IndexCellOf(int64_t v) {
    if (v < 0) return 0;
    const int64_t c = v >> INDEX_CELL_SHIFT;
    return c >= INDEX_CELLS ? INDEX_CELLS - 1 : static_cast<int>(c);
}

template <class Visit>
bool IndexVisit(int groups, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visit visit) {
    if (x0 > x1 || y0 > y1) return false;
    const int cx0 = IndexCellOf(x0), cx1 = IndexCellOf(x1), cy0 = IndexCellOf(y0), cy1 = IndexCellOf(y1);
    // The columns cx0 to cx1; a row's filled buckets among them in the order cx0 to cx1.
    const uint32_t columns =
        static_cast<uint32_t>(((uint64_t{1} << (cx1 + 1)) - 1) & ~((uint64_t{1} << cx0) - 1));
    for (int group = 0; group < INDEX_GROUPS; ++group) {
        if (!(groups & (1 << group))) continue;
        for (int cy = cy0; cy <= cy1; ++cy)
            for (uint32_t m = index_buckets->filled[group][cy] & columns; m != 0; m &= m - 1) {
                const int cx = __builtin_ctz(m);
                for (Entity* e : index_buckets->cells[group][cy * INDEX_CELLS + cx])
                    if (visit(e)) return true;
            }
    }
    return false;
}
