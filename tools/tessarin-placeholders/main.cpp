// tessarin-placeholders: see TessarinPlaceholdersMain.
#include "placeholders.h"

int main(int argc, char** argv) {
    return TessarinPlaceholdersMain(argc, argv);
}
