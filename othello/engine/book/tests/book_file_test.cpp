// Book files: the shipped book, round trips of both formats, and damaged or unwritable files,
// which must end with a clear text and leave the book in memory and on disk as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_write.h"
#include "othello/engine/book/book.h"
#include "othello/engine/book/book_file.h"
#include "othello/engine/book/book_play.h"
#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/core/score.h"
#include "tests/folder_entries.h"

using book_fixture::BookTest;

namespace {

using Bytes = std::vector<unsigned char>;

// Each name gets the process id, so parallel runs of the test programs never share a file. For
// example, pid 4242 and "round.bin" give "/tmp/book_test_4242_round.bin" when TMPDIR is unset.
std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/book_test_" + std::to_string(getpid()) + "_" + name;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps the text exactly as given, so the "\r\n" line ends of the signed-flags case
// reach the reader unchanged.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Reads the whole file so that files can be compared byte for byte. A file that cannot be opened
// yields an empty vector.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends the lowest byte first and keeps the low `size` bytes. For example, 2718 with size 2
// gives 0x9E 0x0A, and -1 with size 4 gives four 0xFF bytes.
void PutLe(Bytes* bytes, long long value, int size) {
    for (int i = 0; i < size; ++i) bytes->push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

// A binary book: header words, count, and records of seven fields.
Bytes BinaryBook(int magic1, int magic2, long long count,
                 const std::vector<std::vector<long long>>& records) {
    // The layout is two 2-byte magic words, a 4-byte count, then 18 bytes per record (two 4-byte
    // codes and five 2-byte fields). The count is written as given, not taken from records.size(),
    // so cases can announce more or fewer records than they hold.
    Bytes bytes;
    PutLe(&bytes, magic1, 2);
    PutLe(&bytes, magic2, 2);
    PutLe(&bytes, count, 4);
    for (const std::vector<long long>& r : records) {
        PutLe(&bytes, r[0], 4);
        PutLe(&bytes, r[1], 4);
        for (int f = 2; f < 7; ++f) PutLe(&bytes, r[f], 2);
    }
    return bytes;
}

// Field order is code1, code2, black value, white value, alt move, alt value, flags, as FillBook
// stores them. The records sit at the edges of each field's range (INT32_MIN, INT32_MAX, -32768,
// 32767, 0xFFFF), so a round trip that truncates or sign-mangles a field shows up.
const std::vector<std::vector<long long>> kGoodRecords = {
    {1367877565, 1384641267, 128, -256, 56, 300, BOOK_FLAG_BLACK_MOVES | (4 << BOOK_DEPTH_SHIFT)},
    {INT32_MIN, 0, -30005, 30005, ALT_MOVE_NOT_FOUND, 9999, 0xFFFF},
    {0, INT32_MAX, 0, 0, ALT_MOVE_NONE, -32768, BOOK_FLAG_WHITE_MOVES | BOOK_FLAG_EXACT | BOOK_FLAG_WLD},
    {12, 34, 32767, -32768, 88, 32767, 0},
};

class BookFileTest : public BookTest {
protected:
    // Each path is tried both as a file and as a folder; the call that does not apply just fails.
    // rmdir only removes an empty folder, so files inside a folder are put ahead of it in paths_.
    void TearDown() override {
        for (const std::string& path : paths_) {
            std::remove(path.c_str());
            rmdir(path.c_str());
        }
        BookTest::TearDown();
    }
    // Registers the path for TearDown before handing it out, so a failing assertion still leaves
    // nothing behind.
    std::string Path(const std::string& name) {
        paths_.push_back(TempPath(name));
        return paths_.back();
    }
    // Fills the book with records of kGoodRecords.
    void FillBook() {
        // AddBookPosition takes the flags and returns the new record's index, through which the
        // four value fields are set afterwards.
        for (const std::vector<long long>& r : kGoodRecords) {
            const int n =
                AddBookPosition(static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[6]));
            book.book_positions[n].black_value = static_cast<int16_t>(r[2]);
            book.book_positions[n].white_value = static_cast<int16_t>(r[3]);
            book.book_positions[n].alt_move = static_cast<int16_t>(r[4]);
            book.book_positions[n].alt_value = static_cast<int16_t>(r[5]);
        }
    }
    // Copies only the used part of the array, so the copy stays valid after a later read replaces
    // the book.
    std::vector<BookPosition> Records() const {
        return std::vector<BookPosition>(book.book_positions, book.book_positions + book.book_position_count);
    }
    std::vector<std::string> paths_;
};

// Compares field by field and position by position, so a reader that reorders records fails too.
bool SameRecords(const std::vector<BookPosition>& a, const std::vector<BookPosition>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].code1 != b[i].code1 || a[i].code2 != b[i].code2 || a[i].black_value != b[i].black_value ||
            a[i].white_value != b[i].white_value || a[i].alt_move != b[i].alt_move ||
            a[i].alt_value != b[i].alt_value || a[i].flags != b[i].flags)
            return false;
    }
    return true;
}

} // namespace

