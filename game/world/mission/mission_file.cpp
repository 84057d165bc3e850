// The mission file reader. Parsing only fills a MissionPlan; the world changes only in ApplyMissionPlan, once
// the whole text has been read. The reader keeps the quirks missions were written against: values an entity
// block omits are the last ones read (event lines change the remembered type and position), an attack mode
// given outside an enemy block passes on to the next enemy block, and events whose trigger or action is not
// understood add nothing. Whatever it reads loosely goes into the plan's notes for the data checker.
#include "game/world/mission/mission_file.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/runtime/helpers.h"
#include "game/runtime/library.h"
#include "game/runtime/main_window.h"
#include "game/runtime/sound.h"
#include "game/world/mission/refused_line.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/run_state.h"
#include "game/world/state/view_state.h"

const char MISSION_BAD_TYPE[] = "Invalid entityname in map";

namespace {

constexpr int COUNT_MAX = 1000000;  // counts, seconds, periods
constexpr int FRIENDLY_IDS = 31999; // 1 .. 31999
constexpr int ENEMY_IDS = 33000;    // 65000 down to 32001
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
    MissionParser(Tokenizer& t, MissionPlan& plan, const char* file, char* error, size_t error_size,
                  bool briefing_only)
        : t_(t), plan_(plan), file_(file ? file : "?"), error_(error), error_size_(error_size),
          briefing_only_(briefing_only) {}

    // False after the one fault the file format makes fatal, an entity block naming a type that is not
    // listed, and for a damaged file: one whose text ends inside a section.
    bool Parse() {
        while (const char* token = t_.Next()) {
            if (Is(token, "END")) return true;
            const bool section = Is(token, "MISSIONBEGIN") || Is(token, "TECHLISTBEGIN") ||
                                 Is(token, "ENEMYAIBEGIN") || Is(token, "ENTITYBEGIN") ||
                                 Is(token, "EVENTSBEGIN");
            section_line_ = section ? t_.Line() : 0;
            if (Is(token, "MISSIONBEGIN")) {
                Mission();
            } else if (Is(token, "TECHLISTBEGIN")) {
                TechList();
            } else if (briefing_only_) {
                SkipSection(token); // the save file gives the rest
            } else if (Is(token, "ENEMYAIBEGIN")) {
                EnemyAi();
            } else if (Is(token, "RADARALWAYSON")) {
                plan_.radar_always_on = true;
            } else if (Is(token, "FRIENDLYRESOURCE")) {
                Setting(&plan_.friendly_resource, 0, ACCOUNT_MAX);
            } else if (Is(token, "ENEMYRESOURCE")) {
                Setting(&plan_.enemy_resource, 0, ACCOUNT_MAX);
            } else if (Is(token, "ENTITYBEGIN")) {
                if (!EntityBlock()) return false;
            } else if (Is(token, "EVENTSBEGIN")) {
                Events();
            } else {
                Note("'%s' skipped", token);
            }
        }
        if (skipped_section_) cut_line_ = skipped_section_;
        if (!cut_line_) return true;
        plan_.cut_line = cut_line_;
        char message[120];
        std::snprintf(message, sizeof message, "The file ends inside the section begun at line %d",
                      cut_line_);
        return Fail(message);
    }

private:
    // A section the briefing's reading skips, word by word: where it begins, until its end.
    void SkipSection(const char* token) {
        if (Is(token, "ENEMYAIBEGIN") || Is(token, "ENTITYBEGIN") || Is(token, "EVENTSBEGIN"))
            skipped_section_ = t_.Line();
        else if (Is(token, "ENEMYAIEND") || Is(token, "ENTITYEND") || Is(token, "EVENTSEND"))
            skipped_section_ = 0;
    }

    void Note(const char* format, const char* word = "") {
        char text[200];
        std::snprintf(text, sizeof text, format, word);
        plan_.notes.push_back(MissionNote{t_.Line(), text});
    }

    bool Fail(const char* message) {
        if (error_ && error_size_)
            std::snprintf(error_, error_size_, "%s\n'%s' line %d", message, file_, t_.Line());
        return false;
    }

