// tessarin-placeholders: see TessarinPlaceholdersMain.
#include "tools/tessarin-placeholders/placeholders.h"

// The placeholder tool's return value becomes the process exit status.
int main(int argc, char** argv) {
    return TessarinPlaceholdersMain(argc, argv);
}
