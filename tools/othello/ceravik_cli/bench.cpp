// ceravik-cli bench [--coeffs PATH]: the midgame search benchmark. A fixed list of positions, each
// searched from a fresh game by iterations 2, 3, ... up to its depth as the move computation runs them.
// The node count is the search's signature: any change of search behaviour changes it, and such a change
// updates bench_signature.txt in the same commit. By default the evaluation uses the bootstrap
// coefficients built in memory, so the signature does not move with the shipped coefficient file;
// --coeffs measures with another file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "othello/engine/core/board.h"
#include "othello/engine/core/counters.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/eval/coeffs.h"
#include "othello/engine/play/fresh_search.h"
#include "othello/engine/search/cut_plan.h"
#include "othello/engine/search/midgame.h"
#include "othello/engine/search/search.h"
#include "othello/engine/search/text.h"
#include "tools/othello/ceravik_cli/commands.h"
#include "tools/othello/coeffs/bootstrap_coeffs.h"
#include "tools/othello/coeffs/coeffs_writer.h"

namespace {

struct BenchPosition {
    const char* squares; // a1 b1 ... h8
    int side;
    int depth;
};

const BenchPosition BENCH_POSITIONS[] = {
    {"--------------O-----X-O----OOOO----OX------OXX----XXX-X---------", SQ_BLACK, 11},
    {"----------------X---XO---XOOO-----XOOO---XOXOOO-X--XX-X---XXX---", SQ_BLACK, 11},
    {"X--------X----X---X-OOO--OOOOOO-XXXXXX-O--XXX-O--XXX-X--X-----X-", SQ_BLACK, 11},
    {"---------XXX-O---XXOXOOO---XOOO--OOOOOX-XXOOXXXXO-O--XX-----X-XO", SQ_BLACK, 11},
    {"-XXOO---XXXOOO--XOXOOOO-XOXOO---XOXOOO-XXOOX-OX-XOX-XXO----X----", SQ_BLACK, 11},
    {"XOXXX----XOXX-OX-XXOXOXXXXXXOXO--XXOOXO-XXXXXOO--OOOOOO----OOOO-", SQ_BLACK, 11},
};

// Writes the bootstrap coefficients to a private temporary file and loads them.
bool LoadBootstrapCoefficients() {
    const std::string path = "/tmp/ceravik-bench-coeffs." + std::to_string(getpid()) + ".bin";
    const std::string problem = WriteCoefficientFile(path, BootstrapStages());
    if (!problem.empty()) {
        std::fprintf(stderr, "ceravik-cli bench: %s\n", problem.c_str());
        return false;
    }
    LoadPatternWeightsFrom(path.c_str(), nullptr);
    std::remove(path.c_str());
    return true;
}

int RunBench(int argc, char** argv) {
    const char* coeffs = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--coeffs") == 0) {
        coeffs = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: ceravik-cli bench [--coeffs PATH]\n");
        return 2;
    }
    InitMoveTables();
    BuildLineTables();
    if (coeffs != nullptr)
        LoadPatternWeightsFrom(coeffs, nullptr);
    else if (!LoadBootstrapCoefficients())
        return 1;
    InitCutPlans();
    if (hashing.transposition_table == nullptr) AllocateTranspositionTable(15);
    SetBudgetChecks(Switch::SWITCH_OFF);
    double total_nodes = 0.0, total_seconds = 0.0;
    for (const BenchPosition& position : BENCH_POSITIONS) {
        StartFreshSearch(position.squares, position.side);
        Assessment assessment;
        int move = PASS_MOVE;
        const auto start = std::chrono::steady_clock::now();
        for (int depth = 2; depth <= position.depth; depth++)
            move = RunMidgameSearch(position.side, depth, GameUpdate::GAME_MOVE, &assessment);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double nodes = BigCountValue(&counters.node_count);
        char text[3];
        MoveText(move, text);
        std::fprintf(stderr, "depth %2d  %s  %+7.2f  %10.0f nodes  %7.3f s\n", position.depth, text,
                     assessment.score / 128.0, nodes, seconds);
        total_nodes += nodes;
        total_seconds += seconds;
    }
    std::printf("Nodes per second: %.0f\n", total_seconds > 0 ? total_nodes / total_seconds : 0.0);
    std::printf("Nodes searched: %.0f\n", total_nodes);
    return 0;
}

} // namespace

CLI_COMMAND(bench, "[--coeffs PATH]", "search a fixed list of positions; nodes searched and per second",
            RunBench);
