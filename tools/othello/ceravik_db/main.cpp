// ceravik-db: the game database commands of db_tool.h on the real stdout and stderr.
#include <cstdio>

#include "tools/othello/ceravik_db/db_tool.h"

int main(int argc, char** argv) {
    return RunDatabaseTool(argc, argv, stdout, stderr);
}