TEST_F(BookFileTest, ShippedBookLoadsAndOurWriterGivesItBackByteForByte) {
    // Tests run beside the programs, where "book.bin" is copied.
    AttachBookFile("book.bin", BookFormat::BINARY_BOOK);
    // Capacity is the count plus room for 1000 more positions, the same rule the round trip checks
    // with 4 + 1000 = 1004.
    EXPECT_GT(book.book_position_count, 10000);
    EXPECT_EQ(book.book_position_capacity, book.book_position_count + 1000);
    EXPECT_EQ(book_play.book_path, "book.bin");
    EXPECT_EQ(book_play.book_is_binary, 1);
    for (int i = 0; i < book.book_position_count; ++i) {
        const BookPosition& p = book.book_positions[i];
        // Each record must be found at its own index. A second copy of a position, or a broken
        // index, would return another index or -1.
        ASSERT_EQ(FindBookPosition(p.code1, p.code2), i) << "a position twice, or lost by the index";
        ASSERT_FALSE(p.flags & BOOK_FLAG_MARK) << i;
        // A side to move, unless the game ended there (a wipe-out within the first moves).
        ASSERT_TRUE((p.flags & (BOOK_FLAG_BLACK_MOVES | BOOK_FLAG_WHITE_MOVES)) ||
                    (p.flags & BOOK_FLAG_EXACT))
            << i;
        ASSERT_NE(p.black_value, BOOK_NO_VALUE) << i; // minimax gave every position a value
    }

    const std::string written = Path("shipped.bin");
    WriteBookBinary(written.c_str());
    // Equal bytes mean the writer keeps the loaded order and every field exactly as read.
    EXPECT_EQ(ReadBytes("book.bin"), ReadBytes(written));
    const char* source = std::getenv("SOURCE_DIR");
    if (source != nullptr) {
        EXPECT_EQ(ReadBytes(std::string(source) + "/data/book.bin"), ReadBytes(written));
    }
}

TEST_F(BookFileTest, BothFormatsRoundTripEveryRecordInOrder) {
    FillBook();
    const std::vector<BookPosition> original = Records();
    const std::string binary = Path("round.bin");
    const std::string text = Path("round.txt");

    WriteBookBinary(binary.c_str());
    // The header words 2718 and 2818 and the count 4 come first, then the four records in
    // insertion order.
    EXPECT_EQ(ReadBytes(binary), BinaryBook(2718, 2818, 4, kGoodRecords));
    WriteBookText(text.c_str());

    ClearBookPositions();
    ReadBookBinary(binary.c_str());
    EXPECT_TRUE(SameRecords(Records(), original));
    EXPECT_EQ(book.book_position_capacity, 1004);
    for (const BookPosition& p : original) EXPECT_GE(FindBookPosition(p.code1, p.code2), 0);

    ClearBookPositions();
    ReadBookText(text.c_str());
    EXPECT_TRUE(SameRecords(Records(), original));
    // Reading replaces whatever book was in memory.
    ReadBookText(text.c_str());
    EXPECT_EQ(book.book_position_count, 4);

    // The text form: header lines, then the fields with flags unsigned.
    std::string expected = "2718\n2818\n4\n1367877565 1384641267 128 -256 56 300 4097\n";
    const Bytes text_bytes = ReadBytes(text);
    EXPECT_EQ(std::string(text_bytes.begin(), text_bytes.begin() + static_cast<long>(expected.size())),
              expected);
    // Record 1's flags of 0xFFFF must print as 65535, not -1.
    EXPECT_NE(std::string(text_bytes.begin(), text_bytes.end()).find(" 65535\n"), std::string::npos);
}

