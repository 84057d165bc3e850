// tessarin-map: see TessarinMapMain.
#include "tools/tessarin-map/map_tool.h"

int main(int argc, char** argv) {
    return TessarinMapMain(argc, argv);
}
