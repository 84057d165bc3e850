// The script queue is a singly linked list with its last entry at hand, so pushing at either end is one
// step; the flow only ever removes the head, but removal searches the list so a stale pointer never unlinks
// the wrong entry.
#include "game/world/state/flow_state.h"

#include <cassert>
#include <new>

FlowState flow;

void StopFlow() {
    flow.game_state = STATE_IDLE;
}

QueueEntry* QueuePush(ScriptQueue* queue, int kind, const char* text, QueueEnd end) {
    if (!queue) return nullptr;
    QueueEntry* entry = new (std::nothrow) QueueEntry{kind, text, nullptr};
    if (!entry) return nullptr;
    if (!queue->head) {
        queue->head = queue->tail = entry;
        return entry;
    }
    assert(queue->tail && !queue->tail->next);
    if (end == QueueEnd::FRONT) {
        entry->next = queue->head;
        queue->head = entry;
    } else {
        queue->tail->next = entry;
        queue->tail = entry;
    }
    return entry;
}

void QueueRemove(ScriptQueue* queue, QueueEntry* entry) {
    if (!queue || !entry) return;
    QueueEntry* before = nullptr;
    for (QueueEntry** link = &queue->head; *link; before = *link, link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            if (queue->tail == entry) queue->tail = before;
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
    queue->tail = nullptr;
}
