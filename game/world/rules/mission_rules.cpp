// The rule lists are plain linked lists with the newest node first, because the event walk's order (newer
// events act first, and a win or loss stops the walk) is part of how missions play. Every action checks the
// node it acts on instead of trusting the file it came from.
#include "game/world/rules/mission_rules.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/runtime/screen.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"

const char MISSION_FAILED_TEXT[] = "mission failed";
const char MISSION_WON_TEXT[] = "mission objectives have\nbeen acomplished";
// Queued after the loss message so that the title menu script runs before the menu opens.
const char TITLE_MENU_SCRIPT[] = "\\main\\menu\\main.script.in.txt";

namespace {

// The lists free their nodes when the program ends.
struct ListsAtExit {
    // Frees the win, lose and event lists together.
    ~ListsAtExit() { ClearMissionRules(); }
} lists_at_exit;

bool NoEntityWithId(uint32_t id) {
    return FindEntityById(id) == nullptr;
}

// An unknown trigger never holds, so its event never fires. DESTROY holds once no entity carries
// the id, including an id that never existed. TYPECOUNT needs the exact count across every entity
// of the type. A negative TIME threshold becomes a huge unsigned value and never holds.
bool TriggerHolds(const ConditionNode& node) {
    switch (node.trigger) {
    case TRIGGER_DESTROY:
        return NoEntityWithId(static_cast<uint32_t>(node.subject));
    case TRIGGER_MOVETO:
        return EntityNear(node.x, node.y, static_cast<uint32_t>(node.subject));
    case TRIGGER_TIME:
        return static_cast<uint32_t>(node.threshold) <= MissionSeconds();
    case TRIGGER_TYPECOUNT:
        return CountEntitiesOfType(node.subject) == node.count;
    case TRIGGER_ANYMOVETO:
        return AnyPlayerEntityNear(node.x, node.y);
    default:
        return false;
    }
}

void ShowMessage(const char* message) {
    if (!message) return;
    std::snprintf(view.message_text, MESSAGE_TEXT_SIZE, "%s", message);
    // The timer gives five units per character of the copied text: a 12-character message gets 60.
    // Clearing the flag lets the message sound play again.
    view.message_timer = 5 * static_cast<int>(std::strlen(view.message_text));
    view.message_sound_played = 0;
}

void Spawn(const ConditionNode& node) {
    if (!TypeAt(node.p1)) return; // -1: a type the list lacks
    const uint32_t id = node.p4 == SPAWN_ENEMY ? TakeEnemyId() : TakeFriendlyId();
    if (id == 0) return; // the side's ids are used up
    // p1 is the type, p2 and p3 the position, p4 the side and p5 the attack mode. A missing type
    // or an exhausted id range spawns nothing and reports nothing.
    CreateEntity(&mission.entity_list, node.p1, node.p2, node.p3, id, node.p5);
}

void EndCountdown(int result) {
    // Any result other than ACTION_WIN ends the mission as lost.
    if (result == ACTION_WIN)
        QueueMissionWon();
    else
        QueueMissionLost();
}

} // namespace

ConditionNode* AddCondition(ConditionList* list, int x, int y, int subject, int trigger, int action,
                            const char* message, int number, int p1, int p2, int p3, int p4, int p5) {
    assert(list);
    // The node goes in at the head, so every walk meets the newest node first. The same number
    // seeds two fields, and the fired flag starts at 0. A failed allocation returns nullptr and
    // leaves the list as it was.
    ConditionNode* node = new (std::nothrow) ConditionNode{
        message, x, y, number, number, subject, trigger, action, p1, p2, p3, p4, p5, list->head, 0};
    if (!node) return nullptr;
    list->head = node;
    return node;
}

void ClearConditionList(ConditionList* list) {
    while (ConditionNode* node = list->head) {
        list->head = node->next;
        delete node;
    }
    // The countdown lives in the list, so clearing the event list also stops a running countdown.
    list->countdown_end = COUNTDOWN_OFF;
}

void ClearMissionRules() {
    ClearConditionList(&mission.win_conditions);
    ClearConditionList(&mission.lose_conditions);
    ClearConditionList(&mission.mission_events);
}

bool ConditionNodeIsSound(const ConditionNode& node) {
    // The range test depends on the trigger constants being consecutive from DESTROY to ANYMOVETO.
    // A countdown needs a win or lose result and a non-negative duration. A spawn type of -1
    // passes because Spawn skips it.
    if (node.trigger < TRIGGER_DESTROY || node.trigger > TRIGGER_ANYMOVETO) return false;
    switch (node.action) {
    case ACTION_NONE:
    case ACTION_WIN:
    case ACTION_LOSE:
    case ACTION_KILLCOUNTDOWN:
        return true;
    case ACTION_MESSAGE:
        return node.message != nullptr;
    case ACTION_TIMECOUNTDOWN:
        return (node.p1 == ACTION_WIN || node.p1 == ACTION_LOSE) && node.p2 >= 0;
    case ACTION_SPAWN:
        return (node.p1 == -1 || TypeAt(node.p1) != nullptr) &&
               (node.p4 == SPAWN_ENEMY || node.p4 == SPAWN_FRIEND) && node.p5 >= ATTACK_MODE_NONE &&
               node.p5 <= ATTACK_MODE_ATTACKING;
    default:
        return false;
    }
}

