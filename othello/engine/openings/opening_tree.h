// The built-in tree of opening lines. The compiled-in lines (opening_lines.cpp) become a tree of
// positions with how often each continuation was played; at play the move computation asks it first
// whether the position lies on a line and gets a continuation chosen in proportion to its frequency, in a
// random one of the position's symmetric orientations. The tree keeps a board, symmetry maps and position
// hashes of its own, independent of the global board and of the book's codes; its hashes are drawn from
// the clock-seeded stream and never stored.
#pragma once

#include <cstdint>

// One compiled-in line: the first shared_plies moves of the previous line followed by move_text (two
// lower-case characters a move, column letter then row digit). Lines start with Black's f5.
struct OpeningLine {
    int32_t shared_plies;
    int32_t frequency;
    const char* move_text;
};

extern const OpeningLine opening_lines[];
extern const int opening_line_count;

struct OpeningTreeNode {
    uint32_t hash1;
    uint32_t hash2;
    int32_t match_state; // used by the game-database search
    int32_t frequency;   // a line's last node: its frequency; any other node: the sum of its children's
    int32_t match_symmetry;
    int8_t first_child_move;  // the square of the move to the first child
    int8_t next_sibling_move; // the square of the move from the parent to the next sibling
    OpeningTreeNode* first_child;
    OpeningTreeNode* next_sibling;
    OpeningTreeNode* parent;
};

constexpr int TREE_ROW_PATTERNS = 6561; // 3^8
// PickTreeOpening's sort flag (it sorts a private list and chooses the same move either way).
enum class TreeOrder { UNSORTED_CONTINUATIONS, SORTED_CONTINUATIONS };

// The tree and what it works with. One object, `opening_tree`, which lives with the process: the root
// (the start position; the nodes live as long as the process), the tree's own board (the engine's cell
// codes; its frame never holds a disc) and the colour to move on it, the hash codes by row slot and
// pattern (drawn from the clock-seeded stream, never stored), the eight square maps and their inverses,
// and the row and column patterns of the last board given to TreeBoardPatterns. The engine's
// construction builds it (PrepareOpeningTree); play only reads it, and the game-database search writes
// only the nodes' match state and symmetry.
struct OpeningTreeState {
    OpeningTreeNode* tree_root = nullptr;
    int tree_board[100] = {};
    int tree_side = 0; // SQ_BLACK
    uint32_t tree_codes_a[8][TREE_ROW_PATTERNS] = {};
    uint32_t tree_codes_b[8][TREE_ROW_PATTERNS] = {};
    int tree_symmetry_maps[8][100] = {};
    int tree_inverse_maps[8][100] = {};
    int tree_row_patterns[8] = {};
    int tree_column_patterns[8] = {};
};

extern OpeningTreeState opening_tree;

// The tree alone (new codes, new nodes), leaving the game database as it is (PrepareOpeningTree in
// setup.h clears it first).
void BuildOpeningTree();
// A continuation of the lines for side to move on board, or -1. SORTED_CONTINUATIONS asks for the
// continuations in order of weight, which does not change the choice; it is accepted and has no effect.
int PickTreeOpening(const int* board, int side, TreeOrder order);

void BuildTreeSymmetryMaps();
void DrawTreeCodes();
void LoadOpeningLines();
// Builds the tree from a table of lines; a line that does not replay ends the program.
void LoadOpeningLinesFrom(const OpeningLine* lines, int count);
void ResetTreeBoard();
int TreeFlipDiscs(int square, int colour, int opponent);
void TreeBoardPatterns(const int* board);
void TreePositionHash(uint32_t* h1, uint32_t* h2);
void TreeSymmetricHashes(uint32_t* h1, uint32_t* h2);
OpeningTreeNode* NewTreeNode(OpeningTreeNode* parent);
void SumTreeFrequencies(OpeningTreeNode* node);
// Adds, for every node at target_depth below node that matches (h1[perm[k]], h2[perm[k]]) for the first
// such k, the frequencies of its children to the weights of their squares brought back onto the board.
void AccumulateTreeMoves(const OpeningTreeNode* node, int depth, int target_depth, const uint32_t* h1,
                         const uint32_t* h2, const int* perm, int* weights);
// The weight of every square of board (side to move by disc parity) under the symmetry order perm;
// returns their sum. PickTreeOpening draws from these.
int TreeMoveWeights(const int* board, const int* perm, int* weights);
// Frees every node of the tree.
void FreeOpeningTree();
