// Writing and reading SGF game records. The writer checks every write and renames its temporary file over
// the target only at the end; the reader turns the SGF reader's character pairs into squares and says
// whether any of them is off the board.
#include "othello/handheld/sgf_game.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "othello/handheld/sgf_reader.h"
#include "othello/handheld/view_calls.h"
#include "platform/handheld.h"

namespace {

bool WriteMoves(FILE* file, const MoveList& moves) {
    if (std::fputs(SGF_HEADER, file) < 0) return false;
    for (int i = 0; i < moves.count; ++i) {
        const MoveRecord& m = moves.entries[i];
        assert(m.x < 8 && m.y < 8);
        if (std::fprintf(file, ";%c[%c%c]\n", m.color, 'A' + m.x, '1' + m.y) < 0) return false;
    }
    return std::fputs(")\n", file) >= 0;
}

// 0-7 for a letter a-h of either case, else -1.
int LetterIndex(char c) {
    if (c >= 'a' && c <= 'h') return c - 'a';
    if (c >= 'A' && c <= 'H') return c - 'A';
    return -1;
}

void ShowLoadError(BoardView* view, const wchar_t* path, const wchar_t* text) {
    ModalScope modal(view);
    const std::wstring message = path ? std::wstring(path) + text : std::wstring(text);
    MessageBoxW(nullptr, message.c_str(), L"Error", MB_OK);
}

} // namespace

bool WriteSgfFile(const MoveList& moves, const wchar_t* path) {
    assert(moves.count >= 0 && moves.count <= MOVE_LIST_SIZE);
    std::wstring temporary;
    FILE* file = CreateDeviceTemporary(path, &temporary);
    if (!file) return false;
    bool written = WriteMoves(file, moves);
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && ReplaceDeviceFile(temporary.c_str(), path)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

SgfReadResult ReadSgfFile(MoveList* moves, const wchar_t* path) {
    // 1. The reader over the open file.
    SgfReader reader{};
    reader.file = _wfopen(path, L"r");
    if (!reader.file) return SGF_READ_NO_FILE;
    // 2. Whatever was collected is used, even when the file goes on after it; but a file without a game
    // tree holds no game at all.
    ReadSgf(&reader);
    std::fclose(reader.file);
    if (reader.trees == 0) return SGF_READ_CORRUPT;
    // 3. Each pair to a square.
    bool corrupt = false;
    moves->count = 0;
    for (int i = 0; i < reader.move_count && reader.moves[2 * i] != 0; ++i) {
        const int x = LetterIndex(reader.moves[2 * i]);
        const char row = reader.moves[2 * i + 1];
        const int y = row >= '1' && row <= '8' ? row - '1' : LetterIndex(row);
        if (x < 0 || y < 0) corrupt = true;
        moves->entries[moves->count++] = MoveRecord{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0};
    }
    return corrupt ? SGF_READ_CORRUPT : SGF_READ_OK;
}

bool LoadGame(BoardView* view, const wchar_t* path) {
    // 1. The file's moves, into a list of our own.
    MoveList loaded{};
    const SgfReadResult read = ReadSgfFile(&loaded, path);
    if (read == SGF_READ_NO_FILE) {
        ShowLoadError(view, path, L": File Not Found.");
        return false;
    }
    if (read == SGF_READ_CORRUPT) {
        ShowLoadError(view, nullptr, L"SGF File Corrupt.");
        return false;
    }
    // 2. The view replays it with its own rules; only a game that replays whole replaces the one in play.
    if (!TakeLoadedGame(view, loaded)) {
        ShowLoadError(view, path, L": The loaded game is invalid.");
        return false;
    }
    return true;
}
