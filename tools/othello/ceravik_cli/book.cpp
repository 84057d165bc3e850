// ceravik-cli book ...: making and converting opening book files with the engine's own writers.
//   book new PATH            the empty book (header and a count of 0)
//   book to-text IN OUT      binary book to the text form
//   book to-binary IN OUT    text book to the binary form
#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_lock.h"
#include "othello/engine/book/book.h"
#include "othello/engine/book/book_file.h"
#include "tools/othello/ceravik_cli/commands.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: ceravik-cli book new PATH\n"
                         "       ceravik-cli book to-text BINARY TEXT\n"
                         "       ceravik-cli book to-binary TEXT BINARY\n");
    return 2;
}

int RunBook(int argc, char** argv) {
    const bool known =
        (argc == 3 && std::strcmp(argv[1], "new") == 0) ||
        (argc == 4 && (std::strcmp(argv[1], "to-text") == 0 || std::strcmp(argv[1], "to-binary") == 0));
    if (!known) return Usage();
    // The book written is locked until the command ends, as every book tool does.
    FileChangeLock lock;
    std::string error;
    if (!lock.Acquire(argv[argc - 1], &error)) {
        std::fprintf(stderr, "ceravik-cli: %s\n", error.c_str());
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "new") == 0) {
        ClearBookPositions();
        WriteBookBinary(argv[2]);
    } else if (argc == 4 && std::strcmp(argv[1], "to-text") == 0) {
        ReadBookBinary(argv[2]);
        WriteBookText(argv[3]);
    } else if (argc == 4 && std::strcmp(argv[1], "to-binary") == 0) {
        ReadBookText(argv[2]);
        WriteBookBinary(argv[3]);
    } else {
        return Usage();
    }
    std::printf("%d positions written to %s\n", book.book_position_count, argv[argc - 1]);
    return 0;
}

} // namespace

CLI_COMMAND(book, "new|to-text|to-binary ...", "make the empty opening book or convert book files", RunBook);
