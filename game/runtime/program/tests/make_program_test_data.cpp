// make-program-test-data SOURCE_DATA FOLDER: the build's step that makes the program tests' data set (see
// program_test_data.h). It is made beside FOLDER and renamed into place, so a stopped build leaves no half
// set that a test could take for a whole one.
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/runtime/program/tests/program_test_data.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-program-test-data SOURCE_DATA FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2], making = folder + ".making";
    std::error_code ignored;
    fs::remove_all(making, ignored);
    std::string error;
    if (!MakeProgramTestData(argv[1], making, &error)) {
        std::fprintf(stderr, "make-program-test-data: %s\n", error.c_str());
        fs::remove_all(making, ignored);
        return 1;
    }
    fs::remove_all(folder, ignored);
    std::error_code failed;
    fs::rename(making, folder, failed);
    if (failed) {
        std::fprintf(stderr, "make-program-test-data: cannot rename to %s: %s\n", folder.c_str(),
                     failed.message().c_str());
        return 1;
    }
    return 0;
}
