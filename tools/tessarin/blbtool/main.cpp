// blbtool: see BlbToolMain.
#include "tools/common/asset_input/asset_files.h"
#include "tools/tessarin/blbtool/library_tool.h"

int main(int argc, char** argv) {
    // Set up before the command runs, under the name its messages carry.
    ExitOnAllocationFailure("blbtool");
    return BlbToolMain(argc, argv);
}
