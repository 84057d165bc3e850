// The shipped type file read into the type table without its pictures, for the targets whose inputs name
// types (missions, saves): their seeds come from the shipped data and real play, so they must be read over
// the same table as the game reads them. A file that does not read ends the target at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/world/entity_type.h"

inline void LoadShippedTypes() {
    FILE* f = std::fopen(SHIPPED_TYPE_FILE, "rb");
    std::vector<uint8_t> bytes;
    for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    const bool read = f != nullptr;
    if (f) std::fclose(f);
    char error[300] = "cannot be read";
    if (!read || !ParseEntityTypes(bytes.data(), bytes.size(), error, sizeof error)) {
        std::fprintf(stderr, "%s: %s\n", SHIPPED_TYPE_FILE, error);
        std::abort();
    }
}
