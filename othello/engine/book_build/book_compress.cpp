// The compressed book. Writing walks the book from the start position with the walk flag as the
// "not yet written" mark, so a position reached by several move orders (or by mirror-image moves) is
// written once, under the first parent that reaches it; a position and its siblings always have the same
// number of discs, so a child listed under its parent is still unwritten when its turn comes. Expanding
// reads the whole file, checks its shape, replays every move with a legality check and codes every
// position before the book file is created, so a damaged file never leaves half a book.
#include "othello/engine/book_build/book_compress.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/byte_order.h"
#include "common/file_write.h"
#include "othello/engine/book/book.h"
#include "othello/engine/book/book_file.h"
#include "othello/engine/book_build/book_walk.h"
#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/core/flip.h"

namespace {

const char kOpenFailed[] = "Could not open database file";
const char kCreateFailed[] = "Could not create database file";

void WriteWholeFile(const char* path, const std::vector<unsigned char>& bytes) {
    if (!WriteFileReplacing(path, bytes.data(), bytes.size())) FatalError("%s '%s'\n", kCreateFailed, path);
}

struct CompressedTree {
    std::vector<int> order;        // record numbers in walk order
    std::vector<int> child_counts; // by walk position
    std::vector<int> moves;        // each position's moves to its children, walk order
};

// Walks the record on the board and, below it, every flagged record not yet written.
void CollectBookTree(int record, CompressedTree* tree) {
    BookPosition& position = book.book_positions[record];
    assert(position.flags & BOOK_FLAG_MARK);
    const int walk_position = static_cast<int>(tree->order.size());
    tree->order.push_back(record);
    tree->child_counts.push_back(0);
    ReportBookProgress("compress", walk_position + 1, book.book_position_count);

    const int side = BookSideToMove(position);
    int children[64], child_moves[64], child_count = 0;
    ForEachBookChild(side, [&](int move, int child) {
        if (child < 0 || !(book.book_positions[child].flags & BOOK_FLAG_MARK)) return;
        for (int j = 0; j < child_count; ++j)
            if (children[j] == child) return;
        children[child_count] = child;
        child_moves[child_count++] = move;
        tree->moves.push_back(move);
    });
    tree->child_counts[walk_position] = child_count;
    for (int j = 0; j < child_count; ++j) {
        ApplyMoveUnhashed(side, child_moves[j]);
        CollectBookTree(children[j], tree);
        RetractMoveUnhashed(side, child_moves[j]);
    }
    position.flags = static_cast<uint16_t>(position.flags & ~BOOK_FLAG_MARK);
}

// The checked contents of a compressed file.
struct CompressedFile {
    int positions = 0;
    int moves = 0;
    std::vector<unsigned char> bytes;
    const unsigned char* child_counts() const { return bytes.data() + COMPRESSED_HEADER_BYTES; }
    const unsigned char* move_list() const { return child_counts() + 2 * static_cast<size_t>(positions); }
    const unsigned char* values() const { return move_list() + 2 * static_cast<size_t>(moves); }
    const unsigned char* alt_moves() const { return values() + 4 * static_cast<size_t>(positions); }
    const unsigned char* alt_values() const { return alt_moves() + 2 * static_cast<size_t>(positions); }
    const unsigned char* flags() const { return alt_values() + 2 * static_cast<size_t>(positions); }
};

void ReadCompressedFile(const char* path, CompressedFile* file) {
    const std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path, "rb"), &std::fclose);
    if (in == nullptr) FatalError("%s '%s'\n", kOpenFailed, path);
    unsigned char header[COMPRESSED_HEADER_BYTES];
    if (std::fread(header, 1, sizeof header, in.get()) != sizeof header)
        FatalError("%s '%s'\n", "Compressed book ends early", path);
    file->positions = ReadI32Le(header);
    file->moves = ReadI32Le(header + 4);
    if (file->positions < 0 || file->positions > BOOK_FILE_MAX_POSITIONS || file->moves < 0 ||
        file->moves != (file->positions > 0 ? file->positions - 1 : 0))
        FatalError("%s '%s'\n", "Compressed book has bad counts", path);
    const size_t size = COMPRESSED_HEADER_BYTES +
                        static_cast<size_t>(file->positions) * COMPRESSED_POSITION_BYTES +
                        static_cast<size_t>(file->moves) * COMPRESSED_MOVE_BYTES;
    file->bytes.assign(header, header + sizeof header);
    file->bytes.resize(size);
    const size_t wanted = size - COMPRESSED_HEADER_BYTES;
    if (std::fread(file->bytes.data() + COMPRESSED_HEADER_BYTES, 1, wanted, in.get()) != wanted)
        FatalError("%s '%s'\n", "Compressed book ends early", path);
    if (std::fgetc(in.get()) != EOF) FatalError("%s '%s'\n", "Compressed book has data after its end", path);
}

// Rebuilds the records below the board's position from the file, checking as it goes.
class TreeExpander {
public:
    TreeExpander(const CompressedFile& file, const char* path) : file_(file), path_(path) {
        records_.reserve(static_cast<size_t>(file.positions));
    }

