// One table gives every key its values, their names and ranges, so that the parser, its messages and the
// format's description in the header cannot drift apart line by line.
#include "tools/tessarin/tessarin_map/map_description.h"

#include <cassert>
#include <cstdint>
#include <cstdio>

namespace {

// One number a key takes: its name, used in usage text and messages, and the inclusive range
// low..high that ApplyStatement checks it against.
struct ValueSpec {
    const char* name;
    int64_t low, high;
};

// Only the first `count` entries of `values` are used, and a statement must give exactly that many
// numbers; six slots cover the longest keys, ridge and cliff.
struct KeySpec {
    const char* key;
    int count;
    ValueSpec values[6];
};

// MAP_WORLD is 1024, so every coordinate runs 0..1023.
constexpr int64_t COORD_HIGH = MAP_WORLD - 1;

// The lookup scans this table by exact, case-sensitive name, so "Size" is an unknown key. The
// seed's high of 4294967295 is the largest uint32_t, so the later narrowing keeps every accepted
// seed.
const KeySpec KEYS[] = {
    {"size", 2, {{"W", 256, MAP_WORLD}, {"H", 256, MAP_WORLD}}},
    {"seed", 1, {{"N", 0, 4294967295LL}}},
    {"ground", 1, {{"L", 2, 40}}},
    {"roughness", 1, {{"A", 0, 12}}},
    {"hill", 4, {{"X", 0, COORD_HIGH}, {"Y", 0, COORD_HIGH}, {"R", 16, 512}, {"H", 1, 40}}},
    {"ridge",
     6,
     {{"X1", 0, COORD_HIGH},
      {"Y1", 0, COORD_HIGH},
      {"X2", 0, COORD_HIGH},
      {"Y2", 0, COORD_HIGH},
      {"R", 16, 256},
      {"H", 1, 40}}},
    {"lake", 3, {{"X", 0, COORD_HIGH}, {"Y", 0, COORD_HIGH}, {"R", 16, 400}}},
    {"river",
     5,
     {{"X1", 0, COORD_HIGH},
      {"Y1", 0, COORD_HIGH},
      {"X2", 0, COORD_HIGH},
      {"Y2", 0, COORD_HIGH},
      {"R", 8, 128}}},
    {"rocks", 4, {{"X", 0, COORD_HIGH}, {"Y", 0, COORD_HIGH}, {"R", 16, 256}, {"H", 4, 40}}},
    {"cliff",
     6,
     {{"X1", 0, COORD_HIGH},
      {"Y1", 0, COORD_HIGH},
      {"X2", 0, COORD_HIGH},
      {"Y2", 0, COORD_HIGH},
      {"R", 8, 128},
      {"H", 4, 40}}},
    {"ford", 3, {{"X", 0, COORD_HIGH}, {"Y", 0, COORD_HIGH}, {"R", 16, 128}}},
    {"base", 3, {{"X", 0, COORD_HIGH}, {"Y", 0, COORD_HIGH}, {"R", 32, 200}}},
    {"field", 3, {{"X", 0, COORD_HIGH}, {"Y", 0, COORD_HIGH}, {"R", 16, 128}}},
};

// The length is checked before any line is split, so a huge input is refused without being
// scanned.
constexpr size_t MAX_TEXT = 1 << 20;

// Every message begins with this prefix, giving the "line N: what is wrong" form that callers
// print.
std::string At(int line) {
    return "line " + std::to_string(line) + ": ";
}

// Builds the key's usage as it appears in the format, e.g. "hill X Y R H", for the count message.
std::string Usage(const KeySpec& spec) {
    std::string s = spec.key;
    for (int i = 0; i < spec.count; ++i) s += std::string(" ") + spec.values[i].name;
    return s;
}

// A decimal number without sign; one too long for 64 bits reads as the largest, which no range takes.
bool ReadNumber(const std::string& token, int64_t* value) {
    if (token.empty()) return false;
    int64_t v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        // Once v reaches INT64_MAX / 100 it jumps to INT64_MAX and stays there, so overflow cannot
        // wrap. Every range's high is far below that threshold, so no valid number changes. A sign
        // character fails the digit test, and leading zeros are accepted ("007" reads as 7).
        v = v < INT64_MAX / 100 ? v * 10 + (c - '0') : INT64_MAX;
    }
    *value = v;
    return true;
}

