// Engine text output. All formatting goes through one bounded appender, so a long text is cut at its
// buffer's last character instead of running past it. Flushing to the console is a no-op by design: the
// texts only ever reach a trace file.
#include "othello/engine/search/text.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "othello/engine/core/board.h"
#include "othello/engine/core/fatal.h"
#include "othello/engine/search/time_control.h"

// Global state shared by the functions here: the status and progress lines with their lengths and
// pending flags, the last flushed status line, the flush schedule, and the names, clocks,
// evaluations and record length that PrintBoard shows.
TextState texts;
// Black's and White's move for each pair, read by PrintBoard. Index k - 1 holds pair k.
GameRecordColumns game_record;

namespace {

// Appends to the terminated text in buffer (capacity bytes), cutting at the last byte; returns the number
// of characters actually appended.
int AppendV(char* buffer, size_t capacity, const char* format, va_list args) {
    // strnlen never scans past capacity, so used is at most capacity.
    size_t used = strnlen(buffer, capacity);
    // If there is no room for one character plus the terminator, nothing is appended and 0 is
    // returned.
    if (used + 1 >= capacity) return 0;
    // vsnprintf writes at most the remaining bytes, terminator included, and returns the full
    // length it wanted, which may exceed the room.
    int wanted = vsnprintf(buffer + used, capacity - used, format, args);
    if (wanted < 0) {
        // An encoding error may leave partial bytes behind; terminating at the old end discards
        // them.
        buffer[used] = '\0';
        return 0;
    }
    // Returns what was kept, not what was asked for: 300 wanted into an empty 256-byte buffer
    // gives room 255 and returns 255.
    size_t room = capacity - used - 1;
    return static_cast<size_t>(wanted) < room ? wanted : static_cast<int>(room);
}

#if defined(__GNUC__)
// Lets GCC and Clang check each format string against its arguments.
__attribute__((format(printf, 3, 4)))
#endif
int Append(char* buffer, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int appended = AppendV(buffer, capacity, format, args);
    va_end(args);
    return appended;
}

// The status and progress lines: append (counting what was appended and marking the line pending) and clear.
int AppendToLine(char* line, int* length, int* pending, const char* format, va_list args) {
    // The length grows by what was kept, and the line is marked pending even when nothing fit.
    int appended = AppendV(line, LINE_SIZE, format, args);
    *length += appended;
    *pending = 1;
    return appended;
}

void ClearLine(char* line, int* length, int* pending) {
    // Clearing marks the line pending too. Because the length is reset, an if-new flush will not
    // write the cleared line.
    line[0] = '\0';
    *length = 0;
    *pending = 1;
}

bool IsConsole(FILE* file) {
    // Both null and stdout count as the console, and each print and flush here skips writing for
    // them.
    return file == nullptr || file == stdout;
}

char* CopyText(const char* text) {
    // A null name stays null, which AppendPanel takes as no name to show.
    if (text == nullptr) return nullptr;
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(CheckedAlloc(size));
    memcpy(copy, text, size);
    return copy;
}

// A value of certainty * 100 that %d can print.
int CertaintyPercent(double certainty) {
    // Floors the value, so 0.954 gives 95 and 0.729 gives 72.
    double p = std::floor(certainty * 100.0);
    // NaN fails every comparison, so this test catches it along with large negatives. The ±1000
    // bounds keep any certainty, 1e300 included, to at most five characters.
    if (!(p >= -1000.0)) return -1000; // also NaN
    if (p > 1000.0) return 1000;
    return static_cast<int>(p);
}

// Whose side panel a board row shows.
enum class PanelColour { WHITE_PANEL, BLACK_PANEL };

// The side panel of one board row for one colour: name (row 1), clock (row 2), marker or evaluation and
// disc count (row 3).
void AppendPanel(char* line, size_t capacity, int panel_row, PanelColour colour, bool to_move,
                 PanelPart show_clocks, PanelPart show_evaluations, int discs) {
    const bool is_black = colour == PanelColour::BLACK_PANEL;
    const char* name = is_black ? texts.black_name : texts.white_name;
    const int clock = is_black ? texts.black_clock : texts.white_clock;
    const double evaluation = is_black ? texts.black_evaluation : texts.white_evaluation;
    if (panel_row == 1) {
        Append(line, capacity, "%-9s", is_black ? "Black" : "White");
        if (name != nullptr) Append(line, capacity, "%s", name);
    } else if (panel_row == 2) {
        // Seconds print as minutes and seconds with minutes not folded into hours, so 3600 shows
        // 60:00.
        if (show_clocks == PanelPart::PART_SHOWN)
            Append(line, capacity, "         %02d:%02d", clock / 60, clock % 60);
    } else if (panel_row == 3) {
        // The side to move shows its marker instead of an evaluation. A hidden or zero evaluation
        // leaves six blanks. Values in 0..1 print unsigned (0.50) and others signed (-2.25), all
        // six wide, so the disc count starts in the same column in every case.
        if (to_move)
            Append(line, capacity, "%s", is_black ? " (*)  " : " (O)  ");
        else if (show_evaluations == PanelPart::PART_SHOWN && evaluation != 0.0)
            Append(line, capacity, evaluation >= 0.0 && evaluation <= 1.0 ? "%-6.2f" : "%+-6.2f", evaluation);
        else
            Append(line, capacity, "      ");
        Append(line, capacity, "   %d %s", discs, "discs");
    }
}

void AppendRecordMove(char* line, size_t capacity, int move) {
    // A pass takes two characters like a square name, keeping White's column aligned.
    if (move == PASS_MOVE) {
        Append(line, capacity, "- ");
        return;
    }
    char text[3];
    MoveText(move, text);
    Append(line, capacity, "%s", text);
}

} // namespace

int StatusPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int appended = AppendToLine(texts.status_line, &texts.status_length, &texts.status_pending, format, args);
    va_end(args);
    return appended;
}

void ClearStatusLine() {
    ClearLine(texts.status_line, &texts.status_length, &texts.status_pending);
}

void FlushStatusLine(FILE* file, FlushRule force) {
    // Writes only when text was appended since the last flush, or when forced, and never writes an
    // empty line.
    if ((texts.status_length != 0 || force == FlushRule::FLUSH_ALWAYS) && texts.status_line[0] != '\0') {
        if (!IsConsole(file)) fprintf(file, "%s\n", texts.status_line);
        // The last status line is updated even for the console, where nothing is printed.
        memcpy(texts.last_status_line, texts.status_line, LINE_SIZE);
    }
    // The length resets but the text stays, so a later forced flush repeats the line while an
    // if-new flush writes nothing.
    texts.status_length = 0;
}

const char* LastStatusLine() {
    return texts.last_status_line;
}

int ProgressPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int appended =
        AppendToLine(texts.progress_line, &texts.progress_length, &texts.progress_pending, format, args);
    va_end(args);
    return appended;
}

void ClearProgressLine() {
    ClearLine(texts.progress_line, &texts.progress_length, &texts.progress_pending);
}

void FlushProgressLine(FILE* file) {
    // Only the pending flag is cleared here; progress_length keeps its value.
    if (!IsConsole(file) && texts.progress_length != 0) fprintf(file, "%s\n", texts.progress_line);
    texts.progress_pending = 0;
}

void ResetTimedOutput() {
    ClearStatusLine();
    ClearProgressLine();
    // The Fibonacci pair starts at 0 and 1, so the first two flushes come 1 and 2 s after this
    // reset.
    texts.previous_flush_interval = 0.0;
    texts.flush_interval = 1.0;
    texts.last_flush_time = SecondsSinceReset();
}

void FlushTimedOutput() {
    const double now = SecondsSinceReset();
    // Returns early until the current interval has passed since the last flush.
    if (now - texts.last_flush_time < texts.flush_interval) return;
    // stdout counts as the console, so nothing is printed, but the status length and the last
    // status line are still updated.
    FlushStatusLine(stdout, FlushRule::FLUSH_IF_NEW);
    texts.status_pending = 0;
    if (texts.progress_pending) FlushProgressLine(stdout);
    // The schedule is measured from now rather than from the planned time, so a late call delays
    // every later flush.
    texts.last_flush_time = now;
    // The intervals grow like the Fibonacci series: 1, 1, 2, 3, 5, 8, ... seconds.
    const double next = texts.previous_flush_interval + texts.flush_interval;
    texts.previous_flush_interval = texts.flush_interval;
    texts.flush_interval = next;
}

