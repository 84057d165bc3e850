// Entity types: the type file's reader, the table it fills, and the types' pictures and sounds. The reader
// is one pass over the tokens with a small key table that also holds each number's range; only a missing
// fixed type and a text that ends inside the list or a block (a cut file) stop the load, and everything else
// the file says loosely is read the tolerant way and reported to the note callback. The file's text stays in
// the kept Tokenizer, since the records point into it.
#include "game/world/sim/entity_type.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "game/runtime/helpers.h"
#include "game/runtime/library.h"
#include "game/runtime/main_window.h"
#include "game/runtime/sound.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/run_state.h"
#include "game/world/state/tokenizer.h"

EntityType* entity_types[ENTITY_TYPE_SLOTS];

const char* const FIXED_TYPE_NAMES[FIXED_TYPE_SLOTS] = {
    "R0MISSILE",    "R0MINERAL",     "R0MUTATING",    "R0EXPLOSION0", "R0SMOKE1",
    "R0BLUELASER",  "R0REDLASER",    "UPGRADEHEALTH", "UPGRADEAIR",   "UPGRADEGROUND",
    "R0MACHINEGUN", "R0MACHINEGUN2", "R0EMP",         "R0FIREBALL",
};

namespace {

// What the last parse made: the records it owns (tests may put records of their own into entity_types),
// the text they point into, and the lines of their blocks and keys.
EntityType* owned_types[ENTITY_TYPE_SLOTS];
Tokenizer* type_text = nullptr;
TypeFileLines type_lines[ENTITY_TYPE_SLOTS];

enum KeyKind { KEY_TEXT, KEY_INT, KEY_FLAG, KEY_REFERENCE, KEY_LAYER, KEY_TARGET, KEY_WEAPON, KEY_BUILDLIST };

struct TypeKey {
    const char* word;
    KeyKind kind;
    size_t offset;
    int low, high; // the range a number is held to (KEY_INT)
};

#define TYPE_FIELD(field) offsetof(EntityType, field)

const TypeKey TYPE_KEYS[] = {
    {"name", KEY_TEXT, TYPE_FIELD(name), 0, 0},
    {"description", KEY_TEXT, TYPE_FIELD(description), 0, 0},
    {"image", KEY_TEXT, TYPE_FIELD(image), 0, 0},
    {"icon", KEY_TEXT, TYPE_FIELD(icon), 0, 0},
    {"soundselect", KEY_TEXT, TYPE_FIELD(soundselect), 0, 0},
    {"soundmove", KEY_TEXT, TYPE_FIELD(soundmove), 0, 0},
    {"soundattack", KEY_TEXT, TYPE_FIELD(soundattack), 0, 0},
    {"sounddie", KEY_TEXT, TYPE_FIELD(sounddie), 0, 0},
    {"soundspawn", KEY_TEXT, TYPE_FIELD(soundspawn), 0, 0},
    {"price", KEY_INT, TYPE_FIELD(price), 0, TYPE_PRICE_MAX},
    {"level", KEY_INT, TYPE_FIELD(level), 0, TYPE_LEVEL_MAX},
    {"powerdrain", KEY_INT, TYPE_FIELD(powerdrain), -TYPE_POWERDRAIN_MAX, TYPE_POWERDRAIN_MAX},
    {"damage", KEY_INT, TYPE_FIELD(damage), 0, TYPE_DAMAGE_MAX},
    {"firerange", KEY_INT, TYPE_FIELD(firerange), 0, TYPE_RANGE_MAX},
    {"radius", KEY_INT, TYPE_FIELD(radius), 0, TYPE_RADIUS_MAX},
    {"range", KEY_INT, TYPE_FIELD(range), 0, TYPE_RANGE_MAX},
    {"viewrange", KEY_INT, TYPE_FIELD(viewrange), 0, TYPE_RANGE_MAX},
    {"reloadtime", KEY_INT, TYPE_FIELD(reloadtime), 0, TYPE_RELOAD_MAX},
    {"resource", KEY_INT, TYPE_FIELD(resource), 0, TYPE_RESOURCE_MAX},
    {"speed", KEY_INT, TYPE_FIELD(speed), 0, TYPE_SPEED_MAX},
    {"canattack", KEY_FLAG, TYPE_FIELD(canattack), 0, 0},
    {"canbuild", KEY_FLAG, TYPE_FIELD(canbuild), 0, 0},
    {"cangather", KEY_FLAG, TYPE_FIELD(cangather), 0, 0},
    {"cansmoke", KEY_FLAG, TYPE_FIELD(cansmoke), 0, 0},
    {"isradar", KEY_FLAG, TYPE_FIELD(isradar), 0, 0},
    {"flying", KEY_FLAG, TYPE_FIELD(flying), 0, 0},
    {"isanim", KEY_FLAG, TYPE_FIELD(isanim), 0, 0},
    {"isfireeffect", KEY_FLAG, TYPE_FIELD(isfireeffect), 0, 0},
    {"canrefine", KEY_FLAG, TYPE_FIELD(canrefine), 0, 0},
    {"isbuilding", KEY_FLAG, TYPE_FIELD(isbuilding), 0, 0},
    {"particle", KEY_REFERENCE, TYPE_FIELD(particle), 0, 0},
    {"remains", KEY_REFERENCE, TYPE_FIELD(remains), 0, 0},
    {"dieentity", KEY_REFERENCE, TYPE_FIELD(dieentity), 0, 0},
    {"layerpos", KEY_LAYER, TYPE_FIELD(layerpos), 0, 0},
    {"weapontarget", KEY_TARGET, TYPE_FIELD(weapontarget), 0, 0},
    {"weapontype", KEY_WEAPON, TYPE_FIELD(weapontype), 0, 0},
    {"buildlist", KEY_BUILDLIST, TYPE_FIELD(buildlist), 0, 0},
};

#undef TYPE_FIELD

const char* const LAYER_WORDS[] = {"LOWER", "MIDDLE", "HIGHER"};
const char* const TARGET_WORDS[] = {"TARGETAIR", "TARGETGROUND", "TARGETALL"};
const char* const WEAPON_WORDS[] = {
    "WEAPONNONE",        "WEAPONMACHINEGUN",     "WEAPONHOMINGMISSILE", "WEAPONHOMINGBLUELASER",
    "WEAPONHOMINGEMP",   "WEAPONHOMINGFIREBALL", "WEAPONHOWITZER",      "WEAPONHOMINGREDLASER",
    "WEAPONDUALMISSILE", "WEAPONLASER",          "WEAPONDUALLASER",     "WEAPONMACHINEGUN2",
};

template <size_t N> int WordIndex(const char* const (&words)[N], const char* token) {
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(words[i], token) == 0) return static_cast<int>(i);
    return -1;
}

