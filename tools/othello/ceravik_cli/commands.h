// The sub-command registry of ceravik-cli. A command lives in its own file and registers itself with one
// line at namespace scope:
//
//     CLI_COMMAND(perft, "DEPTH", "count the leaves of the game tree from the start position", RunPerft);
//
// where RunPerft is int (int argc, char** argv) with argv[0] the command name and argv[1..] its
// arguments; its result is the program's exit status. By convention a command prints its answer as the
// last line on stdout and anything else (timing, progress) earlier or on stderr.
#pragma once

#include <vector>

using CommandFunction = int (*)(int argc, char** argv);

struct Command {
    const char* name;
    const char* usage;   // the arguments, e.g. "DEPTH"
    const char* summary; // one line for the help text
    CommandFunction run;
};

bool RegisterCommand(const Command& command);
const std::vector<Command>& RegisteredCommands();

#define CLI_COMMAND(name, usage, summary, function)                                                          \
    static const bool cli_command_registered_##name =                                                        \
        RegisterCommand(Command{#name, usage, summary, function})

// Shared set-up: the start position with Black to move, hash keys drawn after SeedRandom (1), the hash
// computed and the undo stack empty.
void SetUpStartPosition();
// Parses a whole decimal argument in [low, high]; false for anything else.
bool ParseIntArgument(const char* text, long low, long high, long* value);
