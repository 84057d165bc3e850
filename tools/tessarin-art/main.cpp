// make-tessarin-art: see TessarinArtMain.
#include "tools/tessarin-art/tessarin_art.h"

int main(int argc, char** argv) {
    return TessarinArtMain(argc, argv);
}
