// ceravik-book: building the opening book from tournament games and maintaining it, with the engine's
// book-building code. The commands live in a library so the tests run them on crafted files; main ()
// only passes the arguments on.
//
//   ceravik-book gamelist [--years LOW:HIGH] --out LIST PATH...   game databases to a game list
//   ceravik-book import [--new] [--lines N] [--max-diff D] [--cutoff C] [--min-games K] [--solve E]
//                       BOOK LIST
//   ceravik-book evaluate [--depth D] [--batch N] [--shard K:N] [--missing] [--alt-window LOW:HIGH]
//                         [--value-window LOW:HIGH] BOOK
//   ceravik-book join BOOK PART...          the leaving moves of --shard runs on copies, back in BOOK
//   ceravik-book minimax BOOK
//   ceravik-book compress BOOK COMPRESSED
//   ceravik-book expand COMPRESSED BOOK
//   ceravik-book merge BOOK SCRIPT RESULT
//   ceravik-book learn [--new] [--cutoff C] [--depth D] [--exact E] [--wld W] BOOK MOVES
//   ceravik-book follow BOOK black|white
//   ceravik-book info BOOK
//
// Commands that change a book write it back in place (or to --out FILE), through a temporary file. Every
// command takes --data FOLDER (where "coeffs2.bin" lies; the program's folder by default) and --hash BITS
// (the transposition table, 2^BITS slots). The answer is the last line on out; progress and errors go to
// err. Exit status 0 on success, 1 on bad data or a file that cannot be read or written, 2 on a usage
// error.
#pragma once

#include <cstdio>

int RunBookTool(int argc, char** argv, FILE* out, FILE* err);