    // The next token of a section or a setting; null at the end of the text, which inside a section leaves it
    // unended: the file is damaged.
    const char* Value() {
        const char* token = t_.Next();
        if (!token && section_line_ && !cut_line_) cut_line_ = section_line_;
        return token;
    }

    // A number as the file format reads it, held to low..high.
    int Number(const char* token, int low, int high) {
        bool exact = false;
        const int read = ::ReadNumber(token, &exact);
        const int held = HoldTo(read, low, high);
        if (!exact || held != read) {
            char text[120];
            std::snprintf(text, sizeof text, "'%.40s' is read as %d", token, held);
            plan_.notes.push_back(MissionNote{t_.Line(), text});
        }
        return held;
    }

    bool ReadNumber(int low, int high, int* out) {
        const char* token = Value();
        if (token) *out = Number(token, low, high);
        return token != nullptr;
    }

    bool Setting(MissionSetting* setting, int low, int high) {
        if (!ReadNumber(low, high, &setting->value)) return false;
        setting->set = true;
        return true;
    }

    // A type name; -1 (noted) when the list lacks it.
    int Type(const char* token) {
        const int type = FindEntityType(token);
        if (type < 0) Note("the type '%s' is not listed", token);
        return type;
    }

    bool TypeSetting(MissionSetting* setting) {
        const char* token = Value();
        if (!token) return false;
        setting->value = Type(token);
        setting->set = true;
        return true;
    }

    void EnemyAi() {
        for (;;) {
            const char* key = Value();
            if (!key || Is(key, "ENEMYAIEND")) return;
            bool ok = true;
            if (Is(key, "commandentity"))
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
            else
                Note("'%s' skipped", key);
            if (!ok) return;
        }
    }

    bool UnitType() {
        const char* index_token = Value();
        if (!index_token) return false;
        const int index = ::ReadNumber(index_token);
        const char* name = Value();
        if (!name) return false;
        if (index < 0 || index >= AI_UNIT_TYPES) {
            Note("a unit type index outside 0-9 is ignored");
            return true;
        }
        plan_.unit_types[index].value = Type(name);
        plan_.unit_types[index].set = true;
        return true;
    }

    void Mission() {
        for (;;) {
            const char* key = Value();
            if (!key || Is(key, "MISSIONEND")) return;
            const char** text = Is(key, "music")      ? &plan_.music
                                : Is(key, "name")     ? &plan_.name
                                : Is(key, "briefing") ? &plan_.briefing
                                                      : nullptr;
            if (text) {
                if (!(*text = Value())) return;
            } else if (Is(key, "mappos")) {
                // Held to the world first: the camera is clamped to the world in any case.
                if (!ReadNumber(0, MAP_COORD_MAX, &plan_.mappos_x) ||
                    !ReadNumber(0, MAP_COORD_MAX, &plan_.mappos_y))
                    return;
                plan_.has_mappos = true;
            } else {
                Note("'%s' skipped", key);
            }
        }
    }

    void TechList() {
        for (;;) {
            const char* key = Value();
            if (!key || Is(key, "TECHLISTEND")) return;
            if (!Is(key, "item")) {
                Note("'%s' skipped", key);
                continue;
            }
            const char* name = Value();
            if (!name) return;
            const int type = Type(name);
            if (type >= 0) plan_.tech_items.push_back(type);
        }
    }

    bool ReadPoint(int* x, int* y) {
        return ReadNumber(MISSION_COORD_MIN, MISSION_COORD_MAX, x) &&
               ReadNumber(MISSION_COORD_MIN, MISSION_COORD_MAX, y);
    }

    bool Condition(MissionEntity* e) {
        const char* kind = Value();
        if (!kind) return false;
        const bool win = Is(kind, "WIN");
        if (!win && !Is(kind, "LOSE")) {
            Note("the condition '%s' is not one the game knows and is skipped", kind);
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
            Note("the condition '%s' is not one the game knows and is skipped", what);
        }
        return true;
    }

