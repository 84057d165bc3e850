// ceravik-db: reading, checking, sorting, printing and searching tournament game databases (game files
// WTH_yyyy.wtb, players WTHOR.JOU, tournaments WTHOR.TRN) with the engine's database code. The commands
// live in a library so the tests can run them on crafted files; main () only passes the arguments on.
//
//   ceravik-db info PATH...
//   ceravik-db check PATH...
//   ceravik-db print [--moves] [--max N] [--sort KEYS] PATH...
//   ceravik-db sort --out FILE [--sort KEYS] PATH...
//   ceravik-db search [--max N] [--sort KEYS] [--years LOW:HIGH] [--types MASK]
//                     (--moves MOVES | POSITION black|white) PATH...
//   ceravik-db bench [--max SEARCHES] PATH...
//
// A PATH is a file (.jou players, .trn tournaments, anything else a game file) or a folder, read as all
// its .wtb, .jou and .trn files. The answer is the last line on out; progress and errors go to err.
// Exit status 0 on success, 1 on a fault in the data or a file that cannot be read or written, 2 on a
// usage error.
#pragma once

#include <cstdio>

int RunDatabaseTool(int argc, char** argv, FILE* out, FILE* err);
