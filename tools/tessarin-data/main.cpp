// tessarin-data: see TessarinDataMain.
#include "tools/tessarin-data/data_check.h"

int main(int argc, char** argv) {
    return TessarinDataMain(argc, argv);
}
