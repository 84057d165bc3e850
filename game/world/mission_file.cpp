// The mission file reader. Parsing only fills a MissionPlan; the world changes only in ApplyMissionPlan, once
// the whole text has been checked. The reader keeps the quirks missions were written against: values an
// entity block omits are the last ones read (event lines change the remembered type and position), an attack
// mode given outside an enemy block passes on to the next enemy block, and events whose trigger or action is
// not understood add nothing.
#include "mission_file.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>

#include "enemy_ai.h"
#include "entity.h"
#include "entity_type.h"
#include "frame_state.h"
#include "helpers.h"
#include "library.h"
#include "main_window.h"
#include "settings.h"
#include "sound.h"

const char MISSION_BAD_TYPE[] = "Invalid entityname in map";
const char MISSION_BAD_NUMBER[] = "Invalid number in map";
const char MISSION_BAD_INDEX[] = "Invalid unit type index in map";
const char MISSION_CUT_EVENT[] = "Incomplete event in map";
const char MISSION_CUT_SECTION[] = "Incomplete section in map";
const char MISSION_NO_TYPE[] = "Entity without type in map";
const char MISSION_NO_POSITION[] = "Entity without position in map";
const char MISSION_TOO_MANY[] = "Too many entities in map";

const char* mission_name = nullptr;
const char* mission_briefing = nullptr;

namespace {

constexpr int COUNT_MAX = 1000000;       // counts, seconds, periods
constexpr int RESOURCE_MAX = 1000000000; // Tessarin and hit points
constexpr int FRIENDLY_IDS = 31999;      // 1 .. 31999
constexpr int ENEMY_IDS = 33000;         // 65000 down to 32001
// The view is 240x220; mappos is its centre.
constexpr int VIEW_HALF_WIDTH = 120;
constexpr int VIEW_HALF_HEIGHT = 110;

// Each reader keeps the text of its last file: the world's texts point into it.
std::unique_ptr<MissionPlan> full_plan;
std::unique_ptr<MissionPlan> briefing_plan;

bool Is(const char* token, const char* word) {
    return token && std::strcmp(token, word) == 0;
}

class MissionParser {
public:
    MissionParser(Tokenizer& t, MissionPlan& plan, const char* file, char* error, size_t error_size)
        : t_(t), plan_(plan), file_(file ? file : "?"), error_(error), error_size_(error_size) {}

    bool Parse() {
        while (const char* token = t_.Next()) {
            if (Is(token, "END")) return true;
            bool ok = true;
            if (Is(token, "ENEMYAIBEGIN"))
                ok = EnemyAi();
            else if (Is(token, "MISSIONBEGIN"))
                ok = Mission();
            else if (Is(token, "RADARALWAYSON"))
                plan_.radar_always_on = true;
            else if (Is(token, "TECHLISTBEGIN"))
                ok = TechList();
            else if (Is(token, "FRIENDLYRESOURCE"))
                ok = Setting(&plan_.friendly_resource, 0, RESOURCE_MAX);
            else if (Is(token, "ENEMYRESOURCE"))
                ok = Setting(&plan_.enemy_resource, 0, RESOURCE_MAX);
            else if (Is(token, "ENTITYBEGIN"))
                ok = EntityBlock();
            else if (Is(token, "EVENTSBEGIN"))
                ok = Events();
            if (!ok) return false;
        }
        return true;
    }

private:
    // The text written is "message", a newline, then the quoted file name and the tokenizer's
    // current line, cut to error_size by snprintf. It always returns false, so callers can end
    // with `return Fail(...)`.
    bool Fail(const char* message) {
        if (error_ && error_size_)
            std::snprintf(error_, error_size_, "%s\n'%s' line %d", message, file_, t_.Line());
        return false;
    }

    // The next token of a section; null (after the fault) at the end of the text.
    const char* Value() {
        const char* token = t_.Next();
        if (!token) Fail(MISSION_CUT_SECTION);
        return token;
    }

