// The engine worker against the real engine: answers and their minimum time, the queue's coalescing rules,
// requests posted before the engine stands, stopping a running search by a newer request, by its id or by
// closing, the id's wrap, and aborts that never reach a later request than the one they were aimed at.
#include <atomic>
#include <future>
#include <random>
#include <set>

#include "othello/handheld/tests/game_fixture.h"

namespace {

using game_test::EngineDataFolder;
using game_test::LegalMoves;
using game_test::Position;
using game_test::StartPosition;

struct Received {
    WPARAM wparam;
    LPARAM lparam;
    bool sent; // the worker's record was there
    EngineResult result;
    DWORD tick;
};

class EngineWorkerTest : public ViewTest {
protected:
    void TearDown() override {
        worker_.StopWorker();
        ViewTest::TearDown();
    }
    void Start(std::function<void()> hook = nullptr) {
        if (hook) worker_.SetStartupHook(std::move(hook));
        ASSERT_TRUE(worker_.StartWorker(window_, EngineDataFolder()));
    }
    // Collects results until one with this id and kind arrived (or the timeout passed).
    bool WaitFor(int16_t id, int kind = REQUEST_BEST_MOVE, int timeout_ms = 120000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            MSG m;
            while (PeekMessageW(&m, window_, WM_ENGINE_RESULT, WM_ENGINE_RESULT, PM_REMOVE)) {
                Received r{m.wParam, m.lParam, false, {}, GetTickCount()};
                r.sent = worker_.TakeResult(m.wParam, m.lParam, &r.result);
                received_.push_back(r);
                if (ResultId(m.lParam) == id && ResultKind(m.lParam) == kind) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool WaitBusy(int timeout_ms = 60000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!worker_.busy.load()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    int CountOf(int16_t id) const {
        int n = 0;
        for (const Received& r : received_) n += ResultId(r.lparam) == id;
        return n;
    }
    static bool IsLegal(const Position& p, int x, int y) {
        for (const auto& m : LegalMoves(p, p.side))
            if (m.first == x && m.second == y) return true;
        return false;
    }

    EngineWorker worker_;
    std::vector<Received> received_;
};

TEST_F(EngineWorkerTest, BestMoveAnswersALegalMoveNoSoonerThan300Milliseconds) {
    // The first request waits for the engine to be built (500 ms pause first).
    const DWORD posted = GetTickCount();
    Start();
    worker_.StoreLevel(1, 1, 1, 0);
    const Position start = StartPosition();
    const int16_t first = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitFor(first));
    EXPECT_GE(received_.back().tick - posted, 800u);
    // Once it stands, an answer that costs no time on the virtual clock comes after exactly 300 ms.
    const DWORD again = GetTickCount();
    const int16_t second = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitFor(second));
    const Received& r = received_.back();
    EXPECT_GE(r.tick - again, 300u);
    EXPECT_LT(r.tick - again, 400u);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(r.result.id, second);
    EXPECT_FALSE(r.result.is_pass);
    EXPECT_FALSE(r.result.aborted);
    EXPECT_TRUE(IsLegal(start, r.result.x, r.result.y)) << r.result.x << "," << r.result.y;
    EXPECT_EQ(r.wparam, ResultWParam(r.result.x, r.result.y));
    EXPECT_NE(r.result.evaluation.kind, KIND_NONE);
    // The record is taken once.
    EngineResult again_taken;
    EXPECT_FALSE(worker_.TakeResult(r.wparam, r.lparam, &again_taken));
    EXPECT_EQ(worker_.RunCount(REQUEST_NEW_GAME), 1); // its own
}

TEST_F(EngineWorkerTest, EvaluateAllReportsEveryLegalSquare) {
    Start();
    worker_.StoreLevel(2, 2, 2, 0);
    const Position start = StartPosition();
    const int16_t id = worker_.PostRequest(REQUEST_EVALUATE_ALL, start.cells, CELL_BLACK);
    // No result closes an analysis; wait until every legal square has been reported.
    std::set<std::pair<int, int>> squares;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (squares.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        WaitFor(id, REQUEST_EVALUATE_ALL, 100);
        for (const Received& r : received_)
            if (r.sent && r.result.id == id) squares.insert({r.result.x, r.result.y});
    }
    EXPECT_EQ(squares, (std::set<std::pair<int, int>>{{3, 2}, {2, 3}, {5, 4}, {4, 5}}));
    for (const Received& r : received_) {
        EXPECT_EQ(ResultKind(r.lparam), REQUEST_EVALUATE_ALL);
        EXPECT_TRUE(r.sent);
        EXPECT_NE(r.result.evaluation.kind, KIND_NONE);
    }
}

// A worker held after its start-up until the test has filled its queue.
class EngineWorkerHeldWorkerTest : public EngineWorkerTest {
protected:
    void SetUp() override {
        EngineWorkerTest::SetUp();
        std::shared_future<void> gate = release_.get_future().share();
        Start([gate, this] {
            started_.store(true);
            gate.wait();
        });
        worker_.StoreLevel(1, 1, 1, 0);
    }
    void TearDown() override {
        Release();
        EngineWorkerTest::TearDown();
    }
    void Release() {
        if (!released_) release_.set_value();
        released_ = true;
    }
    std::promise<void> release_;
    bool released_ = false;
    std::atomic<bool> started_{false};
};

TEST_F(EngineWorkerHeldWorkerTest, RequestsPostedDuringStartUpRunOnceTheEngineStands) {
    const Position start = StartPosition();
    const int16_t id = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    Release();
    ASSERT_TRUE(WaitFor(id));
    EXPECT_TRUE(received_.back().sent);
    EXPECT_EQ(worker_.RunCount(REQUEST_BEST_MOVE), 1);
}

TEST_F(EngineWorkerHeldWorkerTest, ASearchQueuedBeforeANewGameIsDropped) {
    const Position start = StartPosition();
    const int16_t dropped = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    worker_.PostRequest(REQUEST_NEW_GAME, nullptr, CELL_BLACK);
    Release();
    const int16_t after = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitFor(after));
    EXPECT_EQ(CountOf(dropped), 0);
    EXPECT_EQ(worker_.RunCount(REQUEST_NEW_GAME), 2);
    EXPECT_EQ(worker_.RunCount(REQUEST_BEST_MOVE), 1);
}

TEST_F(EngineWorkerHeldWorkerTest, ANewGameThenASearchBothRun) {
    const Position start = StartPosition();
    worker_.PostRequest(REQUEST_NEW_GAME, nullptr, CELL_BLACK);
    const int16_t id = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    Release();
    ASSERT_TRUE(WaitFor(id));
    EXPECT_EQ(worker_.RunCount(REQUEST_NEW_GAME), 2);
    EXPECT_EQ(worker_.RunCount(REQUEST_BEST_MOVE), 1);
}

TEST_F(EngineWorkerHeldWorkerTest, OfSeveralQueuedSearchesOnlyTheNewestRunsOnItsOwnSnapshot) {
    Position start = StartPosition();
    const int16_t first = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    // The second carries another position: White to move after f5.
    Position after_f5 = start;
    ASSERT_TRUE(game_test::Play(&after_f5, 5, 4));
    const int16_t second = worker_.PostRequest(REQUEST_BEST_MOVE, after_f5.cells, CELL_WHITE);
    // Changing the snapshot's source after posting changes nothing.
    after_f5.cells[0] = CELL_BLACK;
    Release();
    ASSERT_TRUE(WaitFor(second));
    EXPECT_EQ(CountOf(first), 0);
    EXPECT_EQ(worker_.RunCount(REQUEST_BEST_MOVE), 1);
    after_f5.cells[0] = CELL_EMPTY;
    EXPECT_TRUE(IsLegal(after_f5, received_.back().result.x, received_.back().result.y));
}

TEST_F(EngineWorkerHeldWorkerTest, ARepeatRunsTheLastRequestAgainUnderItsId) {
    Release();
    const Position start = StartPosition();
    const int16_t id = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitFor(id));
    received_.clear();
    worker_.PostRequest(REQUEST_REPEAT, nullptr, CELL_BLACK);
    ASSERT_TRUE(WaitFor(id));
    EXPECT_TRUE(received_.back().sent);
    EXPECT_TRUE(IsLegal(start, received_.back().result.x, received_.back().result.y));
    EXPECT_EQ(worker_.RunCount(REQUEST_BEST_MOVE), 2);
}

