// The engine worker: a thread of its own that owns the Engine, takes requests from the window thread
// through its thread queue and answers with WM_ENGINE_RESULT messages posted to the main window.
//
// Protocol (all posted, none sent):
//   WM_ENGINE_SEARCH  (window -> worker) wParam kind | id << 16, lParam the request's snapshot (kinds 3, 4)
//   WM_ENGINE_CONTROL (window -> worker) wParam kind | id << 16, lParam the request's snapshot (kinds 1, 2)
//   WM_ENGINE_RESULT  (worker -> window) wParam y << 16 | x, lParam id << 16 | kind (3 or 4)
// The worker drains its queue before it runs anything: a control request or the quit message discards the
// search requests queued before it, and of several queued search requests only the newest runs.
//
// How the two threads share nothing but messages:
// - Every request carries a snapshot of what it needs (EngineRequest: the position, the side to move and
//   the level), taken on the window thread when it is posted. The worker never reads the view.
// - Every result carries its values (EngineResult: the move or square and its evaluation). The worker keeps
//   the record in its outbox and posts the message; the window thread takes the record with TakeResult when
//   the message arrives and writes the view itself. Only the window thread writes the view's fields.
// - An abort names the request it is aimed at: PostRequest stops a running request only when that one is
//   older than the request just posted, and CancelRequest(id) only when the running one is id. So an abort
//   meant for an earlier request never stops a later one. (The engine clears its stop flag when a
//   computation starts; a stop for an older request that lands before that is cleared with it. A request
//   that a newer one makes stale before it starts is not run at all; one made stale in the instant between
//   that check and the engine's start runs to its end, and its answer is dropped by its id.)
// - StopWorker posts the quit message, stops the running request and waits for the thread to end, so the
//   worker never outlives its view; no result is posted after it returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "othello/handheld/board_grid.h"
#include "platform/handheld.h"

constexpr size_t OUTBOX_LIMIT = 4096; // results kept for a window that does not read them

constexpr UINT WM_ENGINE_RESULT = WM_USER + 1;
constexpr UINT WM_ENGINE_SEARCH = WM_USER + 2;
constexpr UINT WM_ENGINE_CONTROL = WM_USER + 3;

enum RequestKind : int {
    REQUEST_REPEAT = 1,       // run the last request again
    REQUEST_NEW_GAME = 2,     // NewGame
    REQUEST_BEST_MOVE = 3,    // ComputeBestMove for the snapshot's position
    REQUEST_EVALUATE_ALL = 4, // EvaluateAllMoves for the snapshot's position
};

// The snapshot a request carries; taken when it is posted.
struct EngineRequest {
    int kind;
    int16_t id;
    BoardGrid grid;
    int side; // CELL_BLACK or CELL_WHITE
    SearchLevel level;
};

// One answer: a best move (x, y the move; is_pass when the side had none) or one square's evaluation of an
// analysis.
struct EngineResult {
    int kind; // REQUEST_BEST_MOVE or REQUEST_EVALUATE_ALL
    int16_t id;
    int x;
    int y;
    MoveEvaluation evaluation;
    uint8_t is_pass;
    uint8_t aborted;   // a stop aimed at this request reached the engine while it ran
    uint32_t sequence; // the worker's own count of results
};

// The wParam and lParam of a result message.
inline WPARAM ResultWParam(int x, int y) {
    return static_cast<WPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline LPARAM ResultLParam(int16_t id, int kind) {
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(id)) << 16) |
                               static_cast<uint32_t>(kind & 0xFFFF));
}
inline int16_t ResultId(LPARAM lparam) {
    return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(lparam) >> 16) & 0xFFFF));
}
inline int ResultKind(LPARAM lparam) {
    return static_cast<int>(static_cast<uint32_t>(lparam) & 0xFFFF);
}

class EngineWorker {
public:
    // The new engine's level (2, 0, 0, no book) until the first StoreLevel.
    EngineWorker();
    // Stops and joins the thread when it still runs.
    ~EngineWorker();
    EngineWorker(const EngineWorker&) = delete;
    EngineWorker& operator=(const EngineWorker&) = delete;

    // Window thread. Starts the thread, which pauses 500 ms, builds its Engine from "book.bin" and
    // "coeffs2.bin" in data_folder (ending with its separator; empty: the program's folder) and starts a
    // new game; requests posted meanwhile wait in its queue. Results go to window. False when no thread.
    bool StartWorker(HWND window, const std::string& data_folder = std::string());
    // The level that later requests carry.
    void StoreLevel(int midgame_depth, int exact_empties, int wld_empties, int use_book);
    SearchLevel Level() const { return level; }
    // Posts a request with a fresh id carrying (grid, side) and the stored level, and stops the running
    // request when it is an older one. grid may be null for a new game. Returns the id.
    int16_t PostRequest(int kind, const int8_t* grid, int side);
    // Stops the running request when it is id (nothing when another one runs, or none).
    void CancelRequest(int16_t id);
    // Posts the quit message, stops what runs and waits until the thread has ended. Safe to call twice.
    void StopWorker();
    // Window thread, on WM_ENGINE_RESULT: takes the worker's record of that message out of the outbox.
    // False when the worker sent no such result (a message the worker did not post, or one taken before).
    bool TakeResult(WPARAM wparam, LPARAM lparam, EngineResult* result);

    bool Started() const { return thread_handle != nullptr; }
    // Requests of each kind the worker has run (its own new game included), for tests.
    int RunCount(int kind) const;
    // Called on the worker thread after the engine is built and before the first request is taken; tests
    // use it to hold the worker while they fill its queue. Set before StartWorker.
    void SetStartupHook(std::function<void()> hook) { startup_hook = std::move(hook); }

    DWORD thread_id = 0;
    HANDLE thread_handle = nullptr;
    std::atomic<uint8_t> busy{0}; // 1 while ComputeBestMove or EvaluateAllMoves runs
    uint16_t request_counter = 0; // window thread only; wraps modulo 65,536
    SearchLevel level;            // window thread only: requests carry a copy

private:
    static DWORD WorkerThreadEntry(void* worker);
    void WorkerMain();
    bool WaitForRequest(MSG* message);
    void DispatchRequest(const EngineRequest& request);
    void RunNewGame();
    void RunBestMove(const EngineRequest& request, int16_t guard);
    void RunEvaluateAll(const EngineRequest& request, int16_t guard);
    static void OnMoveEvaluated(int user_data, int x, int y, MoveEvaluation evaluation);
    void PostResult(EngineResult result);
    void BeginRun(int16_t id);
    bool EndRun();
    bool Superseded(int16_t id) const;
    static void FreeRequest(const MSG& message);
    void DrainQueue();

    HWND result_window = nullptr;
    std::string data_folder;
    std::function<void()> startup_hook;

    // Guards the fields below it: the running request, the engine pointer the window thread stops it
    // through, and the outbox.
    mutable std::mutex mutex;
    Engine* engine = nullptr;
    int running_id = -1; // the running request's id, -1 when none
    bool running_aborted = false;
    std::deque<EngineResult> outbox;
    uint32_t result_sequence = 0;

    std::atomic<int> newest_id{-1}; // the newest id posted, read by the worker to skip stale requests
    std::atomic<bool> quitting{false};
    std::atomic<int> run_counts[5] = {};

    // Worker thread only: the last request run, for REQUEST_REPEAT, and the running analysis.
    EngineRequest last_request{};
    bool has_last_request = false;
    int16_t analysis_request_id = 0; // the id its results carry
    int16_t analysis_guard_id = 0;   // the id of the request that started it (a repeat's own)
};
