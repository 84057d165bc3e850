// The opening tree. Row patterns here use the cell code itself as the base-3 digit, and every row code
// is built so that the code of a digit-reversed row is the bit reversal of the row's code: the hash of a
// board mirrored left to right is then the bit reversal of its hash, and one pass over the board's rows
// and columns gives the hashes of all eight orientations. The compiled-in lines are checked as they are
// replayed, so a bad table ends the program at start-up instead of building a wrong tree.
#include "othello/engine/openings/opening_tree.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/core/scratch_board.h"

OpeningTreeState opening_tree;

namespace {

constexpr int kMaxLineMoves = 60;

[[noreturn]] void BadOpeningLine(int line) {
    FatalError("%s %d\n", "Bad built-in opening line", line);
}

// Plays square for the colour to move on tree_board, or for the other colour when it flips nothing for
// the colour to move (a pass); false when it flips nothing for either.
bool PlayTreeMove(int square) {
    if (opening_tree.tree_board[square] != SQ_EMPTY) return false;
    const int mover = opening_tree.tree_side;
    const int other = OpponentOf(mover);
    if (TreeFlipDiscs(square, mover, other)) {
        opening_tree.tree_board[square] = mover;
        opening_tree.tree_side = other;
        return true;
    }
    if (TreeFlipDiscs(square, other, mover)) {
        opening_tree.tree_board[square] = other;
        opening_tree.tree_side = mover;
        return true;
    }
    return false;
}

void HashTreeBoard(OpeningTreeNode* node) {
    TreeBoardPatterns(opening_tree.tree_board);
    TreePositionHash(&node->hash1, &node->hash2);
}

// The squares of a line's new moves, stored from position first of the line; returns the line's length.
int ParseLineMoves(const OpeningLine& record, int first, int line, int* moves) {
    const char* text = record.move_text;
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    if (length == 0 || length % 2 != 0) BadOpeningLine(line);
    const int count = static_cast<int>(length / 2);
    if (first + count > kMaxLineMoves) BadOpeningLine(line);
    for (int i = 0; i < count; ++i) {
        const char letter = text[2 * i];
        const char digit = text[2 * i + 1];
        if (letter < 'a' || letter > 'h' || digit < '1' || digit > '8') BadOpeningLine(line);
        moves[first + i] = SquareOf(digit - '0', letter - 'a' + 1);
    }
    return first + count;
}

void FreeSubtree(OpeningTreeNode* node) {
    while (node != nullptr) {
        OpeningTreeNode* next = node->next_sibling;
        FreeSubtree(node->first_child);
        std::free(node);
        node = next;
    }
}

long long SumFrequencies(OpeningTreeNode* node) {
    if (node->first_child == nullptr) return node->frequency;
    long long sum = 0;
    for (OpeningTreeNode* child = node->first_child; child != nullptr; child = child->next_sibling)
        sum += SumFrequencies(child);
    if (sum > INT32_MAX) FatalError("%s\n", "Opening line frequencies are too large");
    node->frequency = static_cast<int32_t>(sum);
    return sum;
}

int DiscCount(const int* board) {
    int n = 0;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c)
            if (board[SquareOf(r, c)] != SQ_EMPTY) ++n;
    return n;
}

} // namespace

void BuildOpeningTree() {
    FreeOpeningTree();
    BuildTreeSymmetryMaps();
    DrawTreeCodes();
    for (int i = 0; i < 100; ++i) opening_tree.tree_board[i] = SQ_BORDER;
    LoadOpeningLines();
}

void BuildTreeSymmetryMaps() {
    std::memset(opening_tree.tree_symmetry_maps, 0, sizeof opening_tree.tree_symmetry_maps);
    std::memset(opening_tree.tree_inverse_maps, 0, sizeof opening_tree.tree_inverse_maps);
    static const int kInverse[8] = {0, 1, 2, 6, 4, 5, 3, 7};
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const int s = SquareOf(r, c);
            opening_tree.tree_symmetry_maps[0][s] = SquareOf(r, c);
            opening_tree.tree_symmetry_maps[1][s] = SquareOf(9 - r, c);
            opening_tree.tree_symmetry_maps[2][s] = SquareOf(c, r);
            opening_tree.tree_symmetry_maps[3][s] = SquareOf(9 - c, r);
            opening_tree.tree_symmetry_maps[4][s] = SquareOf(r, 9 - c);
            opening_tree.tree_symmetry_maps[5][s] = SquareOf(9 - r, 9 - c);
            opening_tree.tree_symmetry_maps[6][s] = SquareOf(c, 9 - r);
            opening_tree.tree_symmetry_maps[7][s] = SquareOf(9 - c, 9 - r);
        }
    }
    for (int k = 0; k < 8; ++k)
        std::memcpy(opening_tree.tree_inverse_maps[k], opening_tree.tree_symmetry_maps[kInverse[k]],
                    sizeof opening_tree.tree_inverse_maps[k]);
    CheckInverseMaps(opening_tree.tree_symmetry_maps, opening_tree.tree_inverse_maps);
}