TEST_F(EngineWorkerHeldWorkerTest, TheIdWrapsAfter65535Requests) {
    Release();
    const Position start = StartPosition();
    worker_.request_counter = 65535;
    const int16_t wrapped = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    EXPECT_EQ(wrapped, 0);
    ASSERT_TRUE(WaitFor(wrapped));
    EXPECT_EQ(ResultId(received_.back().lparam), 0);
    EXPECT_EQ(worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK), 1);
    ASSERT_TRUE(WaitFor(1));
    // Negative ids (32768 and up) travel as 16 bits and come back signed.
    worker_.request_counter = 40000 - 1;
    const int16_t negative = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    EXPECT_LT(negative, 0);
    ASSERT_TRUE(WaitFor(negative));
    EXPECT_EQ(received_.back().result.id, negative);
}

// A search that would run for ages without a stop: 30 plies from the start, no book, no solving.
constexpr SearchLevel ENDLESS{30, 0, 0, 0};

TEST_F(EngineWorkerTest, ANewerRequestStopsTheRunningOneWhichStillAnswersWithItsOldId) {
    Start();
    const Position start = StartPosition();
    worker_.StoreLevel(ENDLESS.midgame_depth, 0, 0, 0);
    const int16_t endless = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitBusy());
    worker_.StoreLevel(1, 1, 1, 0);
    const int16_t quick = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitFor(quick, REQUEST_BEST_MOVE, 60000));
    ASSERT_EQ(CountOf(endless), 1);
    const Received& old = received_.front();
    EXPECT_EQ(ResultId(old.lparam), endless);
    EXPECT_TRUE(old.result.aborted);
    EXPECT_TRUE(IsLegal(start, old.result.x, old.result.y)); // a stopped computation still answers a move
    EXPECT_FALSE(received_.back().result.aborted);
}