// Blanks and tabs are the only separators, and runs of them count as one: "\thill  10 20 " gives
// {"hill", "10", "20"}.
std::vector<std::string> SplitLine(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Skipping zero-length spans keeps trailing blanks from adding an empty token.
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// One statement into the description; `size_line` and `seed_line` remember where those were given.
bool ApplyStatement(const std::vector<std::string>& tokens, int line, MapDescription* out, int* size_line,
                    int* seed_line, std::string* error) {
    // 1. The key.
    const KeySpec* spec = nullptr;
    // The caller never passes an empty line, so tokens[0] exists here.
    for (const KeySpec& k : KEYS)
        if (tokens[0] == k.key) spec = &k;
    if (!spec) {
        *error = At(line) + "unknown key '" + tokens[0] + "'";
        return false;
    }
    // 2. Exactly its numbers, each in range.
    const int given = static_cast<int>(tokens.size()) - 1;
    // For example, "lake 100 200" gives 2 where 3 are wanted: "too few numbers: 'lake X Y R' takes
    // 3, the line has 2".
    if (given != spec->count) {
        *error = At(line) + (given < spec->count ? "too few" : "too many") + " numbers: '" + Usage(*spec) +
                 "' takes " + std::to_string(spec->count) + ", the line has " + std::to_string(given);
        return false;
    }
    // Unused slots stay 0, so e and f are defined for the shorter keys.
    int64_t v[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < spec->count; ++i) {
        const ValueSpec& value = spec->values[i];
        if (!ReadNumber(tokens[i + 1], &v[i])) {
            *error =
                At(line) + spec->key + " " + value.name + ": '" + tokens[i + 1] + "' is not a whole number";
            return false;
        }
        // The range is checked in 64 bits before the narrowing below. Every value except the seed
        // fits an int, and the seed branch reads v[0] directly.
        if (v[i] < value.low || v[i] > value.high) {
            *error = At(line) + spec->key + " " + value.name + " " + tokens[i + 1] + " is outside " +
                     std::to_string(value.low) + "-" + std::to_string(value.high);
            return false;
        }
    }
    // 3. Into the description.
    const std::string key = spec->key;
    // Zero means "not given yet", which works because line numbers start at 1.
    auto once = [&](int* where) {
        if (*where) {
            *error =
                At(line) + "a second '" + key + "' (the first is on line " + std::to_string(*where) + ")";
            return false;
        }
        *where = line;
        return true;
    };
    const int a = static_cast<int>(v[0]), b = static_cast<int>(v[1]), c = static_cast<int>(v[2]),
              d = static_cast<int>(v[3]), e = static_cast<int>(v[4]), f = static_cast<int>(v[5]);
    if (key == "size") {
        if (!once(size_line)) return false;
        // The 256..1024 range is already checked, so only the multiple remains: 1008 passes and
        // 1000 is refused.
        if (a % 16 || b % 16) {
            *error = At(line) + "size " + std::to_string(a) + " " + std::to_string(b) +
                     " is not a multiple of 16 (the passability cell)";
            return false;
        }
        out->width = a;
        out->height = b;
    } else if (key == "seed") {
        if (!once(seed_line)) return false;
        out->seed = static_cast<uint32_t>(v[0]);
    } else if (key == "ground") {
        out->ground = a;
    } else if (key == "roughness") {
        out->roughness = a;
    } else if (key == "base" || key == "field") {
        // The limit is tested before the push, so the 33rd spot is refused on its own line.
        if (out->spots.size() >= MAP_MAX_SPOTS) {
            *error = At(line) + "more than " + std::to_string(MAP_MAX_SPOTS) + " spots";
            return false;
        }
        // Whether the spot lies inside the land is checked after parsing, because size may come on
        // a later line.
        out->spots.push_back({key == "base" ? SPOT_BASE : SPOT_FIELD, a, b, c, line});
    } else {
        if (out->features.size() >= MAP_MAX_FEATURES) {
            *error = At(line) + "more than " + std::to_string(MAP_MAX_FEATURES) + " features";
            return false;
        }
        // Round features repeat their centre as both ends. Water and fords get height 0, and a
        // river's radius is its fifth number, e.
        MapFeature feature;
        if (key == "hill" || key == "rocks")
            feature = {key == "hill" ? FEATURE_HILL : FEATURE_ROCKS, a, b, a, b, c, d, line};
        else if (key == "lake" || key == "ford")
            feature = {key == "lake" ? FEATURE_LAKE : FEATURE_FORD, a, b, a, b, c, 0, line};
        else if (key == "river")
            feature = {FEATURE_RIVER, a, b, c, d, e, 0, line};
        else
            feature = {key == "ridge" ? FEATURE_RIDGE : FEATURE_CLIFF, a, b, c, d, e, f, line};
        out->features.push_back(feature);
    }
    return true;
}

} // namespace

