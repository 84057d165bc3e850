// blbtool: see BlbToolMain.
#include "tools/blbtool/library_tool.h"
#include "tools/common/asset_input/asset_files.h"

int main(int argc, char** argv) {
    ExitOnAllocationFailure("blbtool");
    // The process exit code is whatever BlbToolMain returns.
    return BlbToolMain(argc, argv);
}
