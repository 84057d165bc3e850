// Book files. Both readers decode and check every record into a scratch list and only then replace the
// book: a count that the file cannot hold, an early end, a field out of range or trailing bytes end the
// program with a clear text instead of a partial load. Binary fields are packed little-endian byte by
// byte, so the format does not depend on the host; text books are tokenised whole, with every number
// range-checked rather than left to scanf.
#include "othello/engine/book/book_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/byte_order.h"
#include "common/file_write.h"
#include "othello/engine/core/fatal.h"

namespace {

const char kOpenFailed[] = "Could not open database file";
const char kCreateFailed[] = "Could not create database file";
const char kWrongMagic[] = "Wrong checksum, might be an old version";
const char kEndsEarly[] = "Book file ends before its last record";
const char kTrailingData[] = "Book file has data after its last record";
const char kTooMany[] = "Book file announces too many positions";
const char kReadFailed[] = "Could not read database file";
const char kWriteFailed[] = "Could not write database file";
const char kDuplicate[] = "Book file holds one position twice: records";

std::vector<unsigned char> ReadWholeFile(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) FatalError("%s '%s'\n", kOpenFailed, path);
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) FatalError("%s '%s'\n", kReadFailed, path);
    return data;
}

[[noreturn]] void BadRecord(int record, const char* path) {
    FatalError("Bad record %d in book file '%s'\n", record, path);
}

// Replaces the book in memory by the checked records. Two records of one position are a damaged file:
// lookups could only ever find one of them, and the index would probe past every copy on each insert.
// Sorting the codes finds them in n log n, before the index is built.
void InstallBook(const std::vector<BookPosition>& records, const char* path) {
    std::vector<std::pair<uint64_t, int>> codes(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        codes[i] = {static_cast<uint64_t>(static_cast<uint32_t>(records[i].code1)) << 32 |
                        static_cast<uint32_t>(records[i].code2),
                    static_cast<int>(i)};
    std::sort(codes.begin(), codes.end());
    for (size_t i = 1; i < codes.size(); ++i)
        if (codes[i].first == codes[i - 1].first)
            FatalError("%s %d and %d in '%s'\n", kDuplicate, codes[i - 1].second, codes[i].second, path);
    const int count = static_cast<int>(records.size());
    book.book_position_count = 0;
    ReserveBookPositions(count + 1000);
    if (count > 0) std::memcpy(book.book_positions, records.data(), sizeof(BookPosition) * records.size());
    book.book_position_count = count;
    RebuildBookIndex();
}

// Decimal tokens of a text book, each ended by white space or the end of the text.
class TextTokens {
public:
    explicit TextTokens(const std::vector<unsigned char>& data) : text_(data.begin(), data.end()) {}

    enum Result { kOk, kEnd, kBad };

    Result Next(long long* value) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return kEnd;
        const size_t start = pos_;
        if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
        const size_t digits = pos_;
        long long magnitude = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (magnitude < 100000000000LL) magnitude = magnitude * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (pos_ == digits || (pos_ < text_.size() && !IsBlank(text_[pos_]))) {
            pos_ = start;
            return kBad;
        }
        *value = text_[start] == '-' ? -magnitude : magnitude;
        return kOk;
    }

    bool AtEnd() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        return pos_ >= text_.size();
    }

private:
    static bool IsBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    std::string text_;
    size_t pos_ = 0;
};

// Writes a book file through a temporary file beside it, renamed over the target only once every byte
// has been written and the file closed.
template <typename WriteBody> void WriteBookFile(const char* path, const char* mode, WriteBody write_body) {
    std::string temporary;
    FILE* file = CreateTemporaryBeside(path, mode, &temporary);
    if (file == nullptr) FatalError("%s '%s'\n", kCreateFailed, path);
    const bool written = write_body(file);
    if (!FinishTemporary(file, temporary, path, written)) FatalError("%s '%s'\n", kWriteFailed, path);
}

} // namespace

bool IsUsableBookRecord(const BookPosition& position) {
    return (position.code1 >= 0 || position.code1 == INT32_MIN) &&
           (position.code2 >= 0 || position.code2 == INT32_MIN) && IsValidAltMove(position.alt_move);
}

void ReadBookBinary(const char* path) {
    // Read in pieces after the header is checked, so a damaged count never makes us take in a whole
    // unrelated file or reserve what the file cannot hold.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (file == nullptr) FatalError("%s '%s'\n", kOpenFailed, path);
    unsigned char header[BOOK_HEADER_BYTES];
    const size_t header_bytes = std::fread(header, 1, sizeof header, file.get());
    if (header_bytes < 4) FatalError("%s '%s'\n", std::ferror(file.get()) ? kReadFailed : kEndsEarly, path);
    if (ReadI16Le(header) != BOOK_MAGIC1 || ReadI16Le(header + 2) != BOOK_MAGIC2)
        FatalError("%s: %s", kWrongMagic, path);
    if (header_bytes < sizeof header) FatalError("%s '%s'\n", kEndsEarly, path);
    const int32_t count = ReadI32Le(header + 4);
    if (count < 0 || count > BOOK_FILE_MAX_POSITIONS) FatalError("%s '%s'\n", kTooMany, path);

    std::vector<BookPosition> records;
    constexpr int kChunk = 4096;
    std::vector<unsigned char> chunk(static_cast<size_t>(kChunk) * BOOK_RECORD_BYTES);
    for (int first = 0; first < count; first += kChunk) {
        const int n = count - first < kChunk ? count - first : kChunk;
        const size_t wanted = static_cast<size_t>(n) * BOOK_RECORD_BYTES;
        if (std::fread(chunk.data(), 1, wanted, file.get()) != wanted)
            FatalError("%s '%s'\n", std::ferror(file.get()) ? kReadFailed : kEndsEarly, path);
        for (int i = 0; i < n; ++i) {
            const unsigned char* p = &chunk[static_cast<size_t>(i) * BOOK_RECORD_BYTES];
            BookPosition position;
            position.code1 = ReadI32Le(p);
            position.code2 = ReadI32Le(p + 4);
            position.black_value = ReadI16Le(p + 8);
            position.white_value = ReadI16Le(p + 10);
            position.alt_move = ReadI16Le(p + 12);
            position.alt_value = ReadI16Le(p + 14);
            position.flags = ReadU16Le(p + 16);
            if (!IsUsableBookRecord(position)) BadRecord(first + i, path);
            records.push_back(position);
        }
    }
    if (std::fgetc(file.get()) != EOF) FatalError("%s '%s'\n", kTrailingData, path);
    if (std::ferror(file.get())) FatalError("%s '%s'\n", kReadFailed, path);
    InstallBook(records, path);
}

