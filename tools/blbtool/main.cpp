// blbtool: see BlbToolMain.
#include "asset_files.h"
#include "library_tool.h"

int main(int argc, char** argv) {
    ExitOnAllocationFailure("blbtool");
    return BlbToolMain(argc, argv);
}
