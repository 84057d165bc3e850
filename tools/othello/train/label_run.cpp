// Workers are processes, not threads: the engine's solver keeps its board, hash and tables in module
// state, so each worker is a fork of this process with a solver of its own. The parent only waits and
// joins the chunks.
#include "tools/othello/train/label_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/othello/ceravik_cli/solver_setup.h"
#include "tools/othello/train/command_line.h"
#include "tools/othello/train/game_collection.h"
#include "tools/othello/train/labelling.h"
#include "tools/othello/train/training_set.h"

namespace fs = std::filesystem;

namespace {

// Handed to SetUpSolver by every process that labels: each forked worker, or this process when
// there is one worker.
constexpr int SOLVER_HASH_BITS = 20;

// A fingerprint of the collection's moves, so a work folder is never reused for other games.
uint64_t CollectionFingerprint(const std::vector<StoredGame>& games) {
    // Every move byte of every game is folded in order by xor then multiply, so reordering games,
    // changing a move, or cutting the collection with --max-games gives a different value.
    uint64_t hash = 1469598103934665603ull;
    for (const StoredGame& game : games)
        for (uint8_t move : game.moves) hash = (hash ^ move) * 1099511628211ull;
    return hash;
}

// For example, chunk 7 becomes work + "/chunk-00007"; callers add ".bin" or ".counts".
std::string ChunkPath(const std::string& work, int chunk) {
    char name[32];
    std::snprintf(name, sizeof name, "chunk-%05d", chunk);
    return work + "/" + name;
}

// A missing or unreadable file yields an empty string. Here that never matches the settings text,
// and in JoinChunks it makes the counts read fail.
std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the folder's description, or checks it against the one already there.
std::string PrepareWorkFolder(const LabelRun& run, const std::vector<StoredGame>& games) {
    std::error_code error;
    fs::create_directories(run.work, error);
    if (error) return run.work + ": " + error.message();
    // The text is compared byte for byte on later runs. It holds the game count, the fingerprint,
    // the chunk size and the solve depth, but not the worker count or the output, so those may
    // change between resumed runs.
    char text[200];
    std::snprintf(text, sizeof text,
                  "training-set work folder\ngames %zu\nfingerprint %016llx\nchunk %d\nsolve %d\n",
                  games.size(), static_cast<unsigned long long>(CollectionFingerprint(games)),
                  run.chunk_games, run.solve_empties);
    const std::string path = run.work + "/settings";
    // A different chunk size would renumber the chunks, and a different solve depth would mix
    // labels of two kinds, so any mismatch stops the run.
    if (fs::exists(path)) {
        if (ReadTextFile(path) != text)
            return run.work + " holds a run for other games or settings; give another --work folder";
        return "";
    }
    std::ofstream out(path);
    out << text;
    out.close();
    // The stream is closed before the check so that a failure while flushing is also reported.
    if (!out) return "cannot write " + path;
    return "";
}

// Labels one chunk and leaves its records and counts in the work folder (counts first: the records'
// file is the mark of a finished chunk).
bool LabelChunk(const LabelRun& run, const std::vector<StoredGame>& games, int chunk, int chunks, FILE* err) {
    const auto start = std::chrono::steady_clock::now();
    // Chunk c covers games [c * chunk_games, min(size, (c + 1) * chunk_games)): with 2500 games
    // and 1000 per chunk, chunk 2 is games 2000 to 2499. The index g becomes the record's game
    // number.
    const size_t first = static_cast<size_t>(chunk) * run.chunk_games;
    const size_t end = std::min(games.size(), first + run.chunk_games);
    std::vector<TrainingRecord> records;
    LabelCounts counts;
    for (size_t g = first; g < end; g++)
        LabelGame(games[g], static_cast<uint32_t>(g), run.solve_empties, &records, &counts);
    const std::string path = ChunkPath(run.work, chunk);
    {
        std::ofstream out(path + ".counts");
        out << counts.games << " " << counts.dropped << " " << counts.positions << " " << counts.solved << " "
            << counts.nodes << "\n";
        if (!out) {
            std::fprintf(err, "make-training-set: cannot write %s.counts\n", path.c_str());
            return false;
        }
    }
    // If the process stops after the counts but before this file is complete, the chunk has no
    // .bin and is labelled again on the next run.
    const std::string problem = WriteTrainingSet(path + ".bin", records);
    if (!problem.empty()) {
        std::fprintf(err, "make-training-set: %s\n", problem.c_str());
        return false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(err, "chunk %d of %d (games %zu-%zu): %lld positions, %lld solved, %lld dropped, %.1f s\n",
                 chunk + 1, chunks, first, end - 1, counts.positions, counts.solved, counts.dropped, seconds);
    return true;
}

bool LabelChunks(const LabelRun& run, const std::vector<StoredGame>& games, const std::vector<int>& pending,
                 int worker, int workers, int chunks, FILE* err) {
    // Each worker builds its own solver after the fork, since the solver's state lives in the
    // process.
    SetUpSolver(SOLVER_HASH_BITS);
    // Worker w takes pending[w], pending[w + workers], and so on: 5 pending chunks with 2 workers
    // give indices 0, 2, 4 and 1, 3. The first failure stops this worker, and chunks already
    // written stay.
    for (size_t i = worker; i < pending.size(); i += workers)
        if (!LabelChunk(run, games, pending[i], chunks, err)) return false;
    return true;
}

// Joins the chunks in game order into the output and reports the totals.
bool JoinChunks(const LabelRun& run, int chunks, FILE* err) {
    std::vector<TrainingRecord> records;
    LabelCounts total;
    for (int chunk = 0; chunk < chunks; chunk++) {
        const std::string path = ChunkPath(run.work, chunk);
        const std::string problem = ReadTrainingSet(path + ".bin", &records);
        if (!problem.empty()) {
            std::fprintf(err, "make-training-set: %s\n", problem.c_str());
            return false;
        }
        LabelCounts counts;
        std::istringstream in(ReadTextFile(path + ".counts"));
        // The five numbers are read in the order LabelChunk wrote them.
        if (!(in >> counts.games >> counts.dropped >> counts.positions >> counts.solved >> counts.nodes)) {
            std::fprintf(err, "make-training-set: %s.counts is damaged; delete the chunk to redo it\n",
                         path.c_str());
            return false;
        }
        total.games += counts.games;
        total.dropped += counts.dropped;
        total.solved += counts.solved;
        total.nodes += counts.nodes;
    }
    long long validation = 0;
    for (const TrainingRecord& record : records) validation += IsValidationGame(record.game);
    const std::string problem = WriteTrainingSet(run.output, records);
    if (!problem.empty()) {
        std::fprintf(err, "make-training-set: %s\n", problem.c_str());
        return false;
    }
    std::fprintf(err,
                 "%lld games (%lld dropped), %zu positions (%lld solved exactly, %lld in validation games), "
                 "%.0f solver nodes\n",
                 total.games, total.dropped, records.size(), total.solved, validation, total.nodes);
    std::fprintf(err, "wrote %s\n", run.output.c_str());
    return true;
}

} // namespace

int RunLabelling(const LabelRun& run_settings, FILE* err) {
    // The settings are copied so that the default work folder can be filled in; for example,
    // output "set.bin" gets "set.bin.work".
    LabelRun run = run_settings;
    if (run.work.empty()) run.work = run.output + ".work";
    // 1. The games, and the work folder that belongs to them.
    std::vector<StoredGame> games;
    std::string problem = LoadGameCollection(run.inputs, &games);
    // An empty collection is an error, not an empty output file.
    if (problem.empty() && games.empty()) problem = "no games";
    // The cut happens before the work folder is checked, so the stored game count and fingerprint
    // describe the games actually labelled.
    if (problem.empty() && run.max_games > 0 && games.size() > static_cast<size_t>(run.max_games))
        games.resize(static_cast<size_t>(run.max_games));
    if (problem.empty()) problem = PrepareWorkFolder(run, games);
    if (!problem.empty()) {
        std::fprintf(err, "make-training-set: %s\n", problem.c_str());
        return 1;
    }
    // 2. The chunks still to do, shared out by the workers.
    const int chunks = static_cast<int>((games.size() + run.chunk_games - 1) / run.chunk_games);
    std::vector<int> pending;
    // A chunk whose .bin exists is finished and is skipped, which is how a stopped run resumes.
    for (int chunk = 0; chunk < chunks; chunk++)
        if (!fs::exists(ChunkPath(run.work, chunk) + ".bin")) pending.push_back(chunk);
    std::fprintf(err, "%zu games in %d chunks, %zu to label, solving from %d empties\n", games.size(), chunks,
                 pending.size(), run.solve_empties);
    // The worker count is clamped to [1, pending chunks]. With nothing pending, one in-process
    // call labels nothing and the chunks are simply joined.
    const int workers = std::max(1, std::min<int>(run.workers, static_cast<int>(pending.size())));
    bool labelled = true;
    if (workers == 1) {
        labelled = LabelChunks(run, games, pending, 0, 1, chunks, err);
    } else {
        // Flushing before fork keeps buffered text from being written again by every child.
        std::fflush(err);
        std::vector<pid_t> children;
        for (int w = 0; w < workers; w++) {
            const pid_t child = fork();
            // _exit ends the child without running exit handlers or flushing stdio buffers copied
            // from the parent. Its status, 0 or 1, carries the result.
            if (child == 0) _exit(LabelChunks(run, games, pending, w, workers, chunks, err) ? 0 : 1);
            // A failed fork starts no more workers, but the ones already running are still waited
            // for below.
            if (child < 0) {
                std::fprintf(err, "make-training-set: cannot start a worker: %s\n", std::strerror(errno));
                labelled = false;
                break;
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            // A child that was killed by a signal or exited nonzero fails the whole run.
            if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                labelled = false;
        }
    }
    if (!labelled) {
        // The finished chunks' .bin files remain, so the next run with the same settings labels
        // only the rest.
        std::fprintf(err, "make-training-set: a worker failed; the finished chunks stay for the next run\n");
        return 1;
    }
    // 3. The output.
    return JoinChunks(run, chunks, err) ? 0 : 1;
}

int LabellingMain(int argc, char** argv, FILE* err) {
    LabelRun run;
    CommandOptions options;
    std::vector<std::string> positional;
    // A missing option value marks usage at once, and the loop stops at the first bad or unknown
    // option.
    bool usage = !SplitCommandLine(argc, argv, &options, &positional);
    for (const auto& [name, value] : options) {
        if (usage) break;
        if (name == "--solve-empties")
            usage = !ParseInteger(value, 0, 24, &run.solve_empties);
        else if (name == "--workers")
            usage = !ParseInteger(value, 1, 64, &run.workers);
        else if (name == "--chunk")
            usage = !ParseInteger(value, 1, 1000000, &run.chunk_games);
        else if (name == "--max-games")
            usage = !ParseInteger(value, 1LL, 1LL << 31, &run.max_games);
        else if (name == "--work")
            run.work = value;
        else
            usage = true;
    }
    // The output and at least one game path are required; options may appear anywhere among them.
    if (usage || positional.size() < 2) {
        std::fprintf(err, "usage: make-training-set [--solve-empties E] [--workers N] [--chunk GAMES] "
                          "[--max-games N] [--work FOLDER] OUTPUT GAMES...\n"
                          "GAMES: game files (WTH_yyyy.wtb) or folders of them\n");
        return 2;
    }
    run.output = positional[0];
    run.inputs.assign(positional.begin() + 1, positional.end());
    return RunLabelling(run, err);
}
