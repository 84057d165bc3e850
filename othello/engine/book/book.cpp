// The opening book's store. Position codes are XORs of per-row random words over the normalised board;
// the eight images' row patterns come from the board's 8 row and 8 column codes (some digit-reversed),
// so one pass over the row slots gives all sixteen code words. The index is a plain open-addressing
// table that always keeps empty slots, so every probe ends.
#include "othello/engine/book/book.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "othello/engine/book/book_play.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/score.h"
#include "othello/engine/core/scratch_board.h"

BookStore book;

namespace {

// The absolute value of a code word; INT32_MIN has none and stays as it is.
int32_t CodeMagnitude(int32_t word) {
    // Negating through uint32_t keeps INT32_MIN from overflowing: 0u - 0x80000000 is 0x80000000
    // again, which reads back as INT32_MIN.
    return word < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(word)) : word;
}

} // namespace

void BuildSymmetryMaps() {
    // Indices that no playing square reaches stay 0 in both tables.
    std::memset(book.symmetry_maps, 0, sizeof book.symmetry_maps);
    std::memset(book.inverse_maps, 0, sizeof book.inverse_maps);
    // Transforms 0 to 4 and 6 undo themselves; 5 maps (r,c) to (c,9-r) and 7 maps it back, so
    // those two are each other's inverse.
    static const int kInverse[8] = {0, 1, 2, 3, 4, 7, 6, 5};
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const int s = SquareOf(r, c);
            book.symmetry_maps[0][s] = SquareOf(r, c);
            book.symmetry_maps[1][s] = SquareOf(r, 9 - c);
            book.symmetry_maps[2][s] = SquareOf(9 - r, 9 - c);
            book.symmetry_maps[3][s] = SquareOf(9 - r, c);
            book.symmetry_maps[4][s] = SquareOf(c, r);
            book.symmetry_maps[5][s] = SquareOf(c, 9 - r);
            book.symmetry_maps[6][s] = SquareOf(9 - c, 9 - r);
            book.symmetry_maps[7][s] = SquareOf(9 - c, r);
        }
    }
    for (int k = 0; k < 8; ++k)
        std::memcpy(book.inverse_maps[k], book.symmetry_maps[kInverse[k]], sizeof book.inverse_maps[k]);
    CheckInverseMaps(book.symmetry_maps, book.inverse_maps);
}

void DrawBookCodes() {
    // With a fixed seed every run draws the same tables, so changing the number or order of draws
    // below changes every code and leaves stored codes unfindable.
    SeedRandom(0);
    for (int half = 0; half < 2; ++half) {
        for (int slot = 0; slot < 8; ++slot) {
            for (int entry = 0; entry < BOOK_ROW_PATTERNS; ++entry) {
                // Only the low bit of this draw is used, as a random sign for the next draw.
                const int a = NextRandom();
                const int value = NextRandom();
                book.book_row_codes[half][slot][entry] = (a & 1) ? value : -value;
            }
        }
    }
    // The index belongs to the old codes; it is rebuilt once positions exist.
    std::free(book.book_index);
    book.book_index = nullptr;
    book.book_index_size = 0;
}

