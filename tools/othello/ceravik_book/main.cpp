// ceravik-book: the book commands of book_tool.h on the real stdout and stderr.
#include <cstdio>

#include "tools/othello/ceravik_book/book_tool.h"

int main(int argc, char** argv) {
    return RunBookTool(argc, argv, stdout, stderr);
}
