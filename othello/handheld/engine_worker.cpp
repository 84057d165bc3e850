// The engine worker thread. The window thread owns the request counter, the level and the
// view; the worker thread owns the Engine and everything the engine touches. Between them pass only the
// queued request snapshots (heap records the receiving side frees), the result records of the outbox, and
// under one mutex the id of the running request with the engine pointer a stop goes through.
#include "othello/handheld/engine_worker.h"

#include <cstring>

#include "othello/handheld/fatal_relay.h"

namespace {

constexpr DWORD STARTUP_PAUSE_MS = 500;
constexpr DWORD MINIMUM_ANSWER_MS = 300;
constexpr int NO_REQUEST = -2;       // newest_id when the last request was cancelled
constexpr DWORD FATAL_CHECK_MS = 20; // how often StopWorker looks for a fatal error while it waits

// The worker whose analysis is running on this thread (the engine's callback has only an int of user data).
thread_local EngineWorker* analysis_worker = nullptr;

bool IsWorkerMessage(const MSG& message) {
    return message.message == WM_QUIT || message.message == WM_ENGINE_SEARCH ||
           message.message == WM_ENGINE_CONTROL;
}

} // namespace

EngineWorker::EngineWorker() : level{2, 0, 0, 0} {}

EngineWorker::~EngineWorker() {
    StopWorker();
}

bool EngineWorker::StartWorker(HWND window, const std::string& folder) {
    if (thread_handle) return true;
    result_window = window;
    data_folder = folder;
    DWORD id = 0;
    thread_handle = CreateThread(nullptr, 0, &EngineWorker::WorkerThreadEntry, this, 0, &id);
    if (!thread_handle) return false;
    thread_id = id;
    SetThreadPriority(thread_handle, THREAD_PRIORITY_BELOW_NORMAL);
    return thread_id != 0;
}

void EngineWorker::StoreLevel(int midgame_depth, int exact_empties, int wld_empties, int use_book) {
    level = SearchLevel{midgame_depth, exact_empties, wld_empties, static_cast<uint8_t>(use_book)};
}

int16_t EngineWorker::PostRequest(int kind, const int8_t* grid, int side) {
    ++request_counter;
    const int16_t id = static_cast<int16_t>(request_counter);
    auto* request = new EngineRequest{};
    request->kind = kind;
    request->id = id;
    if (grid) std::memcpy(request->grid, grid, sizeof request->grid);
    request->side = side;
    request->level = level;
    // The worker learns of the newer request before it can see the message, so it never starts a
    // request this one makes stale.
    newest_id.store(id, std::memory_order_release);
    const UINT message = kind < REQUEST_BEST_MOVE ? WM_ENGINE_CONTROL : WM_ENGINE_SEARCH;
    const WPARAM wparam = static_cast<WPARAM>(static_cast<uint32_t>(kind & 0xFFFF) |
                                              (static_cast<uint32_t>(request_counter) << 16));
    if (!thread_handle || !PostThreadMessageW(thread_id, message, wparam, reinterpret_cast<LPARAM>(request)))
        delete request;
    // Stop the running request, which is older than this one; never this one itself.
    std::lock_guard<std::mutex> lock(mutex);
    if (running_id != -1 && running_id != id && engine) {
        engine->RequestAbort();
        running_aborted = true;
    }
    return id;
}

void EngineWorker::CancelRequest(int16_t id) {
    // A queued request of that id is skipped too: nothing newer is wanted until the next post.
    int expected = id;
    newest_id.compare_exchange_strong(expected, NO_REQUEST, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(mutex);
    if (running_id == id && engine) {
        engine->RequestAbort();
        running_aborted = true;
    }
}

void EngineWorker::StopWorker() {
    if (!thread_handle) return;
    quitting.store(true, std::memory_order_release);
    PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (running_id != -1 && engine) {
            engine->RequestAbort();
            running_aborted = true;
        }
    }
    // A worker stopped by a fatal error never ends: its error ends the run from here.
    while (WaitForSingleObject(thread_handle, FATAL_CHECK_MS) == WAIT_TIMEOUT) EndRunOnRelayedFatal();
    CloseHandle(thread_handle);
    thread_handle = nullptr;
    thread_id = 0;
    std::lock_guard<std::mutex> lock(mutex);
    outbox.clear();
}