// Each image's code is built from both halves, the smallest first word (signed) wins, ties go to
// the smaller second word, and only then are both words made non-negative, so every image of a
// position gets the same pair.
void BookPositionCode(int* code1, int* code2, int* symmetry) {
    RowColumnCodes(pos.board);
    uint32_t first[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t second[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int r = 0; r < 8; ++r) {
        const int row = line_codes.row_codes[r];
        const int mirror_row = line_codes.row_codes[7 - r];
        const int column = line_codes.column_codes[r];
        const int mirror_column = line_codes.column_codes[7 - r];
        // For row slot r, image k takes one of the board's rows or columns, forward or
        // digit-reversed, so all eight images come from this one pass.
        const int pattern[8] = {row,    digit_reversal[row],    digit_reversal[mirror_row],    mirror_row,
                                column, digit_reversal[column], digit_reversal[mirror_column], mirror_column};
        for (int k = 0; k < 8; ++k) {
            first[k] ^= static_cast<uint32_t>(book.book_row_codes[0][r][pattern[k]]);
            second[k] ^= static_cast<uint32_t>(book.book_row_codes[1][r][pattern[k]]);
        }
    }
    int best = 0;
    for (int k = 1; k < 8; ++k) {
        const int32_t a = static_cast<int32_t>(first[k]);
        const int32_t best_a = static_cast<int32_t>(first[best]);
        if (a < best_a ||
            (a == best_a && static_cast<int32_t>(second[k]) < static_cast<int32_t>(second[best])))
            best = k;
    }
    *code1 = CodeMagnitude(static_cast<int32_t>(first[best]));
    *code2 = CodeMagnitude(static_cast<int32_t>(second[best]));
    *symmetry = best;
}

// Linear probing starts at code1 modulo the size: with 20 slots, code1 45 starts at slot 5. It
// stops at the matching record or at the first empty slot.
int FindBookSlot(int code1, int code2) {
    if (book.book_index_size == 0) return -1;
    const uint32_t size = static_cast<uint32_t>(book.book_index_size);
    uint32_t slot = static_cast<uint32_t>(code1) % size;
    while (book.book_index[slot] != -1) {
        const BookPosition& position = book.book_positions[book.book_index[slot]];
        if (position.code1 == code1 && position.code2 == code2) break;
        slot = (slot + 1) % size;
    }
    return static_cast<int>(slot);
}

int FindBookPosition(int code1, int code2) {
    const int slot = FindBookSlot(code1, code2);
    // An empty slot holds -1, so a miss already yields -1 here.
    return slot == -1 ? -1 : book.book_index[slot];
}

int LookUpBookPosition(int* symmetry) {
    int code1, code2;
    BookPositionCode(&code1, &code2, symmetry);
    return FindBookPosition(code1, code2);
}

// Takes the first empty slot from the home slot on, without looking for an equal code; an empty
// slot must exist or the loop never ends.
void InsertIntoBookIndex(int n) {
    assert(book.book_index_size > 0 && n >= 0 && n < book.book_position_capacity);
    const uint32_t size = static_cast<uint32_t>(book.book_index_size);
    uint32_t slot = static_cast<uint32_t>(book.book_positions[n].code1) % size;
    while (book.book_index[slot] != -1) slot = (slot + 1) % size;
    book.book_index[slot] = n;
}

void RebuildBookIndex() {
    // All slots are emptied first, then records go in by number, so probe chains match insertion
    // order.
    for (int i = 0; i < book.book_index_size; ++i) book.book_index[i] = -1;
    for (int n = 0; n < book.book_position_count; ++n) InsertIntoBookIndex(n);
}

void ResizeBookIndex(int n) {
    assert(n >= 0 && n <= BOOK_MAX_POSITIONS);
    std::free(book.book_index);
    book.book_index = nullptr;
    // Two slots per record: an index sized for n holds at most half full. With n 0, no index is
    // allocated and lookups return -1.
    book.book_index_size = 2 * n;
    if (book.book_index_size > 0)
        book.book_index =
            static_cast<int32_t*>(CheckedAlloc(sizeof(int32_t) * static_cast<size_t>(book.book_index_size)));
    RebuildBookIndex();
}

void ReserveBookPositions(int n) {
    if (n < book.book_position_count || n > BOOK_MAX_POSITIONS)
        FatalError("%s %d\n", "Opening book cannot hold this many positions:", n);
    // At least one record's bytes are asked for, so the realloc never requests zero bytes.
    const size_t bytes = sizeof(BookPosition) * static_cast<size_t>(n > 0 ? n : 1);
    book.book_positions = static_cast<BookPosition*>(CheckedRealloc(book.book_positions, bytes));
    book.book_position_capacity = n;
    // The index is rebuilt once capacity passes 80% of its slots: with 200 slots, n 170 exceeds
    // 160 and the index grows to 340.
    if (static_cast<double>(n) > 0.8 * static_cast<double>(book.book_index_size)) ResizeBookIndex(n);
}

void GrowBookPositions() {
    if (book.book_position_capacity >= BOOK_MAX_POSITIONS)
        FatalError("%s %d\n",
                   "Opening book cannot hold this many positions:", book.book_position_capacity + 1);
    // Growth is half the capacity plus 20000, computed in long long and capped: 0 becomes 20000,
    // then 50000, then 95000.
    const long long wanted = static_cast<long long>(book.book_position_capacity) * 3 / 2 + 20000;
    ReserveBookPositions(static_cast<int>(wanted < BOOK_MAX_POSITIONS ? wanted : BOOK_MAX_POSITIONS));
}

int AddBookPosition(int code1, int code2, int flags) {
    if (book.book_position_count == book.book_position_capacity) GrowBookPositions();
    // An index dropped with the codes is built again before the first new entry.
    if (book.book_index_size == 0) ResizeBookIndex(book.book_position_capacity);
    const int n = book.book_position_count;
    BookPosition& position = book.book_positions[n];
    position.code1 = code1;
    position.code2 = code2;
    position.black_value = BOOK_NO_VALUE;
    position.white_value = BOOK_NO_VALUE;
    position.alt_move = ALT_MOVE_NONE;
    position.alt_value = BOOK_NO_VALUE;
    position.flags = static_cast<uint16_t>(flags);
    // The record is indexed before the count grows, and its number n is the one returned.
    InsertIntoBookIndex(n);
    ++book.book_position_count;
    return n;
}

void ClearBookPositions() {
    std::free(book.book_positions);
    book.book_positions = nullptr;
    book.book_position_count = 0;
    book.book_position_capacity = 0;
    // The index refers to the records just dropped, so it goes with them.
    std::free(book.book_index);
    book.book_index = nullptr;
    book.book_index_size = 0;
}

int BookDepth(int n) {
    assert(n >= 0 && n < book.book_position_count);
    // The search depth lives in the flag bits from BOOK_DEPTH_SHIFT up; the bits below hold the
    // BOOK_FLAG values.
    return book.book_positions[n].flags >> BOOK_DEPTH_SHIFT;
}

void ClearBookDepth(int n) {
    assert(n >= 0 && n < book.book_position_count);
    // Keeps only the low flag bits, dropping the depth.
    book.book_positions[n].flags &= (1u << BOOK_DEPTH_SHIFT) - 1;
}

void SetBookDepth(int n, int depth) {
    assert(n >= 0 && n < book.book_position_count);
    // The depth is ORed in without clearing, so an older depth must be cleared first or the two
    // merge.
    book.book_positions[n].flags =
        static_cast<uint16_t>(book.book_positions[n].flags | (depth << BOOK_DEPTH_SHIFT));
}

bool IsValidAltMove(int alt_move) {
    if (alt_move == ALT_MOVE_NONE || alt_move == ALT_MOVE_NOT_FOUND) return true;
    // A square is read as row times ten plus column: 34 is row 3, column 4.
    const int row = alt_move / 10;
    const int column = alt_move % 10;
    return row >= 1 && row <= 8 && column >= 1 && column <= 8;
}

// Values are from Black's side, so the bonus raises them for Black and lowers them for White.
// Example: low 20, high 30, bonus 0.5, 15 discs placed gives 10 plies and floor(10 * 0.5 * 128) =
// 640; 25 placed gives 320; past 30 there is none.
int AddDeviationBonus(int value, int side) {
    const int p = pos.placed_count;
    if (p > book_play.deviation_high) return value;
    const int plies = book_play.deviation_high - (p > book_play.deviation_low ? p : book_play.deviation_low);
    const int bonus = static_cast<int>(std::floor(plies * book_play.deviation_bonus * 128.0));
    return side == SQ_BLACK ? value + bonus : value - bonus;
}
