// The opening tree: the compiled-in lines obey the facts the data must keep and load; the tree built from
// the five lines every table starts with, the eight orientation hashes against hashing the turned boards,
// and the weights and choices of continuations on the board and on its images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/core/bitboard.h"
#include "othello/engine/core/pattern.h"
#include "othello/engine/core/random.h"
#include "othello/engine/openings/opening_tree.h"
#include "othello/engine/play/setup.h"

using book_fixture::GoTo;
using book_fixture::RandomPosition;
using book_fixture::Square;

namespace {

// The full moves of every compiled-in line.
std::vector<std::string> FullLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < opening_line_count; ++i) {
        const OpeningLine& line = opening_lines[i];
        const std::string shared = i == 0 ? std::string() : lines.back().substr(0, 2 * line.shared_plies);
        lines.push_back(shared + line.move_text);
    }
    return lines;
}

// The five lines every table starts with: the tree tests work on these alone.
const OpeningLine kGivenLines[5] = {
    {0, 52, "f5f4e3d2e2"}, {3, 58, "f2e2"}, {3, 101, "d6f3"}, {3, 59, "f6d3e2f3"}, {5, 66, "c4"}};

class OpeningTreeTest : public ::testing::Test {
protected:
    // The line tables are built before the tree is drawn because DrawTreeCodes asserts that
    // digit_reversal is already filled.
    void SetUp() override {
        InitMoveTables();
        SetNaturalMoveOrder();
        BuildLineTables();
        DrawTestKeysAndTree(3);
    }
    void TearDown() override { FreeOpeningTree(); }
    // The fixed seed makes the tree codes the same on every run. PrepareOpeningTree builds the
    // tree from the compiled table, and LoadOpeningLinesFrom then frees it and rebuilds it from
    // the five given lines alone, so the tests below see only those.
    static void DrawTestKeysAndTree(uint32_t seed) {
        test_support::DrawTestKeys(seed);
        PrepareOpeningTree();
        LoadOpeningLinesFrom(kGivenLines, 5);
    }
    // Weights of the continuations on the current board, with the symmetries tried in order perm.
    static std::vector<int> Weights(const int* perm) {
        int weights[100];
        // TreeMoveWeights zeroes all 100 entries, frame included, so the whole vector can be
        // compared with an expected one.
        TreeMoveWeights(pos.board, perm, weights);
        return std::vector<int>(weights, weights + 100);
    }
};

const int kIdentity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
// The root's frequency is 336: each line's last node holds its own frequency and every other node
// sums its children.
const int kLineTotal = 52 + 58 + 101 + 59 + 66;

} // namespace

// Checks the facts the compiled table must keep. It has 369 lines, and the first five are the
// given lines. Every line starts with f5 and has a frequency from 48 to 134. Every move replays
// legally with no pass. No line is a prefix of another. The longest line is 27 moves.
TEST_F(OpeningTreeTest, CompiledLinesKeepTheFactsOfTheData) {
    EXPECT_EQ(opening_line_count, 369);
    ASSERT_GE(opening_line_count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(opening_lines[i].shared_plies, kGivenLines[i].shared_plies) << i;
        EXPECT_EQ(opening_lines[i].frequency, kGivenLines[i].frequency) << i;
        EXPECT_STREQ(opening_lines[i].move_text, kGivenLines[i].move_text) << i;
    }
    const std::vector<std::string> lines = FullLines();
    size_t longest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_EQ(line.substr(0, 2), "f5") << i;
        longest = std::max(longest, line.size() / 2);
        EXPECT_GE(opening_lines[i].frequency, 48) << i;
        EXPECT_LE(opening_lines[i].frequency, 134) << i;
        // Every move flips for the side to move: no passes, nothing illegal.
        test_support::SetUpPosition(test_support::START_POSITION, SQ_BLACK);
        int side = SQ_BLACK;
        for (size_t m = 0; m < line.size(); m += 2) {
            const int square = Square(line.c_str() + m);
            ASSERT_EQ(pos.board[square], SQ_EMPTY) << "line " << i << " move " << m / 2;
            ASSERT_GT(ApplyMove(side, square, HashUpdate::HASH_UPDATED), 0)
                << "line " << i << " move " << m / 2;
            side = OpponentOf(side);
        }
        // compare(0, line.size(), line) is 0 when lines[j] begins with line i. In that case line
        // i's last node would gain children and its frequency would be overwritten by their sum.
        for (size_t j = 0; j < lines.size(); ++j)
            if (j != i) {
                EXPECT_NE(lines[j].compare(0, line.size(), line), 0) << i << " is a prefix of " << j;
            }
    }
    EXPECT_EQ(longest, 27u);
}