    // False only for an entity type that is not listed.
    bool EntityBlock() {
        MissionEntity e = {};
        e.line = t_.Line();
        for (;;) {
            const char* key = Value();
            if (!key) return true; // the block never ended: nothing is placed
            bool ok = true;
            if (Is(key, "ENTITYEND")) {
                break;
            } else if (Is(key, "type")) {
                const char* name = Value();
                if (!name) return true;
                type_ = FindEntityType(name);
                if (type_ < 0) {
                    plan_.refused_line = t_.Line();
                    return Fail(MISSION_BAD_TYPE);
                }
            } else if (Is(key, "side")) {
                const char* word = Value();
                if (!word) return true;
                side_ = Is(word, "FRIEND") ? SIDE_FRIEND : Is(word, "ENEMY") ? SIDE_ENEMY : SIDE_NEUTRAL;
            } else if (Is(key, "name")) {
                ok = (e.name = Value()) != nullptr;
            } else if (Is(key, "pos")) {
                ok = ReadPoint(&x_, &y_);
                has_position_ = true;
            } else if (Is(key, "condition")) {
                ok = Condition(&e);
            } else if (Is(key, "resource")) {
                ok = ReadNumber(0, HIT_POINTS_MAX, &e.resource);
                e.has_resource = true;
            } else if (Is(key, "mode")) {
                const char* word = Value();
                if (!word) return true;
                mode_ = Is(word, "ATTACKING")   ? ATTACK_MODE_ATTACKING
                        : Is(word, "DEFENDING") ? ATTACK_MODE_DEFENDING
                                                : ATTACK_MODE_NONE;
            } else if (Is(key, "disabled")) {
                e.disabled = true;
            } else {
                Note("'%s' skipped", key);
            }
            if (!ok) return true;
        }
        // At the block's end: what it omitted is what was read last. A first block without a type or a
        // position has nothing to place (an event's unlisted type is remembered as none too).
        if (type_ < 0 || !has_position_) {
            Note(type_ < 0 ? "an entity without a type is not placed"
                           : "an entity without a position is not placed");
            return true;
        }
        e.type = type_;
        e.side = side_;
        e.x = x_;
        e.y = y_;
        if (side_ == SIDE_ENEMY) {
            e.mode = mode_;
            mode_ = ATTACK_MODE_NONE;
            if (++enemies_ > ENEMY_IDS) {
                Note("more enemy entities than the enemy has ids: not placed");
                return true;
            }
        } else if (side_ == SIDE_FRIEND && ++friends_ > FRIENDLY_IDS) {
            Note("more friendly entities than the player has ids: not placed");
            return true;
        }
        plan_.entities.push_back(e);
        return true;
    }

    void Events() {
        const char* token = Value();
        while (token && !Is(token, "EVENTSEND")) {
            if (!Is(token, "event")) {
                Note("'%s' skipped", token);
                token = Value();
                continue;
            }
            // A line runs to the next `event` or the section's end; what it does not need is skipped.
            const bool added = Event();
            for (token = Value(); token && !Is(token, "event") && !Is(token, "EVENTSEND"); token = Value())
                if (added) Note("'%s' after the event's values skipped", token);
        }
    }

    // A value of an event line; null when the line ends before it (the token that ended it is left for
    // the next line).
    const char* Need() {
        const char* token = t_.Peek();
        if (!token || Is(token, "event") || Is(token, "EVENTSEND")) return nullptr;
        return t_.Next();
    }

    bool NeedNumber(int low, int high, int* out) {
        const char* token = Need();
        if (token) *out = Number(token, low, high);
        return token != nullptr;
    }

    bool Skip() { return Need() != nullptr; }

    // One event line after its `event`; an incomplete line, or one whose trigger or action is not known,
    // adds nothing.
    bool Event() {
        MissionEvent ev = {};
        ev.line = t_.Line();
        if (!EventNode(&ev.node)) return false;
        assert(ConditionNodeIsSound(ev.node));
        plan_.events.push_back(ev);
        return true;
    }

    bool Incomplete() {
        Note("an incomplete event line adds nothing");
        return false;
    }

    bool Skipped() {
        Note("the event adds nothing: its trigger or action is not one the game knows");
        return false;
    }