const TypeKey* FindKey(const char* token) {
    for (const TypeKey& key : TYPE_KEYS)
        if (std::strcmp(key.word, token) == 0) return &key;
    return nullptr;
}

int FixedSlotOf(const char* name) {
    return WordIndex(FIXED_TYPE_NAMES, name);
}

bool Is(const char* token, const char* word) {
    return std::strcmp(token, word) == 0;
}

void FreeBuildList(BuildListNode* node) {
    while (node) {
        BuildListNode* next = node->next;
        delete node;
        node = next;
    }
}

void FreeTypeRecord(EntityType* t) {
    if (!t) return;
    FreeBuildList(t->buildlist);
    delete t->sprite;
    delete t->icon_image;
    delete t;
}

// One parse: the tokens, the error text and the note callback.
class TypeFileReader {
public:
    TypeFileReader(Tokenizer* tokens, char* error, size_t error_size, TypeFileNote note, void* user)
        : tokens_(tokens), error_(error), error_size_(error_size), note_(note), user_(user) {}

    bool Read();

private:
    bool Fail(int line, const char* format, ...);
    bool FailWith(int line, const char* format, va_list args);
    // The text ends inside the list or a block (a BEGIN without its END): the file is damaged.
    void Cut(int line, const char* format, ...);
    void Note(int line, const char* format, ...);
    void ReadList();
    void ReadBlock(int begin_line);
    // False when the text ended before the key's value.
    bool ReadKey(const TypeKey& key, EntityType* t, int block_line, TypeFileLines* lines);
    // The token after a key; null (noted) when the text ends there.
    const char* Value(const char* key, int key_line, int block_line);
    int Number(const TypeKey& key, const char* token);
    int Reference(const char* key, const char* token);

