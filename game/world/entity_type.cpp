// Entity types (skeleton).
#include "entity_type.h"

EntityType* entity_types[ENTITY_TYPE_SLOTS];

// Gives null for an index outside 0 to ENTITY_TYPE_SLOTS - 1, and for an empty slot in range.
EntityType* TypeAt(int index) {
    return index >= 0 && index < ENTITY_TYPE_SLOTS ? entity_types[index] : nullptr;
}
bool LoadEntityTypes() { return false; }
// Empties the error text when a buffer with room is given, then fails for every input.
bool ParseEntityTypes(const uint8_t*, size_t, char* error, size_t error_size) {
    if (error && error_size) error[0] = '\0';
    return false;
}
int FindEntityType(const char*) { return -1; }
void LoadTypeSounds() {}
void PlayTypeSound(int, int, int) {}
