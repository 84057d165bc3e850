// Training sets: labelled positions of tournament games in a file of fixed 24-byte records behind a
// short header, so a set of millions of positions loads with one read and can be split by game without
// parsing. A record holds the position as two 64-bit sets, the side to move, the label and where the
// position came from. Readers treat the file as untrusted: the header, the record count against the
// file's size and every record's fields are checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a label was found.
enum LabelKind : uint8_t {
    LABEL_REACHED = 0, // the exact value of the game's later position that was solved (or its end)
    LABEL_SOLVED = 1,  // this position solved exactly
};

struct TrainingRecord {
    uint64_t black; // a1 = bit 0 ... h8 = bit 63
    uint64_t white;
    uint32_t game; // the game's number in the collection (files in name order, records in file order)
    int8_t score;  // final disc difference for the side to move, -64 .. 64
    uint8_t side;  // SQ_BLACK or SQ_WHITE: the side to move, which has a legal move
    uint8_t kind;  // LabelKind
    uint8_t solved_empties; // empties of the position whose exact value gave the label
};

constexpr int TRAINING_RECORD_BYTES = 24;
constexpr int TRAINING_HEADER_BYTES = 16;

// One tenth of the games is held out for validation: those whose number ends in 9.
inline bool IsValidationGame(uint32_t game) {
    return game % 10 == 9;
}

// Which records a pass takes: every one, those of the training games, or those of the held-out ones.
enum class RecordGames { ALL, TRAINING, VALIDATION };
inline bool TakesGame(RecordGames games, uint32_t game) {
    return games == RecordGames::ALL || IsValidationGame(game) == (games == RecordGames::VALIDATION);
}

int RecordEmpties(const TrainingRecord& record);
// placed_count of the record's position: discs on the board less the four of the start.
int RecordPlacedCount(const TrainingRecord& record);
// Empty when the record is consistent (disjoint sets, centre occupied, a side code, a score in range).
std::string RecordProblem(const TrainingRecord& record);

void EncodeTrainingRecord(const TrainingRecord& record, unsigned char* bytes);
void DecodeTrainingRecord(const unsigned char* bytes, TrainingRecord* record);

// Writes through a temporary file renamed over path. Empty on success, else what went wrong.
std::string WriteTrainingSet(const std::string& path, const std::vector<TrainingRecord>& records);
// Appends the records of path to out. Empty on success, else what is wrong with the file (nothing is
// appended then).
std::string ReadTrainingSet(const std::string& path, std::vector<TrainingRecord>* out);