    Tokenizer* tokens_;
    char* error_;
    size_t error_size_;
    TypeFileNote note_;
    void* user_;
    int next_free_slot_ = FIXED_TYPE_SLOTS;
    bool cut_ = false;
};

bool TypeFileReader::Fail(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FailWith(line, format, args);
    va_end(args);
    return false;
}

bool TypeFileReader::FailWith(int line, const char* format, va_list args) {
    if (!error_ || error_size_ == 0) return false;
    if (line < 1) line = 1; // an empty file
    int used = std::snprintf(error_, error_size_, "line %d: ", line);
    if (used < 0) used = 0;
    if (static_cast<size_t>(used) < error_size_)
        std::vsnprintf(error_ + used, error_size_ - used, format, args);
    return false;
}

void TypeFileReader::Cut(int line, const char* format, ...) {
    if (cut_) return;
    cut_ = true;
    va_list args;
    va_start(args, format);
    FailWith(line, format, args);
    va_end(args);
}

void TypeFileReader::Note(int line, const char* format, ...) {
    if (!note_) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    note_(user_, line, text);
}

bool TypeFileReader::Read() {
    // 1. The list and the blocks, until END or the end of the text; anything else is skipped. The list
    // comes first in a sound file, since the blocks' names and references resolve against it.
    while (const char* token = tokens_->Next()) {
        if (Is(token, "END")) break;
        if (Is(token, "ENTITYLISTBEGIN")) {
            ReadList();
        } else if (Is(token, "ENTITYBEGIN")) {
            ReadBlock(tokens_->Line());
        } else {
            Note(tokens_->Line(), "'%s' outside the list and the blocks skipped", token);
        }
    }
    if (cut_) return false;
    // 2. Every fixed type is named by the game's code: without one the game cannot run.
    for (int slot = 0; slot < FIXED_TYPE_SLOTS; ++slot) {
        if (!entity_types[slot])
            return Fail(tokens_->Line(), "the fixed type '%s' is not in the type list",
                        FIXED_TYPE_NAMES[slot]);
    }
    return true;
}

void TypeFileReader::ReadList() {
    const int begin_line = tokens_->Line();
    for (;;) {
        const char* token = tokens_->Next();
        if (!token) {
            Cut(tokens_->Line(), "the file ends inside the type list begun at line %d", begin_line);
            return;
        }
        if (Is(token, "ENTITYLISTEND")) return;
        if (!Is(token, "item")) {
            Note(tokens_->Line(), "'%s' in the type list skipped", token);
            continue;
        }
        const int line = tokens_->Line();
        const char* name = tokens_->Next();
        if (!name) {
            Cut(line, "the file ends after 'item' in the type list begun at line %d", begin_line);
            return;
        }
        const size_t length = std::strlen(name);
        assert(length > 0); // runs of separators collapse: no empty tokens
        if (name[0] == ' ' || name[length - 1] == ' ')
            Note(line, "the list name '%s' begins or ends with a blank (the blank is part of the name)",
                 name);
        // 1. Its slot: a fixed one, else the next free one. A fixed name given again has its slot already;
        // another name given again takes a slot of its own that no name finds.
        int slot = FixedSlotOf(name);
        const int earlier = FindEntityType(name);
        if (earlier >= 0)
            Note(line, "'%s' is listed twice (first at line %d)", name, type_lines[earlier].listed);
        if (slot >= 0 && entity_types[slot]) continue;
        if (slot < 0) {
            if (next_free_slot_ >= ENTITY_TYPE_SLOTS) {
                Note(line,
                     "'%s' is one type too many (the table holds %d types besides the fixed %d): skipped",
                     name, ENTITY_TYPE_SLOTS - FIXED_TYPE_SLOTS, FIXED_TYPE_SLOTS);
                continue;
            }
            slot = next_free_slot_++;
        }
        // 2. Its record.
        EntityType* t = new (std::nothrow) EntityType();
        if (!t) {
            Note(line, "out of memory for '%s'", name);
            continue;
        }
        t->index = slot;
        t->list_name = name;
        entity_types[slot] = owned_types[slot] = t;
        type_lines[slot].listed = line;
    }
}