TEST_F(OpeningTreeTest, TreeHoldsTheLinesWithSummedFrequencies) {
    ASSERT_NE(opening_tree.tree_root, nullptr);
    // Every line starts with f5, so the root has exactly one child.
    EXPECT_EQ(opening_tree.tree_root->frequency, kLineTotal);
    EXPECT_EQ(opening_tree.tree_root->first_child_move, Square("f5"));
    ASSERT_NE(opening_tree.tree_root->first_child, nullptr);
    EXPECT_EQ(opening_tree.tree_root->first_child->next_sibling, nullptr);

    // f5 f4 e3 branches four ways, in the order the lines come.
    const OpeningTreeNode* e3 = opening_tree.tree_root->first_child->first_child->first_child;
    ASSERT_NE(e3, nullptr);
    EXPECT_EQ(e3->parent, opening_tree.tree_root->first_child->first_child);
    const int moves[4] = {Square("d2"), Square("f2"), Square("d6"), Square("f6")};
    const int frequencies[4] = {52, 58, 101, 59 + 66};
    int move = e3->first_child_move;
    int i = 0;
    for (const OpeningTreeNode* child = e3->first_child; child != nullptr; child = child->next_sibling, ++i) {
        ASSERT_LT(i, 4);
        EXPECT_EQ(move, moves[i]);
        EXPECT_EQ(child->frequency, frequencies[i]);
        move = child->next_sibling_move;
    }
    EXPECT_EQ(i, 4);

    // Each node holds the hash of its position.
    GoTo("f5f4e3f6d3c4");
    TreeBoardPatterns(pos.board);
    uint32_t h1, h2;
    TreePositionHash(&h1, &h2);
    const OpeningTreeNode* leaf =
        e3->first_child->next_sibling->next_sibling->next_sibling->first_child->first_child->next_sibling;
    EXPECT_EQ(leaf->hash1, h1);
    EXPECT_EQ(leaf->hash2, h2);
    EXPECT_EQ(leaf->frequency, 66);
    EXPECT_EQ(leaf->first_child, nullptr);
}

TEST_F(OpeningTreeTest, OrientationHashesAreTheHashesOfTheTurnedBoards) {
    // Samples every 37th pattern to check that the code of a digit-reversed row is the bit
    // reversal of the row's code. This is the property that lets TreeSymmetricHashes get four
    // orientations by bit reversal alone.
    for (int i = 0; i < TREE_ROW_PATTERNS; i += 37) {
        EXPECT_EQ(opening_tree.tree_codes_a[0][digit_reversal[i]],
                  ReverseBits32(opening_tree.tree_codes_a[0][i]));
        EXPECT_EQ(opening_tree.tree_codes_b[7][digit_reversal[i]],
                  ReverseBits32(opening_tree.tree_codes_b[7][i]));
    }
    std::mt19937 random(5);
    for (int game = 0; game < 30; ++game) {
        RandomPosition(&random, 2 * game);
        uint32_t h1[8], h2[8];
        TreeBoardPatterns(pos.board);
        TreeSymmetricHashes(h1, h2);
        for (int k = 0; k < 8; ++k) {
            int image[100];
            // The frame is copied first. Only the 64 inner cells are moved through map k, so the
            // image is hashed exactly as a turned board would be.
            for (int s = 0; s < 100; ++s) image[s] = pos.board[s];
            for (int r = 1; r <= 8; ++r)
                for (int c = 1; c <= 8; ++c)
                    image[opening_tree.tree_symmetry_maps[k][SquareOf(r, c)]] = pos.board[SquareOf(r, c)];
            TreeBoardPatterns(image);
            uint32_t a, b;
            TreePositionHash(&a, &b);
            EXPECT_EQ(h1[k], a) << "symmetry " << k;
            EXPECT_EQ(h2[k], b) << "symmetry " << k;
        }
    }
}

