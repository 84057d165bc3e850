// The files the art tool writes: the program's pictures as BMP files under the resource folder, and the
// common controls' images as the layer's C++ table. Kept apart from main so the test can write them too.
#pragma once

#include <string>
#include <vector>

struct ArtFile {
    std::string relative_path; // under the repository's root
    std::vector<uint8_t> bytes;
};

std::vector<ArtFile> MakeArtFiles();