void TypeFileReader::ReadBlock(int begin_line) {
    // Keys before the block's type, or after a type that is not listed, fill a scratch record that is
    // thrown away.
    struct ScratchRecord : EntityType {
        ~ScratchRecord() { FreeBuildList(buildlist); }
    } scratch;
    TypeFileLines scratch_lines = {};
    EntityType* t = nullptr;
    bool named = false;
    for (;;) {
        const char* token = tokens_->Next();
        const int line = tokens_->Line();
        if (!token) {
            Cut(line, "the file ends inside the block begun at line %d", begin_line);
            return;
        }
        if (Is(token, "ENTITYEND")) {
            if (!named) Note(line, "the block begun at line %d names no type", begin_line);
            return;
        }
        if (Is(token, "type")) {
            const char* name = Value(token, line, begin_line);
            if (!name) return;
            named = true;
            const int slot = FindEntityType(name);
            t = TypeAt(slot);
            if (!t) {
                Note(line, "the block names the type '%s', which is not listed: its keys are ignored", name);
                continue;
            }
            if (type_lines[slot].block)
                Note(line, "a second block for '%s' (the first at line %d)", name, type_lines[slot].block);
            type_lines[slot].block = begin_line;
            continue;
        }
        const TypeKey* key = FindKey(token);
        if (!key) {
            Note(line, "unknown key '%s' skipped", token);
            continue;
        }
        if (!t) Note(line, "'%s' without a listed type is ignored", token);
        EntityType* target = t ? t : &scratch;
        if (!ReadKey(*key, target, begin_line, t ? &type_lines[t->index] : &scratch_lines)) return;
    }
}

const char* TypeFileReader::Value(const char* key, int key_line, int block_line) {
    const char* value = tokens_->Next();
    if (!value) Cut(key_line, "the file ends after '%s' in the block begun at line %d", key, block_line);
    return value;
}

int TypeFileReader::Number(const TypeKey& key, const char* token) {
    bool exact = false;
    const int read = ReadNumber(token, &exact);
    const int held = HoldTo(read, key.low, key.high);
    if (!exact) Note(tokens_->Line(), "'%s' reads '%s' as %d", key.word, token, read);
    if (held != read)
        Note(tokens_->Line(), "'%s' of %d is held to %d (%d to %d)", key.word, read, held, key.low, key.high);
    return held;
}

int TypeFileReader::Reference(const char* key, const char* token) {
    const int type = FindEntityType(token);
    // "0" is the file's word for none, as for pictures and sounds.
    if (type < 0 && !Is(token, "0"))
        Note(tokens_->Line(), "'%s' names the type '%s', which is not listed: none", key, token);
    return type;
}