    bool Number(const char* token, int low, int high, int* out) {
        bool ok = false;
        const int value = ParseInt(token, &ok);
        if (!ok || value < low || value > high) return Fail(MISSION_BAD_NUMBER);
        *out = value;
        return true;
    }

    bool ReadNumber(int low, int high, int* out) {
        const char* token = Value();
        return token && Number(token, low, high, out);
    }

    // The flag is set only after a good number. ApplySetting later writes only flagged settings,
    // so a setting the file never names leaves the world's current value as it is.
    bool Setting(MissionSetting* setting, int low, int high) {
        if (!ReadNumber(low, high, &setting->value)) return false;
        setting->set = true;
        return true;
    }

    // A negative result from FindEntityType means the name is not a known entity type, which gives
    // MISSION_BAD_TYPE.
    bool Type(const char* token, int* out) {
        const int type = FindEntityType(token);
        if (type < 0) return Fail(MISSION_BAD_TYPE);
        *out = type;
        return true;
    }

    bool ReadType(int* out) {
        const char* token = Value();
        return token && Type(token, out);
    }

    bool TypeSetting(MissionSetting* setting) {
        if (!ReadType(&setting->value)) return false;
        setting->set = true;
        return true;
    }

    // An unknown key is consumed as one token, so its arguments are read as keys on the next
    // passes. A repeated key overwrites the earlier value.
    bool EnemyAi() {
        for (;;) {
            const char* key = Value();
            if (!key) return false;
            bool ok = true;
            if (Is(key, "ENEMYAIEND"))
                return true;
            else if (Is(key, "commandentity"))
                ok = TypeSetting(&plan_.command_type);
            else if (Is(key, "gatheringentity"))
                ok = TypeSetting(&plan_.gatherer_type);
            else if (Is(key, "attackforces"))
                ok = Setting(&plan_.attack_force_size, 0, COUNT_MAX);
            else if (Is(key, "gatheringunits"))
                ok = Setting(&plan_.wanted_gatherers, 0, COUNT_MAX);
            else if (Is(key, "buildfrequency"))
                ok = Setting(&plan_.build_period, 0, COUNT_MAX);
            else if (Is(key, "unittypes"))
                ok = UnitType();
            if (!ok) return false;
        }
    }

    bool UnitType() {
        const char* index_token = Value();
        if (!index_token) return false;
        bool ok = false;
        const int index = ParseInt(index_token, &ok);
        if (!ok) return Fail(MISSION_BAD_NUMBER);
        // A token that is not a number gives MISSION_BAD_NUMBER; a number outside 0 ..
        // AI_UNIT_TYPES-1, such as "unittypes -1 X", gives MISSION_BAD_INDEX.
        if (index < 0 || index >= AI_UNIT_TYPES) return Fail(MISSION_BAD_INDEX);
        return TypeSetting(&plan_.unit_types[index]);
    }

    bool Mission() {
        for (;;) {
            const char* key = Value();
            if (!key) return false;
            if (Is(key, "MISSIONEND")) return true;
            if (Is(key, "music")) {
                // music, name and briefing keep the token pointers themselves. They stay valid as
                // long as the plan keeps its tokenizer in plan->text.
                if (!(plan_.music = Value())) return false;
            } else if (Is(key, "mappos")) {
                if (!ReadNumber(0, MAP_COORD_MAX, &plan_.mappos_x) ||
                    !ReadNumber(0, MAP_COORD_MAX, &plan_.mappos_y))
                    return false;
                // Set only once both coordinates have passed the range check.
                plan_.has_mappos = true;
            } else if (Is(key, "name")) {
                if (!(plan_.name = Value())) return false;
            } else if (Is(key, "briefing")) {
                if (!(plan_.briefing = Value())) return false;
            }
        }
    }

    bool TechList() {
        for (;;) {
            const char* key = Value();
            if (!key) return false;
            if (Is(key, "TECHLISTEND")) return true;
            if (Is(key, "item")) {
                int type = -1;
                if (!ReadType(&type)) return false;
                // Items are kept in file order and duplicates are allowed. ApplyTechList marks
                // each listed type available.
                plan_.tech_items.push_back(type);
            }
        }
    }