    bool EventNode(ConditionNode* out) {
        ConditionNode& node = *out;
        node.p1 = node.p2 = node.p3 = node.p4 = node.p5 = -1;
        // 1. The point and the type (remembered for the next entity block).
        int x = 0, y = 0;
        if (!NeedNumber(MISSION_COORD_MIN, MISSION_COORD_MAX, &x) ||
            !NeedNumber(MISSION_COORD_MIN, MISSION_COORD_MAX, &y))
            return Incomplete();
        x_ = x;
        y_ = y;
        has_position_ = true;
        const char* type_token = Need();
        if (!type_token) return Incomplete();
        if (!Is(type_token, "0")) type_ = Type(type_token);
        // 2. The trigger.
        const char* trigger = Need();
        if (!trigger) return Incomplete();
        const bool anymoveto = Is(trigger, "ANYMOVETO");
        if (anymoveto) {
            node.trigger = TRIGGER_ANYMOVETO;
            node.x = x;
            node.y = y;
        } else if (Is(trigger, "TYPECOUNT")) {
            node.trigger = TRIGGER_TYPECOUNT;
            node.subject = type_;
        } else if (Is(trigger, "TIME")) {
            node.trigger = TRIGGER_TIME;
        } else {
            return Skipped();
        }
        // 3. The action and its arguments. After ANYMOVETO a word and an unused number stand where the
        // others have a word and the trigger's number.
        const char* action = Need();
        if (!action) return Incomplete();
        int n = 0;
        auto word_and_number = [&] {
            if (!Skip()) return false;
            if (anymoveto) return Skip();
            return NeedNumber(INT_MIN, INT_MAX, &n);
        };
        if (Is(action, "MESSAGE")) {
            node.action = ACTION_MESSAGE;
            if (!(node.message = Need())) return Incomplete();
            if (!anymoveto && !NeedNumber(INT_MIN, INT_MAX, &n)) return Incomplete();
        } else if (Is(action, "WIN") || Is(action, "LOSE")) {
            node.action = Is(action, "WIN") ? ACTION_WIN : ACTION_LOSE;
            if (!anymoveto && !word_and_number()) return Incomplete();
        } else if (Is(action, "KILLCOUNTDOWN")) {
            node.action = ACTION_KILLCOUNTDOWN;
            if (!anymoveto && !word_and_number()) return Incomplete();
        } else if (Is(action, "TIMECOUNTDOWN")) {
            node.action = ACTION_TIMECOUNTDOWN;
            if (!word_and_number()) return Incomplete();
            const char* result = Need();
            if (!result) return Incomplete();
            if (!Is(result, "WIN") && !Is(result, "LOSE")) return Skipped();
            node.p1 = Is(result, "WIN") ? ACTION_WIN : ACTION_LOSE;
            // The countdown's end is the mission's seconds plus these.
            if (!NeedNumber(0, COUNT_MAX, &node.p2)) return Incomplete();
        } else if (Is(action, "SPAWN")) {
            if (node.trigger == TRIGGER_TIME) return Skipped();
            node.action = ACTION_SPAWN;
            if (!word_and_number()) return Incomplete();
            const char* spawn_type = Need();
            if (!spawn_type) return Incomplete();
            node.p1 = Type(spawn_type);
            if (!NeedNumber(MISSION_COORD_MIN, MISSION_COORD_MAX, &node.p2) ||
                !NeedNumber(MISSION_COORD_MIN, MISSION_COORD_MAX, &node.p3))
                return Incomplete();
            const char* side = Need();
            if (!side) return Incomplete();
            if (Is(side, "ENEMY")) {
                const char* mode = Need();
                if (!mode) return Incomplete();
                node.p4 = SPAWN_ENEMY;
                node.p5 = Is(mode, "ATTACKING") ? ATTACK_MODE_ATTACKING : ATTACK_MODE_DEFENDING;
            } else {
                node.p4 = SPAWN_FRIEND;
                node.p5 = ATTACK_MODE_NONE;
            }
            if (anymoveto) type_ = node.p1;
        } else {
            return Skipped();
        }
        node.threshold = node.count = anymoveto ? 0 : n;
        return true;
    }

