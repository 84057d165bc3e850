// The script queue's operations: order of pushes at either end, removal (including what must not be
// removed) and clearing, and the flow's values at the program's start. Leaks would show under the sanitizer
// build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/world/state/flow_state.h"

namespace {

std::vector<std::string> Texts(const ScriptQueue& q) {
    std::vector<std::string> all;
    for (const QueueEntry* e = q.head; e; e = e->next) all.push_back(e->text ? e->text : "-");
    return all;
}

TEST(FlowStateTest, PushesGoToTheEndOrTheFront) {
    ScriptQueue q{nullptr};
    QueueEntry* first = QueuePush(&q, QUEUE_SCRIPT, "title", QueueEnd::BACK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(q.head, first); // at the end of an empty queue: the head
    QueuePush(&q, QUEUE_MENU, nullptr, QueueEnd::BACK);
    QueueEntry* front = QueuePush(&q, QUEUE_MESSAGE, "mission accomplished", QueueEnd::FRONT);
    EXPECT_EQ(q.head, front);
    EXPECT_EQ(front->kind, QUEUE_MESSAGE);
    QueuePush(&q, QUEUE_EPISODE, "1", QueueEnd::BACK);
    EXPECT_EQ(Texts(q), (std::vector<std::string>{"mission accomplished", "title", "-", "1"}));
    QueueClear(&q);
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(QueuePush(nullptr, QUEUE_MENU, nullptr, QueueEnd::BACK), nullptr);
}

TEST(FlowStateTest, RemoveUnlinksOnlyAnEntryOfTheQueue) {
    ScriptQueue q{nullptr};
    QueueEntry* a = QueuePush(&q, QUEUE_SCRIPT, "a", QueueEnd::BACK);
    QueueEntry* b = QueuePush(&q, QUEUE_MISSION, "b", QueueEnd::BACK);
    QueuePush(&q, QUEUE_END_MISSION, "c", QueueEnd::BACK);
    QueueRemove(&q, nullptr);
    EXPECT_EQ(Texts(q), (std::vector<std::string>{"a", "b", "c"}));
    ScriptQueue other{nullptr};
    QueueEntry* stranger = QueuePush(&other, QUEUE_PLAY, "x", QueueEnd::BACK);
    QueueRemove(&q, stranger); // not in this queue: nothing happens
    EXPECT_EQ(Texts(q), (std::vector<std::string>{"a", "b", "c"}));
    QueueRemove(&q, b);
    EXPECT_EQ(Texts(q), (std::vector<std::string>{"a", "c"}));
    QueueRemove(&q, a);
    EXPECT_EQ(Texts(q), (std::vector<std::string>{"c"}));
    // Removing the last entry, alone or behind others, leaves the end where pushes go right.
    QueueRemove(&q, q.head);
    QueuePush(&q, QUEUE_SCRIPT, "d", QueueEnd::BACK);
    QueueEntry* e = QueuePush(&q, QUEUE_SCRIPT, "e", QueueEnd::BACK);
    QueueRemove(&q, e);
    QueuePush(&q, QUEUE_SCRIPT, "f", QueueEnd::BACK);
    EXPECT_EQ(Texts(q), (std::vector<std::string>{"d", "f"}));
    QueueClear(&q);
    QueuePush(&q, QUEUE_SCRIPT, "g", QueueEnd::FRONT);
    QueuePush(&q, QUEUE_SCRIPT, "h", QueueEnd::BACK);
    EXPECT_EQ(Texts(q), (std::vector<std::string>{"g", "h"}));
    QueueClear(&q);
    QueueClear(&q); // clearing an empty queue changes nothing
    EXPECT_EQ(q.head, nullptr);
    QueueClear(&other);
}

TEST(FlowStateTest, StartsIdleWithTheButtonsPageAndNoQueue) {
    // Looked at in a new run of this executable, before any other case has moved the flow; the exit code
    // has a bit for each value that is not the start's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit((flow.game_state != STATE_IDLE) | (flow.menu_page != MENU_BUTTONS) << 1 |
                          (flow.script_queue != nullptr) << 2),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(STATE_DIALOG, 8);
    EXPECT_EQ(QUEUE_EPISODE, 8);
}

} // namespace