    bool ReadPoint(int* x, int* y) {
        return ReadNumber(0, MAP_COORD_MAX, x) && ReadNumber(0, MAP_COORD_MAX, y);
    }

    bool Condition(MissionEntity* e) {
        const char* kind = Value();
        if (!kind) return false;
        const bool win = Is(kind, "WIN");
        // A kind other than WIN or LOSE only records its line. The tokens after it are not
        // consumed, so EntityBlock reads them as keys.
        if (!win && !Is(kind, "LOSE")) {
            plan_.skipped_condition_lines.push_back(t_.Line());
            return true;
        }
        const char* what = Value();
        if (!what) return false;
        if (Is(what, "DESTROY")) {
            (win ? e->win_destroy : e->lose_destroy) = true;
        } else if (win && Is(what, "MOVETO")) {
            if (!ReadPoint(&e->win_x, &e->win_y)) return false;
            e->win_moveto = true;
        } else {
            // LOSE MOVETO and any other unknown word are recorded and skipped in the same way, not
            // treated as errors.
            plan_.skipped_condition_lines.push_back(t_.Line());
        }
        return true;
    }

    bool EntityBlock() {
        // Only per-block fields start at zero here. Type, side, position and mode come from the
        // parser's members, which carry over from earlier blocks and event lines.
        MissionEntity e = {};
        e.line = t_.Line();
        for (;;) {
            const char* key = Value();
            if (!key) return false;
            bool ok = true;
            if (Is(key, "ENTITYEND")) {
                break;
            } else if (Is(key, "type")) {
                ok = ReadType(&type_);
            } else if (Is(key, "side")) {
                const char* word = Value();
                if (!word) return false;
                // Any word other than FRIEND or ENEMY gives a neutral side.
                side_ = Is(word, "FRIEND") ? SIDE_FRIEND : Is(word, "ENEMY") ? SIDE_ENEMY : SIDE_NEUTRAL;
            } else if (Is(key, "name")) {
                ok = (e.name = Value()) != nullptr;
            } else if (Is(key, "pos")) {
                ok = ReadPoint(&x_, &y_);
                has_position_ = true;
            } else if (Is(key, "condition")) {
                ok = Condition(&e);
            } else if (Is(key, "resource")) {
                ok = ReadNumber(1, RESOURCE_MAX, &e.resource);
                e.has_resource = true;
            } else if (Is(key, "mode")) {
                const char* word = Value();
                if (!word) return false;
                mode_ = Is(word, "ATTACKING")   ? ATTACK_MODE_ATTACKING
                        : Is(word, "DEFENDING") ? ATTACK_MODE_DEFENDING
                                                : ATTACK_MODE_NONE;
            } else if (Is(key, "disabled")) {
                e.disabled = true;
            }
            if (!ok) return false;
        }
        // At the block's end: what it omitted is what was read last.
        if (type_ < 0) return Fail(MISSION_NO_TYPE);
        // A position is required only once in the whole file: any earlier pos or event line
        // satisfies this check for later blocks.
        if (!has_position_) return Fail(MISSION_NO_POSITION);
        e.type = type_;
        e.side = side_;
        e.x = x_;
        e.y = y_;
        if (side_ == SIDE_ENEMY) {
            e.mode = mode_;
            mode_ = ATTACK_MODE_NONE;
            // Counts enemy blocks across the whole file. With 33000 ids, the 33001st enemy block
            // fails; friendly blocks fail from the 32000th on. Neutral blocks are not counted.
            if (++enemies_ > ENEMY_IDS) return Fail(MISSION_TOO_MANY);
        } else if (side_ == SIDE_FRIEND && ++friends_ > FRIENDLY_IDS) {
            return Fail(MISSION_TOO_MANY);
        }
        // Entities are stored by value in file order; ApplyMissionPlan creates them in that order.
        plan_.entities.push_back(e);
        return true;
    }