bool TypeFileReader::ReadKey(const TypeKey& key, EntityType* t, int block_line, TypeFileLines* lines) {
    const int key_line = tokens_->Line();
    const char* value = Value(key.word, key_line, block_line);
    if (!value) return false;
    char* field = reinterpret_cast<char*>(t) + key.offset;
    int* number = reinterpret_cast<int*>(field);
    switch (key.kind) {
    case KEY_TEXT:
        *reinterpret_cast<const char**>(field) = value;
        if (key.offset == offsetof(EntityType, image)) lines->image = key_line;
        if (key.offset == offsetof(EntityType, icon)) lines->icon = key_line;
        for (int s = 0; s < 5; ++s) {
            static const size_t SOUNDS[5] = {
                offsetof(EntityType, soundselect), offsetof(EntityType, soundmove),
                offsetof(EntityType, soundattack), offsetof(EntityType, sounddie),
                offsetof(EntityType, soundspawn)};
            if (key.offset == SOUNDS[s]) lines->sounds[s] = key_line;
        }
        return true;
    case KEY_INT:
        *number = Number(key, value);
        if (key.offset == offsetof(EntityType, price)) t->base_price = t->price;
        if (key.offset == offsetof(EntityType, level)) t->base_level = t->level;
        if (key.offset == offsetof(EntityType, resource)) lines->resource = key_line;
        return true;
    case KEY_FLAG: {
        bool exact = false;
        const int v = ReadNumber(value, &exact);
        if (!exact) Note(key_line, "'%s' reads '%s' as %d", key.word, value, v);
        *reinterpret_cast<uint8_t*>(field) = v == 1 ? 1 : 0;
        return true;
    }
    case KEY_REFERENCE:
        *number = Reference(key.word, value);
        return true;
    case KEY_LAYER:
    case KEY_TARGET:
    case KEY_WEAPON: {
        const int v = key.kind == KEY_LAYER    ? WordIndex(LAYER_WORDS, value)
                      : key.kind == KEY_TARGET ? WordIndex(TARGET_WORDS, value)
                                               : WordIndex(WEAPON_WORDS, value);
        if (v < 0) {
            Note(key_line, "'%s' does not know '%s'; the value stays as it was", key.word, value);
        } else {
            *number = v;
        }
        if (key.kind == KEY_TARGET) lines->weapontarget = key_line;
        return true;
    }
    case KEY_BUILDLIST: {
        bool exact = false;
        const int count = ReadNumber(value, &exact);
        if (!exact) Note(key_line, "'%s' reads '%s' as %d", key.word, value, count);
        // A new list replaces an earlier one; its nodes keep the file's order. A name that is not listed
        // is a node of type -1, which nothing builds.
        FreeBuildList(t->buildlist);
        t->buildlist = nullptr;
        BuildListNode** tail = &t->buildlist;
        for (int i = 0; i < count; ++i) {
            const char* name = Value(key.word, key_line, block_line);
            if (!name) return false;
            BuildListNode* node = new (std::nothrow) BuildListNode{Reference(key.word, name), nullptr};
            if (!node) {
                Note(tokens_->Line(), "out of memory for a build list");
                continue;
            }
            *tail = node;
            tail = &node->next;
        }
        return true;
    }
    }
    return true;
}

// The end of a run whose types cannot be used: the title would come up over an empty table and every
// mission would fail. After the box, nothing more of the flow runs.
[[noreturn]] void EndTypeLoad() {
    FreeEntityTypes();
    flow.game_state = STATE_IDLE;
    QuitGame(1);
}

// Loads one picture of a type; false (after the box) for a damaged one.
template <typename Picture> bool LoadTypePicture(const char* name, int line, Picture** out) {
    if (std::strcmp(name, "0") == 0) return true;
    Picture* picture = new (std::nothrow) Picture();
    if (!picture || !picture->Load(name, ImageCopy::SHARED)) {
        delete picture;
        char text[400];
        std::snprintf(text, sizeof text, "The picture '%.200s' (%s, line %d) is damaged", name,
                      TYPE_FILE_NAME, line);
        wchar_t* wide = ToWide(text);
        MessageBoxW(main_window, wide ? wide : L"", L"File damaged", GAME_BOX_STYLE);
        delete[] wide;
        return false;
    }
    *out = picture;
    return true;
}

} // namespace

bool IsProjectileType(int index) {
    return index == R0MISSILE || index == R0BLUELASER || index == R0REDLASER || index == R0EMP ||
           index == R0FIREBALL;
}

EntityType* TypeAt(int index) {
    return index >= 0 && index < ENTITY_TYPE_SLOTS ? entity_types[index] : nullptr;
}

