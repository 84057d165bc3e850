// Matches between two engine players, for judging coefficient files (and, with the engine interface,
// strength levels). Each player runs in a process of its own, forked from the match with its own
// coefficients, transposition table and search state, since the engine keeps all of these in module
// state; the match drives the players over pipes and keeps the rules itself. Games start from fixed
// balanced openings: the positions most often reached after a number of plies in the tournament games,
// one of each symmetry class, and every opening is played twice, each player taking Black once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gamedb.h"

// One player: the coefficient file its evaluation loads and the depth of its midgame search, run by
// iterations 2, 3, ... as the move computation runs them. The player's process turns each request into
// a move in one place (SearchMove in match.cpp), so a player of another kind, such as a strength level
// played through the engine's interface, is a field here and a branch there.
struct PlayerSpec {
    std::string coeffs;
    int depth = 6;
};

struct MatchOpening {
    uint64_t black;
    uint64_t white;
    int side;  // to move
    int games; // tournament games that reached it (in any symmetry)
};

// The count most played positions after plies moves of the games (the side to move able to play), one
// per symmetry class, most played first.
std::vector<MatchOpening> MostPlayedOpenings(const std::vector<StoredGame>& games, int plies, int count);

struct MatchResult {
    int games = 0;
    int first_wins = 0; // of the first player
    int draws = 0;
    int first_losses = 0;
    long long margin = 0; // sum of the first player's final disc margins
    std::vector<int> margins;
};

// Plays every opening twice (the first player Black, then White) with workers pairs of player
// processes; one line per game on log. False when a player process fails or answers an illegal move.
bool PlayMatch(const PlayerSpec& first, const PlayerSpec& second, const std::vector<MatchOpening>& openings,
               int workers, FILE* log, MatchResult* result);

// engine-match [--depth D] [--plies P] [--openings N] [--workers W] [--games PATH]... A[:DEPTH] B[:DEPTH]
// A and B are coefficient files. The last line on out is the first player's score in percent.
int MatchMain(int argc, char** argv, FILE* out, FILE* err);
