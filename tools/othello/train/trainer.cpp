// The normal equations are never formed: each conjugate gradient step applies them as two passes over
// the positions (gather the prediction of a direction, scatter it back), each thread into its own
// accumulator, which are then added up. The positions of a stage touch only the one or two sets that
// serve it, so the work per step is about 46 look-ups per position and set.
#include "tools/othello/train/trainer.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "common/file_write.h"
#include "othello/engine/eval/coeffs.h"
#include "tools/othello/train/pattern_features.h"

namespace {

constexpr double CONSTANT_LAMBDA = 1e-3; // keeps a set without positions solvable

// Where each instance's table starts within a set, worked out at compile time.
struct InstanceOffsets {
    int offset[PATTERN_INSTANCE_COUNT];
    constexpr InstanceOffsets() : offset{} {
        for (int k = 0; k < PATTERN_INSTANCE_COUNT; k++)
            offset[k] = PatternTableOffset(PATTERN_INSTANCES[k].table);
    }
};
constexpr InstanceOffsets INSTANCE_OFFSETS{};

inline int InstanceOffset(int instance) {
    return INSTANCE_OFFSETS.offset[instance];
}

// Runs body(thread, begin, end) over [0, count) split into equal ranges, one thread each.
template <typename Body> void ParallelFor(size_t count, int threads, const Body& body) {
    threads = std::max(1, threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        const size_t begin = count * t / threads, end = count * (t + 1) / threads;
        pool.emplace_back([&body, t, begin, end] { body(t, begin, end); });
    }
    for (std::thread& thread : pool) thread.join();
}

// The prediction of sample i for the variables v (the sets that serve its stage, without stage 60).
double SampleDot(const FitData& data, size_t i, const StagePlan& plan, const double* v) {
    const uint16_t* features = &data.features[i * PATTERN_INSTANCE_COUNT];
    const int placed = data.placed[i];
    double sum = 0.0;
    for (const StageShare& share : plan.shares[placed]) {
        if (share.set == FINAL_SET) continue;
        const double* set = v + static_cast<size_t>(share.set) * SET_VARIABLES;
        double part = set[BASE_VARIABLE] + ((placed & 1) ? set[ODD_VARIABLE] : 0.0);
        for (int k = 0; k < PATTERN_INSTANCE_COUNT; k++) part += set[InstanceOffset(k) + features[k]];
        sum += share.weight * part;
    }
    return sum;
}

// Adds value times sample i's feature vector to accumulator.
void SampleScatter(const FitData& data, size_t i, const StagePlan& plan, double value, double* accumulator) {
    const uint16_t* features = &data.features[i * PATTERN_INSTANCE_COUNT];
    const int placed = data.placed[i];
    for (const StageShare& share : plan.shares[placed]) {
        if (share.set == FINAL_SET) continue;
        double* set = accumulator + static_cast<size_t>(share.set) * SET_VARIABLES;
        const double part = share.weight * value;
        set[BASE_VARIABLE] += part;
        if (placed & 1) set[ODD_VARIABLE] += part;
        for (int k = 0; k < PATTERN_INSTANCE_COUNT; k++) set[InstanceOffset(k) + features[k]] += part;
    }
}

class NormalEquations {
public:
    NormalEquations(const FitData& data, const StagePlan& plan, const FitSettings& settings)
        : data_(data), plan_(plan), settings_(settings), sets_(plan.listed.size()),
          size_(sets_ * SET_VARIABLES), accumulators_(std::max(1, settings.threads)) {
        for (std::vector<double>& accumulator : accumulators_) accumulator.assign(size_, 0.0);
    }

    size_t size() const { return size_; }

    // out := A^T target.
    void RightHandSide(std::vector<double>* out) {
        Scatter([&](size_t i) { return static_cast<double>(data_.target[i]); }, out);
    }

    // out := (A^T A + regularisation) v.
    void Apply(const std::vector<double>& v, std::vector<double>* out) {
        Scatter([&](size_t i) { return SampleDot(data_, i, plan_, v.data()); }, out);
        for (size_t s = 0; s < sets_; s++) {
            for (int x = 0; x < SET_VARIABLES; x++) {
                const size_t at = s * SET_VARIABLES + x;
                double add = (x < BASE_VARIABLE ? settings_.lambda : CONSTANT_LAMBDA) * v[at];
                if (s > 0) add += settings_.smooth * (v[at] - v[at - SET_VARIABLES]);
                if (s + 1 < sets_) add += settings_.smooth * (v[at] - v[at + SET_VARIABLES]);
                (*out)[at] += add;
            }
        }
    }

