// Layout: header "CRTS", format version (u32), record count (u64), then the records, all little-endian.
// Record: black (8), white (8), game (4), score (1, signed), side (1), kind (1), solved empties (1).
#include "tools/othello/train/training_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/file_write.h"
#include "othello/engine/core/board.h"

namespace {

constexpr char MAGIC[4] = {'C', 'R', 'T', 'S'};
constexpr uint32_t VERSION = 1;
// RecordProblem rejects any record in which one of these four squares is empty, so every accepted
// position has at least four discs.
constexpr uint64_t CENTRE_BITS =
    (uint64_t{1} << 27) | (uint64_t{1} << 28) | (uint64_t{1} << 35) | (uint64_t{1} << 36);

// Writes the low count bytes of value, least significant first: 0x0102 with count 2 gives the
// bytes 02 01.
void PutLittle(unsigned char* bytes, uint64_t value, int count) {
    for (int i = 0; i < count; i++) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Walks from the last byte down, shifting each earlier byte in below the ones already read. This
// makes it the inverse of PutLittle for the same count.
uint64_t GetLittle(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = (value << 8) | bytes[i];
    return value;
}

} // namespace

// Counts occupied squares through the union of both colours, which is exact only when they do not
// overlap; RecordProblem checks that first.
int RecordEmpties(const TrainingRecord& record) {
    return 64 - __builtin_popcountll(record.black | record.white);
}

// Counts discs beyond the four centre ones: a position with 20 empties has 40 placed.
int RecordPlacedCount(const TrainingRecord& record) {
    return 60 - RecordEmpties(record);
}

// Returns the first failed check in this order, or an empty string when all pass. ReadTrainingSet
// rejects the whole file on the first record that fails.
std::string RecordProblem(const TrainingRecord& record) {
    if ((record.black & record.white) != 0) return "a square holds both colours";
    if (((record.black | record.white) & CENTRE_BITS) != CENTRE_BITS) return "an empty centre square";
    if (record.side != SQ_BLACK && record.side != SQ_WHITE) return "a bad side to move";
    if (record.score < -64 || record.score > 64) return "a score outside -64 .. 64";
    if (record.kind != LABEL_REACHED && record.kind != LABEL_SOLVED) return "a bad label kind";
    if (record.solved_empties > RecordEmpties(record)) return "a label from more empties than the position";
    return "";
}

// The score goes out as its two's-complement byte. For example, -3 is stored as 0xFD, and
// DecodeTrainingRecord turns it back to -3 through int8_t.
void EncodeTrainingRecord(const TrainingRecord& record, unsigned char* bytes) {
    PutLittle(bytes, record.black, 8);
    PutLittle(bytes + 8, record.white, 8);
    PutLittle(bytes + 16, record.game, 4);
    bytes[20] = static_cast<unsigned char>(record.score);
    bytes[21] = record.side;
    bytes[22] = record.kind;
    bytes[23] = record.solved_empties;
}

void DecodeTrainingRecord(const unsigned char* bytes, TrainingRecord* record) {
    record->black = GetLittle(bytes, 8);
    record->white = GetLittle(bytes + 8, 8);
    record->game = static_cast<uint32_t>(GetLittle(bytes + 16, 4));
    record->score = static_cast<int8_t>(bytes[20]);
    record->side = bytes[21];
    record->kind = bytes[22];
    record->solved_empties = bytes[23];
}

// Writes into a temporary file beside path and leaves the final placement to FinishTemporary.
// Returns an error message, or an empty string on success. Once a write fails, no further blocks
// are written, and FinishTemporary receives written as false.
std::string WriteTrainingSet(const std::string& path, const std::vector<TrainingRecord>& records) {
    std::string temporary;
    FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
    if (file == nullptr) return "cannot create a temporary file beside " + path;
    unsigned char header[TRAINING_HEADER_BYTES];
    std::memcpy(header, MAGIC, 4);
    PutLittle(header + 4, VERSION, 4);
    PutLittle(header + 8, records.size(), 8);
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    // Records go out in blocks so a set of millions needs no second copy in memory.
    std::vector<unsigned char> block;
    constexpr size_t BLOCK_RECORDS = 65536;
    for (size_t start = 0; written && start < records.size(); start += BLOCK_RECORDS) {
        const size_t count = std::min(BLOCK_RECORDS, records.size() - start);
        block.resize(count * TRAINING_RECORD_BYTES);
        for (size_t i = 0; i < count; i++)
            EncodeTrainingRecord(records[start + i], block.data() + i * TRAINING_RECORD_BYTES);
        written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    }
    if (!FinishTemporary(file, temporary, path, written)) return "cannot write " + path;
    return "";
}

// Appends the decoded records to out. On any problem, only what this call appended is removed, so
// earlier contents of out survive.
std::string ReadTrainingSet(const std::string& path, std::vector<TrainingRecord>* out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "cannot open " + path;
    // 1. The header, and the count against the bytes the file holds.
    unsigned char header[TRAINING_HEADER_BYTES];
    std::string problem;
    long long size = -1;
    // The version is read only after the magic matches. The seek to the end measures the file, and
    // the seek back resumes just past the header.
    if (std::fread(header, 1, sizeof header, file) != sizeof header || std::memcmp(header, MAGIC, 4) != 0)
        problem = path + ": not a training set";
    else if (GetLittle(header + 4, 4) != VERSION)
        problem = path + ": unknown training set version";
    else if (std::fseek(file, 0, SEEK_END) != 0 || (size = std::ftell(file)) < 0 ||
             std::fseek(file, TRAINING_HEADER_BYTES, SEEK_SET) != 0)
        problem = "cannot read " + path;
    const uint64_t count = GetLittle(header + 8, 8);
    // The size stays -1 when it was never measured, which gives zero record bytes.
    const uint64_t bytes =
        static_cast<uint64_t>(size > TRAINING_HEADER_BYTES ? size - TRAINING_HEADER_BYTES : 0);
    // The division test comes first so the multiplication cannot overflow. For example, 1000
    // records of 24 bytes must be followed by exactly 24000 bytes; a short file or trailing bytes
    // both fail.
    if (problem.empty() && (count > bytes / TRAINING_RECORD_BYTES || bytes != count * TRAINING_RECORD_BYTES))
        problem = path + ": the record count does not match the file's size";
    // 2. The records, each checked.
    const size_t first = out->size();
    std::vector<unsigned char> block;
    constexpr uint64_t BLOCK_RECORDS = 65536;
    // Only one block of raw bytes is held at a time, and the loop ends at the first problem.
    for (uint64_t start = 0; problem.empty() && start < count; start += BLOCK_RECORDS) {
        const uint64_t n = std::min(BLOCK_RECORDS, count - start);
        block.resize(n * TRAINING_RECORD_BYTES);
        if (std::fread(block.data(), 1, block.size(), file) != block.size()) {
            problem = "cannot read " + path;
            break;
        }
        for (uint64_t i = 0; i < n; i++) {
            TrainingRecord record;
            DecodeTrainingRecord(block.data() + i * TRAINING_RECORD_BYTES, &record);
            const std::string fault = RecordProblem(record);
            if (!fault.empty()) {
                // The record number is zero-based from the start of the file, counting across
                // blocks.
                problem = path + ": record " + std::to_string(start + i) + ": " + fault;
                break;
            }
            out->push_back(record);
        }
    }
    std::fclose(file);
    if (!problem.empty()) out->resize(first);
    return problem;
}