bool ParseMapDescription(const std::string& text, MapDescription* out, std::string* error) {
    *out = MapDescription();
    if (text.size() > MAX_TEXT) {
        *error = "line 1: the description is longer than " + std::to_string(MAX_TEXT) + " bytes";
        return false;
    }
    int size_line = 0, seed_line = 0, line = 0;
    size_t pos = 0;
    // 1. Statement by statement.
    while (pos < text.size()) {
        ++line;
        // Setting pos past the end ends the loop, so a final newline adds no empty line: "a\n" is
        // one line.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string body = text.substr(pos, end - pos);
        pos = end + 1;
        // This also accepts CRLF line endings.
        if (!body.empty() && body.back() == '\r') body.pop_back();
        const size_t hash = body.find('#');
        // The comment is cut before the byte check, so any bytes after '#' are allowed.
        if (hash != std::string::npos) body.resize(hash);
        for (unsigned char ch : body) {
            // Only tab and printable ASCII pass. The 8-byte buffer fits "0xFF" and its terminator.
            if (ch != '\t' && (ch < 0x20 || ch > 0x7E)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", ch);
                *error = At(line) + "unexpected byte " + hex;
                return false;
            }
        }
        const std::vector<std::string> tokens = SplitLine(body);
        // Blank and comment-only lines are skipped.
        if (tokens.empty()) continue;
        // Parsing stops at the first fault, and `out` keeps whatever was applied so far.
        if (!ApplyStatement(tokens, line, out, &size_line, &seed_line, error)) return false;
    }
    // 2. What must be there.
    const int last = line + 1;
    if (!size_line) {
        *error = At(last) + "the description ends without 'size W H'";
        return false;
    }
    if (!seed_line) {
        *error = At(last) + "the description ends without 'seed N'";
        return false;
    }
    // 3. Spots inside the land, now that its size is known.
    for (const MapSpot& s : out->spots) {
        if (s.x - s.radius < 0 || s.y - s.radius < 0 || s.x + s.radius > out->width ||
            s.y + s.radius > out->height) {
            *error = At(s.line) + (s.kind == SPOT_BASE ? "base" : "field") + " at " + std::to_string(s.x) +
                     " " + std::to_string(s.y) + " radius " + std::to_string(s.radius) +
                     " reaches outside the land (" + std::to_string(out->width) + " x " +
                     std::to_string(out->height) + ")";
            return false;
        }
    }
    // This holds because size is required and its range starts at 256.
    assert(out->width >= 256 && out->height >= 256);
    return true;
}