    // The diagonal of the equations, for the preconditioner (repeated features counted once each).
    void Diagonal(std::vector<double>* out) {
        out->assign(size_, 0.0);
        for (size_t i = 0; i < data_.count; i++) {
            const uint16_t* features = &data_.features[i * PATTERN_INSTANCE_COUNT];
            const int placed = data_.placed[i];
            for (const StageShare& share : plan_.shares[placed]) {
                if (share.set == FINAL_SET) continue;
                double* set = out->data() + static_cast<size_t>(share.set) * SET_VARIABLES;
                const double w2 = share.weight * share.weight;
                set[BASE_VARIABLE] += w2;
                if (placed & 1) set[ODD_VARIABLE] += w2;
                for (int k = 0; k < PATTERN_INSTANCE_COUNT; k++) set[InstanceOffset(k) + features[k]] += w2;
            }
        }
        for (size_t s = 0; s < sets_; s++) {
            const int neighbours = (s > 0) + (s + 1 < sets_);
            for (int x = 0; x < SET_VARIABLES; x++)
                (*out)[s * SET_VARIABLES + x] +=
                    (x < BASE_VARIABLE ? settings_.lambda : CONSTANT_LAMBDA) + settings_.smooth * neighbours;
        }
    }

private:
    // out := sum over samples of value(i) times the sample's features.
    template <typename Value> void Scatter(const Value& value, std::vector<double>* out) {
        const int threads = static_cast<int>(accumulators_.size());
        ParallelFor(data_.count, threads, [&](int t, size_t begin, size_t end) {
            double* accumulator = accumulators_[t].data();
            std::fill(accumulator, accumulator + size_, 0.0);
            for (size_t i = begin; i < end; i++) SampleScatter(data_, i, plan_, value(i), accumulator);
        });
        out->assign(size_, 0.0);
        ParallelFor(size_, threads, [&](int, size_t begin, size_t end) {
            for (const std::vector<double>& accumulator : accumulators_)
                for (size_t x = begin; x < end; x++) (*out)[x] += accumulator[x];
        });
    }

    const FitData& data_;
    const StagePlan& plan_;
    const FitSettings& settings_;
    size_t sets_;
    size_t size_;
    std::vector<std::vector<double>> accumulators_;
};

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); i++) sum += a[i] * b[i];
    return sum;
}

// ---- Checkpoints: the conjugate gradient state with a key of the data and settings it belongs to ----

constexpr char CHECKPOINT_MAGIC[8] = {'C', 'R', 'F', 'I', 'T', 'C', 'P', '1'};

struct CgState {
    int iteration = 0;
    double rz = 0.0;
    std::vector<double> x, r, p;
};

uint64_t FitKey(const FitData& data, const StagePlan& plan, const FitSettings& settings) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const void* bytes, size_t n) {
        for (size_t i = 0; i < n; i++)
            hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    };
    mix(&data.count, sizeof data.count);
    for (size_t i = 0; i < data.count; i += 97) {
        mix(&data.target[i], sizeof(float));
        mix(&data.features[i * PATTERN_INSTANCE_COUNT], PATTERN_INSTANCE_COUNT * sizeof(uint16_t));
    }
    for (int stage : plan.listed) mix(&stage, sizeof stage);
    mix(&settings.lambda, sizeof settings.lambda);
    mix(&settings.smooth, sizeof settings.smooth);
    return hash;
}

bool SaveCheckpoint(const std::string& path, uint64_t key, const CgState& state) {
    std::string temporary;
    FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
    if (file == nullptr) return false;
    const uint64_t size = state.x.size();
    bool ok = std::fwrite(CHECKPOINT_MAGIC, 1, 8, file) == 8 && std::fwrite(&key, sizeof key, 1, file) == 1 &&
              std::fwrite(&size, sizeof size, 1, file) == 1 &&
              std::fwrite(&state.iteration, sizeof state.iteration, 1, file) == 1 &&
              std::fwrite(&state.rz, sizeof state.rz, 1, file) == 1;
    for (const std::vector<double>* v : {&state.x, &state.r, &state.p})
        ok = ok && std::fwrite(v->data(), sizeof(double), v->size(), file) == v->size();
    return FinishTemporary(file, temporary, path, ok);
}