void DrawTreeCodes() {
    assert(digit_reversal[1] == 2187); // the line tables are built first
    uint32_t drawn[TREE_ROW_PATTERNS];
    for (int slot = 0; slot < 8; ++slot) {
        for (uint32_t(*codes)[TREE_ROW_PATTERNS] : {opening_tree.tree_codes_a, opening_tree.tree_codes_b}) {
            for (int i = 0; i < TREE_ROW_PATTERNS; ++i) drawn[i] = static_cast<uint32_t>(NextRandom());
            for (int i = 0; i < TREE_ROW_PATTERNS; ++i)
                codes[slot][i] =
                    (drawn[i] & 0xFFFF0000u) | (ReverseBits32(drawn[digit_reversal[i]]) & 0xFFFFu);
        }
    }
}

void ResetTreeBoard() {
    // The frame is set too, so no walk along a line can leave the board whoever set it up before.
    SetStartCells(opening_tree.tree_board);
    opening_tree.tree_side = SQ_BLACK;
}

int TreeFlipDiscs(int square, int colour, int opponent) {
    return FlipClosedRuns(opening_tree.tree_board, square, colour, opponent);
}

void TreeBoardPatterns(const int* board) {
    for (int i = 0; i < 8; ++i) {
        opening_tree.tree_row_patterns[i] = 0;
        opening_tree.tree_column_patterns[i] = 0;
    }
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const int cell = board[SquareOf(r, c)];
            assert(cell >= SQ_BLACK && cell <= SQ_WHITE);
            opening_tree.tree_row_patterns[r - 1] += cell * powers_of_three[c - 1];
            opening_tree.tree_column_patterns[c - 1] += cell * powers_of_three[r - 1];
        }
    }
}

void TreePositionHash(uint32_t* h1, uint32_t* h2) {
    uint32_t a = 0, b = 0;
    for (int i = 0; i < 8; ++i) {
        a ^= opening_tree.tree_codes_a[i][opening_tree.tree_row_patterns[i]];
        b ^= opening_tree.tree_codes_b[i][opening_tree.tree_row_patterns[i]];
    }
    *h1 = a;
    *h2 = b;
}

void TreeSymmetricHashes(uint32_t* h1, uint32_t* h2) {
    for (int half = 0; half < 2; ++half) {
        const uint32_t(*codes)[TREE_ROW_PATTERNS] =
            half == 0 ? opening_tree.tree_codes_a : opening_tree.tree_codes_b;
        uint32_t* h = half == 0 ? h1 : h2;
        for (int k = 0; k < 4; ++k) h[k] = 0;
        for (int i = 0; i < 8; ++i) {
            h[0] ^= codes[i][opening_tree.tree_row_patterns[i]];
            h[1] ^= codes[i][opening_tree.tree_row_patterns[7 - i]];
            h[2] ^= codes[i][opening_tree.tree_column_patterns[i]];
            h[3] ^= codes[i][opening_tree.tree_column_patterns[7 - i]];
        }
        for (int k = 0; k < 4; ++k) h[4 + k] = ReverseBits32(h[k]);
    }
}

OpeningTreeNode* NewTreeNode(OpeningTreeNode* parent) {
    OpeningTreeNode* node = static_cast<OpeningTreeNode*>(CheckedAlloc(sizeof(OpeningTreeNode)));
    std::memset(node, 0, sizeof *node);
    node->parent = parent;
    return node;
}

void LoadOpeningLines() {
    LoadOpeningLinesFrom(opening_lines, opening_line_count);
}

