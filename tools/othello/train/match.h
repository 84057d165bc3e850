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

#include "othello/engine/engine.h"
#include "othello/engine/game_db/game_db.h"

// One player: the coefficient file its evaluation loads and either the depth of its midgame search,
// run by iterations 2, 3, ... as the move computation runs them, or a strength level of the front end's
// menu (1-13), played through the engine's interface with that level's depths, solving limits and book
// (the book and the rest of the engine's data from data_folder).
struct PlayerSpec {
    std::string coeffs;
    int depth = 6;
    int level = 0; // 0: the plain midgame search at depth
    std::string data_folder;
};

// The front end's level menu: item 1-13 to the engine's setting (items 10 and 11 share one setting).
// False for any other item.
bool LevelSetting(int level, SearchLevel* setting);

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

// engine-match [--depth D] [--plies P] [--openings N] [--workers W] [--data FOLDER] --games PATH...
//     A[:DEPTH|:LLEVEL] B[:DEPTH|:LLEVEL]
// A and B are coefficient files. The last line on out is the first player's score in percent.
int MatchMain(int argc, char** argv, FILE* out, FILE* err);