// False (state untouched) when there is no checkpoint for this key and size.
bool LoadCheckpoint(const std::string& path, uint64_t key, size_t size, CgState* state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char magic[8];
    uint64_t stored_key = 0, stored_size = 0;
    CgState loaded;
    bool ok = std::fread(magic, 1, 8, file) == 8 && std::memcmp(magic, CHECKPOINT_MAGIC, 8) == 0 &&
              std::fread(&stored_key, sizeof stored_key, 1, file) == 1 && stored_key == key &&
              std::fread(&stored_size, sizeof stored_size, 1, file) == 1 && stored_size == size &&
              std::fread(&loaded.iteration, sizeof loaded.iteration, 1, file) == 1 && loaded.iteration >= 0 &&
              std::fread(&loaded.rz, sizeof loaded.rz, 1, file) == 1;
    for (std::vector<double>* v : {&loaded.x, &loaded.r, &loaded.p}) {
        if (!ok) break;
        v->resize(size);
        ok = std::fread(v->data(), sizeof(double), size, file) == size;
    }
    std::fclose(file);
    if (ok) *state = std::move(loaded);
    return ok;
}

} // namespace

void BuildFitData(const std::vector<TrainingRecord>& records, RecordGames games, const StagePlan& plan,
                  FitData* data) {
    *data = FitData();
    for (const TrainingRecord& record : records) {
        if (!TakesGame(games, record.game)) continue;
        const int placed = RecordPlacedCount(record);
        if (placed < 0 || placed >= FINAL_STAGE) continue;
        const uint64_t own = record.side == SQ_BLACK ? record.black : record.white;
        const uint64_t opp = record.side == SQ_BLACK ? record.white : record.black;
        PositionFeatures features;
        ComputePositionFeatures(own, opp, &features);
        // The part of stage 60's computed set, read at the full index as the engine does.
        double final_part = 0.0;
        for (const StageShare& share : plan.shares[placed]) {
            if (share.set != FINAL_SET) continue;
            int sum = 0;
            for (int k = 0; k < PATTERN_INSTANCE_COUNT; k++)
                sum += plan.final_entries[InstanceOffset(k) + features.index[k]];
            final_part += share.weight * sum / 128.0;
        }
        data->features.insert(data->features.end(), features.canonical,
                              features.canonical + PATTERN_INSTANCE_COUNT);
        data->label.push_back(record.score);
        data->target.push_back(static_cast<float>(record.score - final_part));
        data->placed.push_back(static_cast<uint8_t>(placed));
        data->count++;
    }
}

double PredictSample(const FitData& data, size_t i, const StagePlan& plan,
                     const std::vector<double>& values) {
    return SampleDot(data, i, plan, values.data()) + (data.label[i] - data.target[i]);
}

namespace {

// Preconditioned conjugate gradient from state (x, r, p set up), the variables of fixed kept as they
// are (their residual and directions held at zero). Checkpoints go to path every `every` iterations
// and at the end when path is not empty.
void RunConjugateGradient(NormalEquations& equations, const std::vector<double>& diagonal, double b_norm,
                          const std::vector<uint8_t>* fixed, int max_iterations, double tolerance,
                          const std::string& path, uint64_t key, int every, CgState* state, FILE* err) {
    const auto start = std::chrono::steady_clock::now();
    const size_t n = equations.size();
    std::vector<double> z(n), q;
    double residual = b_norm > 0 ? std::sqrt(Dot(state->r, state->r)) / b_norm : 0.0;
    while (state->iteration < max_iterations && residual > tolerance) {
        equations.Apply(state->p, &q);
        const double alpha = state->rz / Dot(state->p, q);
        for (size_t i = 0; i < n; i++) {
            state->x[i] += alpha * state->p[i];
            state->r[i] -= alpha * q[i];
            if (fixed != nullptr && (*fixed)[i]) state->r[i] = 0.0;
            z[i] = state->r[i] / diagonal[i];
        }
        const double rz = Dot(state->r, z);
        const double beta = rz / state->rz;
        state->rz = rz;
        for (size_t i = 0; i < n; i++) state->p[i] = z[i] + beta * state->p[i];
        state->iteration++;
        residual = std::sqrt(Dot(state->r, state->r)) / b_norm;
        if (state->iteration % 10 == 0) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(err, "iteration %d: relative residual %.2e, %.0f s\n", state->iteration, residual,
                         seconds);
        }
        const bool last = state->iteration >= max_iterations || residual <= tolerance;
        if (!path.empty() && (state->iteration % every == 0 || last) && !SaveCheckpoint(path, key, *state))
            std::fprintf(err, "cannot write the checkpoint %s\n", path.c_str());
    }
}