void LoadOpeningLinesFrom(const OpeningLine* lines, int count) {
    FreeOpeningTree();
    opening_tree.tree_root = NewTreeNode(nullptr);
    ResetTreeBoard();
    HashTreeBoard(opening_tree.tree_root);

    int moves[kMaxLineMoves];
    OpeningTreeNode* nodes[kMaxLineMoves + 1];
    nodes[0] = opening_tree.tree_root;
    int previous_length = 0;
    for (int line = 0; line < count; ++line) {
        const OpeningLine& record = lines[line];
        const int d = record.shared_plies;
        // Each line shares a proper prefix with the one before and adds at least one move.
        if (d < 0 || (line == 0 ? d != 0 : d >= previous_length) || record.frequency < 1)
            BadOpeningLine(line);
        const int previous_move = line == 0 ? 0 : moves[d];

        // 1. The line's new moves.
        const int length = ParseLineMoves(record, d, line, moves);
        if (line > 0 && moves[d] == previous_move) BadOpeningLine(line);

        // 2. The position after the shared moves and the first new one.
        ResetTreeBoard();
        for (int i = 0; i <= d; ++i)
            if (!PlayTreeMove(moves[i])) BadOpeningLine(line);

        // 3. Its node, appended as the last child of the shared position.
        OpeningTreeNode* parent = nodes[d];
        OpeningTreeNode* node = NewTreeNode(parent);
        HashTreeBoard(node);
        if (parent->first_child == nullptr) {
            parent->first_child = node;
            parent->first_child_move = static_cast<int8_t>(moves[d]);
        } else {
            OpeningTreeNode* last = parent->first_child;
            while (last->next_sibling != nullptr) last = last->next_sibling;
            last->next_sibling = node;
            last->next_sibling_move = static_cast<int8_t>(moves[d]);
        }
        nodes[d + 1] = node;

        // 4. One only child for each further move.
        for (int i = d + 1; i < length; ++i) {
            if (!PlayTreeMove(moves[i])) BadOpeningLine(line);
            OpeningTreeNode* child = NewTreeNode(nodes[i]);
            HashTreeBoard(child);
            nodes[i]->first_child = child;
            nodes[i]->first_child_move = static_cast<int8_t>(moves[i]);
            nodes[i + 1] = child;
        }

        // 5. The line's last position carries its frequency.
        nodes[length]->frequency = record.frequency;
        previous_length = length;
    }
    SumTreeFrequencies(opening_tree.tree_root);
}

void SumTreeFrequencies(OpeningTreeNode* node) {
    SumFrequencies(node);
}

void AccumulateTreeMoves(const OpeningTreeNode* node, int depth, int target_depth, const uint32_t* h1,
                         const uint32_t* h2, const int* perm, int* weights) {
    if (depth < target_depth) {
        for (const OpeningTreeNode* child = node->first_child; child != nullptr; child = child->next_sibling)
            AccumulateTreeMoves(child, depth + 1, target_depth, h1, h2, perm, weights);
        return;
    }
    for (int k = 0; k < 8; ++k) {
        const int symmetry = perm[k];
        if (node->hash1 != h1[symmetry] || node->hash2 != h2[symmetry]) continue;
        int move = node->first_child_move;
        for (const OpeningTreeNode* child = node->first_child; child != nullptr;
             child = child->next_sibling) {
            weights[opening_tree.tree_inverse_maps[symmetry][move]] += child->frequency;
            move = child->next_sibling_move;
        }
        return;
    }
}

int TreeMoveWeights(const int* board, const int* perm, int* weights) {
    for (int i = 0; i < 100; ++i) weights[i] = 0;
    const int n = DiscCount(board);
    if (opening_tree.tree_root == nullptr || n < 4) return 0;
    uint32_t h1[8], h2[8];
    TreeBoardPatterns(board);
    TreeSymmetricHashes(h1, h2);
    AccumulateTreeMoves(opening_tree.tree_root, 0, n - 4, h1, h2, perm, weights);
    int total = 0;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) total += weights[SquareOf(r, c)];
    return total;
}

int PickTreeOpening(const int* board, int side, TreeOrder /*order*/) {
    // 1. The lines hold no passes, so the disc count fixes who is to move.
    const int n = DiscCount(board);
    if ((side == SQ_BLACK && n % 2 == 1) || (side == SQ_WHITE && n % 2 == 0)) return -1;

    // 2. A random order of the eight symmetries.
    int perm[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 7; ++i) std::swap(perm[i], perm[i + NextRandom() % (8 - i)]);

    // 3-4. The weights of the continuations.
    int weights[100];
    const int total = TreeMoveWeights(board, perm, weights);

    // 5. A draw in proportion to the weights; a draw of 0 matches no square.
    if (total == 0) return -1;
    const int r = NextRandom() % total;
    int result = -1;
    int passed = 0;
    for (int row = 1; row <= 8 && result == -1; ++row) {
        for (int column = 1; column <= 8; ++column) {
            const int w = weights[SquareOf(row, column)];
            if (w <= 0) continue;
            if (passed < r && r <= passed + w) {
                result = SquareOf(row, column);
                break;
            }
            passed += w;
        }
    }

    return result;
}

void FreeOpeningTree() {
    FreeSubtree(opening_tree.tree_root);
    opening_tree.tree_root = nullptr;
}