    bool Events() {
        for (;;) {
            const char* token = Value();
            if (!token) return false;
            if (Is(token, "EVENTSEND")) return true;
            // Tokens between events that are not "event" are ignored. This is how the rest of a
            // skipped event line is passed over.
            if (Is(token, "event") && !Event()) return false;
        }
    }

    // A value of an event line: the line is cut off when the next line or the section's end comes first.
    const char* Need() {
        // Stopping at "event" or "EVENTSEND" makes a short line fail with MISSION_CUT_EVENT.
        // Otherwise the next event's tokens would be eaten as arguments.
        const char* token = t_.Next();
        if (!token || Is(token, "event") || Is(token, "EVENTSEND")) {
            Fail(MISSION_CUT_EVENT);
            return nullptr;
        }
        return token;
    }

    bool NeedNumber(int low, int high, int* out) {
        const char* token = Need();
        return token && Number(token, low, high, out);
    }

    bool NeedType(int* out) {
        const char* token = Need();
        return token && Type(token, out);
    }

    // Consumes one required token and ignores its value.
    bool Skip() { return Need() != nullptr; }

    // An event line reads: x y type trigger action arguments. The -1 defaults stay in p1..p5
    // unless the action sets them. Example: "event 10 20 0 TIME MESSAGE hi 30" gives trigger TIME,
    // action MESSAGE, message "hi", and threshold and count of 30.
    bool Event() {
        MissionEvent ev = {};
        ev.line = t_.Line();
        ConditionNode& node = ev.node;
        node.p1 = node.p2 = node.p3 = node.p4 = node.p5 = -1;
        // 1. The point and the type (remembered for the next entity block).
        int x = 0, y = 0;
        // The point is stored in the shared position even if the event is skipped later. A
        // following entity block without pos then uses this point.
        if (!NeedNumber(0, MAP_COORD_MAX, &x) || !NeedNumber(0, MAP_COORD_MAX, &y)) return false;
        x_ = x;
        y_ = y;
        has_position_ = true;
        const char* type_token = Need();
        if (!type_token) return false;
        // A type of "0" leaves the remembered type unchanged. Any other word must name a type,
        // which then becomes the remembered type.
        if (!Is(type_token, "0") && !Type(type_token, &type_)) return false;
        // 2. The trigger.
        const char* trigger = Need();
        if (!trigger) return false;
        const bool anymoveto = Is(trigger, "ANYMOVETO");
        if (anymoveto) {
            node.trigger = TRIGGER_ANYMOVETO;
            node.x = x;
            node.y = y;
        } else if (Is(trigger, "TYPECOUNT")) {
            // TYPECOUNT counts the remembered type, which may come from an earlier block or event.
            // It fails only if no type has been read yet.
            if (type_ < 0) return Fail(MISSION_NO_TYPE);
            node.trigger = TRIGGER_TYPECOUNT;
            node.subject = type_;
        } else if (Is(trigger, "TIME")) {
            node.trigger = TRIGGER_TIME;
        } else {
            // An unknown trigger records the line and returns true. Its remaining tokens are then
            // passed over by Events.
            return Skipped();
        }
        // 3. The action and its arguments. After ANYMOVETO a word and an unused number stand where the
        // others have a word and the trigger's number.
        const char* action = Need();
        if (!action) return false;
        int n = 0;
        // Reads a word it ignores, then either a second ignored token (after ANYMOVETO) or the
        // count into n, bounded by COUNT_MAX.
        auto word_and_number = [&] {
            if (!Skip()) return false;
            if (anymoveto) return Skip();
            return NeedNumber(0, COUNT_MAX, &n);
        };
        if (Is(action, "MESSAGE")) {
            node.action = ACTION_MESSAGE;
            if (!(node.message = Need())) return false;
            // After ANYMOVETO, a MESSAGE takes no number and its count stays 0.
            if (!anymoveto && !NeedNumber(0, COUNT_MAX, &n)) return false;
        } else if (Is(action, "WIN") || Is(action, "LOSE")) {
            node.action = Is(action, "WIN") ? ACTION_WIN : ACTION_LOSE;
            // After ANYMOVETO, WIN and LOSE take no arguments at all.
            if (!anymoveto && !word_and_number()) return false;
        } else if (Is(action, "KILLCOUNTDOWN")) {
            node.action = ACTION_KILLCOUNTDOWN;
            if (!anymoveto && !word_and_number()) return false;
        } else if (Is(action, "TIMECOUNTDOWN")) {
            node.action = ACTION_TIMECOUNTDOWN;
            if (!word_and_number()) return false;
            const char* result = Need();
            if (!result) return false;
            // A result other than WIN or LOSE skips the event, after the tokens already read.
            if (!Is(result, "WIN") && !Is(result, "LOSE")) return Skipped();
            // p1 holds the action taken when the countdown ends; p2 holds its number.
            node.p1 = Is(result, "WIN") ? ACTION_WIN : ACTION_LOSE;
            if (!NeedNumber(0, COUNT_MAX, &node.p2)) return false;
        } else if (Is(action, "SPAWN")) {
            // SPAWN after TIME is skipped before any of its arguments are read, so Events passes
            // over them.
            if (node.trigger == TRIGGER_TIME) return Skipped();
            node.action = ACTION_SPAWN;
            if (!word_and_number() || !NeedType(&node.p1) || !NeedNumber(0, MAP_COORD_MAX, &node.p2) ||
                !NeedNumber(0, MAP_COORD_MAX, &node.p3))
                return false;
            const char* side = Need();
            if (!side) return false;
            if (Is(side, "ENEMY")) {
                const char* mode = Need();
                if (!mode) return false;
                node.p4 = SPAWN_ENEMY;
                // Any mode word other than ATTACKING gives DEFENDING. Any side word other than
                // ENEMY gives a friendly spawn with no attack mode.
                node.p5 = Is(mode, "ATTACKING") ? ATTACK_MODE_ATTACKING : ATTACK_MODE_DEFENDING;
            } else {
                node.p4 = SPAWN_FRIEND;
                node.p5 = ATTACK_MODE_NONE;
            }
            // After ANYMOVETO, the spawned type becomes the remembered type for later blocks and
            // events.
            if (anymoveto) type_ = node.p1;
        } else {
            return Skipped();
        }
        // Threshold and count both start at n, for example 30 for "TIME MESSAGE hi 30". They are 0
        // after ANYMOVETO, where no count is read.
        node.threshold = node.count = anymoveto ? 0 : n;
        // Checked only in builds without NDEBUG.
        assert(ConditionNodeIsSound(node));
        plan_.events.push_back(ev);
        return true;
    }

