// ceravik-cli: a small dispatcher over self-registered sub-commands (commands.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "othello/engine/core/board.h"
#include "othello/engine/core/flip.h"
#include "othello/engine/core/hash.h"
#include "othello/engine/core/random.h"
#include "tools/othello/ceravik_cli/commands.h"

namespace {

// The list is a function-local static, so it is built on first use and RegisterCommand can add to
// it from any file's static initialisation, whatever order those run in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

void PrintUsage(FILE* out) {
    // A copy is sorted by name, so the registry that main searches keeps its registration order.
    std::vector<Command> commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(out, "usage: ceravik-cli COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const Command& command : commands) {
        // The name and usage are padded to 28 columns, so a longer head pushes its summary to the
        // right.
        std::string head = std::string(command.name) + " " + command.usage;
        std::fprintf(out, "  %-28s %s\n", head.c_str(), command.summary);
    }
}

} // namespace

bool RegisterCommand(const Command& command) {
    Registry().push_back(command);
    return true;
}

const std::vector<Command>& RegisteredCommands() {
    return Registry();
}

void SetUpStartPosition() {
    LoadBoardText("---------------------------OX------XO---------------------------");
    SeedRandom(1);
    DrawHashCodes(DraftClearing::KEEP_DRAFTS);
    ComputePositionHash(SQ_BLACK, pos.board);
    ResetUndoStack();
}

bool ParseIntArgument(const char* text, long low, long high, long* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    // strtol skips leading spaces and stops at the first non-digit; the check on end then rejects
    // text such as "12x", and an overflowed LONG_MAX fails any range below it. *value is written
    // only on success, so a caller's default survives a bad argument.
    long parsed = std::strtol(text, &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
        std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(argc < 2 ? stderr : stdout);
        // With no command, the usage goes to stderr and the exit code is 2; an explicit help
        // request gets it on stdout with exit code 0.
        return argc < 2 ? 2 : 0;
    }
    for (const Command& command : Registry()) {
        // The command receives argv + 1, so its argv[0] is its own name and its arguments start at
        // argv[1]. If two commands share a name, the first one registered wins.
        if (std::strcmp(command.name, argv[1]) == 0) return command.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "ceravik-cli: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