void ReadBookText(const char* path) {
    const std::vector<unsigned char> data = ReadWholeFile(path);
    TextTokens tokens(data);
    long long magic1 = 0, magic2 = 0, count = 0;
    const TextTokens::Result first = tokens.Next(&magic1);
    const TextTokens::Result second = first == TextTokens::kOk ? tokens.Next(&magic2) : first;
    if (first == TextTokens::kEnd || second == TextTokens::kEnd) FatalError("%s '%s'\n", kEndsEarly, path);
    if (first != TextTokens::kOk || second != TextTokens::kOk || magic1 != BOOK_MAGIC1 ||
        magic2 != BOOK_MAGIC2)
        FatalError("%s: %s", kWrongMagic, path);
    const TextTokens::Result counted = tokens.Next(&count);
    if (counted == TextTokens::kEnd) FatalError("%s '%s'\n", kEndsEarly, path);
    if (counted != TextTokens::kOk || count < 0 || count > BOOK_FILE_MAX_POSITIONS)
        FatalError("%s '%s'\n", kTooMany, path);

    std::vector<BookPosition> records;
    // A record takes at least 14 characters, which bounds what a short file can make us reserve.
    records.reserve(static_cast<size_t>(count) < data.size() / 14 ? static_cast<size_t>(count)
                                                                  : data.size() / 14);
    for (int i = 0; i < count; ++i) {
        long long field[7];
        for (int f = 0; f < 7; ++f) {
            const TextTokens::Result result = tokens.Next(&field[f]);
            if (result == TextTokens::kEnd) FatalError("%s '%s'\n", kEndsEarly, path);
            if (result == TextTokens::kBad) BadRecord(i, path);
        }
        for (int f = 0; f < 2; ++f)
            if (field[f] < INT32_MIN || field[f] > INT32_MAX) BadRecord(i, path);
        for (int f = 2; f < 6; ++f)
            if (field[f] < INT16_MIN || field[f] > INT16_MAX) BadRecord(i, path);
        // Flags are written unsigned; a signed form of the same 16 bits is read too.
        if (field[6] < INT16_MIN || field[6] > UINT16_MAX) BadRecord(i, path);
        BookPosition position;
        position.code1 = static_cast<int32_t>(field[0]);
        position.code2 = static_cast<int32_t>(field[1]);
        position.black_value = static_cast<int16_t>(field[2]);
        position.white_value = static_cast<int16_t>(field[3]);
        position.alt_move = static_cast<int16_t>(field[4]);
        position.alt_value = static_cast<int16_t>(field[5]);
        position.flags = static_cast<uint16_t>(field[6] & 0xFFFF);
        if (!IsUsableBookRecord(position)) BadRecord(i, path);
        records.push_back(position);
    }
    if (!tokens.AtEnd()) FatalError("%s '%s'\n", kTrailingData, path);
    InstallBook(records, path);
}

void WriteBookBinary(const char* path) {
    WriteBookFile(path, "wb", [](FILE* file) {
        unsigned char header[BOOK_HEADER_BYTES];
        WriteU16Le(header, BOOK_MAGIC1);
        WriteU16Le(header + 2, BOOK_MAGIC2);
        WriteU32Le(header + 4, book.book_position_count);
        if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
        unsigned char record[BOOK_RECORD_BYTES];
        for (int i = 0; i < book.book_position_count; ++i) {
            const BookPosition& position = book.book_positions[i];
            WriteU32Le(record, position.code1);
            WriteU32Le(record + 4, position.code2);
            WriteU16Le(record + 8, position.black_value);
            WriteU16Le(record + 10, position.white_value);
            WriteU16Le(record + 12, position.alt_move);
            WriteU16Le(record + 14, position.alt_value);
            WriteU16Le(record + 16, position.flags);
            if (std::fwrite(record, 1, sizeof record, file) != sizeof record) return false;
        }
        return true;
    });
}

void WriteBookText(const char* path) {
    WriteBookFile(path, "w", [](FILE* file) {
        if (std::fprintf(file, "%d\n%d\n%d\n", BOOK_MAGIC1, BOOK_MAGIC2, book.book_position_count) < 0)
            return false;
        for (int i = 0; i < book.book_position_count; ++i) {
            const BookPosition& position = book.book_positions[i];
            if (std::fprintf(file, "%d %d %d %d %d %d %u\n", position.code1, position.code2,
                             position.black_value, position.white_value, position.alt_move,
                             position.alt_value, static_cast<unsigned>(position.flags)) < 0)
                return false;
        }
        return true;
    });
}
