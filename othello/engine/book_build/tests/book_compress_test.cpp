// The compressed book: write then expand gives back every reachable record with its codes and values in
// walk order, positions reached twice (mirror-image first moves, transpositions) once, unreachable ones
// not at all; damaged files of every kind are refused before a book file is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "othello/engine/book/book.h"
#include "othello/engine/book/book_file.h"
#include "othello/engine/book_build/book_compress.h"
#include "othello/engine/book_build/tests/book_build_fixture.h"
#include "othello/engine/tests/test_support.h"

using namespace book_build_fixture;

namespace {

using Records = std::map<uint64_t, BookPosition>;

// Puts code1 in the high 32 bits and code2 in the low 32; casting code2 through uint32_t first
// keeps a negative code2 from sign-extending over code1's half. Two records with equal codes get
// one key.
uint64_t Key(const BookPosition& p) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.code1)) << 32) | static_cast<uint32_t>(p.code2);
}

// Maps each record by its codes, so comparing two books ignores where records sit in the array; a
// later record with the same codes overwrites an earlier one.
Records BookRecords() {
    Records records;
    for (int i = 0; i < book.book_position_count; ++i)
        records[Key(book.book_positions[i])] = book.book_positions[i];
    return records;
}

// Compares the two codes and the five fields the first test fills at random.
bool SameRecord(const BookPosition& a, const BookPosition& b) {
    return a.code1 == b.code1 && a.code2 == b.code2 && a.black_value == b.black_value &&
           a.white_value == b.white_value && a.alt_move == b.alt_move && a.alt_value == b.alt_value &&
           a.flags == b.flags;
}

// Writes the compressed form of the book in memory and expands it into the book in memory.
void RoundTrip(const std::string& name) {
    // The book is read back only from the expanded file, and both files are removed afterwards.
    const std::string compressed = TemporaryPath(name + ".cmp");
    const std::string expanded = TemporaryPath(name + ".bin");
    WriteCompressedBook(compressed.c_str());
    ExpandCompressedBook(compressed.c_str(), expanded.c_str());
    // Replaces the book in memory with the expanded one, so callers must copy what they want to
    // compare beforehand.
    ReadBookBinary(expanded.c_str());
    std::remove(compressed.c_str());
    std::remove(expanded.c_str());
}

// Writes the low 16 bits of value little-endian at byte offset at; e.g. -7 becomes bytes 0xF9,
// 0xFF. The string must already reach at + 2.
void PutI16(std::string* bytes, size_t at, int value) {
    (*bytes)[at] = static_cast<char>(value & 0xFF);
    (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

class BookCompressTest : public BookBuildTest {};

} // namespace

TEST_F(BookCompressTest, WriteThenExpandGivesEveryRecordBackInWalkOrder) {
    SetFinalSolveEmpties(0);
    for (const char* game : {"f5d6c3d3c4f4c5b3c2", "f5d6c4d3c3f4", "d3c5f6f5e6e3", "c4e3f6e6f5g6",
                             "e6f4e3f6d3", "f5f6e6f4e3", WIPEOUT_GAME})
        AddGame(game, 48, GameValuing::ENTER_ONLY);
    // Give every field something to carry, flags and depth bits included.
    std::mt19937 rng(7);
    for (int i = 0; i < book.book_position_count; ++i) {
        BookPosition& p = book.book_positions[i];
        // rng() % 60001 - 30000 lies in -30000..30000, which fits int16_t.
        p.black_value = static_cast<int16_t>(static_cast<int>(rng() % 60001) - 30000);
        p.white_value = static_cast<int16_t>(static_cast<int>(rng() % 60001) - 30000);
        // Every third record gets ALT_MOVE_NOT_FOUND; the others get a square with row and column
        // in 1..8.
        p.alt_move =
            static_cast<int16_t>(i % 3 == 0 ? ALT_MOVE_NOT_FOUND : SquareOf(1 + i % 8, 1 + (i / 8) % 8));
        p.alt_value = static_cast<int16_t>(static_cast<int>(rng() % 20001) - 10000);
        // Keeps the low two bits already set, adds the learned flag at random and stores i % 40
        // (0..39) from bit 10 up.
        p.flags =
            static_cast<uint16_t>((p.flags & 3) | (rng() % 2 ? BOOK_FLAG_LEARNED : 0) | ((i % 40) << 10));
    }
    const Records before = BookRecords();
    const int count = book.book_position_count;
    RoundTrip("walk-order");
    // An equal count, together with the per-key check below, means no record is lost and none is
    // added.
    ASSERT_EQ(book.book_position_count, count);
    PrepareBookWalk();
    EXPECT_EQ(BookStartRecord(), 0); // the walk starts at the start position
    const Records after = BookRecords();
    // The map comparison checks contents only; order is checked only through the start record's
    // index above.
    for (const auto& [key, record] : before) {
        ASSERT_EQ(after.count(key), 1u);
        EXPECT_TRUE(SameRecord(after.at(key), record)) << "record " << key;
    }
    // Compressing the expanded book gives the same file again.
    const std::string first = TemporaryPath("again1.cmp"), second = TemporaryPath("again2.cmp");
    // The second file comes from a book that has been through one more write and expand, so equal
    // bytes mean that round trip changed nothing the file carries.
    WriteCompressedBook(first.c_str());
    RoundTrip("again");
    WriteCompressedBook(second.c_str());
    EXPECT_EQ(ReadText(first), ReadText(second));
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST_F(BookCompressTest, MirrorImageMovesAndUnreachableRecordsAreWrittenOnceOrNotAtAll) {
    SetFinalSolveEmpties(0);
    for (const char* game : {"f5", "d3", "c4", "e6"}) AddGame(game, 0, GameValuing::ENTER_ONLY);
    // The four first moves are mirror images, so only the start position and one record after the
    // first move are kept.
    ASSERT_EQ(book.book_position_count, 2);
    book_fixture::Add("f5d6c3", 0, 1, 2); // no path to it through the book
    const std::string path = TemporaryPath("mirror.cmp");
    WriteCompressedBook(path.c_str());
    const std::string bytes = ReadText(path);
    // One header, two positions and one move: the unreachable record and the other three first
    // moves add nothing. With the sizes the third test uses (8, 12, 2), that is 34 bytes.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(COMPRESSED_HEADER_BYTES + 2 * COMPRESSED_POSITION_BYTES +
                                                COMPRESSED_MOVE_BYTES));
    // Byte 0 is the low byte of the position count N (2) and byte 4 that of the move count M (1),
    // so M = N - 1.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 1);
    // No record keeps the walk flag.
    for (int i = 0; i < book.book_position_count; ++i)
        EXPECT_FALSE(book.book_positions[i].flags & BOOK_FLAG_MARK);

    // A book without the start position compresses to nothing.
    ClearBookPositions();
    ReserveBookPositions(10);
    // With no start position in the book, nothing is reachable from it.
    book_fixture::Add("f5", 0, 0, 0);
    WriteCompressedBook(path.c_str());
    // Eight zero bytes: a header with both counts zero and nothing after it.
    EXPECT_EQ(ReadText(path), std::string(8, '\0'));
    std::remove(path.c_str());
}