    Tokenizer& t_;
    MissionPlan& plan_;
    const char* file_;
    char* error_;
    size_t error_size_;
    bool briefing_only_;
    // The line of the section being read (0 for a setting), of the one the text ended inside (0 none), and
    // of a section the briefing's reading is skipping (0 none).
    int section_line_ = 0, cut_line_ = 0, skipped_section_ = 0;
    // What an entity block omits is what was read last.
    int type_ = -1;
    int side_ = SIDE_NEUTRAL;
    bool has_position_ = false;
    int x_ = 0, y_ = 0;
    int mode_ = ATTACK_MODE_NONE;
    int friends_ = 0, enemies_ = 0;
};

void ApplySetting(const MissionSetting& setting, int32_t* field) {
    if (setting.set) *field = setting.value;
}

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

void ApplyTechList(const MissionPlan& plan) {
    for (EntityType* type : entity_types)
        if (type) type->available = 0;
    for (int item : plan.tech_items)
        if (EntityType* type = TypeAt(item)) type->available = 1;
}

void ApplyMusic(const MissionPlan& plan) {
    if (!plan.music) return;
    OpenMusic(plan.music);
    if (run.settings.music) PlayMusic();
}

bool AddEntity(const MissionEntity& e) {
    const EntityType* type = TypeAt(e.type);
    assert(type);
    // 1. The entity, with an id of its side, where creation will place it (so is the enemy's rebuild).
    const int x = ClampWorldCoordinate(e.x), y = ClampWorldCoordinate(e.y);
    uint32_t id = NEUTRAL_ID;
    int mode = ATTACK_MODE_NONE;
    if (e.side == SIDE_FRIEND) {
        id = TakeFriendlyId();
    } else if (e.side == SIDE_ENEMY) {
        if (type->isbuilding && !e.win_destroy) AddRebuildEntry(e.type, x, y);
        id = TakeEnemyId();
        mode = e.mode;
    }
    if (e.side != SIDE_NEUTRAL && id == NEUTRAL_ID) return false;
    Entity* entity = CreateEntity(&mission.entity_list, e.type, x, y, id, mode);
    if (!entity) return false;
    // 2. Its conditions.
    const int subject = static_cast<int>(id);
    if (e.win_destroy && !AddCondition(&mission.win_conditions, 0, 0, subject, TRIGGER_DESTROY, ACTION_NONE,
                                       nullptr, 0, -1, -1, -1, -1, -1))
        return false;
    if (e.win_moveto && !AddCondition(&mission.win_conditions, e.win_x, e.win_y, subject, TRIGGER_MOVETO,
                                      ACTION_NONE, nullptr, 0, -1, -1, -1, -1, -1))
        return false;
    if (e.lose_destroy && !AddCondition(&mission.lose_conditions, 0, 0, subject, TRIGGER_DESTROY, ACTION_NONE,
                                        nullptr, 0, -1, -1, -1, -1, -1))
        return false;
    // 3.-5. Disabled, name and hit points.
    if (e.disabled) {
        entity->speed = 0;
        entity->flying = 0;
        entity->canattack = 0;
    }
    if (e.name) entity->name = e.name;
    if (e.has_resource) entity->hit_points = entity->max_hit_points = e.resource;
    return true;
}

std::unique_ptr<MissionPlan> ReadPlan(const char* file_name, MissionRead read) {
    LoadedFile file = LoadFile(file_name);
    std::unique_ptr<MissionPlan> plan(new (std::nothrow) MissionPlan);
    char error[MISSION_ERROR_SIZE];
    const bool ok =
        plan && ParseMissionText(file.data, file.size, file_name, plan.get(), error, sizeof error, read);
    FreeFile(file);
    if (ok) return plan;
    if (plan && plan->cut_line > 0) {
        // A damaged file: the box names it, and the mission is not played.
        char text[MISSION_ERROR_SIZE + 64];
        std::snprintf(text, sizeof text, "Could not read the file\n'%s'\n%.*s", file_name,
                      static_cast<int>(std::strcspn(error, "\n")), error);
        ShowMissionBox(text, L"File damaged");
        return nullptr;
    }
    if (plan && plan->refused_line > 0) {
        // 1. The mission cannot be played: whoever wrote it finds the file and line on the debug output.
        ReportRefusedLine(file_name, plan->refused_line, MISSION_BAD_TYPE);
        // 2. Nothing more of the flow runs; the box, then the end of the run.
        flow.game_state = STATE_IDLE;
        ShowMissionBox(MISSION_BAD_TYPE, L"Syntax error");
        QuitGame(1);
    }
    if (plan)
        ShowMissionError(error);
    else
        ShowMissionError("Not enough memory for the mission");
    return nullptr;
}

} // namespace