// Only symmetries 0, 2, 5 and 7 leave the start position as it is. Symmetries 1, 3, 4 and 6 are
// put first and match no node. The first keeping symmetry then maps f5 back through its inverse;
// for example, 2 gives e6. All 336 lands on that one square.
TEST_F(OpeningTreeTest, StartPositionGoesThroughTheFirstSymmetryThatKeepsIt) {
    GoTo("");
    struct Case {
        int first;
        const char* move;
    } cases[] = {{0, "f5"}, {2, "e6"}, {5, "c4"}, {7, "d3"}};
    for (const Case& test : cases) {
        // The symmetries that do not keep the start position come first and match nothing.
        const int perm[8] = {1, 3, 4, 6, test.first, 0, 2, 5};
        const std::vector<int> weights = Weights(perm);
        for (int s = 0; s < 100; ++s)
            EXPECT_EQ(weights[s], s == Square(test.move) ? kLineTotal : 0) << test.first << " square " << s;
    }
    std::set<int> picked;
    // Each draw must give one of the four images of f5, or -1. The draw r = NextRandom() % 336
    // matches no square when it is 0. Over 64 seeds, all four images must appear, under either
    // order flag.
    for (uint32_t seed = 0; seed < 64; ++seed) {
        SeedRandom(seed);
        const int move =
            PickTreeOpening(pos.board, SQ_BLACK,
                            seed % 2 ? TreeOrder::SORTED_CONTINUATIONS : TreeOrder::UNSORTED_CONTINUATIONS);
        EXPECT_TRUE(move == Square("d3") || move == Square("c4") || move == Square("f5") ||
                    move == Square("e6") || move == -1)
            << move;
        picked.insert(move);
    }
    EXPECT_EQ(picked.count(Square("d3")) + picked.count(Square("c4")) + picked.count(Square("f5")) +
                  picked.count(Square("e6")),
              4u);
}

TEST_F(OpeningTreeTest, RepliesAreWeighedOnEveryImageOfThePosition) {
    // After f5f4e3 the board holds seven discs, so by parity White is to move.
    GoTo("f5f4e3");
    int saved[100];
    std::memcpy(saved, pos.board, sizeof saved);
    const struct {
        const char* move;
        int weight;
    } replies[] = {{"d2", 52}, {"f2", 58}, {"d6", 101}, {"f6", 125}};
    for (int k = 0; k < 8; ++k) {
        // Only the inner cells are overwritten, so the frame of pos.board stays as it was. The
        // saved board is copied back at the end of each pass.
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 8; ++c)
                pos.board[opening_tree.tree_symmetry_maps[k][SquareOf(r, c)]] = saved[SquareOf(r, c)];
        std::vector<int> expected(100, 0);
        for (const auto& reply : replies)
            expected[opening_tree.tree_symmetry_maps[k][Square(reply.move)]] = reply.weight;
        EXPECT_EQ(Weights(kIdentity), expected) << "image " << k;
        for (uint32_t seed = 0; seed < 8; ++seed) {
            SeedRandom(seed);
            const int move = PickTreeOpening(pos.board, SQ_WHITE, TreeOrder::UNSORTED_CONTINUATIONS);
            // -1 is allowed because a draw of 0 picks nothing.
            if (move != -1) {
                EXPECT_GT(expected[move], 0) << "image " << k;
            }
        }
        std::memcpy(pos.board, saved, sizeof saved);
    }
}