TEST_F(BookFileTest, DamagedBinaryBooksAreRefusedWhole) {
    std::vector<long long> bad_move = kGoodRecords[0];
    bad_move[4] = 19; // a frame square
    std::vector<long long> zero_move = kGoodRecords[0];
    zero_move[4] = 0;
    std::vector<long long> far_move = kGoodRecords[0];
    far_move[4] = 4000;
    std::vector<long long> negative_code = kGoodRecords[0];
    negative_code[1] = -5;
    // Dropping the last byte leaves a 17-byte record.
    Bytes short_record = BinaryBook(2718, 2818, 1, {kGoodRecords[0]});
    short_record.pop_back();
    Bytes trailing = BinaryBook(2718, 2818, 1, {kGoodRecords[0]});
    trailing.push_back(0);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* text;
    } cases[] = {
        {"swapped magic", BinaryBook(2818, 2718, 0, {}), "Wrong checksum, might be an old version: "},
        {"empty file", Bytes{}, "Book file ends before its last record"},
        {"no count", Bytes{0x9E, 0x0A, 0x02, 0x0B, 0}, "Book file ends before its last record"},
        {"missing record", BinaryBook(2718, 2818, 3, {kGoodRecords[0], kGoodRecords[1]}), "ends before"},
        {"cut record", short_record, "ends before"},
        {"trailing bytes", trailing, "Book file has data after its last record"},
        {"negative count", BinaryBook(2718, 2818, -1, {}), "Book file announces too many positions"},
        {"huge count", BinaryBook(2718, 2818, 0x7FFFFFFF, {}), "announces too many positions"},
        {"large count, no records", BinaryBook(2718, 2818, 5000000, {}), "ends before its last record"},
        {"frame square", BinaryBook(2718, 2818, 2, {kGoodRecords[1], bad_move}), "Bad record 1 in book file"},
        {"zero move", BinaryBook(2718, 2818, 1, {zero_move}), "Bad record 0"},
        {"far move", BinaryBook(2718, 2818, 1, {far_move}), "Bad record 0"},
        {"negative code", BinaryBook(2718, 2818, 1, {negative_code}), "Bad record 0"},
        {"one position twice",
         BinaryBook(2718, 2818, 4, {kGoodRecords[0], kGoodRecords[1], kGoodRecords[2], kGoodRecords[1]}),
         "Book file holds one position twice: records 1 and 3 in '"},
    };
    // A non-empty book is loaded first, so each refused read must leave these four records
    // untouched. Checking after every case shows that validation ends before the book in memory
    // changes.
    FillBook();
    const std::vector<BookPosition> before = Records();
    for (const Case& test : cases) {
        const std::string path = Path("damaged.bin");
        WriteBytes(path, test.bytes);
        EXPECT_FATAL(ReadBookBinary(path.c_str()), test.text) << test.name;
        EXPECT_TRUE(SameRecords(Records(), before)) << test.name;
    }
    EXPECT_FATAL(ReadBookBinary(TempPath("missing.bin").c_str()), "Could not open database file '");
}

TEST_F(BookFileTest, DamagedTextBooksAreRefusedWhole) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"swapped magic", "2818\n2718\n0\n", "Wrong checksum, might be an old version: "},
        {"word for magic", "book\n2818\n0\n", "Wrong checksum"},
        {"no count", "2718\n2818\n", "ends before its last record"},
        {"missing record", "2718\n2818\n2\n1 2 3 4 -1 6 1\n", "ends before its last record"},
        {"cut record", "2718\n2818\n1\n1 2 3 4 -1 6\n", "ends before its last record"},
        {"word in record", "2718\n2818\n1\n1 2 x 4 -1 6 1\n", "Bad record 0"},
        {"glued word", "2718\n2818\n1\n1 2 3 4 -1 6 1x\n", "Bad record 0"},
        {"value too big", "2718\n2818\n1\n1 2 32768 4 -1 6 1\n", "Bad record 0"},
        {"code too big", "2718\n2818\n1\n2147483648 2 3 4 -1 6 1\n", "Bad record 0"},
        {"flags too big", "2718\n2818\n1\n1 2 3 4 -1 6 65536\n", "Bad record 0"},
        {"frame move", "2718\n2818\n2\n1 2 3 4 -1 6 1\n1 2 3 4 90 6 1\n", "Bad record 1"},
        {"trailing record", "2718\n2818\n1\n1 2 3 4 -1 6 1\n1 2 3 4 -1 6 1\n",
         "has data after its last record"},
        {"negative count", "2718\n2818\n-3\n", "announces too many positions"},
        {"huge count", "2718\n2818\n99999999999999\n", "announces too many positions"},
        {"one position twice", "2718\n2818\n2\n1 2 3 4 -1 6 1\n1 2 5 6 -1 7 1\n",
         "holds one position twice: records 0 and 1"},
    };
    FillBook();
    const std::vector<BookPosition> before = Records();
    for (const Case& test : cases) {
        const std::string path = Path("damaged.txt");
        WriteText(path, test.text);
        EXPECT_FATAL(ReadBookText(path.c_str()), test.error) << test.name;
        EXPECT_TRUE(SameRecords(Records(), before)) << test.name;
    }
    // Flags written as a signed number by an older writer are the same 16 bits.
    const std::string path = Path("signed.txt");
    // Carriage returns are tolerated, and flags of -1 are read as the same 16 bits, 0xFFFF.
    WriteText(path, "2718\r\n2818\r\n1\r\n1 2 3 4 -1 6 -1\r\n");
    ReadBookText(path.c_str());
    ASSERT_EQ(book.book_position_count, 1);
    EXPECT_EQ(book.book_positions[0].flags, 0xFFFF);
}