const TypeFileLines* TypeLinesAt(int index) {
    return index >= 0 && index < ENTITY_TYPE_SLOTS ? &type_lines[index] : nullptr;
}

int FindEntityType(const char* list_name) {
    if (!list_name) return -1;
    for (int slot = 0; slot < ENTITY_TYPE_SLOTS; ++slot) {
        const EntityType* t = entity_types[slot];
        if (t && t->list_name && std::strcmp(t->list_name, list_name) == 0) return slot;
    }
    return -1;
}

void FreeEntityTypes() {
    for (int slot = 0; slot < ENTITY_TYPE_SLOTS; ++slot) {
        if (owned_types[slot] && entity_types[slot] == owned_types[slot]) entity_types[slot] = nullptr;
        FreeTypeRecord(owned_types[slot]);
        owned_types[slot] = nullptr;
        entity_types[slot] = nullptr;
        type_lines[slot] = TypeFileLines{};
    }
    delete type_text;
    type_text = nullptr;
}

bool ParseEntityTypesNoted(const uint8_t* data, size_t size, char* error, size_t error_size,
                           TypeFileNote note, void* user) {
    if (error && error_size) error[0] = '\0';
    FreeEntityTypes();
    type_text = new (std::nothrow) Tokenizer(data, size);
    if (!type_text || !type_text->Ok()) {
        if (error && error_size) std::snprintf(error, error_size, "line 0: out of memory");
        FreeEntityTypes();
        return false;
    }
    TypeFileReader reader(type_text, error, error_size, note, user);
    if (!reader.Read()) {
        FreeEntityTypes();
        return false;
    }
    return true;
}

bool ParseEntityTypes(const uint8_t* data, size_t size, char* error, size_t error_size) {
    return ParseEntityTypesNoted(data, size, error, error_size, nullptr, nullptr);
}

bool LoadEntityTypes() {
    // 1-2. The file (a missing one ends the run inside LoadFile) and its records.
    LoadedFile file = LoadFile(TYPE_FILE_NAME);
    char error[300];
    const bool parsed = ParseEntityTypes(file.data, file.size, error, sizeof error);
    FreeFile(file);
    if (!parsed) {
        char text[400];
        std::snprintf(text, sizeof text, "Could not read the file\n'%s'\n%s", TYPE_FILE_NAME, error);
        wchar_t* wide = ToWide(text);
        MessageBoxW(main_window, wide ? wide : L"", L"File damaged", GAME_BOX_STYLE);
        delete[] wide;
        EndTypeLoad();
    }
    // 3. Icons and sprites, shared with every later load of the same picture.
    for (int slot = 0; slot < ENTITY_TYPE_SLOTS; ++slot) {
        EntityType* t = owned_types[slot];
        if (!t) continue;
        if (!LoadTypePicture(t->icon, type_lines[slot].icon, &t->icon_image) ||
            !LoadTypePicture(t->image, type_lines[slot].image, &t->sprite))
            EndTypeLoad();
    }
    return true;
}

void LoadTypeSounds() {
    for (EntityType* t : entity_types) {
        if (!t) continue;
        const char* texts[5] = {t->soundselect, t->soundmove, t->soundattack, t->sounddie, t->soundspawn};
        int* slots[5] = {&t->select_sample, &t->move_sample, &t->attack_sample, &t->die_sample,
                         &t->spawn_sample};
        for (int s = 0; s < 5; ++s)
            *slots[s] = texts[s] && std::strcmp(texts[s], "0") != 0 ? LoadSample(texts[s]) : NO_SAMPLE;
    }
}

void PlayTypeSound(int type, int event, int volume) {
    const EntityType* t = TypeAt(type);
    if (!t || !run.settings.effects || event < SOUND_MOVE || event > SOUND_SELECT) return;
    const int slots[5] = {t->move_sample, t->attack_sample, t->die_sample, t->spawn_sample, t->select_sample};
    if (slots[event] != NO_SAMPLE) PlaySample(slots[event], volume);
}