    // A skipped event is not an error: it records the current line and lets parsing go on.
    bool Skipped() {
        plan_.skipped_event_lines.push_back(t_.Line());
        return true;
    }

    Tokenizer& t_;
    MissionPlan& plan_;
    const char* file_;
    char* error_;
    size_t error_size_;
    // What an entity block omits is what was read last.
    int type_ = -1;
    // Starts neutral; every "side" line overwrites it, and the value carries over to later blocks.
    int side_ = SIDE_NEUTRAL;
    // False until the first pos or event line. It is never reset, so one position serves every
    // later block.
    bool has_position_ = false;
    int x_ = 0, y_ = 0;
    // A pending attack mode, cleared only when an enemy block takes it.
    int mode_ = ATTACK_MODE_NONE;
    int friends_ = 0, enemies_ = 0;
};

// Only flagged settings are written, so the world keeps its own values for anything the file
// leaves out.
void ApplySetting(const MissionSetting& setting, int32_t* field) {
    if (setting.set) *field = setting.value;
}

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

// Every type is made unavailable first. A plan with no tech items therefore leaves nothing
// available, and items TypeAt does not find are passed over.
void ApplyTechList(const MissionPlan& plan) {
    for (EntityType* type : entity_types)
        if (type) type->available = 0;
    for (int item : plan.tech_items)
        if (EntityType* type = TypeAt(item)) type->available = 1;
}

void ApplyMusic(const MissionPlan& plan) {
    // Opens the music even when music is turned off in the settings; it is played only when it is
    // on.
    if (!plan.music) return;
    OpenMusic(plan.music);
    if (settings.music) PlayMusic();
}

// Returns false when the side has no id left, when creation fails, or when a condition cannot be
// added. ApplyMissionPlan then stops at once.
bool AddEntity(const MissionEntity& e) {
    const EntityType* type = TypeAt(e.type);
    assert(type);
    // 1. The entity, with an id of its side.
    uint32_t id = NEUTRAL_ID;
    int mode = ATTACK_MODE_NONE;
    if (e.side == SIDE_FRIEND) {
        id = TakeFriendlyId();
    } else if (e.side == SIDE_ENEMY) {
        // An enemy building is entered for rebuilding unless destroying it is a win condition.
        // This happens before its id is taken.
        if (type->isbuilding && !e.win_destroy) AddRebuildEntry(e.type, e.x, e.y);
        id = TakeEnemyId();
        mode = e.mode;
    }
    // NEUTRAL_ID coming back from a side's id pool means that pool is used up.
    if (e.side != SIDE_NEUTRAL && id == NEUTRAL_ID) return false;
    Entity* entity = CreateEntity(&entity_list, e.type, e.x, e.y, id, mode);
    if (!entity) return false;
    // 2. Its conditions.
    const int subject = static_cast<int>(id);
    if (e.win_destroy && !AddCondition(&win_conditions, 0, 0, subject, TRIGGER_DESTROY, ACTION_NONE, nullptr,
                                       0, -1, -1, -1, -1, -1))
        return false;
    if (e.win_moveto && !AddCondition(&win_conditions, e.win_x, e.win_y, subject, TRIGGER_MOVETO, ACTION_NONE,
                                      nullptr, 0, -1, -1, -1, -1, -1))
        return false;
    if (e.lose_destroy && !AddCondition(&lose_conditions, 0, 0, subject, TRIGGER_DESTROY, ACTION_NONE,
                                        nullptr, 0, -1, -1, -1, -1, -1))
        return false;
    // 3.-5. Disabled, name and hit points.
    if (e.disabled) {
        // A disabled entity cannot move, fly or attack.
        entity->speed = 0;
        entity->flying = 0;
        entity->canattack = 0;
    }
    if (e.name) entity->name = e.name;
    // The resource sets both current and maximum hit points; without it the type's values remain.
    if (e.has_resource) entity->hit_points = entity->max_hit_points = e.resource;
    return true;
}

std::unique_ptr<MissionPlan> ReadPlan(const char* file_name) {
    // The file's buffer is freed on every path once parsing has ended. Any failure is shown in a
    // message box and gives null.
    LoadedFile file = LoadFile(file_name);
    std::unique_ptr<MissionPlan> plan(new (std::nothrow) MissionPlan);
    char error[MISSION_ERROR_SIZE];
    const bool ok =
        plan && ParseMissionText(file.data, file.size, file_name, plan.get(), error, sizeof error);
    FreeFile(file);
    if (ok) return plan;
    if (plan)
        ShowMissionError(error);
    else
        ShowMissionError("Not enough memory for the mission");
    return nullptr;
}

} // namespace

