// The script queue is a singly linked list; the flow only ever removes the head, but removal searches the
// list so a stale pointer never unlinks the wrong entry.
#include "flow_state.h"

#include <new>

int game_state = STATE_IDLE;
int menu_page = MENU_BUTTONS;
ScriptQueue* script_queue = nullptr;

QueueEntry* QueuePush(ScriptQueue* queue, int kind, const char* text, bool at_front) {
    if (!queue) return nullptr;
    QueueEntry* entry = new (std::nothrow) QueueEntry{kind, text, nullptr};
    if (!entry) return nullptr;
    if (at_front || !queue->head) {
        entry->next = queue->head;
        queue->head = entry;
        return entry;
    }
    QueueEntry* last = queue->head;
    while (last->next) last = last->next;
    last->next = entry;
    return entry;
}

void QueueRemove(ScriptQueue* queue, QueueEntry* entry) {
    if (!queue || !entry) return;
    for (QueueEntry** link = &queue->head; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            delete entry;
            return;
        }
    }
}

void QueueClear(ScriptQueue* queue) {
    if (!queue) return;
    while (QueueEntry* entry = queue->head) {
        queue->head = entry->next;
        delete entry;
    }
}