    void Expand() {
        if (file_.positions > 0) ExpandNode();
        if (next_position_ != file_.positions || next_move_ != file_.moves)
            FatalError("Compressed book '%s': the tree does not use up the file\n", path_);
    }
    const std::vector<BookPosition>& records() const { return records_; }

private:
    void ExpandNode() {
        if (next_position_ >= file_.positions)
            FatalError("Compressed book '%s': the tree needs more positions than the file holds\n", path_);
        const int n = next_position_++;
        BookPosition record;
        int symmetry;
        BookPositionCode(&record.code1, &record.code2, &symmetry);
        record.black_value = static_cast<int16_t>(ReadI16Le(file_.values() + 4 * static_cast<size_t>(n)));
        record.white_value = static_cast<int16_t>(ReadI16Le(file_.values() + 4 * static_cast<size_t>(n) + 2));
        record.alt_move = static_cast<int16_t>(ReadI16Le(file_.alt_moves() + 2 * static_cast<size_t>(n)));
        record.alt_value = static_cast<int16_t>(ReadI16Le(file_.alt_values() + 2 * static_cast<size_t>(n)));
        record.flags = static_cast<uint16_t>(ReadI16Le(file_.flags() + 2 * static_cast<size_t>(n)));
        if (!IsUsableBookRecord(record))
            FatalError("Compressed book '%s': bad record at position %d\n", path_, n);
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(record.code1)) << 32) |
                             static_cast<uint32_t>(record.code2);
        if (!codes_.insert(key).second)
            FatalError("Compressed book '%s': position %d is already in the tree\n", path_, n);
        records_.push_back(record);
        ReportBookProgress("expand", n + 1, file_.positions);

        const int children = ReadI16Le(file_.child_counts() + 2 * static_cast<size_t>(n));
        if (children < 0 || children > 60 || children > file_.moves - next_move_)
            FatalError("Compressed book '%s': bad child count at position %d\n", path_, n);
        const int first_move = next_move_;
        next_move_ += children;
        const int side = BookSideToMove(record);
        for (int j = 0; j < children; ++j) {
            const int move = ReadI16Le(file_.move_list() + 2 * static_cast<size_t>(first_move + j));
            if (!ValidateMove(move, side))
                FatalError("Compressed book '%s': move %d of position %d flips no disc\n", path_, move, n);
            ApplyMoveUnhashed(side, move);
            ExpandNode();
            RetractMoveUnhashed(side, move);
        }
    }

    const CompressedFile& file_;
    const char* path_;
    std::vector<BookPosition> records_;
    std::unordered_set<uint64_t> codes_;
    int next_position_ = 0;
    int next_move_ = 0;
};

} // namespace

void WriteCompressedBook(const char* path) {
    // The start position; every record flagged for the walk.
    PrepareBookWalk();
    CompressedTree tree;
    MarkAllBookPositions();
    // The walk from the start position's record; records the walk cannot reach are not written.
    const int start = BookStartRecord();
    if (start >= 0) CollectBookTree(start, &tree);
    ClearAllBookMarks();

    // The file: the counts, the child counts, the moves, then the records' fields in walk order.
    const int n = static_cast<int>(tree.order.size());
    const int m = static_cast<int>(tree.moves.size());
    assert(n == 0 || m == n - 1);
    std::vector<unsigned char> bytes;
    bytes.reserve(COMPRESSED_HEADER_BYTES + static_cast<size_t>(n) * COMPRESSED_POSITION_BYTES +
                  static_cast<size_t>(m) * COMPRESSED_MOVE_BYTES);
    AppendU32Le(&bytes, n);
    AppendU32Le(&bytes, m);
    for (int count : tree.child_counts) AppendU16Le(&bytes, count);
    for (int move : tree.moves) AppendU16Le(&bytes, move);
    for (int record : tree.order) {
        AppendU16Le(&bytes, book.book_positions[record].black_value);
        AppendU16Le(&bytes, book.book_positions[record].white_value);
    }
    for (int record : tree.order) AppendU16Le(&bytes, book.book_positions[record].alt_move);
    for (int record : tree.order) AppendU16Le(&bytes, book.book_positions[record].alt_value);
    for (int record : tree.order) AppendU16Le(&bytes, book.book_positions[record].flags);
    WriteWholeFile(path, bytes);
}

void ExpandCompressedBook(const char* compressed_path, const char* book_path) {
    // The compressed file read whole.
    CompressedFile file;
    ReadCompressedFile(compressed_path, &file);
    // The records rebuilt by replaying the tree's moves from the start position; every record is built
    // and checked before the book file is created.
    PrepareBookWalk();
    TreeExpander expander(file, compressed_path);
    expander.Expand();

    std::vector<unsigned char> bytes;
    bytes.reserve(BOOK_HEADER_BYTES + expander.records().size() * BOOK_RECORD_BYTES);
    AppendU16Le(&bytes, BOOK_MAGIC1);
    AppendU16Le(&bytes, BOOK_MAGIC2);
    AppendU32Le(&bytes, static_cast<int32_t>(expander.records().size()));
    for (const BookPosition& record : expander.records()) {
        AppendU32Le(&bytes, record.code1);
        AppendU32Le(&bytes, record.code2);
        AppendU16Le(&bytes, record.black_value);
        AppendU16Le(&bytes, record.white_value);
        AppendU16Le(&bytes, record.alt_move);
        AppendU16Le(&bytes, record.alt_value);
        AppendU16Le(&bytes, record.flags);
    }
    // The book file written whole.
    WriteWholeFile(book_path, bytes);
}
