// tessarin-data: see TessarinDataMain.
#include "data_check.h"

int main(int argc, char** argv) {
    return TessarinDataMain(argc, argv);
}
