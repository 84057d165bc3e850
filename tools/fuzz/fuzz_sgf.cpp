// An SGF record from the fuzzer, read by the game loader's SGF reader: whatever the bytes, the reader ends,
// keeps at most 60 moves and terminates its list right after them.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "othello/handheld/sgf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* reports = std::fopen("/dev/null", "w");
    if (size == 0) return 0; // fmemopen wants at least one byte; the empty file is a unit test
    SgfReader reader{};
    reader.file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!reader.file) return 0;
    reader.report_to = reports;
    ReadSgf(&reader);
    std::fclose(reader.file);
    if (reader.move_count < 0 || reader.move_count > SGF_MAX_MOVES) __builtin_trap();
    if (std::strlen(reader.moves) != 2 * static_cast<size_t>(reader.move_count)) __builtin_trap();
    if (reader.depth != 0 && !reader.abandoned) __builtin_trap();
    return 0;
}