TEST_F(BookFileTest, AFailedWriteLeavesTheOldBookInPlace) {
    FillBook();
    const std::string folder = Path("kept");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/kept.bin";
    // Putting the file first makes TearDown delete it before it tries rmdir on the folder.
    paths_.insert(paths_.begin(), path);
    WriteBookBinary(path.c_str());
    const Bytes before = ReadBytes(path);

    // A write cut short by a file size limit: the old book stays, and no temporary file is left.
    for (int i = 0; i < 2000; ++i) AddBookPosition(100 + i, 100 + i, 0);
    struct rlimit limit, small;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    small = limit;
    // Only the soft limit is lowered, so the original limit can be restored without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string binary = test_support::FatalTextOf([&] { WriteBookBinary(path.c_str()); });
    const std::string text = test_support::FatalTextOf([&] { WriteBookText(path.c_str()); });
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_NE(binary.find("Could not write database file '"), std::string::npos) << binary;
    EXPECT_NE(text.find("Could not write database file '"), std::string::npos) << text;
    // The old file must be unchanged byte for byte. The folder listing must show no leftover
    // temporary file from either failed write.
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(folder_entries::FolderEntries(folder), std::vector<std::string>{"kept.bin"});

    // The folder does not exist, so creating the file fails before any write.
    EXPECT_FATAL(WriteBookBinary(TempPath("no/such/folder/book.bin").c_str()),
                 "Could not create database file");
}

// Target names up to the folder's limit of 255 bytes work; the temporary name is cut to fit beside them.
TEST_F(BookFileTest, LongBookNamesAreWrittenAndTemporaryNamesNeverCollide) {
    FillBook();
    const std::string folder = Path("long");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // 251 bytes plus ".bin" make a 255-byte name, at the folder's limit, which leaves no room to
    // lengthen it for the temporary.
    const std::string path = folder + "/" + std::string(251, 'b') + ".bin";
    paths_.insert(paths_.begin(), path);
    WriteBookBinary(path.c_str());
    ClearBookPositions();
    ReadBookBinary(path.c_str());
    EXPECT_EQ(book.book_position_count, 4);
    EXPECT_EQ(folder_entries::FolderEntries(folder),
              std::vector<std::string>{path.substr(folder.size() + 1)});

    std::string first, second;
    // Two temporaries for the same target must get different names. Each name must sit in the
    // target's folder and stay within 255 bytes.
    FILE* a = CreateTemporaryBeside(path, "wb", &first);
    FILE* b = CreateTemporaryBeside(path, "wb", &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(first, second);
    EXPECT_LE(first.size() - folder.size() - 1, 255u);
    EXPECT_EQ(first.compare(0, folder.size() + 1, folder + "/"), 0);
    // A false flag removes that temporary and returns false. A true flag moves the second
    // temporary onto the target, so only the target remains.
    EXPECT_FALSE(FinishTemporary(a, first, path, false)); // a failed writer removes its own file only
    EXPECT_TRUE(FinishTemporary(b, second, path, true));
    EXPECT_EQ(folder_entries::FolderEntries(folder),
              std::vector<std::string>{path.substr(folder.size() + 1)});
}