// Covers each way a position can fall off the tree. Disc parity can contradict the side to move. A
// line's last node can have no children. A position can lie deeper than any node. A reply can be
// missing from the hashed children.
TEST_F(OpeningTreeTest, OffTheTreeOrOffParityGivesNoMove) {
    struct Case {
        const char* moves;
        int side;
    } cases[] = {
        {"f5", SQ_BLACK},           // five discs: Black cannot be to move
        {"", SQ_WHITE},             // four discs: White cannot be to move
        {"f5f4e3d2e2", SQ_WHITE},   // the end of a line
        {"f5f4e3d2e2f2", SQ_BLACK}, // one move beyond it
        {"f5d6", SQ_BLACK},         // a reply no line holds
    };
    for (const Case& test : cases) {
        GoTo(test.moves);
        for (uint32_t seed = 0; seed < 4; ++seed) {
            SeedRandom(seed);
            EXPECT_EQ(PickTreeOpening(pos.board, test.side, TreeOrder::UNSORTED_CONTINUATIONS), -1)
                << test.moves;
        }
    }
    GoTo("f5");
    SeedRandom(1);
    // After f5 the only continuation is f4, so any nonzero draw picks it, and seed 1 gives one.
    EXPECT_EQ(PickTreeOpening(pos.board, SQ_WHITE, TreeOrder::UNSORTED_CONTINUATIONS), Square("f4"));
}

// Each bad table ends the program with "Bad built-in opening line N", where N is the zero-based
// index of the failing record. "Shares all" fails because d = 2 is not below the previous length
// of 2. "Shares too little" fails because the first new move repeats the previous line's f4.
// "Occupied square" plays on the start disc e5. a1 flips for neither colour, so even a pass fails.
// Upper-case letters fall outside 'a' to 'h'.
TEST_F(OpeningTreeTest, BadTablesEndTheProgramAtStart) {
    struct Case {
        const char* name;
        std::vector<OpeningLine> lines;
        const char* text;
    } cases[] = {
        {"first line shares", {{1, 50, "f5f4"}}, "Bad built-in opening line 0"},
        {"shares all of the previous line", {{0, 50, "f5f4"}, {2, 50, "e3"}}, "Bad built-in opening line 1"},
        {"shares too little", {{0, 50, "f5f4"}, {1, 50, "f4e3"}}, "Bad built-in opening line 1"},
        {"not a square", {{0, 50, "f5i4"}}, "Bad built-in opening line 0"},
        {"upper case", {{0, 50, "F5"}}, "Bad built-in opening line 0"},
        {"odd text", {{0, 50, "f5f"}}, "Bad built-in opening line 0"},
        {"empty text", {{0, 50, ""}}, "Bad built-in opening line 0"},
        {"occupied square", {{0, 50, "f5e5"}}, "Bad built-in opening line 0"},
        {"flips for nobody", {{0, 50, "f5a1"}}, "Bad built-in opening line 0"},
        {"no frequency", {{0, 0, "f5f4"}}, "Bad built-in opening line 0"},
        {"too long",
         {{0, 50,
           "f5f4e3f6d3c4f5f4e3f6d3c4f5f4e3f6d3c4f5f4e3f6d3c4f5f4e3f6d3c4f5f4e3f6d3c4f5f4e3f6d3c4"
           "f5f4e3f6d3c4f5f4e3f6d3c4f5f4e3f6d3c4f5"}},
         "Bad built-in opening line 0"},
    };
    for (const Case& test : cases) {
        EXPECT_FATAL(LoadOpeningLinesFrom(test.lines.data(), static_cast<int>(test.lines.size())), test.text)
            << test.name;
    }
    // A good table loads after a bad one: the compiled one, whose root carries all its frequencies.
    LoadOpeningLines();
    int total = 0;
    for (int i = 0; i < opening_line_count; ++i) total += opening_lines[i].frequency;
    EXPECT_EQ(opening_tree.tree_root->frequency, total);
}