void AppendTimeText(double seconds) {
    // Below 10000 s one decimal fits six columns. Up to INT_MAX the time is rounded up to whole
    // seconds (12345.2 gives 12346). Beyond that the ceiling is printed as a double, so no int
    // conversion is made.
    if (seconds < 10000.0)
        StatusPrintf("%6.1f %c", seconds, 's');
    else if (seconds < 2147483647.0)
        StatusPrintf("%6d %c", static_cast<int>(std::ceil(seconds)), 's');
    else
        StatusPrintf("%6.0f %c", std::ceil(seconds), 's');
    StatusPrintf("  ");
}

void AppendNodeCountText(double count) {
    // Counts print plain below 1e8, then in thousands, millions or billions with a unit letter.
    // 123456789 is 123456.789 thousand, rounded to 123457k, and 15e9 prints 15000M.
    if (count < 100000000.0)
        StatusPrintf("%8.0f  ", count);
    else if (count < 10000000000.0)
        StatusPrintf("%7.0f%c  ", count / 1000.0, 'k');
    else if (count < 10000000000000.0)
        StatusPrintf("%7.0f%c  ", count / 1000000.0, 'M');
    else
        StatusPrintf("%7.0f%c  ", count / 1000000000.0, 'G');
}

void AppendPvText(const int* moves, int count) {
    // At most five moves are shown. Positions at or past pv_length[0] get three blanks, so the
    // field width depends only on the count; a closing blank follows.
    const int shown = count < 5 ? count : 5;
    for (int i = 0; i < shown; i++) {
        if (i < search_state.pv_length[0]) {
            char text[3];
            MoveText(moves[i], text);
            StatusPrintf("%s ", text);
        } else {
            StatusPrintf("   ");
        }
    }
    StatusPrintf(" ");
}

