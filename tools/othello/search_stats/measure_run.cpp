// Running a measurement: settings check, resuming, worker processes (the engine keeps its search state
// in globals, so each process measures one position at a time) and the cells file.
#include "tools/othello/search_stats/measure_run.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "common/file_write.h"
#include "othello/engine/search/cut_plan.h"
#include "tools/othello/collection/tournament_collection.h"

namespace {

// FNV-1a of a file's bytes, so that a run is never continued with another coefficient file.
bool FileDigest(const std::string& path, std::string* digest) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    uint64_t hash = 1469598103934665603ull;
    long long size = 0;
    char byte;
    while (in.get(byte)) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
        size++;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%lld bytes, fnv %016llx", size, static_cast<unsigned long long>(hash));
    *digest = text;
    return true;
}

// What searches the positions; a run folder only takes more lines searched the same way. (Which positions
// are wanted may change: lines are matched to positions by game, stage and squares.)
std::string SettingsText(const RunSettings& s, const std::string& digest) {
    std::ostringstream text;
    text << "depth " << s.measure.depth << (s.measure.full_width ? " full-width" : " selective") << " exact "
         << s.measure.exact_first << "-" << s.measure.exact_last << " coefficients " << digest << "\n";
    return text.str();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WorkerPath(const RunSettings& s, int k) {
    return s.run + "/worker-" + std::to_string(k) + ".txt";
}

// Every complete measurement line of the run folder.
std::vector<PositionMeasurement> ReadMeasurements(const RunSettings& s) {
    std::vector<PositionMeasurement> all;
    for (int k = 0; k < 64; k++) {
        std::ifstream in(WorkerPath(s, k));
        if (!in) continue;
        std::string line;
        PositionMeasurement m;
        while (std::getline(in, line))
            if (ParseMeasurementLine(line, &m)) all.push_back(m);
    }
    return all;
}

long long Key(int game, int stage) {
    return static_cast<long long>(game) * 64 + stage;
}

// The run folder's measurements of the wanted positions, by key (a line of a position that is not wanted,
// or whose squares differ, is left out).
std::map<long long, PositionMeasurement>
MeasurementsOf(const RunSettings& s, const std::map<long long, const SamplePosition*>& wanted) {
    std::map<long long, PositionMeasurement> measured;
    for (const PositionMeasurement& m : ReadMeasurements(s)) {
        auto it = wanted.find(Key(m.position.game, m.position.stage));
        if (it != wanted.end() && std::strcmp(it->second->squares, m.position.squares) == 0)
            measured[it->first] = m;
    }
    return measured;
}

// One worker process: measures its share of the positions and appends a line for each.
int RunWorker(const RunSettings& s, int k, const std::vector<SamplePosition>& todo) {
    const std::string path = WorkerPath(s, k);
    // A line cut off by a stopped run stays unreadable on a line of its own.
    const std::string old = ReadText(path);
    FILE* out = std::fopen(path.c_str(), "a");
    if (out == nullptr) {
        std::fprintf(stderr, "measure-search-stats: cannot write %s\n", path.c_str());
        return 1;
    }
    if (!old.empty() && old.back() != '\n') std::fputc('\n', out);
    int mine = 0;
    for (size_t i = k; i < todo.size(); i += s.jobs) mine++;
    int done = 0;
    double seconds = 0.0;
    for (size_t i = k; i < todo.size(); i += s.jobs) {
        const PositionMeasurement m = MeasurePosition(todo[i], s.measure);
        std::fprintf(out, "%s\n", MeasurementLine(m).c_str());
        std::fflush(out);
        done++;
        seconds += m.seconds;
        std::fprintf(stderr, "[%d] %d/%d  game %d stage %d  %.2f s  (about %.0f min left)\n", k, done, mine,
                     m.position.game, m.position.stage, m.seconds, seconds / done * (mine - done) / 60.0);
    }
    std::fclose(out);
    return 0;
}

int Measure(const RunSettings& s, const std::vector<SamplePosition>& todo) {
    if (todo.empty()) return 0;
    SetUpMeasuring(s.coeffs.c_str(), s.hash_bits);
    std::fflush(nullptr);
    std::vector<pid_t> workers;
    for (int k = 0; k < s.jobs; k++) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("measure-search-stats: fork");
            break;
        }
        if (pid == 0) std::_Exit(RunWorker(s, k, todo));
        workers.push_back(pid);
    }
    int failed = static_cast<int>(workers.size()) < s.jobs;
    for (pid_t pid : workers) {
        int status = 0;
        if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 1;
    }
    return failed;
}

} // namespace