bool EngineWorker::TakeResult(WPARAM wparam, LPARAM lparam, EngineResult* result) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = outbox.begin(); it != outbox.end(); ++it) {
        if (ResultWParam(it->x, it->y) == wparam && ResultLParam(it->id, it->kind) == lparam) {
            *result = *it;
            outbox.erase(it);
            return true;
        }
    }
    return false;
}

int EngineWorker::RunCount(int kind) const {
    return kind >= 1 && kind <= 4 ? run_counts[kind].load() : 0;
}

// ---- Worker thread --------------------------------------------------------------------------------------

DWORD EngineWorker::WorkerThreadEntry(void* worker) {
    static_cast<EngineWorker*>(worker)->WorkerMain();
    return 0;
}

void EngineWorker::WorkerMain() {
    // 1.-3. Pause, build the engine, start a game. Requests posted meanwhile wait in the queue, which
    // exists from the moment the thread has its id. A fatal error of the engine goes to the window.
    RelayFatalErrorsTo(result_window);
    Sleep(STARTUP_PAUSE_MS);
    Engine* built = data_folder.empty() ? new Engine() : new Engine(data_folder.c_str());
    {
        std::lock_guard<std::mutex> lock(mutex);
        engine = built;
    }
    RunNewGame();
    if (startup_hook) startup_hook();
    // 4. Requests until the quit message.
    MSG message;
    while (WaitForRequest(&message)) {
        const auto* request = reinterpret_cast<const EngineRequest*>(message.lParam);
        if (request) DispatchRequest(*request);
        delete request;
    }
    // 5. Free what is left in the queue, then the engine.
    DrainQueue();
    {
        std::lock_guard<std::mutex> lock(mutex);
        engine = nullptr;
    }
    delete built;
}

void EngineWorker::FreeRequest(const MSG& message) {
    if (message.message == WM_ENGINE_SEARCH || message.message == WM_ENGINE_CONTROL)
        delete reinterpret_cast<const EngineRequest*>(message.lParam);
}

void EngineWorker::DrainQueue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) FreeRequest(message);
}

bool EngineWorker::WaitForRequest(MSG* out) {
    // 1. Drain without waiting: quit and control requests end the drain, discarding the searches taken so
    // far; a later search replaces an earlier one.
    MSG message, search{};
    bool have_search = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsWorkerMessage(message)) continue;
        if (have_search) FreeRequest(search);
        have_search = false;
        if (message.message == WM_QUIT) {
            *out = message;
            return false;
        }
        if (message.message == WM_ENGINE_CONTROL) {
            *out = message;
            return true;
        }
        search = message;
        have_search = true;
    }
    // 2. The newest search of the drain.
    if (have_search) {
        *out = search;
        return true;
    }
    // 3. Wait for the next worker message.
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            *out = message;
            return false;
        }
        if (IsWorkerMessage(message)) {
            *out = message;
            return true;
        }
    }
}

void EngineWorker::DispatchRequest(const EngineRequest& request) {
    // A repeat runs the last request's snapshot under its id; it is stale when a request newer than the
    // repeat itself is waiting.
    EngineRequest run = request;
    if (request.kind == REQUEST_REPEAT) {
        if (!has_last_request) return;
        run = last_request;
    } else {
        last_request = request;
        has_last_request = true;
    }
    switch (run.kind) {
    case REQUEST_NEW_GAME:
        RunNewGame();
        break;
    case REQUEST_BEST_MOVE:
        RunBestMove(run, request.id);
        break;
    case REQUEST_EVALUATE_ALL:
        RunEvaluateAll(run, request.id);
        break;
    default:
        break;
    }
}