bool ParseMissionText(const uint8_t* data, size_t size, const char* file_name, MissionPlan* plan, char* error,
                      size_t error_size, MissionRead read) {
    assert(plan);
    if (error && error_size) error[0] = '\0';
    plan->text.reset(new (std::nothrow) Tokenizer(data, size));
    if (!plan->text || !plan->text->Ok()) {
        if (error && error_size) std::snprintf(error, error_size, "Not enough memory for '%s'", file_name);
        return false;
    }
    MissionParser parser(*plan->text, *plan, file_name, error, error_size,
                         read == MissionRead::BRIEFING_ONLY);
    return parser.Parse();
}

bool ApplyMissionPlan(MissionPlan& plan) {
    // 1. The enemy's settings.
    ApplySetting(plan.command_type, &mission.enemy_ai.command_type);
    ApplySetting(plan.gatherer_type, &mission.enemy_ai.gatherer_type);
    ApplySetting(plan.attack_force_size, &mission.enemy_ai.attack_force_size);
    ApplySetting(plan.wanted_gatherers, &mission.enemy_ai.wanted_gatherers);
    ApplySetting(plan.build_period, &mission.enemy_ai.build_period);
    for (int i = 0; i < AI_UNIT_TYPES; ++i) ApplySetting(plan.unit_types[i], &mission.enemy_ai.unit_types[i]);
    // 2. Music and the view's start, centred on the point.
    ApplyMusic(plan);
    if (plan.has_mappos) {
        view.camera_x = Clamp(plan.mappos_x - VIEW_HALF_WIDTH, 0, CAMERA_MAX_X);
        view.camera_y = Clamp(plan.mappos_y - VIEW_HALF_HEIGHT, 0, CAMERA_MAX_Y);
    }
    if (plan.radar_always_on) mission.radar_always_on = 1;
    // 3. Technology and Tessarin.
    ApplyTechList(plan);
    ApplySetting(plan.friendly_resource, &mission.player_account.amount);
    ApplySetting(plan.enemy_resource, &mission.enemy_account.amount);
    // 4. Entities and their conditions, then the events, in file order (each list keeps the newest first).
    for (const MissionEntity& e : plan.entities)
        if (!AddEntity(e)) return false;
    for (const MissionEvent& ev : plan.events) {
        const ConditionNode& n = ev.node;
        if (!AddCondition(&mission.mission_events, n.x, n.y, n.subject, n.trigger, n.action, n.message,
                          n.count, n.p1, n.p2, n.p3, n.p4, n.p5))
            return false;
    }
    return true;
}

bool ParseMissionFile(const char* file_name) {
    full_plan.reset();
    full_plan = ReadPlan(file_name, MissionRead::WHOLE);
    if (!full_plan) return false;
    if (ApplyMissionPlan(*full_plan)) return true;
    ShowMissionBox("Not enough memory for the mission", L"Error");
    return false;
}

bool ParseMissionBriefing(const char* file_name) {
    flow.mission_name = flow.mission_briefing = nullptr;
    briefing_plan.reset();
    briefing_plan = ReadPlan(file_name, MissionRead::BRIEFING_ONLY);
    if (!briefing_plan) return false;
    ApplyMusic(*briefing_plan);
    flow.mission_name = briefing_plan->name;
    // The briefing's text is the plan's own copy, so it may be edited in place.
    if (briefing_plan->briefing) flow.mission_briefing = EditText(const_cast<char*>(briefing_plan->briefing));
    ApplyTechList(*briefing_plan);
    return true;
}

void ShowMissionBox(const char* text, const wchar_t* title) {
    wchar_t* wide = ToWide(text);
    MessageBoxW(main_window, wide ? wide : L"", title, GAME_BOX_STYLE);
    delete[] wide;
}

void ShowMissionError(const char* error) {
    ShowMissionBox(error, L"Syntax error");
}
