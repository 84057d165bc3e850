// blbtool: see BlbToolMain.
#include "library_tool.h"

int main(int argc, char** argv) {
    return BlbToolMain(argc, argv);
}