// r := b - H x with the fixed variables' rows held at zero; z, p and rz to match.
void StartConjugateGradient(NormalEquations& equations, const std::vector<double>& b,
                            const std::vector<double>& diagonal, const std::vector<uint8_t>* fixed,
                            CgState* state) {
    const size_t n = equations.size();
    std::vector<double> hx;
    equations.Apply(state->x, &hx);
    state->r.resize(n);
    state->p.resize(n);
    for (size_t i = 0; i < n; i++) {
        state->r[i] = fixed != nullptr && (*fixed)[i] ? 0.0 : b[i] - hx[i];
        state->p[i] = state->r[i] / diagonal[i];
    }
    state->rz = Dot(state->r, state->p);
    state->iteration = 0;
}

// Per table of one set, the level its entries are clipped to (1/128 disc), so that the bound of
// the set holds: each step lowers the table whose clipping costs least per unit of bound, the cost of
// a level being the sum over the entries above it of frequency x (|value| - level).
void ChooseClipLevels(const std::vector<int>& entries, const double* frequency, int constant_bound,
                      int level[PATTERN_TABLE_COUNT]) {
    std::vector<std::pair<int, double>> sorted[PATTERN_TABLE_COUNT];
    long long bound = constant_bound;
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
            const int e = PatternTableOffset(t) + i;
            if (entries[e] != 0)
                sorted[t].push_back({std::abs(entries[e]), frequency != nullptr ? frequency[e] : 1.0});
        }
        std::sort(sorted[t].begin(), sorted[t].end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        level[t] = sorted[t].empty() ? 0 : sorted[t][0].first;
        bound += static_cast<long long>(level[t]) * InstancesOfTable(t);
    }
    // The cost of lowering table t by one unit from its level: the frequency of the entries above it.
    auto slope = [&](int t) {
        double sum = 0.0;
        for (const auto& entry : sorted[t]) {
            if (entry.first < level[t]) break;
            sum += entry.second;
        }
        return sum / InstancesOfTable(t);
    };
    while (bound > MAX_EVALUATION_BOUND) {
        int cheapest = -1;
        double cheapest_slope = 0.0;
        for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
            if (level[t] == 0) continue;
            const double s = slope(t);
            if (cheapest < 0 || s < cheapest_slope) cheapest = t, cheapest_slope = s;
        }
        if (cheapest < 0) break; // only the constants are left: the writer will refuse them
        const int step = std::max(1, level[cheapest] / 200);
        const long long over = bound - MAX_EVALUATION_BOUND;
        const int lower =
            std::max(0, level[cheapest] -
                            std::min<int>(step, static_cast<int>((over + InstancesOfTable(cheapest) - 1) /
                                                                 InstancesOfTable(cheapest))));
        bound -= static_cast<long long>(level[cheapest] - lower) * InstancesOfTable(cheapest);
        level[cheapest] = lower;
    }
}

int ToUnits(double discs) { // 1/128 disc, within what a stored word can hold
    return static_cast<int>(std::max(-8191.0, std::min(8191.0, std::round(128.0 * discs))));
}

// The canonical entries of set s in 1/128 disc (others 0), and its two constants.
std::vector<int> SetUnits(const FitResult& fit, size_t s, int* base, int* odd) {
    const double* values = fit.values.data() + s * SET_VARIABLES;
    std::vector<int> entries(WEIGHT_BLOCK_ENTRIES, 0);
    for (int t = 0; t < PATTERN_TABLE_COUNT; t++)
        for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++)
            if (SymmetricIndex(t, i) >= i)
                entries[PatternTableOffset(t) + i] = ToUnits(values[PatternTableOffset(t) + i]);
    *base = ToUnits(values[BASE_VARIABLE]);
    *odd = ToUnits(values[ODD_VARIABLE]);
    return entries;
}

void SetLevels(const FitResult& fit, size_t s, std::vector<int>* entries, int* base, int* odd,
               int level[PATTERN_TABLE_COUNT]) {
    *entries = SetUnits(fit, s, base, odd);
    const double* frequency = fit.frequency.empty() ? nullptr : fit.frequency.data() + s * SET_VARIABLES;
    ChooseClipLevels(*entries, frequency, std::max(std::abs(*base), std::abs(*base + *odd)), level);
}

} // namespace