bool ParseMissionText(const uint8_t* data, size_t size, const char* file_name, MissionPlan* plan, char* error,
                      size_t error_size) {
    assert(plan);
    // The error text is cleared first, so an empty text after success means no error was written.
    if (error && error_size) error[0] = '\0';
    // The tokenizer is stored in the plan before parsing, so the token pointers the plan keeps
    // live exactly as long as the plan.
    plan->text.reset(new (std::nothrow) Tokenizer(data, size));
    if (!plan->text || !plan->text->Ok()) {
        if (error && error_size) std::snprintf(error, error_size, "Not enough memory for '%s'", file_name);
        return false;
    }
    MissionParser parser(*plan->text, *plan, file_name, error, error_size);
    return parser.Parse();
}

// Steps run in a fixed order and stop at the first entity or event that fails. Everything applied
// before that stays applied.
bool ApplyMissionPlan(MissionPlan& plan) {
    // 1. The enemy's settings.
    ApplySetting(plan.command_type, &enemy_ai.command_type);
    ApplySetting(plan.gatherer_type, &enemy_ai.gatherer_type);
    ApplySetting(plan.attack_force_size, &enemy_ai.attack_force_size);
    ApplySetting(plan.wanted_gatherers, &enemy_ai.wanted_gatherers);
    ApplySetting(plan.build_period, &enemy_ai.build_period);
    for (int i = 0; i < AI_UNIT_TYPES; ++i) ApplySetting(plan.unit_types[i], &enemy_ai.unit_types[i]);
    // 2. Music and the view's start, centred on the point.
    ApplyMusic(plan);
    if (plan.has_mappos) {
        // Turns the centre into the view's corner. For example, mappos 500 400 gives a camera of
        // 380, 290 if that is within the maxima; mappos 100 50 gives -20, -60, clamped to 0, 0.
        camera_x = Clamp(plan.mappos_x - VIEW_HALF_WIDTH, 0, CAMERA_MAX_X);
        camera_y = Clamp(plan.mappos_y - VIEW_HALF_HEIGHT, 0, CAMERA_MAX_Y);
    }
    // The file can only turn the radar on, never off.
    if (plan.radar_always_on) radar_always_on = 1;
    // 3. Technology and Tessarin.
    ApplyTechList(plan);
    ApplySetting(plan.friendly_resource, &player_account.amount);
    ApplySetting(plan.enemy_resource, &enemy_account.amount);
    // 4. Entities and their conditions, then the events, in file order (each list keeps the newest first).
    for (const MissionEntity& e : plan.entities)
        if (!AddEntity(e)) return false;
    for (const MissionEvent& ev : plan.events) {
        const ConditionNode& n = ev.node;
        // Events are added in file order, after all entities, from their stored condition nodes.
        if (!AddCondition(&mission_events, n.x, n.y, n.subject, n.trigger, n.action, n.message, n.count, n.p1,
                          n.p2, n.p3, n.p4, n.p5))
            return false;
    }
    return true;
}

