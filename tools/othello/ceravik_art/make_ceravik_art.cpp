// make-ceravik-art [ROOT]: draws the Othello program's pictures and writes them under the repository root
// (default: the current folder): resources/ceravik/art/*.bmp and platform/graphics/standard_images.cpp.
#include <cstdio>
#include <string>

#include "tools/common/rescompile/bmp_file.h"
#include "tools/othello/ceravik_art/art_files.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: make-ceravik-art [ROOT]\n");
        return 2;
    }
    const std::string root = argc == 2 ? argv[1] : ".";
    for (const ArtFile& f : MakeArtFiles()) {
        const std::string path = root + "/" + f.relative_path;
        if (f.bytes.empty() || !WriteFileBytes(path, f.bytes)) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
