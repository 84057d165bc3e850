// tessarin-map: see TessarinMapMain.
#include "map_tool.h"

int main(int argc, char** argv) {
    return TessarinMapMain(argc, argv);
}