int RunMeasurement(const RunSettings& s) {
    // 1. The run folder and its settings.
    std::string digest;
    if (!FileDigest(s.coeffs, &digest)) {
        std::fprintf(stderr, "measure-search-stats: cannot read %s\n", s.coeffs.c_str());
        return 1;
    }
    const std::string settings = SettingsText(s, digest);
    mkdir(s.run.c_str(), 0777);
    const std::string settings_path = s.run + "/settings.txt";
    const std::string old_settings = ReadText(settings_path);
    if (old_settings.empty()) {
        if (!WriteFileReplacing(settings_path, settings.data(), settings.size())) {
            std::fprintf(stderr, "measure-search-stats: cannot write %s\n", settings_path.c_str());
            return 1;
        }
    } else if (old_settings != settings) {
        std::fprintf(stderr, "measure-search-stats: %s was made with other settings:\n  %s", s.run.c_str(),
                     old_settings.c_str());
        return 1;
    }
    // 2. The positions, and those still to measure.
    std::vector<StoredGame> games;
    std::string problem;
    if (!ReadCollection(s.wthor, &games, &problem)) {
        std::fprintf(stderr, "measure-search-stats: %s\n", problem.c_str());
        return 1;
    }
    const std::vector<SamplePosition> positions = SamplePositions(games, s.sample);
    std::map<long long, const SamplePosition*> wanted;
    for (const SamplePosition& p : positions) wanted[Key(p.game, p.stage)] = &p;
    std::map<long long, PositionMeasurement> measured = MeasurementsOf(s, wanted);
    std::vector<SamplePosition> todo;
    for (const SamplePosition& p : positions)
        if (!measured.count(Key(p.game, p.stage))) todo.push_back(p);
    std::fprintf(stderr, "%zu games, %zu positions, %zu measured, %zu to measure\n", games.size(),
                 positions.size(), measured.size(), todo.size());
    // 3. Measure.
    if (s.measure_positions && Measure(s, todo) != 0) {
        std::fprintf(stderr, "measure-search-stats: a worker failed; run the command again to go on\n");
        return 1;
    }
    // 4. The cells from every measurement.
    if (s.measure_positions) measured = MeasurementsOf(s, wanted);
    std::vector<PositionMeasurement> all;
    for (const auto& entry : measured) all.push_back(entry.second);
    InitCutPlans(); // which deep depths try which shallow ones
    std::ostringstream header;
    header << "# Measured cells for make-cutplan-data, written by measure-search-stats "
              "(tools/othello/search_stats).\n"
           << "# Positions: one game in " << s.sample.game_step << " of the collection from game "
           << s.sample.game_offset << ", stages " << s.sample.first_stage << "-" << s.sample.last_stage
           << "; " << all.size() << " of " << positions.size() << " measured.\n"
           << "# Searches: iterations 1-" << s.measure.depth
           << (s.measure.full_width ? " at full width" : " (selective from 9)") << "; exact solves at stages "
           << s.measure.exact_first << "-" << s.measure.exact_last << ". Coefficients: " << digest << ".\n"
           << "# Cut cells pool stages within " << s.cell.cut_window << " (" << s.cell.pooled_from
           << "-60 as one), endgame cells within " << s.cell.endgame_window << "; at least "
           << s.cell.min_samples << " differences a cell. a = mean, c = sigma, in discs.\n";
    const std::string text = MeasuredCellsText(all, s.cell, PlanDeepDepths(), header.str());
    if (!WriteFileReplacing(s.cells, text.data(), text.size())) {
        std::fprintf(stderr, "measure-search-stats: cannot write %s\n", s.cells.c_str());
        return 1;
    }
    std::fprintf(stderr, "wrote %s from %zu positions\n", s.cells.c_str(), all.size());
    return 0;
}
