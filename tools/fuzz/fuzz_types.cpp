// A type file from the fuzzer, through the game's tokeniser and type reader with a note callback, and the
// table it leaves walked the way the game walks it: references and build-list entries are -1 or a listed
// type, and every number lies in the range the reader holds it to.
#include <cstdint>
#include <initializer_list>

#include "game/world/entity_type.h"

namespace {

void IgnoreNote(void*, int, const char*) {}

void Within(int v, int low, int high) {
    if (v < low || v > high) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char error[300];
    if (ParseEntityTypesNoted(data, size, error, sizeof error, IgnoreNote, nullptr)) {
        int sum = 0;
        for (const EntityType* t : entity_types) {
            if (!t) continue;
            for (int ref : {t->particle, t->remains, t->dieentity})
                if (ref != -1) sum += TypeAt(ref)->index;
            for (const BuildListNode* n = t->buildlist; n; n = n->next)
                if (n->type != -1) sum += TypeAt(n->type)->index;
            sum += t->name[0] + t->description[0] + t->image[0] + t->icon[0];
            Within(t->price, 0, TYPE_PRICE_MAX);
            Within(t->base_price, 0, TYPE_PRICE_MAX);
            Within(t->level, 0, TYPE_LEVEL_MAX);
            Within(t->powerdrain, -TYPE_POWERDRAIN_MAX, TYPE_POWERDRAIN_MAX);
            Within(t->damage, 0, TYPE_DAMAGE_MAX);
            for (int r : {t->range, t->firerange, t->viewrange}) Within(r, 0, TYPE_RANGE_MAX);
            Within(t->radius, 0, TYPE_RADIUS_MAX);
            Within(t->reloadtime, 0, TYPE_RELOAD_MAX);
            Within(t->resource, 0, TYPE_RESOURCE_MAX);
            Within(t->speed, 0, TYPE_SPEED_MAX);
        }
        (void)sum;
    }
    FreeEntityTypes();
    return 0;
}
