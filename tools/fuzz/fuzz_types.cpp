// A type file from the fuzzer, through the game's tokeniser and type reader with a note callback, and the
// table it leaves walked the way the game walks it (references and build lists index the table).
#include <cstdint>
#include <initializer_list>

#include "entity_type.h"

namespace {

void IgnoreNote(void*, int, const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char error[300];
    if (ParseEntityTypesNoted(data, size, error, sizeof error, IgnoreNote, nullptr)) {
        int sum = 0;
        for (const EntityType* t : entity_types) {
            if (!t) continue;
            for (int ref : {t->particle, t->remains, t->dieentity})
                if (ref != -1) sum += TypeAt(ref)->index;
            for (const BuildListNode* n = t->buildlist; n; n = n->next) sum += TypeAt(n->type)->index;
            sum += t->name[0] + t->description[0] + t->image[0] + t->icon[0];
        }
        (void)sum;
    }
    FreeEntityTypes();
    return 0;
}
