// tessarin-bench orders [FOLDER]: the order scenes (order_scenes.h), one line each.
#include <cstdio>
#include <string>

#include "tools/tessarin/tessarin_bench/benches.h"
#include "tools/tessarin/tessarin_bench/order_scenes.h"

// Plays each order scene on the staged folder and prints its line; returns 2 on bad arguments, 1
// at the first scene that fails to play (stopping there), else 0.
int RunOrdersBench(int argc, char** argv) {
    // Only one argument, the folder, is taken; one starting with '-' is refused as an option.
    if (argc > 1 || (argc == 1 && argv[0][0] == '-')) {
        std::fprintf(stderr, "usage: tessarin-bench orders [FOLDER]\n");
        return 2;
    }
    const std::string staged = StagedFolder(argc == 1 ? argv[0] : nullptr);
    for (const std::string& name : OrderSceneNames()) {
        OrderScene scene;
        if (!PlayOrderScene(staged, name, &scene)) {
            std::fprintf(stderr, "tessarin-bench: the scene %s did not play\n", name.c_str());
            return 1;
        }
        std::printf("%s\n", OrderSceneLine(scene).c_str());
    }
    return 0;
}