char* AssessmentText(Assessment assessment, TextForm form) {
    const bool brief = form == TextForm::BRIEF_TEXT;
    // The caller owns this buffer and releases it with free.
    char* text = static_cast<char*>(CheckedAlloc(ASSESSMENT_TEXT_SIZE));
    text[0] = '\0';
    const size_t size = ASSESSMENT_TEXT_SIZE;
    // Wide arithmetic so that no score, however odd, overflows (|INT_MIN| included).
    const long long score = assessment.score;
    const long long m = score >> 7; // rounds down
    // h is half the disc margin, the amount each side differs from 32: 512 gives h = 2, so 34-30.
    const long long h = score >> 8;
    // The magnitude is shifted so a loss mirrors a win: -512 gives h_abs = 2 and 30-34, and
    // INT_MIN gives 8388608.
    const long long h_abs = (score < 0 ? -score : score) >> 8;
    const int p = CertaintyPercent(assessment.certainty);
    switch (assessment.category) {
    case CAT_MIDGAME:
        // Scores of ±29000 and beyond read as a decided game. Other midgame scores print in discs
        // with two decimals, so -28999 gives -226.55.
        if (score >= 29000)
            Append(text, size, "Win");
        else if (score <= -29000)
            Append(text, size, "Loss");
        else if (brief)
            Append(text, size, "%+.2f", score / 128.0);
        else
            Append(text, size, "%+.2f %s", score / 128.0, "discs");
        break;
    case CAT_EXACT:
        // Exact texts follow the score's sign and ignore the outcome. The brief form prints score
        // >> 7, so -200 gives -2.
        if (brief)
            Append(text, size, "%+lld", m);
        else if (score >= 1)
            Append(text, size, "%s %lld-%lld", "Win by", 32 + h, 32 - h);
        else if (score < 0)
            Append(text, size, "%s %lld-%lld", "Loss by", 32 - h_abs, 32 + h_abs);
        else
            Append(text, size, "Draw");
        break;
    case CAT_WLD:
        switch (assessment.outcome) {
        case OUTCOME_WIN:
            // A score of exactly 128 has h = 0 and would read 32-32, so the bare word is shown
            // instead; -128 is handled the same way below.
            if (brief || score == 128)
                Append(text, size, "Win");
            else
                Append(text, size, "%s %lld-%lld", "Win by at least", 32 + h, 32 - h);
            break;
        case OUTCOME_DRAW:
            Append(text, size, "Draw");
            break;
        case OUTCOME_LOSS:
            if (brief || score == -128)
                Append(text, size, "Loss");
            else
                Append(text, size, "%s %lld-%lld", "Loss by at least", 32 - h_abs, 32 + h_abs);
            break;
        case OUTCOME_OPEN:
            Append(text, size, "???");
            break;
        default:
            break;
        }
        break;
    case CAT_SELECTIVE:
        switch (assessment.outcome) {
        case OUTCOME_WIN:
            // Selective texts ignore the brief form and always carry the floored certainty
            // percent.
            if (score == 128)
                Append(text, size, "%s @ %d%%", "Win", p);
            else
                Append(text, size, "%+lld @ %d%%", m, p);
            break;
        case OUTCOME_DRAW:
            Append(text, size, "%s @ %d%%", "Draw", p);
            break;
        case OUTCOME_LOSS:
            if (score == -128)
                Append(text, size, "%s @ %d%%", "Loss", p);
            else
                Append(text, size, "%+lld @ %d%%", m, p);
            break;
        case OUTCOME_OPEN:
            Append(text, size, "?? @ %d%%", p);
            break;
        default:
            break;
        }
        break;
    case CAT_FORCED:
        Append(text, size, "%s", brief ? "-" : "forced");
        break;
    case CAT_PASS:
        Append(text, size, "%s", brief ? "-" : "pass");
        break;
    case CAT_INTERRUPTED:
        Append(text, size, "incomplete");
        break;
    case CAT_UNSET:
        Append(text, size, "--");
        break;
    default: // CAT_FIXED and unknown categories
        break;
    }
    // The book suffix is added after any category's text, so a fixed or unknown category gives
    // only " (book)".
    if (assessment.book_based) Append(text, size, " (%s)", "book");
    return text;
}

void MoveText(int move, char out[3]) {
    const int column = move % 10;
    // Squares are 10 * row + column with both parts in 1..8. Anything else, the pass move
    // included, prints --.
    if (move < 11 || move > 88 || column < 1 || column > 8) {
        out[0] = '-';
        out[1] = '-';
        out[2] = '\0';
        return;
    }
    SquareText(move, out);
}

void PrintMove(FILE* file, int move) {
    if (IsConsole(file)) return;
    char text[3];
    MoveText(move, text);
    fputs(text, file);
}

void PrintPV(FILE* file) {
    // Prints nothing, not even the label, for the console or an empty line.
    if (IsConsole(file) || search_state.completed_pv_length <= 0) return;
    // Holding the length to COMPLETED_PV_SIZE keeps the loop inside the array.
    int length = search_state.completed_pv_length < COMPLETED_PV_SIZE ? search_state.completed_pv_length
                                                                      : COMPLETED_PV_SIZE;
    fprintf(file, "%s: ", "PV");
    for (int i = 0; i < length; i++) {
        // After every 25 moves a new line starts, indented four blanks to sit under the moves
        // after "PV: ".
        if (i > 0) fputs(i % 25 == 0 ? "\n    " : " ", file);
        PrintMove(file, search_state.completed_pv[i]);
    }
    fputs("\n", file);
}

