// make-tessarin-art: see TessarinArtMain.
#include "tessarin_art.h"

int main(int argc, char** argv) {
    return TessarinArtMain(argc, argv);
}