FitResult FitCoefficients(const FitData& data, const StagePlan& plan, const FitSettings& settings,
                          FILE* err) {
    NormalEquations equations(data, plan, settings);
    const size_t n = equations.size();
    // 1. Right-hand side and preconditioner; the data part of the diagonal is how often each entry
    //    occurs.
    std::vector<double> b, diagonal;
    equations.RightHandSide(&b);
    equations.Diagonal(&diagonal);
    const double b_norm = std::sqrt(Dot(b, b));
    FitResult result;
    result.frequency = diagonal;
    {
        FitSettings bare = settings;
        bare.lambda = bare.smooth = 0;
        NormalEquations plain(data, plan, bare);
        plain.Diagonal(&result.frequency);
    }
    // 2. From a checkpoint, or from zero.
    const uint64_t key = FitKey(data, plan, settings);
    CgState state;
    if (!settings.checkpoint.empty() && LoadCheckpoint(settings.checkpoint, key, n, &state)) {
        std::fprintf(err, "resuming the fit at iteration %d\n", state.iteration);
    } else {
        state.x.assign(n, 0.0);
        StartConjugateGradient(equations, b, diagonal, nullptr, &state);
    }
    // 3. The free fit.
    RunConjugateGradient(equations, diagonal, b_norm, nullptr, settings.max_iterations, settings.tolerance,
                         settings.checkpoint, key, settings.checkpoint_every, &state, err);
    result.iterations = state.iteration;
    result.residual = b_norm > 0 ? std::sqrt(Dot(state.r, state.r)) / b_norm : 0.0;
    result.converged = result.residual <= settings.tolerance;
    result.values = std::move(state.x);
    // 4. Rounds of clipping: the entries beyond their table's level are held at it and the others
    //    fitted again around them, so that what the bound takes away is made up elsewhere.
    std::vector<uint8_t> fixed(n, 0);
    for (int round = 0; round < settings.clip_rounds; round++) {
        long long newly = 0;
        for (size_t s = 0; s < plan.listed.size(); s++) {
            std::vector<int> entries;
            int base, odd, level[PATTERN_TABLE_COUNT];
            SetLevels(result, s, &entries, &base, &odd, level);
            for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
                for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
                    const size_t at = s * SET_VARIABLES + PatternTableOffset(t) + i;
                    if (std::abs(entries[PatternTableOffset(t) + i]) <= level[t]) continue;
                    result.values[at] = (result.values[at] > 0 ? level[t] : -level[t]) / 128.0;
                    newly += !fixed[at];
                    fixed[at] = 1;
                }
            }
        }
        if (newly == 0) break;
        std::fprintf(err, "clipping round %d: %lld entries held at their table's level, fitting the others\n",
                     round + 1, newly);
        state = CgState();
        state.x = result.values;
        StartConjugateGradient(equations, b, diagonal, &fixed, &state);
        RunConjugateGradient(equations, diagonal, b_norm, &fixed, settings.clip_iterations,
                             settings.tolerance, "", 0, 1, &state, err);
        result.values = std::move(state.x);
    }
    return result;
}

std::vector<StoredStage> ToStoredStages(const FitResult& fit, const StagePlan& plan,
                                        std::vector<int>* clipped) {
    std::vector<StoredStage> stages;
    if (clipped != nullptr) clipped->assign(plan.listed.size(), 0);
    for (size_t s = 0; s < plan.listed.size(); s++) {
        std::vector<int> entries;
        int base, odd, level[PATTERN_TABLE_COUNT];
        SetLevels(fit, s, &entries, &base, &odd, level);
        StoredStage stage = EmptyStoredStage(plan.listed[s]);
        stage.base_value = 4 * base;
        stage.odd_bonus = 4 * odd;
        for (int t = 0; t < PATTERN_TABLE_COUNT; t++) {
            for (int i = 0; i < PATTERN_TABLE_SIZES[t]; i++) {
                const int e = PatternTableOffset(t) + i;
                const int value = std::max(-level[t], std::min(level[t], entries[e]));
                if (value != entries[e] && clipped != nullptr) (*clipped)[s]++;
                stage.entries[e] = 4 * value;
            }
        }
        MirrorCanonicalEntries(stage.entries);
        stages.push_back(std::move(stage));
    }
    return stages;
}