void PrintBoard(FILE* file, const int* board_cells, int side_to_move, PanelPart show_record,
                PanelPart show_clocks, PanelPart show_evaluations) {
    if (IsConsole(file)) return;
    // Only the 64 playing squares are counted; border cells are skipped.
    int black_count = 0;
    int white_count = 0;
    for (int row = 1; row <= 8; row++) {
        for (int column = 1; column <= 8; column++) {
            int cell = board_cells[10 * row + column];
            black_count += cell == SQ_BLACK;
            white_count += cell == SQ_WHITE;
        }
    }
    const bool black_to_move = side_to_move == SQ_BLACK;
    const int record_length = texts.game_record_length;
    // The record rows show pairs first + 1 to first + 8. With Black to move the last row is pair
    // length; with White to move it is pair length + 1. Early games clamp first to 0, so length 2
    // with White to move gives pairs 1 to 8.
    int first = record_length - (black_to_move ? 8 : 7);
    if (first < 0) first = 0;

    fprintf(file, "\n%s   a b c d e f g h\n\n", "      ");
    for (int row = 1; row <= 8; row++) {
        // Each cell is one character and a blank. The terminator replaces the last blank, leaving
        // 15 characters.
        char cells[16];
        for (int column = 1; column <= 8; column++) {
            int cell = board_cells[10 * row + column];
            cells[2 * (column - 1)] = cell == SQ_BLACK ? '*' : cell == SQ_WHITE ? 'O' : ' ';
            cells[2 * (column - 1) + 1] = ' ';
        }
        cells[15] = '\0';
        // Starts empty because Append adds to the terminated text already in the buffer.
        char line[LINE_SIZE] = "";
        Append(line, sizeof line, "%s%d  %s      ", "      ", row, cells);
        // Marks where the panel begins, so the record column can be padded to 22 characters past
        // it whatever the panel holds.
        const size_t panel_start = strlen(line);
        // Rows 1 to 3 carry Black's panel and rows 5 to 7 White's, each as panel rows 1 to 3. Rows
        // 4 and 8 have no panel.
        if (row >= 1 && row <= 3)
            AppendPanel(line, sizeof line, row, PanelColour::BLACK_PANEL, black_to_move, show_clocks,
                        show_evaluations, black_count);
        else if (row >= 5 && row <= 7)
            AppendPanel(line, sizeof line, row - 4, PanelColour::WHITE_PANEL, !black_to_move, show_clocks,
                        show_evaluations, white_count);
        if (show_record == PanelPart::PART_SHOWN) {
            const int panel = static_cast<int>(strlen(line) - panel_start);
            if (panel < 22) Append(line, sizeof line, "%*s", 22 - panel, "");
            const int k = first + row;
            // Pairs inside the record show both moves. The pair just past the record shows only
            // the move of the side that is not to move.
            const bool black_shown = k <= record_length || (k == record_length + 1 && !black_to_move);
            const bool white_shown = k <= record_length || (k == record_length + 1 && black_to_move);
            // Pair GAME_RECORD_SIZE + 1 can be reached when the record is full. Dropping it keeps
            // k - 1 a valid index.
            if ((black_shown || white_shown) && k <= GAME_RECORD_SIZE) {
                Append(line, sizeof line, "%2d. ", k);
                if (black_shown) {
                    AppendRecordMove(line, sizeof line, game_record.game_record_black[k - 1]);
                    Append(line, sizeof line, "  ");
                }
                if (white_shown) AppendRecordMove(line, sizeof line, game_record.game_record_white[k - 1]);
            }
        }
        fprintf(file, "%s\n", line);
    }
    fputs("\n", file);
}

void SetPlayerNames(const char* black, const char* white) {
    // Copy before freeing: a caller may pass the current names back in.
    char* new_black = CopyText(black);
    char* new_white = CopyText(white);
    free(texts.black_name);
    free(texts.white_name);
    texts.black_name = new_black;
    texts.white_name = new_white;
}

// Clocks are in seconds; AppendPanel prints them as mm:ss.
void SetClocks(int black_seconds, int white_seconds) {
    texts.black_clock = black_seconds;
    texts.white_clock = white_seconds;
}

void SetEvaluations(double black, double white) {
    texts.black_evaluation = black;
    texts.white_evaluation = white;
}

// PrintBoard's pair arithmetic expects a length in 0..GAME_RECORD_SIZE: 1000 is held to
// GAME_RECORD_SIZE and -3 to 0.
void SetGameRecordLength(int length) {
    if (length < 0) length = 0;
    if (length > GAME_RECORD_SIZE) length = GAME_RECORD_SIZE;
    texts.game_record_length = length;
}