TEST_F(BookCompressTest, DamagedFilesAreRefusedBeforeAnyBookIsWritten) {
    SetFinalSolveEmpties(0);
    AddGame("f5d6", 0, GameValuing::ENTER_ONLY); // start, f5, f5d6: counts 1 1 0, moves f5 d6
    const std::string good_path = TemporaryPath("good.cmp");
    WriteCompressedBook(good_path.c_str());
    const std::string good = ReadText(good_path);
    // 8-byte header, three 12-byte positions and two 2-byte moves: 48 bytes.
    ASSERT_EQ(good.size(), 8u + 3 * 12 + 2 * 2);
    // Byte offsets into good: child counts from 8, two bytes per position; moves from 14 (f5 at
    // 14, d6 at 16); and a leaving-move field at 30.
    const size_t counts = 8, moves = 14, alt_moves = 18 + 12;

    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", good.substr(0, good.size() - 1), "ends early"});
    cases.push_back({"trailing byte", good + "x", "data after its end"});
    // Five bytes are shorter than the 8-byte header.
    cases.push_back({"header only", good.substr(0, 5), "ends early"});
    std::string b = good;
    // M becomes 3, equal to N instead of N - 1.
    b[4] = 3; // M = N
    cases.push_back({"moves not N - 1", b, "bad counts"});
    b = good;
    // Sets the sign bit of N's high byte.
    b[3] = static_cast<char>(0x80); // N negative
    cases.push_back({"negative count", b, "bad counts"});
    b = good;
    PutI16(&b, moves, 11); // a1 flips nothing
    cases.push_back({"move that flips nothing", b, "flips no disc"});
    b = good;
    PutI16(&b, moves + 2, 45); // an occupied square
    cases.push_back({"occupied square", b, "flips no disc"});
    b = good;
    PutI16(&b, moves, 99); // not a playing square
    cases.push_back({"outside the board", b, "flips no disc"});
    b = good;
    PutI16(&b, moves, -7);
    cases.push_back({"negative square", b, "flips no disc"});
    b = good;
    // Start now claims two children and f5 none, so the second move is read as a second child of
    // the start.
    PutI16(&b, counts, 2);
    PutI16(&b, counts + 2, 0);
    PutI16(&b, moves + 2, 34); // f5 and d3: the same position twice
    cases.push_back({"position twice", b, "already in the tree"});
    b = good;
    // Start claims no child, so the tree closes after one record while the file holds more.
    PutI16(&b, counts, 0);
    PutI16(&b, counts + 4, 1);
    cases.push_back({"tree ends early", b, "does not use up the file"});
    b = good;
    // f5d6 claims a child, but both moves are already used.
    PutI16(&b, counts + 4, 1);
    cases.push_back({"more moves than the file", b, "bad child count"});
    b = good;
    PutI16(&b, counts + 2, -1);
    cases.push_back({"negative child count", b, "bad child count"});
    b = good;
    PutI16(&b, alt_moves, 99);
    cases.push_back({"bad leaving move", b, "bad record"});

    const std::string path = TemporaryPath("bad.cmp");
    const std::string out = TemporaryPath("bad-out.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, c.bytes);
        // Removing the output first means a file left by an earlier case cannot decide this case's
        // check.
        std::remove(out.c_str());
        EXPECT_FATAL(ExpandCompressedBook(path.c_str(), out.c_str()), c.message);
        EXPECT_FALSE(FileExists(out));
    }
    EXPECT_FATAL(ExpandCompressedBook(TemporaryPath("missing.cmp").c_str(), out.c_str()),
                 "Could not open database file");
    std::remove(path.c_str());
    std::remove(good_path.c_str());
}