bool EngineWorker::Superseded(int16_t id) const {
    return quitting.load(std::memory_order_acquire) || newest_id.load(std::memory_order_acquire) != id;
}

void EngineWorker::BeginRun(int16_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    running_id = id;
    running_aborted = false;
    busy.store(1);
}

bool EngineWorker::EndRun() {
    std::lock_guard<std::mutex> lock(mutex);
    running_id = -1;
    busy.store(0);
    return running_aborted;
}

void EngineWorker::RunNewGame() {
    OutputDebugStringW(L"Initializing new game\n");
    engine->NewGame();
    run_counts[REQUEST_NEW_GAME].fetch_add(1);
}

void EngineWorker::RunBestMove(const EngineRequest& request, int16_t guard) {
    // A newer request is already waiting: this answer would only be dropped.
    if (Superseded(guard)) return;
    const DWORD t0 = GetTickCount();
    engine->SetLevel(request.level.midgame_depth, request.level.exact_empties, request.level.wld_empties,
                     BookUseOf(request.level.use_book));
    run_counts[REQUEST_BEST_MOVE].fetch_add(1);
    BeginRun(guard);
    MoveEvaluation evaluation{};
    evaluation.kind = KIND_NONE;
    const BestMove move =
        engine->ComputeBestMove(request.grid, &evaluation, static_cast<int8_t>(request.side));
    const bool aborted = EndRun();
    // Never sooner than 300 ms after the request started running, unless the answer is already stale.
    const DWORD elapsed = GetTickCount() - t0;
    if (elapsed < MINIMUM_ANSWER_MS && !Superseded(guard)) Sleep(MINIMUM_ANSWER_MS - elapsed);
    EngineResult result{};
    result.kind = REQUEST_BEST_MOVE;
    result.id = request.id;
    result.x = move.is_pass ? -1 : move.col;
    result.y = move.is_pass ? -1 : move.row;
    result.evaluation = evaluation;
    result.is_pass = move.is_pass;
    result.aborted = aborted ? 1 : 0;
    PostResult(result);
}

void EngineWorker::RunEvaluateAll(const EngineRequest& request, int16_t guard) {
    if (Superseded(guard)) return;
    analysis_worker = this;
    analysis_request_id = request.id;
    analysis_guard_id = guard;
    engine->SetLevel(request.level.midgame_depth, request.level.exact_empties, request.level.wld_empties,
                     BookUseOf(request.level.use_book));
    run_counts[REQUEST_EVALUATE_ALL].fetch_add(1);
    BeginRun(guard);
    engine->EvaluateAllMoves(request.grid, static_cast<int8_t>(request.side), &EngineWorker::OnMoveEvaluated,
                             0);
    EndRun();
    analysis_worker = nullptr;
}

void EngineWorker::OnMoveEvaluated(int, int x, int y, MoveEvaluation evaluation) {
    EngineWorker* worker = analysis_worker;
    if (!worker) return;
    EngineResult result{};
    result.kind = REQUEST_EVALUATE_ALL;
    result.id = worker->analysis_request_id;
    result.x = x;
    result.y = y;
    result.evaluation = evaluation;
    {
        std::lock_guard<std::mutex> lock(worker->mutex);
        result.aborted = worker->running_aborted ? 1 : 0;
    }
    worker->PostResult(result);
    // A newer request waits: the rest of this analysis is of no use.
    if (worker->Superseded(worker->analysis_guard_id)) {
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->engine->RequestAbort();
        worker->running_aborted = true;
    }
}

void EngineWorker::PostResult(EngineResult result) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        result.sequence = ++result_sequence;
        if (outbox.size() >= OUTBOX_LIMIT) outbox.pop_front();
        outbox.push_back(result);
    }
    if (PostMessageW(result_window, WM_ENGINE_RESULT, ResultWParam(result.x, result.y),
                     ResultLParam(result.id, result.kind)))
        return;
    // No window to read it: the record goes too.
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = outbox.begin(); it != outbox.end(); ++it)
        if (it->sequence == result.sequence) {
            outbox.erase(it);
            break;
        }
}