bool IsNear(int ex, int ey, int x, int y) {
    const long dx = static_cast<long>(ex) - x;
    const long dy = static_cast<long>(ey) - y;
    // The test is an inclusive square, not a circle: an offset of exactly NEAR_DISTANCE on both
    // axes still counts as near.
    return dx >= -NEAR_DISTANCE && dx <= NEAR_DISTANCE && dy >= -NEAR_DISTANCE && dy <= NEAR_DISTANCE;
}

bool EntityNear(int x, int y, uint32_t id) {
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->id == id && IsNear(e->x, e->y, x, y)) return true;
    return false;
}

bool AnyPlayerEntityNear(int x, int y) {
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->id >= FIRST_FRIENDLY_ID && e->id < PROJECTILE_ID && IsNear(e->x, e->y, x, y)) return true;
    return false;
}

int CountEntitiesOfType(int type) {
    int n = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) n += e->type == type;
    return n;
}

uint32_t MissionSeconds() {
    // Whole seconds, truncated.
    return TicksSince(mission.mission_start_tick) / 1000;
}

bool CheckWin() {
    // Every DESTROY and MOVETO node must hold, and other triggers are ignored, so an empty win
    // list wins at once.
    for (const ConditionNode* node = mission.win_conditions.head; node; node = node->next) {
        if (node->trigger == TRIGGER_DESTROY && !NoEntityWithId(static_cast<uint32_t>(node->subject)))
            return false;
        if (node->trigger == TRIGGER_MOVETO &&
            !EntityNear(node->x, node->y, static_cast<uint32_t>(node->subject)))
            return false;
    }
    return true;
}

bool CheckLose() {
    // One vanished DESTROY subject is enough to lose; other triggers are ignored, and an empty
    // list never loses.
    for (const ConditionNode* node = mission.lose_conditions.head; node; node = node->next)
        if (node->trigger == TRIGGER_DESTROY && NoEntityWithId(static_cast<uint32_t>(node->subject)))
            return true;
    return false;
}

void ProcessEvents() {
    for (ConditionNode* node = mission.mission_events.head; node; node = node->next) {
        // Each node fires at most once. A win or loss returns at once, so older events are not
        // checked on this walk.
        if (node->fired || !TriggerHolds(*node)) continue;
        node->fired = 1;
        switch (node->action) {
        case ACTION_WIN:
            QueueMissionWon();
            return;
        case ACTION_LOSE:
            QueueMissionLost();
            return;
        case ACTION_MESSAGE:
            ShowMessage(node->message);
            break;
        case ACTION_TIMECOUNTDOWN:
            // The end is in mission seconds: an event at 30 s with p2 = 60 ends at 90. A later
            // countdown event replaces the earlier one.
            mission.mission_events.countdown_end = static_cast<int32_t>(MissionSeconds() + node->p2);
            mission.mission_events.countdown_result = node->p1;
            break;
        case ACTION_KILLCOUNTDOWN:
            mission.mission_events.countdown_end = COUNTDOWN_OFF;
            break;
        case ACTION_SPAWN:
            Spawn(*node);
            break;
        default:
            break;
        }
    }
}

void UpdateCountdown() {
    if (mission.mission_events.countdown_end == COUNTDOWN_OFF) return;
    const uint32_t s = MissionSeconds();
    const uint32_t end = static_cast<uint32_t>(mission.mission_events.countdown_end);
    if (s >= end) {
        EndCountdown(mission.mission_events.countdown_result);
        return;
    }
    // An outlined clock: four black copies around a white one.
    const uint32_t r = end - s;
    char clock[40];
    // The remaining seconds are shown as hours, minutes and seconds: 3725 shows as 01:02:05.
    std::snprintf(clock, sizeof clock, "%.2u:%.2u:%.2u", r / 3600, r % 3600 / 60, r % 60);
    if (!main_screen) return;
    // The four offsets lie one pixel left, right, below and above (110, 2). They are drawn in
    // colour 0 before the white text on top.
    static const int outline[4][2] = {{109, 2}, {111, 2}, {110, 3}, {110, 1}};
    for (const auto& at : outline) main_screen->DrawText(clock, at[0], at[1], 0);
    main_screen->DrawText(clock, 110, 2, 0xFFFF);
}

void QueueMissionWon() {
    // The win message goes to the front, ahead of anything already queued, and the rest of the
    // queue stays.
    QueuePush(flow.script_queue, QUEUE_MESSAGE, MISSION_WON_TEXT, QueueEnd::FRONT);
    flow.menu_page = MENU_BUTTONS;
    flow.game_state = STATE_NEXT;
}

void QueueMissionLost() {
    // A loss drops everything queued, then queues the message, the title script and the menu in
    // that order.
    QueueClear(flow.script_queue);
    QueuePush(flow.script_queue, QUEUE_MESSAGE, MISSION_FAILED_TEXT, QueueEnd::BACK);
    QueuePush(flow.script_queue, QUEUE_SCRIPT, TITLE_MENU_SCRIPT, QueueEnd::BACK);
    QueuePush(flow.script_queue, QUEUE_MENU, nullptr, QueueEnd::BACK);
    flow.menu_page = MENU_LOAD_SLOTS;
    flow.game_state = STATE_NEXT;
}
