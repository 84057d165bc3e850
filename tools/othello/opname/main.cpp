// make-opname (main.cpp): writes "opname.h" and "opname.c" from a list of named openings.
//   make-opname [--tsv] LIST [FOLDER]
// LIST is the generator's own list, or with --tsv the public list of named openings (name, tab,
// moves), from which the built-in list is chosen (ChooseBuiltInOpenings). The files go into FOLDER (the
// current folder by default). Exit status 0, 1 on a bad list or a file that cannot be written, 2 on a usage
// error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/othello/opname/opname_gen.h"

int main(int argc, char** argv) {
    int first = 1;
    const bool tsv = argc > 1 && std::strcmp(argv[1], "--tsv") == 0;
    if (tsv) ++first;
    if (argc - first < 1 || argc - first > 2) {
        std::fprintf(stderr, "usage: make-opname [--tsv] LIST [FOLDER]\n");
        return 2;
    }
    std::string folder = argc - first == 2 ? argv[first + 1] : "";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    SetUpOpeningNameEngine();
    std::vector<NamedOpening> openings;
    std::string error;
    const bool read = tsv ? ReadNamedOpeningsTsv(argv[first], &openings, &error)
                          : ReadOpeningList(argv[first], &openings, &error);
    if (read && tsv) openings = ChooseBuiltInOpenings(openings);
    if (!read || !WriteOpeningNameFiles(openings, folder, &error)) {
        std::fprintf(stderr, "make-opname: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu openings written to %sopname.h and %sopname.c\n", openings.size(), folder.c_str(),
                folder.c_str());
    return 0;
}