bool ParseMissionFile(const char* file_name) {
    // The previous plan, and with it the text the old world's strings point into, is freed before
    // the new file is read.
    full_plan.reset();
    full_plan = ReadPlan(file_name);
    if (!full_plan) return false;
    if (ApplyMissionPlan(*full_plan)) return true;
    // Parse errors were already shown by ReadPlan; this box covers only a failure while applying
    // the plan.
    ShowMissionBox("Not enough memory for the mission", L"Error");
    return false;
}

bool ParseMissionBriefing(const char* file_name) {
    // Cleared first, so a failed read leaves both null and not pointing into a freed plan.
    mission_name = mission_briefing = nullptr;
    briefing_plan.reset();
    briefing_plan = ReadPlan(file_name);
    if (!briefing_plan) return false;
    ApplyMusic(*briefing_plan);
    mission_name = briefing_plan->name;
    // The briefing's text is the plan's own copy, so it may be edited in place.
    if (briefing_plan->briefing) mission_briefing = EditText(const_cast<char*>(briefing_plan->briefing));
    // Applying the tech list here makes the briefing show the mission's available types.
    ApplyTechList(*briefing_plan);
    return true;
}

void ShowMissionBox(const char* text, const wchar_t* title) {
    // A failed conversion shows an empty text. The wide buffer is freed with delete[] after the
    // box closes.
    wchar_t* wide = ToWide(text);
    MessageBoxW(main_window, wide ? wide : L"", title, GAME_BOX_STYLE);
    delete[] wide;
}

void ShowMissionError(const char* error) {
    ShowMissionBox(error, L"Syntax error");
}