TEST_F(EngineWorkerTest, CancelStopsOnlyTheRequestItNames) {
    Start();
    const Position start = StartPosition();
    worker_.StoreLevel(ENDLESS.midgame_depth, 0, 0, 0);
    const int16_t endless = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitBusy());
    worker_.CancelRequest(static_cast<int16_t>(endless - 1)); // aimed at an earlier one
    EXPECT_FALSE(WaitFor(endless, REQUEST_BEST_MOVE, 300));
    EXPECT_TRUE(worker_.busy.load());
    worker_.CancelRequest(endless);
    ASSERT_TRUE(WaitFor(endless, REQUEST_BEST_MOVE, 60000));
    EXPECT_TRUE(received_.back().result.aborted);
}

TEST_F(EngineWorkerTest, AStopForAnEarlierRequestDoesNotStopALaterOne) {
    Start();
    const Position start = StartPosition();
    worker_.StoreLevel(ENDLESS.midgame_depth, 0, 0, 0);
    const int16_t first = worker_.PostRequest(REQUEST_BEST_MOVE, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitBusy());
    const int16_t second = worker_.PostRequest(REQUEST_EVALUATE_ALL, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitFor(first, REQUEST_BEST_MOVE, 60000));
    ASSERT_TRUE(WaitBusy()); // the second runs now
    // A late stop for the first (a close of its request, say) leaves the second running.
    worker_.CancelRequest(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(worker_.busy.load());
    for (const Received& r : received_) {
        if (ResultId(r.lparam) == second) {
            EXPECT_FALSE(r.result.aborted);
        }
    }
    worker_.CancelRequest(second);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (worker_.busy.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(worker_.busy.load());
}

TEST_F(EngineWorkerTest, StoppingTheWorkerEndsARunningSearchAndJoinsTheThread) {
    Start();
    const Position start = StartPosition();
    worker_.StoreLevel(ENDLESS.midgame_depth, 0, 0, 0);
    worker_.PostRequest(REQUEST_EVALUATE_ALL, start.cells, CELL_BLACK);
    ASSERT_TRUE(WaitBusy());
    const auto t0 = std::chrono::steady_clock::now();
    worker_.StopWorker();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_FALSE(worker_.Started());
    EXPECT_EQ(worker_.busy.load(), 0);
    worker_.StopWorker(); // twice is harmless
    // Nothing is posted after the join; what was posted before has no record any more.
    PlatformAdvanceClock(1000);
    MSG m;
    while (PeekMessageW(&m, window_, 0, 0, PM_REMOVE)) {
        EngineResult r;
        if (m.message == WM_ENGINE_RESULT) {
            EXPECT_FALSE(worker_.TakeResult(m.wParam, m.lParam, &r));
        }
    }
}

TEST_F(EngineWorkerTest, AMessageTheWorkerDidNotSendHasNoRecord) {
    Start();
    EngineResult r;
    EXPECT_FALSE(worker_.TakeResult(ResultWParam(3, 2), ResultLParam(1, REQUEST_BEST_MOVE), &r));
}

// Aborts race the worker starting its next request: requests are posted in pairs, the second right after
// the first with a random pause, while the first may be starting, running or done. Every answer to the
// newest request must be whole (never stopped) and legal for its own snapshot; an answer to an older one
// may be stopped. Run under ThreadSanitizer too.
TEST_F(EngineWorkerTest, StressAbortsNeverReachALaterRequest) {
    Start();
    std::mt19937 rng(13);
    Position position = StartPosition();
    int stopped = 0, answered_older = 0;
    for (int round = 0; round < 60; ++round) {
        worker_.StoreLevel(3 + static_cast<int>(rng() % 4), 0, 0, 0);
        const int16_t older = worker_.PostRequest(rng() % 2 ? REQUEST_BEST_MOVE : REQUEST_EVALUATE_ALL,
                                                  position.cells, position.side);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        // The newer request is of the position after one more move.
        Position next = position;
        const auto legal = LegalMoves(position, position.side);
        ASSERT_FALSE(legal.empty());
        const auto move = legal[rng() % legal.size()];
        game_test::Play(&next, move.first, move.second);
        if (next.over) next = StartPosition();
        worker_.StoreLevel(1, 1, 1, 0);
        const int16_t newer = worker_.PostRequest(REQUEST_BEST_MOVE, next.cells, next.side);
        ASSERT_TRUE(WaitFor(newer, REQUEST_BEST_MOVE, 60000)) << round;
        const Received& answer = received_.back();
        ASSERT_TRUE(answer.sent);
        EXPECT_FALSE(answer.result.aborted) << round;
        EXPECT_TRUE(IsLegal(next, answer.result.x, answer.result.y)) << round;
        for (const Received& r : received_) {
            const int16_t id = ResultId(r.lparam);
            EXPECT_TRUE(id == older || id == newer) << round;
            if (id == older && ResultKind(r.lparam) == REQUEST_BEST_MOVE) {
                EXPECT_TRUE(IsLegal(position, r.result.x, r.result.y)) << round;
            }
            if (id == older) stopped += r.result.aborted, answered_older += 1;
        }
        received_.clear();
        position = next;
    }
    std::printf("older requests: %d answers, %d of them stopped\n", answered_older, stopped);
}

} // namespace
