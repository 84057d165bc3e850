// Score units shared by every search: midgame values in 1/128 disc, decided games as WIN_BASE plus the
// margin in whole discs, and the book's own solved and unset values.
#pragma once

constexpr int SCORE_UNIT = 128;
constexpr int WIN_BASE = 29000;
constexpr int WIPEOUT_SCORE = 29064;
constexpr int BOOK_WIN_BASE = 30000;
constexpr int BOOK_NO_VALUE = 9999;
constexpr int ABORT_SCORE = -27000;
